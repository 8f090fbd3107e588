#include "crypto/OsRandom.h"

#include "crypto/SecretMemory.h"

#if defined(_WIN32)
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#elif defined(__linux__)
#include <sys/random.h>

#include <cerrno>
#else
#include <unistd.h>
#endif

namespace divovivazezo::crypto {

namespace {

bool Fill(unsigned char* bytes, std::size_t count) {
#if defined(_WIN32)
    while (count > 0) {
        const ULONG chunk = count > 0x10000000 ? 0x10000000 : static_cast<ULONG>(count);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return false;
        bytes += chunk;
        count -= chunk;
    }
    return true;
#elif defined(__linux__)
    // Blocks only until the kernel's generator is first seeded; a signal may cut a
    // call short, and larger requests may come back in parts.
    while (count > 0) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
#else
    while (count > 0) {
        const std::size_t chunk = count > 256 ? 256 : count;  // getentropy's limit
        if (getentropy(bytes, chunk) != 0) return false;
        bytes += chunk;
        count -= chunk;
    }
    return true;
#endif
}

}  // namespace

bool FillWithOsRandom(unsigned char* bytes, std::size_t count) {
    if (Fill(bytes, count)) return true;
    WipeBytes(bytes, count);
    return false;
}

}  // namespace divovivazezo::crypto
