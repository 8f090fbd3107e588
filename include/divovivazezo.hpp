// DIvOvivaZezo for C++17 clients of any compiler: std::string, enum classes and
// an exception (or, with TryOpen, a status) over the C interface of
// divovivazezo.h. Header only, so it is compiled by the client's own compiler
// against the client's own standard library; only C types cross into the library,
// which may have been built by another compiler.
#ifndef DIVOVIVAZEZO_HPP
#define DIVOVIVAZEZO_HPP

// MSVC reports __cplusplus as 199711L unless built with /Zc:__cplusplus.
#if defined(_MSVC_LANG)
#if _MSVC_LANG < 201703L
#error "divovivazezo.hpp needs C++17 or later (/std:c++17)"
#endif
#elif !defined(__cplusplus) || __cplusplus < 201703L
#error "divovivazezo.hpp needs C++17 or later (-std=c++17)"
#endif

#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "divovivazezo.h"

namespace divovivazezo {

enum class Kind : int { Activation = DVZ_ACTIVATION, Return = DVZ_RETURN };
enum class Backend : int { Bitanswer = DVZ_BITANSWER, Fno = DVZ_FNO };

// Every kind and every back end, in the order of their values: each pair of them
// has a request path (RequestPath).
inline constexpr Kind kKinds[] = {Kind::Activation, Kind::Return};
inline constexpr Backend kBackends[] = {Backend::Bitanswer, Backend::Fno};

// The word that names a kind ("activation", "return"), a literal (so its data()
// ends in a NUL); empty (data() null) for a value that this header does not name.
constexpr std::string_view KindWord(Kind kind) noexcept {
    switch (kind) {
        case Kind::Activation:
            return "activation";
        case Kind::Return:
            return "return";
    }
    return {};
}

// A failure of the library, with its status; what() is dvz_status_text(Status()).
class Error : public std::runtime_error {
public:
    explicit Error(dvz_status status) : std::runtime_error(dvz_status_text(status)), status_(status) {}
    dvz_status Status() const noexcept { return status_; }

private:
    dvz_status status_;
};

// A value of an opened request's payload, under the key that names it there.
struct RequestField {
    std::string_view key;  // "requestInfo", "requestCode", "licenseCode", "identifyCode", ...
    std::string_view value;
};

namespace detail {

// Calls add(RequestField) for each field that the request's layout holds, in the
// order in which the payload holds them: requestInfo, identifyCode (Bitanswer);
// requestCode, licenseCode, identifyCode, machineId, productName (FNO).
template <typename Request, typename Add>
void AddFieldsInPayloadOrder(const Request& request, Add add) {
    using Value = decltype(request.requestText);
    const std::pair<const char*, const Value*> inPayloadOrder[] = {
        {"requestInfo", &request.requestText}, {"requestCode", &request.requestCode},
        {"licenseCode", &request.licenseCode}, {"identifyCode", &request.identifyCode},
        {"machineId", &request.machineId},     {"productName", &request.productName},
    };
    for (const auto& [key, value] : inPayloadOrder) {
        if (*value) add(RequestField{key, **value});
    }
}

}  // namespace detail

// An opened request: the fields of the other back end's layout are empty optionals.
struct OpenedRequest {
    Backend backend = Backend::Bitanswer;
    std::optional<Kind> kind;  // none for bare request data, which names no path
    bool sealed = false;       // sealed for a key of the ring (then there is no seed)
    std::string seed;          // empty when sealed
    std::string keyId;         // when sealed: the key's id, 8 hexadecimal digits
    std::string payload;
    std::optional<std::string> requestText;  // Bitanswer
    std::optional<std::string> requestCode;  // FNO, as are the next three
    std::optional<std::string> licenseCode;
    std::optional<std::string> machineId;
    std::optional<std::string> productName;
    std::optional<std::string> identifyCode;  // both

