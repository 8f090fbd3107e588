// A request address opened through the library's C interface, as the pages and
// the forwarding use it.
#ifndef SHORTCODE_SERVICE_OPENEDREQUEST_H
#define SHORTCODE_SERVICE_OPENEDREQUEST_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    std::string seed;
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
// that the path names the payload's back end.
OpenResult OpenRequest(std::string_view path, std::string_view requestData);

// The one of the four request paths that the path is, or null.
const char* RequestPathOf(std::string_view path);

const char* BackendWord(Backend backend);  // "bitanswer", "fno"
const char* BackendName(Backend backend);  // "Bitanswer", "FNO"
const char* KindWord(Kind kind);           // "activation", "return"

// The words for the page: "FNO activation request".
std::string Description(const OpenedRequest& request);

// What a user reads out to support: the seed and the identifyCode.
std::string SupportReference(const OpenedRequest& request);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_OPENEDREQUEST_H
