#include "shortcode/RequestPaths.h"

namespace divovivazezo::request {

std::optional<Backend> BackendOf(int backend) {
    for (const RequestRoute& route : kRequestRoutes) {
        if (static_cast<int>(route.backend) == backend) return route.backend;
    }
    return std::nullopt;
}

std::optional<Kind> KindOf(int kind) {
    for (const RequestRoute& route : kRequestRoutes) {
        if (static_cast<int>(route.kind) == kind) return route.kind;
    }
    return std::nullopt;
}

const char* RequestPath(Backend backend, Kind kind) {
    for (const RequestRoute& route : kRequestRoutes) {
        if (route.backend == backend && route.kind == kind) return route.path;
    }
    return nullptr;
}

const RequestRoute* FindRequestRoute(std::string_view path) {
    for (const RequestRoute& route : kRequestRoutes) {
        if (path == route.path) return &route;
    }
    return nullptr;
}

}  // namespace divovivazezo::request
