#include "KeyFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <iostream>

#include "Messages.h"
#include "ToolError.h"

namespace {

// Larger than any key file: a private key text and a line end.
constexpr std::size_t kKeyFileCapacity = 64;

std::string Cause(int error) { return std::strerror(error); }

// Overwrites a buffer that held a private key; the stores are not optimised away.
void Wipe(char* bytes, std::size_t count) {
    volatile char* p = bytes;
    for (std::size_t i = 0; i < count; ++i) p[i] = 0;
}

struct KeyText {
    char bytes[kKeyFileCapacity + 1] = {};
    ~KeyText() { Wipe(bytes, sizeof bytes); }
};

// Writes all of `text`; false with errno set when it cannot.
bool WriteAll(int descriptor, const char* text, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, text, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string WriteNewKeyFile(const std::string& path) {
    struct stat existing;
    if (lstat(path.c_str(), &existing) == 0) {
        throw Failure(path + " exists: keygen writes a new file only, never over one");
    }
    const divovivazezo::KeyPair pair = [] {
        try {
            return divovivazezo::KeyPair::Generate();
        } catch (const divovivazezo::Error& error) {
            throw Failure(error.Status() == DVZ_E_RANDOM
                              ? "cannot make a key pair: the operating system's random source failed"
                              : std::string("cannot make a key pair: ") + error.what());
        }
    }();
    const std::string& privateKey = pair.PrivateKey();

    // Written beside the target under another name, then linked to it: the key
    // file appears complete or not at all, and link() never replaces a file.
    std::string pattern = FolderOf(path) + "/.shortcode-key.XXXXXX";
    const int descriptor = mkstemp(&pattern[0]);
    if (descriptor < 0) throw Failure("cannot write the key file " + path + ": " + Cause(errno));
    int error = fchmod(descriptor, 0600) == 0 ? 0 : errno;
    if (error == 0 &&
        (!WriteAll(descriptor, privateKey.data(), privateKey.size()) || !WriteAll(descriptor, "\n", 1)))
        error = errno;
    if (error == 0 && fsync(descriptor) != 0) error = errno;
    if (close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && link(pattern.c_str(), path.c_str()) != 0) error = errno;
    unlink(pattern.c_str());
    if (error == EEXIST) throw Failure(path + " exists: keygen writes a new file only, never over one");
    if (error != 0) throw Failure("cannot write the key file " + path + ": " + Cause(error));
    return pair.PublicKey();
}

void RunKeygen(const ToolOptions& options) {
    const std::string publicKey = WriteNewKeyFile(options.operand);
    Report("wrote a new private key to " + options.operand + " (mode 0600); its public key, key id " +
           divovivazezo::KeyIdOf(publicKey) + ", follows");
    std::cout << publicKey << '\n';
}

divovivazezo::KeyRing ReadKeyFiles(const std::vector<std::string>& paths) {
    std::vector<KeyText> texts(paths.size());
    std::vector<const char*> pointers;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const int descriptor = open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) throw Failure("cannot read the key file " + paths[i] + ": " + Cause(errno));
        std::size_t length = 0;
        int error = 0;
        for (;;) {
            const ssize_t got = read(descriptor, texts[i].bytes + length, kKeyFileCapacity + 1 - length);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) break;
            length += static_cast<std::size_t>(got);
            if (length > kKeyFileCapacity) break;
        }
        close(descriptor);
        if (error != 0) throw Failure("cannot read the key file " + paths[i] + ": " + Cause(error));
        if (length > kKeyFileCapacity || std::memchr(texts[i].bytes, '\0', length) != nullptr) {
            throw Failure(paths[i] + " is no key file: it holds more than one private key text");
        }
        texts[i].bytes[length] = '\0';
        pointers.push_back(texts[i].bytes);
    }
    try {
        return divovivazezo::KeyRing(pointers.data(), pointers.size());
    } catch (const divovivazezo::Error& error) {
        if (error.Status() == DVZ_E_DUPLICATE_KEY) {
            throw Failure("two --key files hold keys of one key id (the same key twice?)");
        }
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            try {
                divovivazezo::KeyRing(&pointers[i], 1);
            } catch (const divovivazezo::Error&) {
                throw Failure(
                    paths[i] +
                    " is no key file: it must hold one private key text (43 base64url characters, as "
                    "shortcode keygen writes it) and at most one line end");
            }
        }
        throw Failure(std::string("cannot make a key ring: ") + error.what());
    }
}
