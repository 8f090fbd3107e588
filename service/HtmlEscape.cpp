#include "HtmlEscape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(DIVOVIVAZEZO_PORTABLE_ONLY)
#include <emmintrin.h>
#endif

#include "Utf8Repair.h"

namespace divovivazezo::service {

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

constexpr CodePointRange kMarked[] = {
#include "MarkedCodePoints.inc"
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What a byte is, for the copying loop: most bytes of a value stand as they are.
enum class ByteClass : std::uint8_t { Plain, Reference, Marked, Lead };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (int byte = 0; byte < 0x20; ++byte) classes[byte] = ByteClass::Marked;
    classes[0x7F] = ByteClass::Marked;
    for (const char c : {'&', '<', '>', '"', '\''})
        classes[static_cast<unsigned char>(c)] = ByteClass::Reference;
    for (int byte = 0x80; byte < 0x100; ++byte) classes[byte] = ByteClass::Lead;
    return classes;
}();

std::string_view ReferenceOf(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        default:
            return "&#39;";
    }
}

void AppendMarker(std::string& out, char32_t code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char digits[6];
    int count = 0;
    for (char32_t rest = code; rest != 0 || count < 4; rest >>= 4) digits[count++] = kHex[rest & 0xF];
    out += "<span class=\"cp\">U+";
    while (count > 0) out += digits[--count];
    out += "</span>";
}

#if defined(__SSE2__) && !defined(DIVOVIVAZEZO_PORTABLE_ONLY)
constexpr std::size_t kBlock = 16;

// Whether a block of bytes is all Plain: none below 0x20, none 0x7F or above,
// none of & < > " '. Most of a request's values pass a block at a time.
bool AllPlain(const char* bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // Signed, bytes of 0x80 and above are below 0x20 too.
    __m128i flagged = _mm_cmplt_epi8(block, _mm_set1_epi8(0x20));
    for (const char c : {'&', '<', '>', '"', '\'', '\x7F'})
        flagged = _mm_or_si128(flagged, _mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
    return _mm_movemask_epi8(flagged) == 0;
}
#else
constexpr std::size_t kBlock = 8;

bool AllPlain(const char* bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    const auto hasZero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    if ((word & kHighs) != 0 || ((word - 0x20 * kOnes) & ~word & kHighs) != 0) return false;
    for (const char c : {'&', '<', '>', '"', '\'', '\x7F'}) {
        if (hasZero(word ^ (static_cast<unsigned char>(c) * kOnes))) return false;
    }
    return true;
}
#endif

}  // namespace

bool IsMarkedCodePoint(char32_t code) {
    const auto* end = std::end(kMarked);
    const auto* found =
        std::lower_bound(std::begin(kMarked), end, code,
                         [](const CodePointRange& range, char32_t c) { return range.last < c; });
    return found != end && found->first <= code;
}

void AppendHtmlText(std::string& out, std::string_view text) {
    std::size_t run = 0;  // start of the bytes not yet copied
    std::size_t at = 0;
    while (at < text.size()) {
        if (at + kBlock <= text.size() && AllPlain(text.data() + at)) {
            at += kBlock;
            continue;
        }
        const ByteClass byteClass = kByteClasses[static_cast<unsigned char>(text[at])];
        if (byteClass == ByteClass::Plain) {
            ++at;
            continue;
        }
        if (byteClass == ByteClass::Lead) {
            char32_t code = 0;
            std::size_t skip = 0;
            const std::size_t length = DecodeUtf8Sequence(text, at, code, skip);
            if (length != 0 && !IsMarkedCodePoint(code)) {
                at += length;
                continue;
            }
            out.append(text, run, at - run);
            if (length != 0) {
                AppendMarker(out, code);
            } else {
                out += kReplacement;
            }
            at += skip;
            run = at;
            continue;
        }
        out.append(text, run, at - run);
        if (byteClass == ByteClass::Reference) {
            out += ReferenceOf(text[at]);
        } else {
            AppendMarker(out, static_cast<unsigned char>(text[at]));
        }
        run = ++at;
    }
    out.append(text, run, std::string_view::npos);
}

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    AppendHtmlText(out, text);
    return out;
}

}  // namespace divovivazezo::service
