#include "HtmlEscape.h"

#include "Utf8Repair.h"

namespace divovivazezo::service {

std::string HtmlEscaped(std::string_view text) {
    const std::string valid = RepairedUtf8(text);
    std::string out;
    out.reserve(valid.size() + valid.size() / 8);
    for (const char c : valid) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\0': out += "\xEF\xBF\xBD"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace divovivazezo::service
