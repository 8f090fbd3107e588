// The request target of an HTTP request: its path, and the one query value the
// service reads.
#ifndef SHORTCODE_SERVICE_REQUESTTARGET_H
#define SHORTCODE_SERVICE_REQUESTTARGET_H

#include <optional>
#include <string>
#include <string_view>

namespace divovivazezo::service {

struct RequestTarget {
    std::string_view path;   // as sent, not decoded
    std::string_view query;  // after "?", empty when there is none
};

// Origin form ("/path?query") or absolute form ("http://host/path?query", as a
// proxy may send it).
RequestTarget SplitTarget(std::string_view target);

// The value of the query key as sent, when the key is there exactly once;
// nothing otherwise. Keys are compared after decoding.
std::optional<std::string_view> SingleQueryText(std::string_view query, std::string_view key);

// Appends the text percent-decoded; "+" stays "+" (request data never holds
// one). False, and `out` as it was, when an escape is broken.
bool AppendPercentDecoded(std::string& out, std::string_view text);

// The percent-decoded value of the query key, when the key is there exactly
// once and its value decodes; nothing otherwise.
std::optional<std::string> SingleQueryValue(std::string_view query, std::string_view key);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_REQUESTTARGET_H
