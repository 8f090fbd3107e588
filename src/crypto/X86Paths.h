// Whether this build compiles the x86-64 AES and SHA paths: GCC and Clang (also
// mingw-w64) on x86-64, which can mark single functions with the instruction sets
// they use, so that the rest of the library keeps the baseline instruction set.
// Elsewhere, or with DIVOVIVAZEZO_PORTABLE_ONLY, only the portable code is built.
#ifndef DIVOVIVAZEZO_CRYPTO_X86PATHS_H
#define DIVOVIVAZEZO_CRYPTO_X86PATHS_H

#define DIVOVIVAZEZO_X86_PATHS 0
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(DIVOVIVAZEZO_PORTABLE_ONLY)
#if defined(__has_attribute)
#if __has_attribute(target)
#undef DIVOVIVAZEZO_X86_PATHS
#define DIVOVIVAZEZO_X86_PATHS 1
#endif
#endif
#endif

#endif  // DIVOVIVAZEZO_CRYPTO_X86PATHS_H
