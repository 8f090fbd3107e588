// DIvOvivaZezo for C++ clients of any compiler: std::string, enum classes and an
// exception over the C interface of divovivazezo.h. Header only, so it is compiled
// by the client's own compiler against the client's own standard library; only C
// types cross into the library, which may have been built by another compiler.
#ifndef DIVOVIVAZEZO_HPP
#define DIVOVIVAZEZO_HPP

#include <optional>
#include <stdexcept>
#include <string>

#include "divovivazezo.h"

namespace divovivazezo {

enum class Kind : int { Activation = DVZ_ACTIVATION, Return = DVZ_RETURN };
enum class Backend : int { Bitanswer = DVZ_BITANSWER, Fno = DVZ_FNO };

// A failure of the library, with its status; what() is dvz_status_text(Status()).
class Error : public std::runtime_error {
public:
    explicit Error(dvz_status status) : std::runtime_error(dvz_status_text(status)), status_(status) {}
    dvz_status Status() const noexcept { return status_; }

private:
    dvz_status status_;
};

// An opened request: the fields of the other back end's layout are empty optionals.
struct OpenedRequest {
    Backend backend = Backend::Bitanswer;
    std::optional<Kind> kind;  // none for bare request data, which names no path
    std::string seed;
    std::string payload;
    std::optional<std::string> requestText;  // Bitanswer
    std::optional<std::string> requestCode;  // FNO, as are the next three
    std::optional<std::string> licenseCode;
    std::optional<std::string> machineId;
    std::optional<std::string> productName;
    std::optional<std::string> identifyCode;  // both
};

namespace detail {

// Texts cross the C interface NUL-terminated: one holding a NUL would be cut short.
inline const char* CText(const std::string& text) {
    if (text.find('\0') != std::string::npos) throw Error(DVZ_E_ARGUMENT);
    return text.c_str();
}

inline void Check(dvz_status status) {
    if (status != DVZ_OK) throw Error(status);
}

// Takes over a text that the library returned and releases it with dvz_free.
inline std::string TakeText(char* text) {
    struct Release {
        char* text;
        ~Release() { dvz_free(text); }
    } release{text};
    return std::string(text);
}

inline std::optional<std::string> Field(const dvz_request* request, dvz_field field) {
    const char* value = dvz_request_field(request, field);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace detail

// The address of a Bitanswer request. Throws Error (DVZ_E_EMPTY for an empty text,
// DVZ_E_ARGUMENT for one holding a NUL byte).
inline std::string BitanswerAddress(const std::string& requestText, Kind kind) {
    char* address = nullptr;
    detail::Check(dvz_bitanswer_address(detail::CText(requestText), static_cast<int>(kind), &address));
    return detail::TakeText(address);
}

// The address of an FNO request. Throws Error (also DVZ_E_AMBIGUOUS for values that
// the layout cannot tell apart).
inline std::string FnoAddress(const std::string& requestCode, const std::string& licenseCode,
                              const std::string& machineId, const std::string& productName, Kind kind) {
    char* address = nullptr;
    detail::Check(dvz_fno_address(detail::CText(requestCode), detail::CText(licenseCode),
                                  detail::CText(machineId), detail::CText(productName),
                                  static_cast<int>(kind), &address));
    return detail::TakeText(address);
}

// Opens a request address or bare request data strictly (see dvz_open). Throws Error.
inline OpenedRequest Open(const std::string& addressOrRequestData) {
    dvz_request* request = nullptr;
    detail::Check(dvz_open(detail::CText(addressOrRequestData), &request));
    struct Release {
        dvz_request* request;
        ~Release() { dvz_request_free(request); }
    } release{request};

    OpenedRequest opened;
    opened.backend = static_cast<Backend>(dvz_request_backend(request));
    const int kind = dvz_request_kind(request);
    if (kind == DVZ_ACTIVATION || kind == DVZ_RETURN) opened.kind = static_cast<Kind>(kind);
    opened.seed = dvz_request_seed(request);
    opened.payload = dvz_request_payload(request);
    opened.requestText = detail::Field(request, DVZ_FIELD_REQUEST_TEXT);
    opened.requestCode = detail::Field(request, DVZ_FIELD_REQUEST_CODE);
    opened.licenseCode = detail::Field(request, DVZ_FIELD_LICENSE_CODE);
    opened.machineId = detail::Field(request, DVZ_FIELD_MACHINE_ID);
    opened.productName = detail::Field(request, DVZ_FIELD_PRODUCT_NAME);
    opened.identifyCode = detail::Field(request, DVZ_FIELD_IDENTIFY_CODE);
    return opened;
}

inline std::string Version() { return dvz_version(); }
inline std::string ServiceAddress() { return dvz_service_address(); }

}  // namespace divovivazezo

#endif  // DIVOVIVAZEZO_HPP
