// The key ring that a C caller holds: the request layer's, behind the opaque
// dvz_key_ring of divovivazezo.h.
#ifndef DIVOVIVAZEZO_CAPI_CKEYRING_H
#define DIVOVIVAZEZO_CAPI_CKEYRING_H

#include "divovivazezo.h"
#include "shortcode/KeyRing.h"

struct dvz_key_ring {
    divovivazezo::request::KeyRing keys;
};

#endif  // DIVOVIVAZEZO_CAPI_CKEYRING_H
