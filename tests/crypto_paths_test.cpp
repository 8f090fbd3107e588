// The choice between the hardware paths and the portable code: what it is at
// start, that tests can change it, and that both paths give the same bytes for
// every key size, mode, length and buffer layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/AesEncrypt.h"
#include "crypto/Crc32.h"
#include "crypto/CryptoPaths.h"
#include "crypto/Sha256.h"
#include "support/ProcessorOracle.h"

namespace {

using namespace divovivazezo::crypto;
using Bytes = std::vector<unsigned char>;

// Taken before any test can choose: the library's own first choice.
const CryptoPaths kFirstChoice = ChosenCryptoPaths();

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(random));
    return bytes;
}

// Chooses for one scope and restores the first choice afterwards.
class PathsChosen {
public:
    explicit PathsChosen(bool portableOnly) { ChooseCryptoPaths(portableOnly); }
    ~PathsChosen() { ChooseCryptoPaths(!kFirstChoice.aesNi && !kFirstChoice.shaNi && !kFirstChoice.pclmul); }
    PathsChosen(const PathsChosen&) = delete;
    PathsChosen& operator=(const PathsChosen&) = delete;
};

TEST(CryptoPaths, FirstChoiceFollowsTheProcessorAndTheEnvironment) {
    const char* cpu = std::getenv("DIVOVIVAZEZO_CPU");
    const bool generic = cpu != nullptr && std::strcmp(cpu, "generic") == 0;
    const CryptoPaths supported = SupportedCryptoPaths();
    SCOPED_TRACE(std::string("DIVOVIVAZEZO_CPU=") + (cpu != nullptr ? cpu : "(not set)"));
    EXPECT_EQ(kFirstChoice.aesNi, supported.aesNi && !generic);
    EXPECT_EQ(kFirstChoice.shaNi, supported.shaNi && !generic);
    EXPECT_EQ(kFirstChoice.pclmul, supported.pclmul && !generic);
    if (const auto expected = ExpectedProcessorPaths()) {
        SCOPED_TRACE("expected from " + expected->source);
        EXPECT_EQ(supported.aesNi, expected->paths.aesNi);
        EXPECT_EQ(supported.shaNi, expected->paths.shaNi);
        EXPECT_EQ(supported.pclmul, expected->paths.pclmul);
    }
}

// A cipher object keeps the path it was keyed on, whatever is chosen later,
// until its next MakeKey.
TEST(CryptoPaths, AKeyedCipherKeepsItsPathUntilRekeyed) {
    if (!SupportedCryptoPaths().aesNi) GTEST_SKIP() << "no AES instructions here";
    std::mt19937 random(4242u);
    const Bytes key = RandomBytes(random, 16);
    const Bytes iv = RandomBytes(random, 16);
    const Bytes plain = RandomBytes(random, 64);

    AesEncrypt reference;
    Bytes expected(64);
    {
        const PathsChosen portable(true);
        reference.MakeKey(key.data(), iv.data(), 16, 16);
        reference.Encrypt(plain.data(), expected.data(), 64, AesEncrypt::CBC);
    }

    AesEncrypt aes;
    Bytes cipher(64);
    {
        const PathsChosen hardware(false);
        aes.MakeKey(key.data(), iv.data(), 16, 16);
        aes.Encrypt(plain.data(), cipher.data(), 32, AesEncrypt::CBC);
    }
    const PathsChosen portable(true);
    EXPECT_TRUE(aes.UsesAesNi());
    aes.Encrypt(plain.data() + 32, cipher.data() + 32, 32, AesEncrypt::CBC);
    EXPECT_EQ(cipher, expected);
    aes.MakeKey(key.data(), iv.data(), 16, 16);
    EXPECT_FALSE(aes.UsesAesNi());
}

struct CipherRun {
    Bytes output;
    Bytes chain;
};

// One object keyed on the chosen path; the input goes in two calls split at
// `split` blocks, in place or not.
CipherRun RunCipher(bool portableOnly, bool encrypt, int mode, const Bytes& key, const Bytes& iv,
                    const Bytes& input, std::size_t split, bool inPlace) {
    const PathsChosen paths(portableOnly);
    AesEncrypt aes;
    aes.MakeKey(key.data(), iv.data(), static_cast<int>(key.size()), 16);
    EXPECT_EQ(aes.UsesAesNi(), !portableOnly);
    Bytes output = inPlace ? input : Bytes(input.size(), 0xa5);
    const unsigned char* source = inPlace ? output.data() : input.data();
    const std::size_t first = split * 16;
    for (const auto& [at, count] :
         {std::pair{std::size_t{0}, first}, std::pair{first, input.size() - first}}) {
        if (encrypt) {
            aes.Encrypt(source + at, output.data() + at, count, mode);
        } else {
            aes.Decrypt(source + at, output.data() + at, count, mode);
        }
    }
    return {output, Bytes(aes.Chain(), aes.Chain() + 16)};
}

