#include "shortcode/SeedLetters.h"

#include <cstdint>
#include <cstdlib>

#include "shortcode/CalendarClock.h"

namespace divovivazezo::request {

void AppendSeedLetters(int count, std::string& letters) {
    std::srand(static_cast<unsigned int>(static_cast<std::uint64_t>(CalendarSeconds()) & 0xFFFFFFFFu));
    for (int made = 0; made < count; ++made) {
        const int caseDraw = std::rand();
        const int letterDraw = std::rand();
        const char first = (caseDraw % 3 == 1) ? 'a' : 'A';
        letters += static_cast<char>(first + letterDraw % 26);
    }
}

}  // namespace divovivazezo::request
