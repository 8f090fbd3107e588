#include "RequestWords.h"

#include <array>

namespace divovivazezo::service {

const char* BackendWord(Backend backend) { return backend == Backend::Fno ? "fno" : "bitanswer"; }

const char* KindWord(Kind kind) { return kind == Kind::Return ? "return" : "activation"; }

std::string_view Description(const RequestView& request) {
    const bool fno = request.backend == Backend::Fno;
    if (request.kind == Kind::Return) return fno ? "FNO return request" : "Bitanswer return request";
    return fno ? "FNO activation request" : "Bitanswer activation request";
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
    static const auto kRoutes = [] {
        std::array<RequestRoute, 4> routes;
        std::size_t at = 0;
        for (const Backend backend : {Backend::Bitanswer, Backend::Fno}) {
            for (const Kind kind : {Kind::Activation, Kind::Return})
                routes[at++] = {RequestPath(backend, kind), backend, kind};
        }
        return routes;
    }();
    for (const RequestRoute& route : kRoutes) {
        if (route.path == path) return route;
    }
    return {};
}

}  // namespace divovivazezo::service
