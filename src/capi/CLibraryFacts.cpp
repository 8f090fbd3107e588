// What the library says about itself and its statuses.
#include "capi/LibraryVersion.h"
#include "divovivazezo.h"
#include "shortcode/RequestAddress.h"

extern "C" DIVOVIVAZEZO_API const char* dvz_status_text(dvz_status s) {
    switch (s) {
        case DVZ_OK:
            return "the call succeeded";
        case DVZ_E_ARGUMENT:
            return "an argument is a null pointer, or the request kind is neither activation nor return";
        case DVZ_E_EMPTY:
            return "a value that must not be empty is empty";
        case DVZ_E_NO_MEMORY:
            return "the library ran out of memory";
        case DVZ_E_NOT_REQUEST:
            return "the text holds no request data (one request= value, a 4-letter seed and a base64url "
                   "body of whole cipher blocks)";
        case DVZ_E_DOES_NOT_OPEN:
            return "the envelope does not open: its padding is damaged, so the seed is wrong or the body "
                   "changed";
        case DVZ_E_LAYOUT:
            return "the payload is neither the Bitanswer nor the FNO layout";
        case DVZ_E_IDENTIFY_CODE:
            return "the identifyCode does not fit the request text: the payload is damaged";
        case DVZ_E_PATH:
            return "the address path is not a request path, or names the other back end";
        case DVZ_E_AMBIGUOUS:
            return "the FNO values can be read more than one way";
    }
    return "unknown status";
}

extern "C" DIVOVIVAZEZO_API const char* dvz_version(void) { return kLibraryVersion; }

extern "C" DIVOVIVAZEZO_API const char* dvz_service_address(void) {
    return divovivazezo::request::ServiceBaseAddress();
}
