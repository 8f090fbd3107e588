// What the processor running the tests offers to the library's hardware paths,
// told independently of the library's own CPUID reading: by the variable
// DIVOVIVAZEZO_TEST_CPU_HAS ("aes sha pclmul", "aes", "none", ...), which the build sets
// where the tests run under an emulator with a CPUID of its own, or else by the
// flags in /proc/cpuinfo. Neither there: no answer. A build without the hardware
// paths (not x86-64, or DIVOVIVAZEZO_PORTABLE_ONLY) expects none.
#ifndef DIVOVIVAZEZO_TESTS_SUPPORT_PROCESSORORACLE_H
#define DIVOVIVAZEZO_TESTS_SUPPORT_PROCESSORORACLE_H

#include <optional>
#include <string>

#include "crypto/CryptoPaths.h"

struct ExpectedProcessor {
    divovivazezo::crypto::CryptoPaths paths;
    std::string source;  // for failure messages
};

std::optional<ExpectedProcessor> ExpectedProcessorPaths();

#endif  // DIVOVIVAZEZO_TESTS_SUPPORT_PROCESSORORACLE_H
