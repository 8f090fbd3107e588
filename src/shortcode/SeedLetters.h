// The seed of a request: letters drawn from the C library's generator, which is
// reseeded from the calendar clock first. The letters are so a function of the
// second, as long as no other draw from the generator comes between.
#ifndef DIVOVIVAZEZO_SHORTCODE_SEEDLETTERS_H
#define DIVOVIVAZEZO_SHORTCODE_SEEDLETTERS_H

#include <cstddef>
#include <string>

namespace divovivazezo::request {

// The builders' seed: four letters A-Z, a-z in front of the body.
inline constexpr std::size_t kSeedLength = 4;

// Calls srand with the low 32 bits of the calendar seconds (also for a count of 0
// or below), then appends `count` letters to `letters`, each from two rand()
// draws: the first picks lower case when it leaves 1 modulo 3 (else upper case),
// the second the letter modulo 26. Upper case comes twice as often as lower.
void AppendSeedLetters(int count, std::string& letters);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_SEEDLETTERS_H
