#include "Pages.h"

#include "HtmlEscape.h"
#include "RequestWords.h"

#include <array>
#include <iterator>
#include <string_view>

namespace divovivazezo::service {

namespace {

struct ErrorText {
    unsigned status;
    const char* title;
    const char* message;
};

ErrorText TextOf(ErrorPage page) {
    switch (page) {
        case ErrorPage::Unreadable:
            return {400, "Code not read", "this code could not be read; scan it again"};
        case ErrorPage::BadHttp:
            return {400, "Bad request", "The service could not understand this request."};
        case ErrorPage::NotFound:
            return {404, "Not found", "There is no page at this address."};
        case ErrorPage::MethodNotAllowed:
            return {405, "Method not allowed", "This address answers only GET and HEAD requests."};
        case ErrorPage::BodyTooLarge:
            return {413, "Request too large", "The request carries more data than the service accepts."};
        case ErrorPage::TargetTooLong:
            return {414, "Address too long", "The address is longer than the service accepts."};
        case ErrorPage::HeadersTooLarge:
            return {431, "Headers too large",
                    "The request's header fields are larger than the service accepts."};
        case ErrorPage::Internal:
            return {500, "Service error", "Something went wrong in the service; try again later."};
        case ErrorPage::BackendFailed:
            return {502, "Licence server unavailable", "The licence server did not answer; try again later."};
        case ErrorPage::Unavailable:
            return {503, "Service unavailable", "The service cannot answer now; try again later."};
    }
    return {500, "Service error", "Something went wrong in the service; try again later."};
}

void AppendPageStart(std::string& html, std::string_view title) {
    html +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendHtmlText(html, title);
    html += "</title>\n<link rel=\"stylesheet\" href=\"";
    html += kStyleSheetPath;
    html += "\">\n</head>\n<body>\n<main>\n";
}

constexpr std::string_view kPageEnd = "</main>\n</body>\n</html>\n";

// One element of text from the request or the back end.
void AppendElement(std::string& html, std::string_view open, std::string_view text, std::string_view close) {
    html += open;
    AppendHtmlText(html, text);
    html += close;
}

std::string MakeErrorPage(ErrorPage page) {
    const ErrorText text = TextOf(page);
    std::string html;
    AppendPageStart(html, text.title);
    AppendElement(html, "<h1>", text.title, "</h1>\n");
    AppendElement(html, "<p class=\"message\">", text.message, "</p>\n");
    html += kPageEnd;
    return html;
}

constexpr ErrorPage kErrorPages[] = {
    ErrorPage::Unreadable,       ErrorPage::BadHttp,      ErrorPage::NotFound,
    ErrorPage::MethodNotAllowed, ErrorPage::BodyTooLarge, ErrorPage::TargetTooLong,
    ErrorPage::HeadersTooLarge,  ErrorPage::Internal,     ErrorPage::BackendFailed,
    ErrorPage::Unavailable,
};

}  // namespace

const char* const kStyleSheetPath = "/style.css";

unsigned StatusOf(ErrorPage page) { return TextOf(page).status; }

const std::string& ErrorPageHtml(ErrorPage page) {
    // Made once: an error page never changes.
    static const auto kPages = [] {
        std::array<std::string, std::size(kErrorPages)> pages;
        for (const ErrorPage each : kErrorPages) pages[static_cast<std::size_t>(each)] = MakeErrorPage(each);
        return pages;
    }();
    return kPages[static_cast<std::size_t>(page)];
}

std::string RequestPageHtml(const RequestView& request, const std::string* responseCode) {
    const RequestFields fields = request.Fields();
    std::size_t size = 1024 + (responseCode != nullptr ? responseCode->size() : 0);
    for (const RequestField& field : fields) size += field.value.size() + 64;
    std::string html;
    html.reserve(size + size / 8);
    const std::string_view description = Description(request);
    AppendPageStart(html, description);
    AppendElement(html, "<h1>", description, "</h1>\n");
    if (responseCode != nullptr) {
        html += "<p class=\"lead\">Type this response code into the offline computer:</p>\n";
        AppendElement(html, "<p class=\"code\" id=\"response-code\">", *responseCode, "</p>\n");
    } else {
        html += "<p class=\"valid\">This request was read and is valid.</p>\n";
    }
    if (request.sealed) {
        // Who could read it: the holder of this key alone.
        AppendElement(html, "<p class=\"sealed\">Sealed for the service's key <strong id=\"key-id\">",
                      request.keyId, "</strong></p>\n");
    }
    html += "<dl>\n";
    for (const RequestField& field : fields) {
        AppendElement(html, "<dt>", NamesOf(field.key).label, "</dt>");
        AppendElement(html, "<dd>", field.value, "</dd>\n");
    }
    html += "</dl>\n";
    // What a user reads out to support: the seed (a sealed request has none: its
    // key id) and the identifyCode.
    html += "<p class=\"reference\">Reference for support: <strong id=\"reference\">";
    AppendHtmlText(html, request.sealed ? request.keyId : request.seed);
    html += '-';
    AppendHtmlText(html, request.identifyCode.value_or(""));
    html += "</strong></p>\n";
    html += kPageEnd;
    return html;
}

const std::string& StyleSheet() {
    static const std::string sheet = R"(:root {
  color-scheme: light dark;
  --ink: #1c2430;
  --paper: #f6f7f9;
  --card: #ffffff;
  --muted: #5b6574;
  --accent: #1f6f4a;
  --line: #d8dde4;
  --mark: #a4262c;
  --mark-paper: #fde7e9;
}
@media (prefers-color-scheme: dark) {
  :root { --ink: #e8ecf1; --paper: #12161c; --card: #1b2129; --muted: #9aa5b4; --accent: #6fd3a0; --line: #2c3440; --mark: #ff99a4; --mark-paper: #3b1d22; }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body {
  margin: 0;
  padding: 0.75rem;
  background: var(--paper);
  color: var(--ink);
  font: 17px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", sans-serif;
}
main {
  max-width: 34rem;
  margin: 0 auto;
  padding: 1.25rem 1.25rem 1.5rem;
  background: var(--card);
  border: 1px solid var(--line);
  border-radius: 14px;
}
h1 { font-size: 1.35rem; margin: 0 0 0.75rem; }
p { margin: 0.6rem 0; }
.message::first-letter { text-transform: uppercase; }
.valid { color: var(--accent); font-weight: 600; }
.lead { font-weight: 600; }
.code {
  font: 700 clamp(1.25rem, 6.5vw, 2rem)/1.25 ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace;
  letter-spacing: 0.06em;
  padding: 0.8rem 0.9rem;
  margin: 0.5rem 0 1rem;
  border: 2px solid var(--accent);
  border-radius: 10px;
  overflow-wrap: anywhere;
  user-select: all;
  -webkit-user-select: all;
}
dl { margin: 1rem 0; display: grid; grid-template-columns: max-content 1fr; gap: 0.35rem 0.9rem; }
dt { color: var(--muted); }
dd { margin: 0; font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; overflow-wrap: anywhere; }
.sealed { color: var(--muted); }
.sealed strong { color: var(--ink); font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; }
.reference { color: var(--muted); border-top: 1px solid var(--line); padding-top: 0.75rem; }
.reference strong { white-space: nowrap; color: var(--ink); font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; }
.cp {
  display: inline-block;
  margin: 0 0.15em;
  padding: 0 0.3em;
  border: 1px solid var(--mark);
  border-radius: 0.3em;
  background: var(--mark-paper);
  color: var(--mark);
  font: 700 0.62em/1.5 ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace;
  letter-spacing: 0;
  vertical-align: 0.2em;
}
)";
    return sheet;
}

}  // namespace divovivazezo::service
