// How the service names an opened request and its fields: for people on the
// page, and for the back end in the forwarded JSON.
#ifndef SHORTCODE_SERVICE_REQUESTWORDS_H
#define SHORTCODE_SERVICE_REQUESTWORDS_H

#include <string>
#include <string_view>

#include "divovivazezo.hpp"

namespace divovivazezo::service {

// "bitanswer", "fno"; a kind's word is KindWord's of divovivazezo.hpp.
const char* BackendWord(Backend backend);

// "FNO activation request".
std::string_view Description(const RequestView& request);

struct FieldNames {
    std::string_view label;       // "Request code"
    std::string_view forwardKey;  // "requestCode" (a Bitanswer requestInfo is sent as "requestText")
};

// The names of a field of the payload, by its key there (a key that the service
// does not know is both).
FieldNames NamesOf(std::string_view payloadKey);

// The request path (RequestPath of a back end and kind) that the path is, or an
// empty view; with the back end and kind it names.
struct RequestRoute {
    std::string_view path;
    Backend backend = Backend::Bitanswer;
    Kind kind = Kind::Activation;
};
RequestRoute RequestRouteOf(std::string_view path);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_REQUESTWORDS_H