// Every block count up to 40 passes the 12-, 8- and 4-block groups of the
// hardware path and their remainders, split across two calls at every place.
TEST(CryptoPaths, AesHardwareAndPortableGiveTheSameBytes) {
    if (!SupportedCryptoPaths().aesNi) GTEST_SKIP() << "no AES instructions here";
    std::mt19937 random(197u);
    for (const int keyLength : {16, 24, 32}) {
        for (const int mode : {int{AesEncrypt::ECB}, int{AesEncrypt::CBC}, int{AesEncrypt::CFB}, 7}) {
            for (std::size_t blocks = 1; blocks <= 40; ++blocks) {
                const Bytes key = RandomBytes(random, static_cast<std::size_t>(keyLength));
                const Bytes iv = RandomBytes(random, 16);
                const Bytes input = RandomBytes(random, blocks * 16);
                const std::size_t split = blocks * 7 % (blocks + 1);
                SCOPED_TRACE("key " + std::to_string(keyLength) + ", mode " + std::to_string(mode) + ", " +
                             std::to_string(blocks) + " blocks split after " + std::to_string(split));
                for (const bool encrypt : {true, false}) {
                    for (const bool inPlace : {false, true}) {
                        // One buffer only where AesEncrypt allows it.
                        if (inPlace && (mode == AesEncrypt::CFB || (mode == AesEncrypt::CBC && !encrypt)))
                            continue;
                        const CipherRun portable =
                            RunCipher(true, encrypt, mode, key, iv, input, split, inPlace);
                        const CipherRun hardware =
                            RunCipher(false, encrypt, mode, key, iv, input, split, inPlace);
                        EXPECT_EQ(hardware.output, portable.output)
                            << (encrypt ? "Encrypt" : "Decrypt") << (inPlace ? " in place" : "");
                        EXPECT_EQ(hardware.chain, portable.chain) << "chain";
                    }
                }
            }
        }
    }
}

TEST(CryptoPaths, AesSingleBlocksOnBothPaths) {
    if (!SupportedCryptoPaths().aesNi) GTEST_SKIP() << "no AES instructions here";
    std::mt19937 random(1997u);
    for (const int keyLength : {16, 24, 32}) {
        const Bytes key = RandomBytes(random, static_cast<std::size_t>(keyLength));
        const Bytes block = RandomBytes(random, 16);
        Bytes results[2][2];
        for (const bool portableOnly : {false, true}) {
            const PathsChosen paths(portableOnly);
            AesEncrypt aes;
            aes.MakeKey(key.data(), block.data(), keyLength, 16);
            Bytes& encrypted = results[portableOnly][0] = Bytes(16);
            Bytes& decrypted = results[portableOnly][1] = Bytes(16);
            aes.EncryptBlock(block.data(), encrypted.data());
            aes.DecryptBlock(block.data(), decrypted.data());
        }
        EXPECT_EQ(results[0][0], results[1][0]) << "EncryptBlock, key " << keyLength;
        EXPECT_EQ(results[0][1], results[1][1]) << "DecryptBlock, key " << keyLength;
    }
}

// Lengths across several block boundaries and one long message, whole blocks
// passing the hardware path both where they lie and in the padded tail.
TEST(CryptoPaths, Sha256HardwareAndPortableGiveTheSameDigest) {
    if (!SupportedCryptoPaths().shaNi) GTEST_SKIP() << "no SHA extensions here";
    std::mt19937 random(1804u);
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 260; ++length) lengths.push_back(length);
    lengths.push_back(100000);
    for (const std::size_t length : lengths) {
        const Bytes message = RandomBytes(random, length);
        const std::vector<std::uint8_t> bytes(message.begin(), message.end());
        const std::string text(message.begin(), message.end());
        std::vector<std::uint8_t> digests[2];
        std::string texts[2];
        for (const bool portableOnly : {false, true}) {
            const PathsChosen paths(portableOnly);
            ASSERT_TRUE(Sha256().ComputeDigest(bytes, &digests[portableOnly]));
            texts[portableOnly] = Sha256Base64Url(text);
        }
        EXPECT_EQ(digests[0], digests[1]) << length << " bytes";
        EXPECT_EQ(texts[0], texts[1]) << length << " bytes";
    }
}

// Lengths around the folding's groups of 64 and 16 bytes and a few longer. Not
// skipped without carry-less multiplication: the hardware choice must then run
// the portable code (on an emulated processor without it, too).
TEST(CryptoPaths, Crc32HardwareAndPortableGiveTheSameValue) {
    std::mt19937 random(3141u);
    const Bytes message = RandomBytes(random, 100000);
    for (std::size_t length = 0; length <= message.size(); length = length < 200 ? length + 1 : length * 9) {
        std::uint32_t crcs[2];
        for (const bool portableOnly : {false, true}) {
            const PathsChosen paths(portableOnly);
            crcs[portableOnly] = Crc32(0, message.data(), length);
        }
        EXPECT_EQ(crcs[0], crcs[1]) << length << " bytes";
    }
}

}  // namespace
