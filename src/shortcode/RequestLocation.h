// Where the request data stands in a text: an address's query value "request",
// or the whole text when it is bare request data.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTLOCATION_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTLOCATION_H

#include <string>

#include "shortcode/OpenedRequest.h"

namespace divovivazezo::request {

// The builders' seed: four letters A-Z, a-z in front of the body.
inline constexpr std::size_t kSeedLength = 4;

struct RequestLocation {
    Fault fault = Fault::None;           // NotRequest or Path
    Backend backend = Backend::Unknown;  // as the path names it; Unknown for bare data
    int kind = kNoKind;
    std::string seed;
    std::string body;
};

// An address is "scheme://authority" (any origin) or nothing, then a path, then a
// query that holds "request=" as exactly one of its "&"-separated keys, then
// perhaps a "#" fragment. A text without any of ":/?&#" is bare request data.
// Nothing is percent-decoded: the builders write no escapes.
RequestLocation LocateRequest(const std::string& text);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTLOCATION_H
