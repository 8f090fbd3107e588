// A request address (or bare request data) taken apart: the path that names the
// back end and request kind, the seed and the envelope body.
#ifndef SHORTCODE_REQUESTPARTS_H
#define SHORTCODE_REQUESTPARTS_H

#include <cstddef>
#include <string>

enum class Backend { Unknown, Bitanswer, Fno };

struct RequestParts {
    bool isAddress = false;  // false: bare request data, which names no back end
    std::string path;        // the address path, "/Activation/..." (empty for bare data)
    Backend backend = Backend::Unknown;
    bool returnRequest = false;
    std::string seed;  // the first 4 characters of the request data
    std::string body;  // the rest of the request data
};

// The builders' seed: 4 letters in front of the body.
constexpr std::size_t kSeedLength = 4;

// Throws a Failure for an address without a "request=" query value and for
// request data too short to hold a seed and a body.
RequestParts SplitRequest(const std::string& text);

// "Bitanswer activation request", "FNO return request", or what the path is.
std::string DescribeRequest(const RequestParts& parts);

#endif  // SHORTCODE_REQUESTPARTS_H
