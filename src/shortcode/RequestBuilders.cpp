#include "shortcode/RequestBuilders.h"

#include <exception>
#include <initializer_list>

#include "shortcode/BitanswerLayout.h"
#include "shortcode/FnoLayout.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/PayloadReader.h"
#include "shortcode/RequestAddress.h"
#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestPaths.h"
#include "shortcode/SealedRequestData.h"
#include "shortcode/SealingKeys.h"
#include "shortcode/SeedLetters.h"

namespace divovivazezo::request {

namespace {

bool AnyHoldsNul(std::initializer_list<std::string_view> values) {
    for (const std::string_view value : values) {
        if (value.find('\0') != std::string_view::npos) return true;
    }
    return false;
}

dvz_status CheckValues(Backend backend, Kind kind, const RequestValues& values) {
    if (backend == Backend::Bitanswer) {
        if (values.requestText.empty()) return DVZ_E_EMPTY;
        return AnyHoldsNul({values.requestText}) ? DVZ_E_ARGUMENT : DVZ_OK;
    }
    if (values.requestCode.empty() || (kind == Kind::Activation && values.licenseCode.empty())) {
        return DVZ_E_EMPTY;
    }
    return AnyHoldsNul({values.requestCode, values.licenseCode, values.machineId, values.productName})
               ? DVZ_E_ARGUMENT
               : DVZ_OK;
}

std::string WritePayload(Backend backend, const RequestValues& values) {
    IdentifyCodeSum requestText;
    if (backend == Backend::Bitanswer) {
        requestText.Add(values.requestText.data(), values.requestText.size());
        return WriteBitanswerPayload(values.requestText, requestText.Value());
    }
    // The FNO request text is the request code followed by the licence code.
    requestText.Add(values.requestCode.data(), values.requestCode.size());
    requestText.Add(values.licenseCode.data(), values.licenseCode.size());
    return WriteFnoPayload(values.requestCode, values.licenseCode, requestText.Value(), values.machineId,
                           values.productName);
}

BuiltAddress Refused(dvz_status status) { return BuiltAddress{status, std::string()}; }

}  // namespace

namespace {

// Sealed for `publicKey` when it is given, else in the seed envelope.
BuiltAddress Build(const unsigned char* publicKey, Backend backend, Kind kind, const RequestValues& values,
                   AmbiguousValues ambiguous) {
    try {
        const dvz_status checked = CheckValues(backend, kind, values);
        if (checked != DVZ_OK) return Refused(checked);
        const std::string payload = WritePayload(backend, values);
        if (payload.size() > kMaxPayloadBytes) return Refused(DVZ_E_NO_MEMORY);
        // The reader must find these values and no others in the payload.
        if (backend == Backend::Fno && ambiguous == AmbiguousValues::Refuse &&
            CountFittingFnoReadings(payload, 2) != 1) {
            return Refused(DVZ_E_AMBIGUOUS);
        }
        const char* path = RequestPath(backend, kind);
        if (publicKey != nullptr) {
            std::string data;
            const dvz_status sealed = SealRequestDataFor(publicKey, path, payload, data);
            if (sealed != DVZ_OK) return Refused(sealed);
            return BuiltAddress{DVZ_OK, JoinRequestAddress(path, data)};
        }
        std::string seed;
        AppendSeedLetters(static_cast<int>(kSeedLength), seed);
        return BuiltAddress{DVZ_OK, JoinRequestAddress(path, SealRequestData(seed, payload))};
    } catch (const std::exception&) {
        return Refused(DVZ_E_NO_MEMORY);
    }
}

}  // namespace

BuiltAddress BuildRequestAddress(Backend backend, Kind kind, const RequestValues& values,
                                 AmbiguousValues ambiguous) {
    return Build(CompiledSealingKey(), backend, kind, values, ambiguous);
}

BuiltAddress BuildSealedRequestAddress(const unsigned char* publicKey, Backend backend, Kind kind,
                                       const RequestValues& values, AmbiguousValues ambiguous) {
    return Build(publicKey, backend, kind, values, ambiguous);
}

}  // namespace divovivazezo::request
