// Request values are arbitrary bytes; pages and JSON carry UTF-8 only.
#ifndef SHORTCODE_SERVICE_UTF8REPAIR_H
#define SHORTCODE_SERVICE_UTF8REPAIR_H

#include <string>
#include <string_view>

namespace divovivazezo::service {

// The text as valid UTF-8: every maximal ill-formed subsequence (a stray
// continuation byte, a truncated, overlong or surrogate sequence, a code point
// above U+10FFFF) becomes one U+FFFD, as browsers decode it. Valid text is
// returned unchanged.
std::string RepairedUtf8(std::string_view text);

// One step of that decoding at text[at], a byte of 0x80 or above: the length of
// the valid sequence there, with its code point; or 0 when it is ill-formed,
// `skip` then being the length of the subsequence that one U+FFFD replaces.
std::size_t DecodeUtf8Sequence(std::string_view text, std::size_t at, char32_t& code, std::size_t& skip);

// Appends the code point (U+10FFFF at most, no surrogate) in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_UTF8REPAIR_H
