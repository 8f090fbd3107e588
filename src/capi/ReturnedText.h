// Texts handed to a C caller: allocated here and released by dvz_free, so that
// the caller's C runtime never frees what the library's allocated.
#ifndef DIVOVIVAZEZO_CAPI_RETURNEDTEXT_H
#define DIVOVIVAZEZO_CAPI_RETURNEDTEXT_H

#include <string>

namespace divovivazezo::capi {

// A NUL-terminated copy from malloc, or a null pointer when memory runs out.
char* ReturnedText(const std::string& text);

}  // namespace divovivazezo::capi

#endif  // DIVOVIVAZEZO_CAPI_RETURNEDTEXT_H
