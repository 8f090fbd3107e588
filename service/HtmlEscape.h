// Text from a request or a back end, made safe to stand in a page, and shown so
// that staff see exactly what was sent.
#ifndef SHORTCODE_SERVICE_HTMLESCAPE_H
#define SHORTCODE_SERVICE_HTMLESCAPE_H

#include <string>
#include <string_view>

namespace divovivazezo::service {

// Appends the text for element content: valid UTF-8 (see RepairedUtf8), with
// & < > " ' written as character references, and every character that changes
// how text reads or shows nothing (IsMarkedCodePoint: controls, bidirectional
// and zero-width characters, ...) written as a marker element,
// <span class="cp">U+202E</span>, which the stylesheet draws as a box that no
// escaped text can imitate.
void AppendHtmlText(std::string& out, std::string_view text);

std::string HtmlEscaped(std::string_view text);

// General category Cc, Cf, Zl or Zp, or Default_Ignorable_Code_Point.
bool IsMarkedCodePoint(char32_t code);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_HTMLESCAPE_H
