#include "shortcode/CalendarClock.h"

#include <ctime>

namespace divovivazezo::request {

std::int64_t CalendarSeconds() {
#if defined(_WIN32)
    return static_cast<std::int64_t>(_time64(nullptr));
#else
    return static_cast<std::int64_t>(std::time(nullptr));
#endif
}

}  // namespace divovivazezo::request
