// A reader for the small JSON documents that the tests keep (objects, arrays,
// strings, integers, true, false, null), so that a test reads them as any other
// implementation would. Strings hold bytes: \uXXXX escapes are taken up to
// U+00FF, which is what the library's vectors write.
#ifndef DIVOVIVAZEZO_TESTS_JSONREADER_H
#define DIVOVIVAZEZO_TESTS_JSONREADER_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    long long number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in document order

    // The member `key` of an object, or null.
    const JsonValue* Find(const std::string& key) const {
        for (const auto& [name, value] : members) {
            if (name == key) return &value;
        }
        return nullptr;
    }
};

class JsonReader {
public:
    // Throws std::runtime_error, naming the offset, for anything that is not JSON.
    static JsonValue Parse(const std::string& document) {
        JsonReader reader(document);
        JsonValue value = reader.Value();
        reader.SkipBlanks();
        if (reader.at_ != document.size()) reader.Fail("text after the document");
        return value;
    }

private:
    explicit JsonReader(const std::string& document) : text_(document) {}

    [[noreturn]] void Fail(const char* what) const {
        throw std::runtime_error(std::string("JSON: ") + what + " at offset " + std::to_string(at_));
    }

    void SkipBlanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    bool Take(char c) {
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void Expect(char c) {
        if (!Take(c)) Fail("unexpected character");
    }

    bool TakeWord(const char* word) {
        const std::string w(word);
        if (text_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }

    JsonValue Value() {
        SkipBlanks();
        if (at_ >= text_.size()) Fail("end of text");
        JsonValue value;
        const char c = text_[at_];
        if (c == '{') {
            value.type = JsonValue::Type::Object;
            ++at_;
            if (Take('}')) return value;
            do {
                SkipBlanks();
                std::string key = String();
                Expect(':');
                value.members.emplace_back(std::move(key), Value());
            } while (Take(','));
            Expect('}');
        } else if (c == '[') {
            value.type = JsonValue::Type::Array;
            ++at_;
            if (Take(']')) return value;
            do {
                value.items.push_back(Value());
            } while (Take(','));
            Expect(']');
        } else if (c == '"') {
            value.type = JsonValue::Type::String;
            value.text = String();
        } else if (TakeWord("true") || TakeWord("false")) {
            value.type = JsonValue::Type::Boolean;
            value.boolean = c == 't';
        } else if (TakeWord("null")) {
            value.type = JsonValue::Type::Null;
        } else {
            value.type = JsonValue::Type::Number;
            std::size_t used = 0;
            try {
                value.number = std::stoll(text_.substr(at_, 24), &used);
            } catch (const std::exception&) {
                Fail("not a value");
            }
            at_ += used;
        }
        return value;
    }

    std::string String() {
        if (at_ >= text_.size() || text_[at_] != '"') Fail("not a string");
        ++at_;
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            if (static_cast<unsigned char>(c) < 0x20) Fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) Fail("end of text in an escape");
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (text_.size() - at_ < 4) Fail("a short \\u escape");
                    const unsigned long code = std::stoul(text_.substr(at_, 4), nullptr, 16);
                    if (code > 0xFF) Fail("a \\u escape above U+00FF");
                    out += static_cast<char>(code);
                    at_ += 4;
                    break;
                }
                default:
                    Fail("an unknown escape");
            }
        }
        if (at_ >= text_.size()) Fail("end of text in a string");
        ++at_;
        return out;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

#endif  // DIVOVIVAZEZO_TESTS_JSONREADER_H
