#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "ToolError.h"

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, CloseFile>;

std::string Cause(int error) { return error != 0 ? std::strerror(error) : "write error"; }

ToolError WriteFailure(const std::string& what, const std::string& path, int error) {
    return Failure("cannot write the " + what + " " + path + ": " + Cause(error));
}

// Writes and flushes; returns 0 or the errno of what failed.
int WriteAndFlush(std::FILE* file, const ContentWriter& write) {
    errno = 0;
    if (!write(file)) return errno != 0 ? errno : EIO;
    if (std::fflush(file) != 0 || std::ferror(file) != 0) return errno != 0 ? errno : EIO;
    return 0;
}

void WriteInPlace(const std::string& path, const std::string& what, const ContentWriter& write) {
    OwnedFile file(std::fopen(path.c_str(), "wb"));
    if (!file) throw WriteFailure(what, path, errno);
    const int error = WriteAndFlush(file.get(), write);
    if (error != 0) throw WriteFailure(what, path, error);
    if (std::fclose(file.release()) != 0) throw WriteFailure(what, path, errno);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a new file gets: 0666 less the umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void ReplaceRegularFile(const std::string& path, const std::string& target, mode_t mode,
                        const std::string& what, const ContentWriter& write) {
    const std::string slash = FolderOf(target) == "/" ? "" : "/";
    const std::size_t nameStart = target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1;
    std::string pattern = FolderOf(target) + slash + "." + target.substr(nameStart) + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw WriteFailure(what, path, error);
        throw Failure("cannot write the " + what + " " + path +
                      ": no temporary file can be made beside it (" + Cause(error) + ")");
    }
    OwnedFile file(fdopen(descriptor, "wb"));
    if (!file) {
        const int error = errno;
        close(descriptor);
        unlink(temporary.data());
        throw WriteFailure(what, path, error);
    }
    int error = fchmod(descriptor, mode) == 0 ? 0 : errno;
    if (error == 0) error = WriteAndFlush(file.get(), write);
    if (error == 0 && fsync(descriptor) != 0) error = errno;
    if (std::fclose(file.release()) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.data(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.data());
        throw WriteFailure(what, path, error);
    }
}

}  // namespace

void WriteOutputFile(const std::string& path, const std::string& what, const ContentWriter& write) {
    if (path == "-") {
        std::cout.flush();
        const int error = WriteAndFlush(stdout, write);
        if (error != 0) throw Failure("cannot write the " + what + " to standard output: " + Cause(error));
        return;
    }
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) throw WriteFailure(what, path, EISDIR);
    if (exists && !S_ISREG(status.st_mode)) {
        WriteInPlace(path, what, write);
        return;
    }
    struct stat link {};
    const bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (!exists && isLink) {
        throw Failure("cannot write the " + what + " " + path + ": it is a symbolic link to a missing file");
    }
    std::string target = path;
    if (isLink) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) throw WriteFailure(what, path, errno);
        target = resolved;
    }
    ReplaceRegularFile(path, target, exists ? status.st_mode & 07777 : NewFileMode(), what, write);
}
