#include "JsonText.h"

#include <algorithm>

#include "Utf8Repair.h"

namespace divovivazezo::service {

namespace {

// Deep enough for any real answer, shallow enough for the stack.
constexpr int kMaxDepth = 64;

// A strict reader that keeps nothing but the one value it looks for.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<std::string> ResponseCode() {
        SkipSpace();
        if (!Peek('{')) return std::nullopt;
        if (!Object(0, true)) return std::nullopt;
        SkipSpace();
        if (at_ != text_.size()) return std::nullopt;
        return found_;
    }

private:
    bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

    void SkipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool Literal(std::string_view word) {
        if (text_.compare(at_, word.size(), word) != 0) return false;
        at_ += word.size();
        return true;
    }

    bool Value(int depth, std::string* string, std::string* number) {
        if (depth > kMaxDepth) return false;
        SkipSpace();
        if (at_ >= text_.size()) return false;
        switch (text_[at_]) {
            case '{':
                return Object(depth + 1, false);
            case '[':
                return Array(depth + 1);
            case '"':
                return String(string);
            case 't':
                return Literal("true");
            case 'f':
                return Literal("false");
            case 'n':
                return Literal("null");
            default:
                return Number(number);
        }
    }

    bool Object(int depth, bool topLevel) {
        ++at_;  // {
        SkipSpace();
        if (Peek('}')) {
            ++at_;
            return true;
        }
        for (;;) {
            SkipSpace();
            std::string key;
            if (!Peek('"') || !String(&key)) return false;
            SkipSpace();
            if (!Peek(':')) return false;
            ++at_;
            const bool wanted = topLevel && key == "responseCode";
            SkipSpace();
            const bool isString = Peek('"');
            std::string string;
            std::string number;
            if (!Value(depth, wanted ? &string : nullptr, wanted ? &number : nullptr)) return false;
            if (wanted) {
                if (isString && !string.empty()) {
                    found_ = string;
                } else if (!isString && !number.empty()) {
                    found_ = number;
                } else {
                    found_.reset();
                }
            }
            SkipSpace();
            if (Peek(',')) {
                ++at_;
                continue;
            }
            if (Peek('}')) {
                ++at_;
                return true;
            }
            return false;
        }
    }

    bool Array(int depth) {
        ++at_;  // [
        SkipSpace();
        if (Peek(']')) {
            ++at_;
            return true;
        }
        for (;;) {
            if (!Value(depth, nullptr, nullptr)) return false;
            SkipSpace();
            if (Peek(',')) {
                ++at_;
                continue;
            }
            if (Peek(']')) {
                ++at_;
                return true;
            }
            return false;
        }
    }

    bool Hex4(unsigned long& value) {
        if (at_ + 4 > text_.size()) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned long>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned long>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned long>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    bool String(std::string* out) {
        ++at_;  // "
        std::string raw;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                if (out) *out = RepairedUtf8(raw);
                return true;
            }
            if (c < 0x20) return false;
            if (c != '\\') {
                raw += static_cast<char>(c);
                ++at_;
                continue;
            }
            if (++at_ >= text_.size()) return false;
            const char escape = text_[at_++];
            switch (escape) {
                case '"':
                    raw += '"';
                    break;
                case '\\':
                    raw += '\\';
                    break;
                case '/':
                    raw += '/';
                    break;
                case 'b':
                    raw += '\b';
                    break;
                case 'f':
                    raw += '\f';
                    break;
                case 'n':
                    raw += '\n';
                    break;
                case 'r':
                    raw += '\r';
                    break;
                case 't':
                    raw += '\t';
                    break;
                case 'u': {
                    unsigned long unit = 0;
                    if (!Hex4(unit)) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF && text_.compare(at_, 2, "\\u") == 0) {
                        const std::size_t back = at_;
                        at_ += 2;
                        unsigned long low = 0;
                        if (!Hex4(low)) return false;
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            AppendUtf8(raw, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) +
                                                                  (low - 0xDC00)));
                            break;
                        }
                        at_ = back;  // a lone high surrogate, then another escape
                    }
                    AppendUtf8(raw, static_cast<char32_t>(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit));
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool Number(std::string* out) {
        const std::size_t start = at_;
        if (Peek('-')) ++at_;
        const auto digits = [this] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        if (Peek('0')) {
            ++at_;
        } else if (digits() == 0) {
            return false;
        }
        if (Peek('.')) {
            ++at_;
            if (digits() == 0) return false;
        }
        if (Peek('e') || Peek('E')) {
            ++at_;
            if (Peek('+') || Peek('-')) ++at_;
            if (digits() == 0) return false;
        }
        if (out) *out = std::string(text_.substr(start, at_ - start));
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::optional<std::string> found_;
};

}  // namespace

void AppendJsonQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string repaired;
    if (!ascii) {
        repaired = RepairedUtf8(text);
        text = repaired;
    }
    out += '"';
    std::size_t run = 0;  // start of the characters not yet copied
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte != 0x7F && byte != '"' && byte != '\\') continue;
        out.append(text, run, at - run);
        run = at + 1;
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
        }
    }
    out.append(text, run, std::string_view::npos);
    out += '"';
}

std::string JsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendJsonQuoted(out, text);
    return out;
}

std::optional<std::string> ResponseCodeOf(std::string_view json) { return Reader(json).ResponseCode(); }

}  // namespace divovivazezo::service
