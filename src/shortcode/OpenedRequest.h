// Opening a request address, or bare request data, strictly: the request
// layer's reader, which accepts exactly what the builders write.
#ifndef DIVOVIVAZEZO_SHORTCODE_OPENEDREQUEST_H
#define DIVOVIVAZEZO_SHORTCODE_OPENEDREQUEST_H

#include <optional>
#include <string>
#include <string_view>

#include "divovivazezo.h"
#include "shortcode/KeyRing.h"
#include "shortcode/PayloadFields.h"
#include "shortcode/RequestKinds.h"

namespace divovivazezo::request {

struct OpenedRequest {
    Backend backend = Backend::Bitanswer;
    std::optional<Kind> kind;  // as the path names it; bare request data names none
    bool sealed = false;
    std::string seed;   // empty when sealed
    std::string keyId;  // 8 hexadecimal digits when sealed, else empty
    std::string payload;
    PayloadFields fields;
};

// DVZ_OK for an address of one of the four paths, or bare request data, whose
// envelope opens to a payload of that path's layout with a fitting identifyCode
// and one reading only; otherwise the status of the first check that fails, in
// the order NOT_REQUEST / PATH (the address), DOES_NOT_OPEN, LAYOUT, PATH (the
// payload's back end), LAYOUT / IDENTIFY_CODE / AMBIGUOUS, EMPTY. Sealed request
// data opens with a key of `ring` (SealedRequestData.h: NOT_REQUEST, NO_KEY_RING,
// UNKNOWN_KEY, DOES_NOT_OPEN come before LAYOUT); without a ring it is
// DVZ_E_NO_KEY_RING. `opened` is complete only on DVZ_OK. Throws only
// std::bad_alloc and std::length_error.
dvz_status OpenRequest(std::string_view text, const KeyRing* ring, OpenedRequest& opened);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_OPENEDREQUEST_H
