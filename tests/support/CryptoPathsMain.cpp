// The main of the primitives' test programs: every test runs twice in the one
// program, first on the hardware paths that the processor offers, then on the
// portable code alone (as with DIVOVIVAZEZO_CPU=generic). --gtest_repeat with
// another count alternates in the same way.
#include <gtest/gtest.h>

#include <cstdio>

#include "crypto/AesEncrypt.h"
#include "crypto/CryptoPaths.h"
#include "support/ProcessorOracle.h"

namespace {

using namespace divovivazezo::crypto;

bool portableRun = false;

class ChoosePathsPerRun : public testing::EmptyTestEventListener {
    void OnTestIterationStart(const testing::UnitTest& /*unit*/, int iteration) override {
        portableRun = iteration % 2 == 1;
        ChooseCryptoPaths(portableRun);
        const CryptoPaths paths = ChosenCryptoPaths();
        std::printf("[  paths   ] AES: %s, SHA-256: %s, carry-less multiplication: %s\n",
                    paths.aesNi ? "AES instructions" : "portable",
                    paths.shaNi ? "SHA extensions" : "portable", paths.pclmul ? "PCLMULQDQ" : "portable");
        std::fflush(stdout);
    }
};

// The hardware run really runs the hardware paths where the processor has them,
// down to a keyed cipher object; the portable run runs none.
TEST(CryptoPathsOfThisRun, HardwareWhereTheProcessorHasItPortableOtherwise) {
    const CryptoPaths chosen = ChosenCryptoPaths();
    const CryptoPaths supported = SupportedCryptoPaths();
    if (portableRun) {
        EXPECT_FALSE(chosen.aesNi);
        EXPECT_FALSE(chosen.shaNi);
        EXPECT_FALSE(chosen.pclmul);
    } else {
        EXPECT_EQ(chosen.aesNi, supported.aesNi);
        EXPECT_EQ(chosen.shaNi, supported.shaNi);
        EXPECT_EQ(chosen.pclmul, supported.pclmul);
        if (const auto expected = ExpectedProcessorPaths()) {
            SCOPED_TRACE("expected from " + expected->source);
            EXPECT_EQ(supported.aesNi, expected->paths.aesNi);
            EXPECT_EQ(supported.shaNi, expected->paths.shaNi);
            EXPECT_EQ(supported.pclmul, expected->paths.pclmul);
        }
    }
    const unsigned char key[32] = {};
    for (const int blockSize : {16, 24, 32}) {
        AesEncrypt aes;
        aes.MakeKey(key, key, 16, blockSize);
        EXPECT_EQ(aes.UsesAesNi(), blockSize == 16 && chosen.aesNi) << "block size " << blockSize;
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(repeat) == 1) GTEST_FLAG_SET(repeat, 2);
    testing::UnitTest::GetInstance()->listeners().Append(new ChoosePathsPerRun);
    return RUN_ALL_TESTS();
}
