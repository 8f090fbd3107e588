#include "shortcode/OpenedRequest.h"
#include "shortcode/PayloadReader.h"
#include "shortcode/RequestLocation.h"
#include "shortcode/StrictEnvelope.h"

namespace divovivazezo::request {

namespace {

OpenedRequest Refused(Fault fault) {
    OpenedRequest opened;
    opened.fault = fault;
    return opened;
}

bool IsEmpty(const PayloadFields& fields, Field field) {
    const std::optional<std::string>& value = fields[static_cast<std::size_t>(field)];
    return value.has_value() && value->empty();
}

}  // namespace

OpenedRequest OpenRequest(const std::string& text) {
    RequestLocation location = LocateRequest(text);
    if (location.fault != Fault::None) return Refused(location.fault);

    OpenedRequest opened;
    const Fault envelope = OpenEnvelopeStrictly(location.seed, location.body, opened.payload);
    if (envelope != Fault::None) return Refused(envelope);

    opened.backend = PayloadBackend(opened.payload);
    if (opened.backend == Backend::Unknown) return Refused(Fault::Layout);
    if (location.backend != Backend::Unknown && location.backend != opened.backend)
        return Refused(Fault::Path);

    PayloadReading reading = ReadPayload(opened.payload);
    if (reading.fault != Fault::None) return Refused(reading.fault);
    // The builders make no request without a request text or request code, and no
    // activation without a licence code; bare data may be either kind.
    if (IsEmpty(reading.fields, Field::RequestText) || IsEmpty(reading.fields, Field::RequestCode) ||
        (location.kind == kActivation && IsEmpty(reading.fields, Field::LicenseCode))) {
        return Refused(Fault::Empty);
    }

    opened.kind = location.kind;
    opened.seed = std::move(location.seed);
    opened.fields = std::move(reading.fields);
    return opened;
}

}  // namespace divovivazezo::request
