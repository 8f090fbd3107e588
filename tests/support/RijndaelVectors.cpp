#include "support/RijndaelVectors.h"

#include <cstdio>
#include <fstream>

namespace {

bool IsSupportedSize(int bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(const std::string& text, std::vector<unsigned char>* bytes) {
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes->clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

class Reader {
public:
    Reader(std::vector<RijndaelVector>* vectors, std::string* error) : vectors_(vectors), error_(error) {}

    bool Line(int number, const std::string& raw) {
        lineNumber_ = number;
        const std::string line = Trim(raw);
        if (line.empty()) return EndRecord();
        if (line[0] == '#') {
            if (!open_) comment_ += (comment_.empty() ? "" : " ") + Trim(line.substr(1));
            return true;
        }
        if (line[0] == '[') return Header(line);
        return Field(line);
    }

    bool Finish() { return EndRecord(); }

private:
    bool Fail(const std::string& message) {
        *error_ = "line " + std::to_string(lineNumber_) + ": " + message;
        return false;
    }

    bool Header(const std::string& line) {
        if (open_) return Fail("record header inside a record (missing blank line?)");
        int block = 0;
        int key = 0;
        char mode[4] = {};
        char close = 0;
        if (std::sscanf(line.c_str(), "[block=%d key=%d mode=%3[A-Z]%c", &block, &key, mode, &close) != 4 ||
            close != ']' || !IsSupportedSize(block) || !IsSupportedSize(key)) {
            return Fail("bad record header \"" + line + "\"");
        }
        current_ = RijndaelVector();
        current_.line = lineNumber_;
        current_.comment = comment_;
        current_.blockSize = block;
        current_.keySize = key;
        current_.mode = mode;
        if (current_.mode != "ECB" && current_.mode != "CBC" && current_.mode != "CFB") {
            return Fail("unknown mode \"" + current_.mode + "\"");
        }
        open_ = true;
        haveKey_ = haveIv_ = havePlain_ = haveCipher_ = false;
        return true;
    }

    bool Field(const std::string& line) {
        if (!open_) return Fail("data outside a record: \"" + line + "\"");
        const auto equals = line.find('=');
        if (equals == std::string::npos) return Fail("expected NAME = hex");
        const std::string name = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        std::vector<unsigned char>* target = nullptr;
        bool* seen = nullptr;
        if (name == "KEY") {
            target = &current_.key;
            seen = &haveKey_;
        } else if (name == "IV") {
            target = &current_.iv;
            seen = &haveIv_;
        } else if (name == "PLAINTEXT") {
            target = &current_.plaintext;
            seen = &havePlain_;
        } else if (name == "CIPHERTEXT") {
            target = &current_.ciphertext;
            seen = &haveCipher_;
        } else {
            return Fail("unknown field \"" + name + "\"");
        }
        if (*seen) return Fail("field " + name + " twice");
        if (!ParseHex(value, target)) return Fail("field " + name + " is not whole bytes of hex");
        *seen = true;
        return true;
    }

    bool EndRecord() {
        comment_.clear();
        if (!open_) return true;
        open_ = false;
        const RijndaelVector& v = current_;
        const bool chained = v.mode != "ECB";
        if (!haveKey_ || !havePlain_ || !haveCipher_ || haveIv_ != chained) {
            return Fail("record of line " + std::to_string(v.line) + " lacks a field or has a stray IV");
        }
        const std::size_t block = static_cast<std::size_t>(v.blockSize);
        if (v.key.size() != static_cast<std::size_t>(v.keySize) || (chained && v.iv.size() != block) ||
            v.plaintext.size() % block != 0 || v.ciphertext.size() != v.plaintext.size()) {
            return Fail("record of line " + std::to_string(v.line) +
                        " has lengths that disagree with its header");
        }
        vectors_->push_back(v);
        return true;
    }

    std::vector<RijndaelVector>* vectors_;
    std::string* error_;
    RijndaelVector current_;
    std::string comment_;
    int lineNumber_ = 0;
    bool open_ = false;
    bool haveKey_ = false;
    bool haveIv_ = false;
    bool havePlain_ = false;
    bool haveCipher_ = false;
};

}  // namespace

bool ReadRijndaelVectors(const std::string& path, std::vector<RijndaelVector>* vectors, std::string* error) {
    vectors->clear();
    std::ifstream file(path);
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    Reader reader(vectors, error);
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!reader.Line(number, line)) return false;
    }
    return reader.Finish();
}
