// A request address opened through the library's C interface, as the pages and
// the forwarding use it.
#ifndef SHORTCODE_SERVICE_OPENEDREQUEST_H
#define SHORTCODE_SERVICE_OPENEDREQUEST_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "divovivazezo.h"

namespace divovivazezo::service {

enum class Backend { Bitanswer, Fno };
enum class Kind { Activation, Return };

struct RequestField {
    const char* label;    // for people: "Request code"
    const char* jsonKey;  // in the forwarded JSON: "requestCode"
    std::string value;    // as the payload holds it (any bytes)
};

struct OpenedRequest {
    Backend backend = Backend::Bitanswer;
    Kind kind = Kind::Activation;
    bool sealed = false;  // sealed for the service's key, or in the unsealed format
    std::string seed;     // unsealed only
    std::string keyId;    // sealed only: the key it was sealed for, "1a2b3c4d"
    std::string identifyCode;
    std::vector<RequestField> fields;  // in the order of the payload's layout, identifyCode last
};

enum class OpenFailure { Unreadable, NoMemory };

struct OpenResult {
    std::optional<OpenedRequest> request;
    OpenFailure failure = OpenFailure::Unreadable;  // when there is no request
};

// Opens the request data found under one of the four paths (anything else is
// Unreadable): the library checks the envelope, the layout, the identifyCode and
// that the path names the payload's back end; a sealed request opens with a key
// of the ring (none when it is null) and only under the path it was sealed with.
OpenResult OpenRequest(std::string_view path, std::string_view requestData, const dvz_key_ring* ring);

// The one of the four request paths that the path is, or null.
const char* RequestPathOf(std::string_view path);

const char* BackendWord(Backend backend);  // "bitanswer", "fno"
const char* BackendName(Backend backend);  // "Bitanswer", "FNO"
const char* KindWord(Kind kind);           // "activation", "return"

// The words for the page: "FNO activation request".
std::string Description(const OpenedRequest& request);

// What a user reads out to support: the seed (the key id of a sealed request) and
// the identifyCode.
std::string SupportReference(const OpenedRequest& request);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_OPENEDREQUEST_H
