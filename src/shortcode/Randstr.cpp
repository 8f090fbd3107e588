#include <cstdint>
#include <cstdlib>
#include <exception>

#include "QRCodeHelper.h"
#include "shortcode/CalendarClock.h"

using divovivazezo::request::CalendarSeconds;

// Reseeding from the clock on every call makes the letters a function of the
// second, as long as no other draw from the C library's generator intervenes.
std::string QRCodeHelper::Randstr(int count) {
    std::string letters;
    try {
        std::srand(static_cast<unsigned int>(static_cast<std::uint64_t>(CalendarSeconds()) & 0xFFFFFFFFu));
        for (int made = 0; made < count; ++made) {
            const int caseDraw = std::rand();
            const int letterDraw = std::rand();
            const char first = (caseDraw % 3 == 1) ? 'a' : 'A';
            letters += static_cast<char>(first + letterDraw % 26);
        }
    } catch (const std::exception&) {
        // The letters made so far stand; the builders check for four.
    }
    return letters;
}
