// The service's readers and writers of outside text (request targets, values of a
// payload, a back end's answer): whatever the bytes, repaired UTF-8 is valid and
// stays as it is, escaped HTML holds no markup but its references and markers,
// no marked character as it is, and reads back as the repaired text, a JSON
// string the service writes reads back as the repaired text, and no reader fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "HtmlEscape.h"
#include "JsonText.h"
#include "RequestTarget.h"
#include "Utf8Repair.h"

using namespace divovivazezo::service;

namespace {

// The text that escaped HTML stands for, or nothing when it holds markup other
// than the five references and the markers, or a marked character as it is.
std::optional<std::string> TextOfEscapedHtml(std::string_view html) {
    static constexpr std::string_view kMarkerStart = "<span class=\"cp\">U+";
    static constexpr std::string_view kMarkerEnd = "</span>";
    static constexpr std::pair<std::string_view, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string text;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::string_view rest = html.substr(at);
        if (rest.compare(0, kMarkerStart.size(), kMarkerStart) == 0) {
            const std::size_t end = rest.find(kMarkerEnd);
            if (end == std::string_view::npos) return std::nullopt;
            const std::string digits(rest.substr(kMarkerStart.size(), end - kMarkerStart.size()));
            if (digits.size() < 4 || digits.size() > 6 ||
                digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
                return std::nullopt;
            const auto code = static_cast<char32_t>(std::stoul(digits, nullptr, 16));
            if (!IsMarkedCodePoint(code)) return std::nullopt;
            AppendUtf8(text, code);
            at += end + kMarkerEnd.size();
            continue;
        }
        const char c = html[at];
        if (c == '&') {
            bool known = false;
            for (const auto& [reference, character] : kReferences) {
                if (rest.compare(0, reference.size(), reference) == 0) {
                    text += character;
                    at += reference.size();
                    known = true;
                    break;
                }
            }
            if (!known) return std::nullopt;
            continue;
        }
        if (c == '<' || c == '>' || c == '"' || c == '\'' || c == '\0') return std::nullopt;
        text += c;
        ++at;
    }
    return text;
}

// Whether valid UTF-8 holds a marked character as it is.
bool HoldsMarkedCharacter(const std::string& html) {
    for (std::size_t at = 0; at < html.size();) {
        const auto lead = static_cast<unsigned char>(html[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t i = 1; i < length && at + i < html.size(); ++i)
            code = (code << 6) | (static_cast<unsigned char>(html[at + i]) & 0x3F);
        if (IsMarkedCodePoint(code)) return true;
        at += length;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string repaired = RepairedUtf8(text);
    if (RepairedUtf8(repaired) != repaired) std::abort();

    const std::string html = HtmlEscaped(text);
    if (TextOfEscapedHtml(html) != repaired || HoldsMarkedCharacter(html)) std::abort();

    const std::optional<std::string> readBack = ResponseCodeOf("{\"responseCode\":" + JsonQuoted(text) + "}");
    if (readBack != (repaired.empty() ? std::nullopt : std::optional<std::string>(repaired))) std::abort();

    const std::optional<std::string> code = ResponseCodeOf(text);
    if (code && (code->empty() || RepairedUtf8(*code) != *code)) std::abort();

    const RequestTarget target = SplitTarget(text);
    if (target.path.empty()) std::abort();
    (void)SingleQueryValue(target.query, "request");
    return 0;
}
