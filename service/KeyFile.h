// The private key files that --key names: each holds one private key text,
// optionally followed by one line end, and must be readable by its owner alone.
#ifndef SHORTCODE_SERVICE_KEYFILE_H
#define SHORTCODE_SERVICE_KEYFILE_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace divovivazezo::service {

// A key file that cannot be used: main() prints the message and exits with 1. The
// message names the file, never what it holds.
class KeyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a key file, NUL-terminated, overwritten with zeros when it goes.
class KeyFileText {
public:
    // A key text is 43 characters; a file of more than this is no key file.
    static constexpr std::size_t kMaxSize = 128;

    KeyFileText() = default;
    ~KeyFileText();
    KeyFileText(const KeyFileText&) = delete;
    KeyFileText& operator=(const KeyFileText&) = delete;

    const char* c_str() const { return text_; }
    std::size_t size() const { return size_; }

private:
    friend void ReadKeyFile(const std::string& path, KeyFileText& text);
    char text_[kMaxSize + 1] = {};
    std::size_t size_ = 0;
};

// Reads the file at path into text. Throws KeyFileError when it cannot be opened
// or read, is not a regular file, is readable by its group or by others, is
// longer than KeyFileText::kMaxSize or holds a NUL byte. Whether the text is a key
// is for the library to say.
void ReadKeyFile(const std::string& path, KeyFileText& text);

// The path as a message shows it: quoted, and without the bytes that would reach
// a terminal or the journal raw.
std::string QuotedPath(const std::string& path);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_KEYFILE_H
