#include "shortcode/OpenedRequest.h"
#include "shortcode/PayloadReader.h"
#include "shortcode/RequestLocation.h"
#include "shortcode/SealedRequestData.h"
#include "shortcode/StrictEnvelope.h"

namespace divovivazezo::request {

namespace {

bool IsEmpty(const FieldViews& fields, Field field) {
    const std::optional<std::string_view>& value = fields[static_cast<std::size_t>(field)];
    return value.has_value() && value->empty();
}

}  // namespace

dvz_status OpenRequest(std::string_view text, const KeyRing* ring, OpenedRequest& opened) {
    RequestLocation location;
    const dvz_status located = LocateRequest(text, location);
    if (located != DVZ_OK) return located;

    if (location.sealed) {
        KeyId id{};
        const dvz_status sealed =
            OpenSealedRequestData(location.body, location.path, ring, opened.payload, id);
        if (sealed != DVZ_OK) return sealed;
        opened.sealed = true;
        opened.keyId = KeyIdText(id);
    } else {
        const dvz_status envelope = OpenEnvelopeStrictly(location.seed, location.body, opened.payload);
        if (envelope != DVZ_OK) return envelope;
    }

    const std::optional<Backend> backend = PayloadBackend(opened.payload);
    if (!backend) return DVZ_E_LAYOUT;
    if (location.backend && location.backend != backend) return DVZ_E_PATH;

    const PayloadReading reading = ReadPayload(opened.payload);
    if (reading.status != DVZ_OK) return reading.status;
    // The builders make no request without a request text or request code, and no
    // activation without a licence code; bare data may be either kind.
    if (IsEmpty(reading.fields, Field::RequestText) || IsEmpty(reading.fields, Field::RequestCode) ||
        (location.kind == Kind::Activation && IsEmpty(reading.fields, Field::LicenseCode))) {
        return DVZ_E_EMPTY;
    }

    opened.backend = *backend;
    opened.kind = location.kind;
    opened.seed = std::string(location.seed);
    opened.fields.Assign(reading.fields);
    return DVZ_OK;
}

}  // namespace divovivazezo::request