    // The fields that the layout holds, in the order in which the payload holds
    // them: requestInfo, identifyCode (Bitanswer); requestCode, licenseCode,
    // identifyCode, machineId, productName (FNO). The views point into this object.
    std::vector<RequestField> Fields() const {
        std::vector<RequestField> fields;
        fields.reserve(5);
        detail::AddFieldsInPayloadOrder(*this, [&fields](RequestField field) { fields.push_back(field); });
        return fields;
    }
};

// The fields of one request in payload order, held without an allocation (a
// layout has at most five).
class RequestFields {
public:
    const RequestField* begin() const noexcept { return fields_; }
    const RequestField* end() const noexcept { return fields_ + count_; }
    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    const RequestField& operator[](std::size_t i) const noexcept { return fields_[i]; }

private:
    friend class RequestView;
    RequestField fields_[5] = {};
    std::size_t count_ = 0;
};

// An opened request that copies nothing: the members are views of the texts of
// the library's dvz_request, which this object keeps and releases when it goes.
// They stay valid while it lives, moved or not; Copy() gives an OpenedRequest that
// owns its texts.
class RequestView {
public:
    Backend backend = Backend::Bitanswer;
    std::optional<Kind> kind;  // none for bare request data, which names no path
    bool sealed = false;       // sealed for a key of the ring (then there is no seed)
    std::string_view seed;     // empty when sealed
    std::string_view keyId;    // when sealed: the key's id, 8 hexadecimal digits
    std::string_view payload;
    std::optional<std::string_view> requestText;  // Bitanswer
    std::optional<std::string_view> requestCode;  // FNO, as are the next three
    std::optional<std::string_view> licenseCode;
    std::optional<std::string_view> machineId;
    std::optional<std::string_view> productName;
    std::optional<std::string_view> identifyCode;  // both

    // Takes over a request that dvz_open or dvz_open_with_keys opened (not null).
    explicit RequestView(dvz_request* request) noexcept : request_(request) {
        backend = static_cast<Backend>(dvz_request_backend(request));
        // A kind is one that the library has a path for (none for bare request data).
        const int kindValue = dvz_request_kind(request);
        if (dvz_request_path(static_cast<int>(backend), kindValue) != nullptr)
            kind = static_cast<Kind>(kindValue);
        sealed = dvz_request_sealed(request) != 0;
        if (const char* text = dvz_request_seed(request)) seed = text;
        if (const char* text = dvz_request_key_id(request)) keyId = text;
        payload = dvz_request_payload(request);
        requestText = Field(DVZ_FIELD_REQUEST_TEXT);
        requestCode = Field(DVZ_FIELD_REQUEST_CODE);
        licenseCode = Field(DVZ_FIELD_LICENSE_CODE);
        machineId = Field(DVZ_FIELD_MACHINE_ID);
        productName = Field(DVZ_FIELD_PRODUCT_NAME);
        identifyCode = Field(DVZ_FIELD_IDENTIFY_CODE);
    }

    // As OpenedRequest::Fields(); the views point into the request.
    RequestFields Fields() const noexcept {
        RequestFields fields;
        detail::AddFieldsInPayloadOrder(
            *this, [&fields](RequestField field) { fields.fields_[fields.count_++] = field; });
        return fields;
    }

    // The same request with texts of its own. Throws std::bad_alloc.
    OpenedRequest Copy() const {
        OpenedRequest copy;
        copy.backend = backend;
        copy.kind = kind;
        copy.sealed = sealed;
        copy.seed = seed;
        copy.keyId = keyId;
        copy.payload = payload;
        const auto own = [](const std::optional<std::string_view>& value) {
            return value ? std::optional<std::string>(std::in_place, *value) : std::nullopt;
        };
        copy.requestText = own(requestText);
        copy.requestCode = own(requestCode);
        copy.licenseCode = own(licenseCode);
        copy.machineId = own(machineId);
        copy.productName = own(productName);
        copy.identifyCode = own(identifyCode);
        return copy;
    }

    const dvz_request* Get() const noexcept { return request_.get(); }

private:
    std::optional<std::string_view> Field(dvz_field field) const noexcept {
        const char* value = dvz_request_field(request_.get(), field);
        return value == nullptr ? std::nullopt : std::optional<std::string_view>(value);
    }
    struct Free {
        void operator()(dvz_request* request) const noexcept { dvz_request_free(request); }
    };
    std::unique_ptr<dvz_request, Free> request_;
};

// What TryOpen and TryOpenView give: the status of dvz_open, and the request
// exactly when that status is DVZ_OK.
template <typename Opened>
class BasicOpenResult {
public:
    explicit BasicOpenResult(dvz_status status) noexcept : status_(status) {}
    explicit BasicOpenResult(Opened request) noexcept : status_(DVZ_OK), request_(std::move(request)) {}

