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

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_UTF8REPAIR_H
