// The service paths of the four kinds of request, in one table: the builders
// write one of them in front of "?request=" and the request data, the reader
// knows a request address by them, and the C interface hands them out.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTPATHS_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTPATHS_H

#include <optional>
#include <string_view>

#include "shortcode/RequestKinds.h"

namespace divovivazezo::request {

struct RequestRoute {
    Backend backend;
    Kind kind;
    const char* path;  // "/Activation/FnoActive": no query
};

inline constexpr RequestRoute kRequestRoutes[] = {
    {Backend::Bitanswer, Kind::Activation, "/Activation/linuxActive"},
    {Backend::Bitanswer, Kind::Return, "/Activation/linuxReturn"},
    {Backend::Fno, Kind::Activation, "/Activation/FnoActive"},
    {Backend::Fno, Kind::Return, "/Activation/FnoReturn"},
};

const char* RequestPath(Backend backend, Kind kind);

// A back end or kind as a C caller passes it: defined when a route names it.
std::optional<Backend> BackendOf(int backend);
std::optional<Kind> KindOf(int kind);

// The route whose path is exactly `path`, or null.
const RequestRoute* FindRequestRoute(std::string_view path);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTPATHS_H
