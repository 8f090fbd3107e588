#include "HtmlEscape.h"

#include <algorithm>
#include <array>
#include <cstdint>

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