    dvz_status Status() const noexcept { return status_; }
    explicit operator bool() const noexcept { return request_.has_value(); }
    const std::optional<Opened>& Request() const noexcept { return request_; }
    std::optional<Opened>& Request() noexcept { return request_; }

private:
    dvz_status status_;
    std::optional<Opened> request_;
};

class OpenResult : public BasicOpenResult<OpenedRequest> {
public:
    using BasicOpenResult::BasicOpenResult;
};

using OpenViewResult = BasicOpenResult<RequestView>;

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

// The private keys that open sealed requests (dvz_key_ring): one or more key
// texts, each perhaps ending in one line end as a key file holds it. Throws
// Error: DVZ_E_EMPTY, DVZ_E_KEY, DVZ_E_DUPLICATE_KEY. The keys are wiped when
// the ring goes.
class KeyRing {
public:
    explicit KeyRing(const std::vector<std::string>& privateKeyTexts) {
        std::vector<const char*> texts;
        for (const std::string& text : privateKeyTexts) texts.push_back(detail::CText(text));
        Make(texts.data(), texts.size());
    }
    // From C texts, for a caller that keeps its key texts in memory of its own
    // (to wipe it): nothing is copied but into the ring.
    KeyRing(const char* const* privateKeyTexts, std::size_t count) { Make(privateKeyTexts, count); }
    const dvz_key_ring* Get() const noexcept { return ring_.get(); }

private:
    void Make(const char* const* texts, std::size_t count) {
        dvz_key_ring* ring = nullptr;
        detail::Check(dvz_key_ring_new(texts, count, &ring));
        ring_.reset(ring);
    }
    struct Free {
        void operator()(dvz_key_ring* ring) const noexcept { dvz_key_ring_free(ring); }
    };
    std::unique_ptr<dvz_key_ring, Free> ring_;
};

// Opens a request address or bare request data strictly (see dvz_open) and throws
// nothing: a refusal is the status alone (DVZ_E_ARGUMENT for a text holding a NUL
// byte, DVZ_E_NO_MEMORY when memory runs out in the library). With a key ring it
// opens sealed requests too (dvz_open_with_keys); without one they are
// DVZ_E_NO_KEY_RING. The request's texts are not copied (RequestView).
inline OpenViewResult TryOpenView(const std::string& addressOrRequestData,
                                  const KeyRing* keys = nullptr) noexcept {
    if (addressOrRequestData.find('\0') != std::string::npos) return OpenViewResult(DVZ_E_ARGUMENT);
    dvz_request* request = nullptr;
    const dvz_status status =
        dvz_open_with_keys(addressOrRequestData.c_str(), keys == nullptr ? nullptr : keys->Get(), &request);
    if (status != DVZ_OK) return OpenViewResult(status);
    return OpenViewResult(RequestView(request));
}

// The same with the texts copied into an OpenedRequest (DVZ_E_NO_MEMORY also when
// memory runs out for the copies).
inline OpenResult TryOpen(const std::string& addressOrRequestData, const KeyRing* keys = nullptr) noexcept {
    const OpenViewResult opened = TryOpenView(addressOrRequestData, keys);
    if (!opened) return OpenResult(opened.Status());
    try {
        return OpenResult(opened.Request()->Copy());
    } catch (const std::exception&) {
        return OpenResult(DVZ_E_NO_MEMORY);
    }
}

// The same, throwing Error for a refusal.
inline OpenedRequest Open(const std::string& addressOrRequestData, const KeyRing* keys = nullptr) {
    OpenResult opened = TryOpen(addressOrRequestData, keys);
    if (!opened) throw Error(opened.Status());
    return std::move(*opened.Request());
}

// The same without copies, throwing Error for a refusal.
inline RequestView OpenView(const std::string& addressOrRequestData, const KeyRing* keys = nullptr) {
    OpenViewResult opened = TryOpenView(addressOrRequestData, keys);
    if (!opened) throw Error(opened.Status());
    return std::move(*opened.Request());
}

// The addresses of sealed requests for a public key text: as BitanswerAddress and
// FnoAddress, and Error(DVZ_E_KEY) for a text that is no public key,
// Error(DVZ_E_RANDOM) when the system's random source fails.
inline std::string SealedBitanswerAddress(const std::string& publicKeyText, const std::string& requestText,
                                          Kind kind) {
    char* address = nullptr;
    detail::Check(dvz_bitanswer_sealed_address(detail::CText(publicKeyText), detail::CText(requestText),
                                               static_cast<int>(kind), &address));
    return detail::TakeText(address);
}

inline std::string SealedFnoAddress(const std::string& publicKeyText, const std::string& requestCode,
                                    const std::string& licenseCode, const std::string& machineId,
                                    const std::string& productName, Kind kind) {
    char* address = nullptr;
    detail::Check(dvz_fno_sealed_address(detail::CText(publicKeyText), detail::CText(requestCode),
                                         detail::CText(licenseCode), detail::CText(machineId),
                                         detail::CText(productName), static_cast<int>(kind), &address));
    return detail::TakeText(address);
}

// A new key pair from the operating system's random source. The private key
// text is overwritten when the object goes; it cannot be copied, only moved.
class KeyPair {
public:
    static KeyPair Generate() {
        char* privateKey = nullptr;
        char* publicKey = nullptr;
        detail::Check(dvz_generate_key_pair(&privateKey, &publicKey));
        KeyPair pair;
        struct Release {
            char* privateKey;
            char* publicKey;
            ~Release() {
                dvz_free_secret(privateKey);
                dvz_free(publicKey);
            }
        } release{privateKey, publicKey};
        pair.privateKey_.assign(privateKey);
        pair.publicKey_.assign(publicKey);
        return pair;
    }
    KeyPair(KeyPair&& other) noexcept = default;
    KeyPair& operator=(KeyPair&& other) = delete;
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;
    ~KeyPair() {
        volatile char* p = privateKey_.empty() ? nullptr : &privateKey_[0];
        for (std::size_t i = 0; p != nullptr && i < privateKey_.size(); ++i) p[i] = 0;
    }

