#include "Utf8Repair.h"

#include <cstdint>
#include <cstring>

namespace divovivazezo::service {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string RepairedUtf8(std::string_view text) {
    std::size_t at = 0;
    // Eight bytes at a time while none has its top bit set.
    for (std::uint64_t word = 0; at + 8 <= text.size(); at += 8) {
        std::memcpy(&word, text.data() + at, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    if (at == text.size()) return std::string(text);  // ASCII, as most request values are
    std::string out;
    out.reserve(text.size() + 8);
    out.append(text.substr(0, at));
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++at;
            continue;
        }
        // The decoder of the Encoding Standard: the lead byte fixes the length
        // and narrows the range of the first continuation byte.
        std::size_t needed = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        } else {
            out += kReplacement;
            ++at;
            continue;
        }
        std::size_t seen = 0;
        while (seen < needed && at + 1 + seen < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1 + seen]);
            if (next < lower || next > upper) break;
            lower = 0x80;
            upper = 0xBF;
            ++seen;
        }
        if (seen == needed) {
            out.append(text.substr(at, needed + 1));
        } else {
            out += kReplacement;  // the byte that broke the sequence starts afresh
        }
        at += 1 + seen;
    }
    return out;
}

}  // namespace divovivazezo::service
