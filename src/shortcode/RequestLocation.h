// Where the request data stands in a text: an address's query value "request",
// or the whole text when it is bare request data.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTLOCATION_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTLOCATION_H

#include <optional>
#include <string_view>

#include "divovivazezo.h"
#include "shortcode/RequestKinds.h"
#include "shortcode/SeedLetters.h"

namespace divovivazezo::request {

struct RequestLocation {
    std::optional<Backend> backend;  // as the path names them; none for bare data
    std::optional<Kind> kind;
    const char* path = nullptr;  // the route's path; null for bare data
    bool sealed = false;         // request data that starts with kSealedDataMark
    std::string_view seed;       // within the text; empty when sealed
    std::string_view body;       // within the text: the envelope body, or the sealed data after the mark
};

// An address is "scheme://authority" (any origin) or nothing, then a path, then a
// query that holds "request=" as exactly one of its "&"-separated keys, then
// perhaps a "#" fragment. A text without any of ":/?&#" is bare request data.
// Nothing is percent-decoded: the builders write no escapes. Sealed request data
// opens only with its path, so bare sealed data is DVZ_E_PATH. DVZ_OK, else
// DVZ_E_NOT_REQUEST or DVZ_E_PATH.
dvz_status LocateRequest(std::string_view text, RequestLocation& location);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTLOCATION_H
