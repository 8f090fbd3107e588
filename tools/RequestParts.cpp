#include "RequestParts.h"

#include "ToolError.h"

namespace {

struct KnownPath {
    const char* path;
    Backend backend;
    bool returnRequest;
};

// The paths that the library's builders write in front of "?request=".
constexpr KnownPath kKnownPaths[] = {
    {"/Activation/linuxActive", Backend::Bitanswer, false},
    {"/Activation/linuxReturn", Backend::Bitanswer, true},
    {"/Activation/FnoActive", Backend::Fno, false},
    {"/Activation/FnoReturn", Backend::Fno, true},
};

// Request data is letters and base64url ("A-Za-z0-9-_="): any of these marks an address.
bool LooksLikeAddress(const std::string& text) { return text.find_first_of(":/?&#") != std::string::npos; }

// The request data of an address: the value of its "request" query key.
std::string RequestDataOf(const std::string& address, std::string& path) {
    const std::size_t query = address.find('?');
    std::size_t key = std::string::npos;
    if (query != std::string::npos) {
        for (std::size_t at = query; at != std::string::npos; at = address.find('&', at + 1)) {
            if (address.compare(at + 1, 8, "request=") == 0) {
                key = at + 1;
                break;
            }
        }
    }
    if (key == std::string::npos) throw Failure("the address has no \"request=\" query value");

    const std::size_t scheme = address.find("://");
    const std::size_t pathStart = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    path = pathStart < query ? address.substr(pathStart, query - pathStart) : std::string();

    const std::size_t dataStart = key + 8;
    const std::size_t dataEnd = address.find_first_of("&#", dataStart);
    return address.substr(dataStart, dataEnd == std::string::npos ? std::string::npos : dataEnd - dataStart);
}

}  // namespace

RequestParts SplitRequest(const std::string& text) {
    RequestParts parts;
    std::string data = text;
    if (LooksLikeAddress(text)) {
        parts.isAddress = true;
        data = RequestDataOf(text, parts.path);
        for (const KnownPath& known : kKnownPaths) {
            if (parts.path == known.path) {
                parts.backend = known.backend;
                parts.returnRequest = known.returnRequest;
            }
        }
    }
    if (data.size() <= kSeedLength) {
        throw Failure("the request data \"" + data + "\" is too short: it must hold a " +
                      std::to_string(kSeedLength) + "-letter seed and an envelope body");
    }
    parts.seed = data.substr(0, kSeedLength);
    parts.body = data.substr(kSeedLength);
    // base64 padding ends the body.
    const std::size_t padding = parts.body.find('=');
    const std::size_t after = parts.body.find_first_not_of('=', padding);
    if (padding != std::string::npos && after != std::string::npos) {
        throw Failure("the request data holds \"" + parts.body.substr(after) + "\" after its padding");
    }
    return parts;
}

std::string DescribeRequest(const RequestParts& parts) {
    if (!parts.isAddress) return "bare request data (no path names its back end)";
    if (parts.backend == Backend::Unknown) return "a request under the unknown path \"" + parts.path + "\"";
    const std::string backend = parts.backend == Backend::Bitanswer ? "Bitanswer" : "FNO";
    return backend + (parts.returnRequest ? " return request" : " activation request");
}
