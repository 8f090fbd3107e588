// The value that a caller passed for a C enum parameter, read as the int it is.
// C, and every binding, may pass any int there; in C++ loading an enum object
// that holds a value outside the range of its enumerators is undefined (and
// UBSan reports it), so the C interface reads the bytes, never the enum.
#ifndef DIVOVIVAZEZO_CAPI_RAWENUMVALUE_H
#define DIVOVIVAZEZO_CAPI_RAWENUMVALUE_H

#include <cstring>

namespace divovivazezo::capi {

// By reference: a copy of the enum would be a load.
template <typename Enum>
int RawEnumValue(const Enum& value) {
    static_assert(sizeof(Enum) == sizeof(int), "the C enums are int-sized on every supported ABI");
    int raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

}  // namespace divovivazezo::capi

#endif  // DIVOVIVAZEZO_CAPI_RAWENUMVALUE_H
