#include <exception>

#include "QRCodeHelper.h"
#include "shortcode/SeedLetters.h"

std::string QRCodeHelper::Randstr(int count) {
    std::string letters;
    try {
        divovivazezo::request::AppendSeedLetters(count, letters);
    } catch (const std::exception&) {
        // The letters made so far stand; the builders check for four.
    }
    return letters;
}
