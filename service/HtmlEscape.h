// Text from a request or a back end, made safe to stand in a page.
#ifndef SHORTCODE_SERVICE_HTMLESCAPE_H
#define SHORTCODE_SERVICE_HTMLESCAPE_H

#include <string>
#include <string_view>

namespace divovivazezo::service {

// Valid UTF-8 (see RepairedUtf8) with & < > " ' written as character
// references, so that it reads as text in element content and in quoted
// attribute values alike. A NUL byte becomes U+FFFD, as an HTML parser would.
std::string HtmlEscaped(std::string_view text);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_HTMLESCAPE_H
