#include "shortcode/RequestLocation.h"

#include <algorithm>

#include "shortcode/RequestPaths.h"
#include "shortcode/SealedRequestData.h"

namespace divovivazezo::request {

namespace {

constexpr char kRequestKey[] = "request=";

bool IsSeedLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The first character from `from` on that is one of `set`, or npos. (The
// standard find_first_of calls memchr over the set for each character.)
std::size_t FindFirstOf(std::string_view text, std::size_t from, std::string_view set) {
    for (std::size_t i = from; i < text.size(); ++i) {
        for (const char c : set) {
            if (text[i] == c) return i;
        }
    }
    return std::string_view::npos;
}

// Where the path starts, or npos when the text is no address of either form.
std::size_t PathStart(std::string_view text) {
    if (!text.empty() && text[0] == '/') return 0;
    const std::size_t scheme = text.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return std::string_view::npos;
    if (FindFirstOf(text.substr(0, scheme), 0, "/?#&") != std::string_view::npos)
        return std::string_view::npos;
    const std::size_t path = FindFirstOf(text, scheme + 3, "/?#");
    return path == std::string_view::npos ? text.size() : path;
}

}  // namespace

dvz_status LocateRequest(std::string_view text, RequestLocation& location) {
    std::string_view data;
    if (FindFirstOf(text, 0, ":/?&#") == std::string_view::npos) {
        data = text;
    } else {
        const std::size_t pathStart = PathStart(text);
        if (pathStart == std::string_view::npos) return DVZ_E_NOT_REQUEST;
        const std::size_t queryEnd = std::min(text.find('#', pathStart), text.size());
        const std::size_t query = text.find('?', pathStart);
        if (query == std::string_view::npos || query > queryEnd) return DVZ_E_NOT_REQUEST;

        int found = 0;
        for (std::size_t key = query + 1; key <= queryEnd;) {
            std::size_t end = text.find('&', key);
            if (end == std::string_view::npos || end > queryEnd) end = queryEnd;
            if (text.compare(key, sizeof kRequestKey - 1, kRequestKey) == 0 &&
                key + sizeof kRequestKey - 1 <= end) {
                ++found;
                data = text.substr(key + sizeof kRequestKey - 1, end - key - (sizeof kRequestKey - 1));
            }
            key = end + 1;
        }
        if (found != 1) return DVZ_E_NOT_REQUEST;

        const RequestRoute* route = FindRequestRoute(text.substr(pathStart, query - pathStart));
        if (route == nullptr) return DVZ_E_PATH;
        location.backend = route->backend;
        location.kind = route->kind;
        location.path = route->path;
    }

    if (!data.empty() && data[0] == kSealedDataMark) {
        if (location.path == nullptr) return DVZ_E_PATH;
        location.sealed = true;
        location.body = data.substr(1);
        return DVZ_OK;
    }
    if (data.size() <= kSeedLength) return DVZ_E_NOT_REQUEST;
    for (std::size_t i = 0; i < kSeedLength; ++i) {
        if (!IsSeedLetter(data[i])) return DVZ_E_NOT_REQUEST;
    }
    location.seed = data.substr(0, kSeedLength);
    location.body = data.substr(kSeedLength);
    return DVZ_OK;
}

}  // namespace divovivazezo::request
