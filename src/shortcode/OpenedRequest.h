// Opening a request address, or bare request data, strictly: the request
// layer's reader, which accepts exactly what the builders write.
#ifndef DIVOVIVAZEZO_SHORTCODE_OPENEDREQUEST_H
#define DIVOVIVAZEZO_SHORTCODE_OPENEDREQUEST_H

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace divovivazezo::request {

// Why a text was refused, in the order in which the reader checks.
enum class Fault {
    None,
    NotRequest,   // no single request= value, no 4-letter seed, or a body that is not base64url cipher blocks
    Path,         // a path that is none of the four, or one that names the other back end
    DoesNotOpen,  // the deciphered bytes do not end in a PKCS#7 padding
    Layout,       // the payload is neither back end's layout (a NUL byte included)
    IdentifyCode,  // no reading of the layout has an identifyCode that fits
    Ambiguous,     // more than one reading of the FNO layout fits
    Empty,         // a value that the builders never leave empty is empty
};

enum class Backend { Unknown = 0, Bitanswer = 1, Fno = 2 };

// Kinds as the paths name them; bare request data names none.
inline constexpr int kNoKind = -1;
inline constexpr int kActivation = 0;
inline constexpr int kReturn = 1;

enum class Field { RequestText, RequestCode, LicenseCode, MachineId, ProductName, IdentifyCode };
inline constexpr std::size_t kFieldCount = 6;

// The values of one payload layout; the other layout's fields are absent.
using PayloadFields = std::array<std::optional<std::string>, kFieldCount>;

struct OpenedRequest {
    Fault fault = Fault::None;
    Backend backend = Backend::Unknown;
    int kind = kNoKind;
    std::string seed;
    std::string payload;
    PayloadFields fields;
};

// Refuses (fault != None) everything but an address of one of the four paths, or
// bare request data, whose envelope opens to a payload of that path's layout with
// a fitting identifyCode and one reading only. Throws only std::bad_alloc and
// std::length_error.
OpenedRequest OpenRequest(const std::string& text);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_OPENEDREQUEST_H
