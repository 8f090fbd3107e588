// Decimal text of an int, independent of any locale: the payloads' "," and ":"
// separators must never meet digit grouping.
#ifndef DIVOVIVAZEZO_SHORTCODE_DECIMALTEXT_H
#define DIVOVIVAZEZO_SHORTCODE_DECIMALTEXT_H

#include <charconv>
#include <string>

namespace divovivazezo::request {

inline std::string DecimalText(int value) {
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_DECIMALTEXT_H
