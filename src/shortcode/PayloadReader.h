// Reads an opened payload by the fixed layouts of the two back ends:
//   Bitanswer: requestInfo:TEXT,identifyCode:N
//   FNO:       {"requestCode": "C","licenseCode": "L","identifyCode": "N","machineId": "M","productName":
//   "P"}
//
// Values are written unescaped, so a payload may be cut into the layout's values
// in more than one way (a "reading"). A reading fits when N is the decimal
// identifyCode of its request text (TEXT, or C followed by L).
//   Bitanswer: N is digits only, so only the last ",identifyCode:" can end TEXT:
//     there is at most one reading.
//   FNO: every cut at an occurrence of the separators "\",\"licenseCode\": \"",
//     "\",\"identifyCode\": \"" + digits + "\",\"machineId\": \"" and
//     "\",\"productName\": \"", in this order and not overlapping, is a reading. The
//     payload is read only when exactly one reading fits; none is
//     DVZ_E_IDENTIFY_CODE, more than one DVZ_E_AMBIGUOUS.
#ifndef DIVOVIVAZEZO_SHORTCODE_PAYLOADREADER_H
#define DIVOVIVAZEZO_SHORTCODE_PAYLOADREADER_H

#include <cstddef>
#include <optional>
#include <string_view>

#include "divovivazezo.h"
#include "shortcode/PayloadFields.h"
#include "shortcode/RequestKinds.h"

namespace divovivazezo::request {

struct PayloadReading {
    dvz_status status = DVZ_OK;  // else DVZ_E_LAYOUT, DVZ_E_IDENTIFY_CODE or DVZ_E_AMBIGUOUS
    FieldViews fields;           // within the payload read
};

// The back end whose layout the payload starts with; none for neither.
std::optional<Backend> PayloadBackend(std::string_view payload);

// Allocates nothing for a payload whose values hold few of the separators.
// Throws only std::bad_alloc and std::length_error.
PayloadReading ReadPayload(std::string_view payload);

// How many readings of an FNO payload fit, counted up to `limit`.
std::size_t CountFittingFnoReadings(std::string_view payload, std::size_t limit);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_PAYLOADREADER_H
