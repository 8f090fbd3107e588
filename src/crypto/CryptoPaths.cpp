#include "crypto/CryptoPaths.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "crypto/X86Paths.h"

#if DIVOVIVAZEZO_X86_PATHS
#include <cpuid.h>
#endif

namespace divovivazezo::crypto {

namespace {

constexpr unsigned kAesNi = 1;
constexpr unsigned kShaNi = 2;
constexpr unsigned kPclmul = 4;

// Leaf 1 ECX: PCLMULQDQ (bit 1), SSSE3 (bit 9), SSE4.1 (bit 19), AES (bit 25);
// leaf 7 EBX: SHA (bit 29). The AES path uses SSE2 and AES only; the SHA path
// also byte shuffles and blends (SSSE3, SSE4.1), which every processor with the
// SHA extensions has, but the check costs nothing; the carry-less multiplication
// path byte shuffles too (SSSE3).
unsigned ProcessorPaths() {
    unsigned paths = 0;
#if DIVOVIVAZEZO_X86_PATHS
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
    const bool ssse3 = (ecx >> 9) & 1;
    const bool sse41 = (ecx >> 19) & 1;
    if ((ecx >> 25) & 1) paths |= kAesNi;
    if (((ecx >> 1) & 1) && ssse3) paths |= kPclmul;
    if (ssse3 && sse41 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && ((ebx >> 29) & 1)) {
        paths |= kShaNi;
    }
#endif
    return paths;
}

unsigned SupportedPaths() {
    static const unsigned paths = ProcessorPaths();
    return paths;
}

unsigned PathsFor(bool portableOnly) { return portableOnly ? 0 : SupportedPaths(); }

bool EnvironmentAsksForGeneric() {
    const char* cpu = std::getenv("DIVOVIVAZEZO_CPU");
    return cpu != nullptr && std::strcmp(cpu, "generic") == 0;
}

// Read on every digest and every MakeKey; the environment only on the first.
std::atomic<unsigned>& Choice() {
    static std::atomic<unsigned> choice{PathsFor(EnvironmentAsksForGeneric())};
    return choice;
}

CryptoPaths Unpack(unsigned paths) {
    return {(paths & kAesNi) != 0, (paths & kShaNi) != 0, (paths & kPclmul) != 0};
}

}  // namespace

CryptoPaths SupportedCryptoPaths() { return Unpack(SupportedPaths()); }

CryptoPaths ChosenCryptoPaths() { return Unpack(Choice().load(std::memory_order_relaxed)); }

void ChooseCryptoPaths(bool portableOnly) {
    Choice().store(PathsFor(portableOnly), std::memory_order_relaxed);
}

}  // namespace divovivazezo::crypto
