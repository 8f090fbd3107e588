// The service's readers and writers of outside text (request targets, values of a
// payload, a back end's answer): whatever the bytes, repaired UTF-8 is valid and
// stays as it is, escaped HTML holds no markup character, a JSON string the
// service writes reads back as the repaired text, and no reader fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "HtmlEscape.h"
#include "JsonText.h"
#include "RequestTarget.h"
#include "Utf8Repair.h"

using namespace divovivazezo::service;

namespace {

bool EscapedHtmlHoldsNoMarkup(const std::string& html) {
    for (std::size_t at = 0; at < html.size(); ++at) {
        switch (html[at]) {
            case '<':
            case '>':
            case '"':
            case '\'':
            case '\0':
                return false;
            case '&': {
                const std::string_view rest = std::string_view(html).substr(at);
                bool known = false;
                for (const std::string_view reference : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"}) {
                    known = known || rest.compare(0, reference.size(), reference) == 0;
                }
                if (!known) return false;
                break;
            }
            default:
                break;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string repaired = RepairedUtf8(text);
    if (RepairedUtf8(repaired) != repaired) std::abort();

    if (!EscapedHtmlHoldsNoMarkup(HtmlEscaped(text))) std::abort();

    const std::optional<std::string> readBack = ResponseCodeOf("{\"responseCode\":" + JsonQuoted(text) + "}");
    if (readBack != (repaired.empty() ? std::nullopt : std::optional<std::string>(repaired))) std::abort();

    const std::optional<std::string> code = ResponseCodeOf(text);
    if (code && (code->empty() || RepairedUtf8(*code) != *code)) std::abort();

    const RequestTarget target = SplitTarget(text);
    if (target.path.empty()) std::abort();
    (void)SingleQueryValue(target.query, "request");
    return 0;
}
