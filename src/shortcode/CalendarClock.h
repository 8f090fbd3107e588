// The calendar clock that seeds the request letters: whole seconds since the epoch.
#ifndef DIVOVIVAZEZO_SHORTCODE_CALENDARCLOCK_H
#define DIVOVIVAZEZO_SHORTCODE_CALENDARCLOCK_H

#include <cstdint>

namespace divovivazezo::request {

// _time64 on Windows; the C library's time() elsewhere.
std::int64_t CalendarSeconds();

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_CALENDARCLOCK_H
