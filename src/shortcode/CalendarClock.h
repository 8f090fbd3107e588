// The calendar clock that seeds the request letters: whole seconds since the epoch.
#ifndef DIVOVIVAZEZO_SHORTCODE_CALENDARCLOCK_H
#define DIVOVIVAZEZO_SHORTCODE_CALENDARCLOCK_H

#include <cstdint>

// _time64 on Windows; the C library's time() elsewhere.
std::int64_t CalendarSeconds();

#endif  // DIVOVIVAZEZO_SHORTCODE_CALENDARCLOCK_H
