// The request core: one function that builds the request address of either back
// end and either kind, with a status for each refusal. The C builders call it
// directly; QRCodeHelper's members are adapters over it.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTBUILDERS_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTBUILDERS_H

#include <string>
#include <string_view>

#include "divovivazezo.h"
#include "shortcode/RequestKinds.h"

namespace divovivazezo::request {

// The values a request is built from. A back end reads the values of its layout
// and ignores the others.
struct RequestValues {
    std::string_view requestText;  // Bitanswer: must not be empty
    std::string_view requestCode;  // FNO: must not be empty
    std::string_view licenseCode;  // FNO: must not be empty for an activation
    std::string_view machineId;    // FNO
    std::string_view productName;  // FNO
};

// Values are written unescaped, so some FNO values give a payload that the reader
// can cut in more than one way. The C builders refuse those; QRCodeHelper builds
// them, as it always has.
enum class AmbiguousValues { Refuse, Build };

struct BuiltAddress {
    dvz_status status = DVZ_OK;
    std::string address;  // empty unless DVZ_OK
};

// The request address: the service base address, the route's path, "?request=",
// the seed and the envelope body of the back end's payload. Refusals:
//   DVZ_E_EMPTY      a value that must not be empty is empty;
//   DVZ_E_ARGUMENT   a value holds a NUL byte (the envelope would carry the
//                    payload only up to it);
//   DVZ_E_AMBIGUOUS  with AmbiguousValues::Refuse, FNO values that the reader
//                    cannot tell apart;
//   DVZ_E_NO_MEMORY  memory ran out, or the payload is longer than an envelope
//                    carries (kMaxPayloadBytes).
// Only a request that passes these checks draws its seed (AppendSeedLetters,
// which reseeds the C library's generator). Throws nothing.
//
// A library built with DIVOVIVAZEZO_SEALING_KEY seals instead, for that key, as
// BuildSealedRequestAddress does.
BuiltAddress BuildRequestAddress(Backend backend, Kind kind, const RequestValues& values,
                                 AmbiguousValues ambiguous);

// The address of a sealed request for the public key (32 bytes): the service
// base address, the route's path, "?request=" and the sealed request data
// (SealedRequestData.h), with the refusals above and DVZ_E_KEY, DVZ_E_RANDOM.
// Draws no seed letters. Throws nothing.
BuiltAddress BuildSealedRequestAddress(const unsigned char* publicKey, Backend backend, Kind kind,
                                       const RequestValues& values, AmbiguousValues ambiguous);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTBUILDERS_H
