// Handling memory that holds secrets: wiping it so that the compiler cannot drop
// the stores, comparing it without branches, and the hooks of the constant-time
// check (a build with DIVOVIVAZEZO_CONSTANT_TIME_CHECK, run under valgrind
// memcheck, where the test marks the private keys undefined: memcheck then
// reports every branch and every memory address that depends on them).
#ifndef DIVOVIVAZEZO_CRYPTO_SECRETMEMORY_H
#define DIVOVIVAZEZO_CRYPTO_SECRETMEMORY_H

#include <cstddef>
#include <cstdint>

#if defined(DIVOVIVAZEZO_CONSTANT_TIME_CHECK)
#include <valgrind/memcheck.h>
#endif

namespace divovivazezo::crypto {

// Sets `count` bytes to zero; the stores are kept even where the memory is never
// read again.
void WipeBytes(void* bytes, std::size_t count);

// Whether the two ranges hold the same bytes, in time that depends on `count`
// only. Under the constant-time check the answer stays as undefined as the
// bytes: a caller that acts on it declares it public with Declassify first.
bool BytesEqualInConstantTime(const unsigned char* a, const unsigned char* b, std::size_t count);

// Hides a value from the optimiser, so that masks built from secret bits are not
// turned back into branches.
inline std::uint64_t ValueBarrier(std::uint64_t value) {
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+r"(value));
#endif
    return value;
}

// Declares bytes computed from secrets public (a public key, a cipher text, the
// verdict of a tag check, an opened plain text): under the constant-time check
// memcheck treats them as defined again; elsewhere nothing happens.
inline void Declassify([[maybe_unused]] const void* bytes, [[maybe_unused]] std::size_t count) {
#if defined(DIVOVIVAZEZO_CONSTANT_TIME_CHECK)
    VALGRIND_MAKE_MEM_DEFINED(bytes, count);
#endif
}

// Wipes a fixed-size object of plain bytes or words when it goes out of scope.
template <typename T>
class WipedOnExit {
public:
    explicit WipedOnExit(T& object) : object_(object) {}
    ~WipedOnExit() { WipeBytes(&object_, sizeof object_); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    T& object_;
};

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_SECRETMEMORY_H
