#include "RequestWords.h"

#include <string>
#include <vector>

namespace divovivazezo::service {

const char* BackendWord(Backend backend) { return backend == Backend::Fno ? "fno" : "bitanswer"; }

namespace {

struct KnownRequest {
    Backend backend;
    Kind kind;
    std::string_view path;    // RequestPath(backend, kind)
    std::string description;  // "FNO activation request"
};

// Each back end's requests of each kind, with the path that the library names.
const std::vector<KnownRequest>& KnownRequests() {
    static const std::vector<KnownRequest> kKnown = [] {
        std::vector<KnownRequest> known;
        for (const Backend backend : kBackends) {
            for (const Kind kind : kKinds) {
                known.push_back({backend, kind, RequestPath(backend, kind),
                                 std::string(backend == Backend::Fno ? "FNO " : "Bitanswer ") +
                                     std::string(KindWord(kind)) + " request"});
            }
        }
        return known;
    }();
    return kKnown;
}

}  // namespace

std::string_view Description(const RequestView& request) {
    const Kind kind = request.kind.value_or(Kind::Activation);
    for (const KnownRequest& known : KnownRequests()) {
        if (known.backend == request.backend && known.kind == kind) return known.description;
    }
    return "request";
}

FieldNames NamesOf(std::string_view payloadKey) {
    static constexpr struct {
        std::string_view key;
        FieldNames names;
    } kNames[] = {
        {"requestInfo", {"Request text", "requestText"}}, {"requestCode", {"Request code", "requestCode"}},
        {"licenseCode", {"Licence code", "licenseCode"}}, {"machineId", {"Machine id", "machineId"}},
        {"productName", {"Product name", "productName"}}, {"identifyCode", {"Identify code", "identifyCode"}},
    };
    for (const auto& each : kNames) {
        if (each.key == payloadKey) return each.names;
    }
    return {payloadKey, payloadKey};
}

RequestRoute RequestRouteOf(std::string_view path) {
    for (const KnownRequest& known : KnownRequests()) {
        if (known.path == path) return {known.path, known.backend, known.kind};
    }
    return {};
}

}  // namespace divovivazezo::service
