#include "Utf8Repair.h"

#include <cstdint>
#include <cstring>

namespace divovivazezo::service {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::size_t DecodeUtf8Sequence(std::string_view text, std::size_t at, char32_t& code, std::size_t& skip) {
    // The decoder of the Encoding Standard: the lead byte fixes the length and
    // narrows the range of the first continuation byte.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        code = lead & 0x07;
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        skip = 1;
        return 0;
    }
    std::size_t seen = 0;
    while (seen < needed && at + 1 + seen < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1 + seen]);
        if (next < lower || next > upper) break;
        code = (code << 6) | (next & 0x3F);
        lower = 0x80;
        upper = 0xBF;
        ++seen;
    }
    skip = 1 + seen;  // the byte that broke the sequence starts afresh
    return seen == needed ? skip : 0;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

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
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            out += text[at++];
            continue;
        }
        char32_t code = 0;
        std::size_t skip = 0;
        if (DecodeUtf8Sequence(text, at, code, skip) != 0) {
            out.append(text.substr(at, skip));
        } else {
            out += kReplacement;
        }
        at += skip;
    }
    return out;
}

}  // namespace divovivazezo::service
