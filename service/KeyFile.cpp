#include "KeyFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace divovivazezo::service {

namespace {

// Closes the descriptor however the reading ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// An access ACL as Linux stores it in the attribute system.posix_acl_access: a
// version (2), then entries of a tag, permissions and a user or group id, all
// little-endian.
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
enum : unsigned {
    kAclUser = 0x02,
    kAclGroupObject = 0x04,
    kAclGroup = 0x08,
    kAclMask = 0x10,
    kAclOther = 0x20
};
constexpr unsigned kAclRead = 4;

unsigned Little(const unsigned char* bytes, std::size_t size) {
    unsigned value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

enum class Readers { OwnerOnly, Others, Unknown };

// Who besides the owner may read the file. With an ACL, the mode's group bits are
// its mask, and a user named in it may be this process itself: systemd hands a
// credential to a service's dynamic user that way (mode 0440, root's file, read
// by that user alone).
Readers ReadersOf(int fd, mode_t mode) {
    unsigned char acl[kAclHeader + 32 * kAclEntry];
    const ssize_t size = ::fgetxattr(fd, "system.posix_acl_access", acl, sizeof acl);
    if (size < 0) {
        if (errno == ENODATA || errno == ENOTSUP)
            return (mode & (S_IRGRP | S_IROTH)) != 0 ? Readers::Others : Readers::OwnerOnly;
        return Readers::Unknown;  // ERANGE: more entries than a key file has reason to carry
    }
    const auto length = static_cast<std::size_t>(size);
    if (length < kAclHeader || (length - kAclHeader) % kAclEntry != 0 || Little(acl, 4) != 2)
        return Readers::Unknown;
    unsigned mask = 7;
    for (std::size_t at = kAclHeader; at < length; at += kAclEntry) {
        if (Little(acl + at, 2) == kAclMask) mask = Little(acl + at + 2, 2);
    }
    bool others = false;
    for (std::size_t at = kAclHeader; at < length; at += kAclEntry) {
        const unsigned tag = Little(acl + at, 2);
        const unsigned permissions = Little(acl + at + 2, 2);
        const unsigned id = Little(acl + at + 4, 4);
        if (tag == kAclOther) {
            others = others || (permissions & kAclRead) != 0;
        } else if (tag == kAclGroupObject || tag == kAclGroup || (tag == kAclUser && id != ::geteuid())) {
            others = others || (permissions & mask & kAclRead) != 0;
        }
    }
    return others ? Readers::Others : Readers::OwnerOnly;
}

}  // namespace

KeyFileText::~KeyFileText() { explicit_bzero(text_, sizeof text_); }

std::string QuotedPath(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) quoted += (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') ? '?' : c;
    return quoted + "\"";
}

void ReadKeyFile(const std::string& path, KeyFileText& text) {
    const std::string name = "the key file " + QuotedPath(path);
    // Not blocking: a FIFO named by mistake is refused below instead of waiting
    // for a writer.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0) throw KeyFileError("cannot open " + name + ": " + std::strerror(errno));
    // The mode of what was opened, not of what the path names a moment later.
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        throw KeyFileError("cannot read " + name + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw KeyFileError(name + " is not a regular file");
    const Readers readers = ReadersOf(file.fd, status.st_mode);
    if (readers != Readers::OwnerOnly) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        throw KeyFileError(name +
                           (readers == Readers::Others ? " is readable by others than its owner"
                                                       : " has an access list that cannot be read") +
                           " (mode " + mode + "): make it its owner's alone (chmod 600)");
    }

    std::size_t size = 0;
    // One byte more than a key file may hold tells a file that is too long.
    while (size <= KeyFileText::kMaxSize) {
        const ssize_t got = ::read(file.fd, text.text_ + size, KeyFileText::kMaxSize + 1 - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw KeyFileError("cannot read " + name + ": " + std::strerror(errno));
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size > KeyFileText::kMaxSize) throw KeyFileError(name + " holds more than a private key text");
    if (std::memchr(text.text_, '\0', size) != nullptr)
        throw KeyFileError(name + " holds no private key text");
    text.text_[size] = '\0';
    text.size_ = size;
}

}  // namespace divovivazezo::service
