#include "ServiceKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace divovivazezo::service {

namespace {

// Larger than any key file: a private key text and a line end.
constexpr std::size_t kKeyFileCapacity = 64;

struct KeyText {
    char bytes[kKeyFileCapacity + 1] = {};
    ~KeyText() {
        volatile char* p = bytes;
        for (std::size_t i = 0; i < sizeof bytes; ++i) p[i] = 0;
    }
};

std::runtime_error KeyFileError(const std::string& path, const std::string& what) {
    return std::runtime_error("the key file " + path + " " + what);
}

std::string Mode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

void Read(const std::string& path, KeyText& text) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) throw KeyFileError(path, std::string("cannot be read: ") + std::strerror(errno));
    struct Close {
        int descriptor;
        ~Close() { close(descriptor); }
    } closer{descriptor};
    struct stat status;
    if (fstat(descriptor, &status) != 0)
        throw KeyFileError(path, std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw KeyFileError(path, "is not a regular file");
    if ((status.st_mode & 077) != 0) {
        throw KeyFileError(path, "is open to others (mode " + Mode(status.st_mode) +
                                     "): a private key must be readable by the service alone (chmod 600, or "
                                     "systemd's LoadCredential=)");
    }
    std::size_t length = 0;
    for (;;) {
        const ssize_t got = read(descriptor, text.bytes + length, kKeyFileCapacity + 1 - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw KeyFileError(path, std::string("cannot be read: ") + std::strerror(errno));
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
        if (length > kKeyFileCapacity) break;
    }
    if (length > kKeyFileCapacity || std::memchr(text.bytes, '\0', length) != nullptr) {
        throw KeyFileError(path, "holds more than one private key text");
    }
    text.bytes[length] = '\0';
}

}  // namespace

std::optional<KeyRing> LoadServiceKeys(const std::vector<std::string>& paths) {
    if (paths.empty()) return std::nullopt;
    std::vector<KeyText> texts(paths.size());
    std::vector<const char*> pointers;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Read(paths[i], texts[i]);
        pointers.push_back(texts[i].bytes);
    }
    try {
        return KeyRing(pointers.data(), pointers.size());
    } catch (const Error& error) {
        if (error.Status() == DVZ_E_DUPLICATE_KEY) {
            throw std::runtime_error("two of the key files hold keys of one key id (the same key twice?)");
        }
        if (error.Status() != DVZ_E_KEY)
            throw std::runtime_error(std::string("the key files: ") + error.what());
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        try {
            KeyRing(&pointers[i], 1);
        } catch (const Error&) {
            throw KeyFileError(paths[i],
                               "is no key file: it must hold one private key text (43 base64url characters, "
                               "as shortcode keygen writes it) and at most one line end");
        }
    }
    throw std::runtime_error("the key files hold no usable keys");
}

}  // namespace divovivazezo::service
