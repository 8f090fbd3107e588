#include "capi/ReturnedText.h"

#include <cstdlib>
#include <cstring>

#include "divovivazezo.h"

namespace divovivazezo::capi {

char* ReturnedText(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace divovivazezo::capi

extern "C" DIVOVIVAZEZO_API void dvz_free(void* p) { std::free(p); }