    const std::string& PrivateKey() const noexcept { return privateKey_; }
    const std::string& PublicKey() const noexcept { return publicKey_; }

private:
    KeyPair() = default;
    std::string privateKey_;
    std::string publicKey_;
};

// The public key text of a private key text; Error(DVZ_E_KEY) for no key.
inline std::string PublicKeyOf(const std::string& privateKeyText) {
    char* publicKey = nullptr;
    detail::Check(dvz_public_key(detail::CText(privateKeyText), &publicKey));
    return detail::TakeText(publicKey);
}

// The key id of a public key text (8 hexadecimal digits); Error(DVZ_E_KEY).
inline std::string KeyIdOf(const std::string& publicKeyText) {
    char* id = nullptr;
    detail::Check(dvz_key_id(detail::CText(publicKeyText), &id));
    return detail::TakeText(id);
}

// The public key text that this library's builders seal for, when it was built
// with one (DIVOVIVAZEZO_SEALING_KEY).
inline std::optional<std::string> SealingKey() {
    const char* key = dvz_sealing_key();
    return key == nullptr ? std::nullopt : std::optional<std::string>(key);
}

// The path of a back end's requests of a kind ("/Activation/FnoActive"), which
// the builders follow with "?request=" and the request data; empty for a value
// that the library does not define.
inline std::string_view RequestPath(Backend backend, Kind kind) noexcept {
    const char* path = dvz_request_path(static_cast<int>(backend), static_cast<int>(kind));
    return path == nullptr ? std::string_view() : std::string_view(path);
}

inline std::string Version() { return dvz_version(); }
inline std::string ServiceAddress() { return dvz_service_address(); }

}  // namespace divovivazezo

#endif  // DIVOVIVAZEZO_HPP
