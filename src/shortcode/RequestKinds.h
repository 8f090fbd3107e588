// The two back ends and the two kinds of request, with the values that the C
// interface gives them, so that a value crosses between the layers unchanged.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTKINDS_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTKINDS_H

#include "divovivazezo.h"

namespace divovivazezo::request {

enum class Backend { Bitanswer = DVZ_BITANSWER, Fno = DVZ_FNO };
enum class Kind { Activation = DVZ_ACTIVATION, Return = DVZ_RETURN };

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTKINDS_H
