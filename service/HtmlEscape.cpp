#include "HtmlEscape.h"

#include <array>

#include "Utf8Repair.h"

namespace divovivazezo::service {

std::string HtmlEscaped(std::string_view text) {
    // The references, by byte; empty for a byte that stands as it is.
    static const std::array<std::string_view, 256> kReferences = [] {
        std::array<std::string_view, 256> references{};
        references['&'] = "&amp;";
        references['<'] = "&lt;";
        references['>'] = "&gt;";
        references['"'] = "&quot;";
        references['\''] = "&#39;";
        references[0] = "\xEF\xBF\xBD";
        return references;
    }();
    const std::string valid = RepairedUtf8(text);
    std::string out;
    out.reserve(valid.size() + valid.size() / 8);
    std::size_t run = 0;  // start of the characters not yet copied
    for (std::size_t at = 0; at < valid.size(); ++at) {
        const std::string_view reference = kReferences[static_cast<unsigned char>(valid[at])];
        if (reference.empty()) continue;
        out.append(valid, run, at - run);
        out += reference;
        run = at + 1;
    }
    out.append(valid, run, std::string::npos);
    return out;
}

}  // namespace divovivazezo::service
