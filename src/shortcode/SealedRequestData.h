// Sealed request data: the character "2", then the base64url form, without
// padding, of key id (4 bytes) || enc (32) || cipher text and tag, sealed with
// HPKE (crypto/Hpke.h) for the service's public key, the request path as
// additional data and "DIvOvivaZezo request v2" as info. A seed is four
// letters, so the leading digit tells the two formats apart.
#ifndef DIVOVIVAZEZO_SHORTCODE_SEALEDREQUESTDATA_H
#define DIVOVIVAZEZO_SHORTCODE_SEALEDREQUESTDATA_H

#include <string>
#include <string_view>

#include "divovivazezo.h"
#include "shortcode/KeyRing.h"
#include "shortcode/SealingKeys.h"

namespace divovivazezo::request {

inline constexpr char kSealedDataMark = '2';
inline constexpr std::string_view kSealingInfo = "DIvOvivaZezo request v2";

// The request data for `path` ("/Activation/FnoActive") and the payload. Refusals:
// DVZ_E_KEY for a public key that is no point to seal for (of low order),
// DVZ_E_RANDOM when the system's random source gives nothing, DVZ_E_NO_MEMORY
// for a payload too long to seal. Throws std::bad_alloc only.
dvz_status SealRequestDataFor(const unsigned char* publicKey, std::string_view path,
                              const std::string& payload, std::string& data);

// The same under the ephemeral private key given: for tests and worked examples
// with fixed bytes. The builders seal only through SealRequestDataFor.
dvz_status SealRequestDataWithEphemeralKey(const unsigned char* ephemeralPrivate,
                                           const unsigned char* publicKey, std::string_view path,
                                           const std::string& payload, std::string& data);

// Opens the data after the mark. DVZ_E_NOT_REQUEST for a text that is not the
// canonical base64url of at least an id, an enc and a tag; DVZ_E_NO_KEY_RING
// without a ring; DVZ_E_UNKNOWN_KEY for an id not in it; DVZ_E_DOES_NOT_OPEN
// when the tag does not verify (any changed byte, or another path). Throws
// std::bad_alloc only.
dvz_status OpenSealedRequestData(std::string_view sealed, std::string_view path, const KeyRing* ring,
                                 std::string& payload, KeyId& keyId);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_SEALEDREQUESTDATA_H
