// The little JSON the service writes (forwarded requests, log lines) and the one
// value it reads from a back end's answer.
#ifndef SHORTCODE_SERVICE_JSONTEXT_H
#define SHORTCODE_SERVICE_JSONTEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace divovivazezo::service {

// A JSON string literal, quotes included, of the text as valid UTF-8 (see
// RepairedUtf8): " \ and control characters escaped.
std::string JsonQuoted(std::string_view text);
void AppendJsonQuoted(std::string& out, std::string_view text);

// The value of the key "responseCode" of the top-level object of a JSON text,
// when the text is one well-formed JSON value (RFC 8259) and that value is a
// non-empty string or a number (its text as written). Otherwise nothing. When the
// key appears more than once, the last one counts, as with most JSON readers.
std::optional<std::string> ResponseCodeOf(std::string_view json);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_JSONTEXT_H
