#include "RequestTarget.h"

namespace divovivazezo::service {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The key of a query pair, decoded, equals `key`.
bool KeyIs(std::string_view name, std::string_view key) {
    if (name.find('%') == std::string_view::npos) return name == key;
    std::string decoded;
    return AppendPercentDecoded(decoded, name) && decoded == key;
}

}  // namespace

RequestTarget SplitTarget(std::string_view target) {
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (target.compare(0, scheme.size(), scheme) == 0) {
            const std::size_t path = target.find_first_of("/?", scheme.size());
            target = path == std::string_view::npos ? std::string_view("/") : target.substr(path);
            break;
        }
    }
    RequestTarget parts;
    const std::size_t fragment = target.find('#');
    if (fragment != std::string_view::npos) target = target.substr(0, fragment);
    const std::size_t question = target.find('?');
    parts.path = target.substr(0, question);
    if (parts.path.empty()) parts.path = "/";
    if (question != std::string_view::npos) parts.query = target.substr(question + 1);
    return parts;
}

bool AppendPercentDecoded(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t escape = text.find('%', at);
        out.append(text, at, escape == std::string_view::npos ? std::string_view::npos : escape - at);
        if (escape == std::string_view::npos) break;
        const int high = escape + 2 < text.size() ? HexDigit(text[escape + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[escape + 2]) : -1;
        if (low < 0) {
            out.resize(start);
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        at = escape + 3;
    }
    return true;
}

std::optional<std::string_view> SingleQueryText(std::string_view query, std::string_view key) {
    std::optional<std::string_view> found;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (KeyIs(pair.substr(0, equals), key)) {
            if (found) return std::nullopt;
            found = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        }
        start = end + 1;
    }
    return found;
}

std::optional<std::string> SingleQueryValue(std::string_view query, std::string_view key) {
    const std::optional<std::string_view> text = SingleQueryText(query, key);
    std::string value;
    if (!text || !AppendPercentDecoded(value, *text)) return std::nullopt;
    return value;
}

}  // namespace divovivazezo::service
