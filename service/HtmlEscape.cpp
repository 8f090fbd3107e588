#include "HtmlEscape.h"

#include "Utf8Repair.h"

namespace divovivazezo::service {

std::string HtmlEscaped(std::string_view text) {
    const std::string valid = RepairedUtf8(text);
    std::string out;
    out.reserve(valid.size() + valid.size() / 8);
    std::size_t run = 0;  // start of the characters not yet copied
    for (std::size_t at = 0; at < valid.size(); ++at) {
        const char* reference = nullptr;
        switch (valid[at]) {
            case '&': reference = "&amp;"; break;
            case '<': reference = "&lt;"; break;
            case '>': reference = "&gt;"; break;
            case '"': reference = "&quot;"; break;
            case '\'': reference = "&#39;"; break;
            case '\0': reference = "\xEF\xBF\xBD"; break;
            default: continue;
        }
        out.append(valid, run, at - run);
        out += reference;
        run = at + 1;
    }
    out.append(valid, run, std::string::npos);
    return out;
}

}  // namespace divovivazezo::service
