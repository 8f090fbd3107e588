// AesEncrypt against published vectors (the records of tests/data: FIPS 197
// Appendix C and the wide-block Rijndael values), its chaining across calls, and
// its misuse rules.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "crypto/AesEncrypt.h"
#include "support/Bytes.h"
#include "support/RijndaelVectors.h"

using divovivazezo::crypto::AesEncrypt;

namespace {

// Bytes i*step + offset: distinct, easy to recognise in a failure message.
Bytes Pattern(std::size_t count, unsigned step = 1, unsigned offset = 0) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * step + offset);
    return bytes;
}

Bytes Chain(const AesEncrypt& aes, int blockSize) { return Bytes(aes.Chain(), aes.Chain() + blockSize); }
Bytes InitialChain(const AesEncrypt& aes, int blockSize) {
    return Bytes(aes.InitialChain(), aes.InitialChain() + blockSize);
}

int ModeValue(const std::string& mode) {
    if (mode == "CBC") return AesEncrypt::CBC;
    if (mode == "CFB") return AesEncrypt::CFB;
    return AesEncrypt::ECB;
}

constexpr unsigned char kUntouched = 0xa5;

// Every record of the vector file, both directions, through Encrypt and Decrypt
// (one call over all of a record's blocks), for ECB also through EncryptBlock and
// DecryptBlock, in place where that is allowed, and with the chain checked
// afterwards. Each record runs on a fresh object and on
// one object that is rekeyed from record to record across every size.
TEST(AesVectors, EveryRecordOfTheVectorFileBothDirections) {
    std::vector<RijndaelVector> vectors;
    std::string error;
    ASSERT_TRUE(ReadRijndaelVectors(DIVOVIVAZEZO_TEST_DATA_DIR "/rijndael-vectors.txt", &vectors, &error))
        << error;

    // The file must hold what this test claims to cover: every block and key size
    // with ECB, and every wide block size with CBC and CFB as well.
    for (const int block : {16, 24, 32}) {
        for (const int key : {16, 24, 32}) {
            for (const char* mode : {"ECB", "CBC", "CFB"}) {
                if (block == 16 && std::string(mode) != "ECB") continue;
                bool found = false;
                for (const RijndaelVector& v : vectors) {
                    found = found || (v.blockSize == block && v.keySize == key && v.mode == mode);
                }
                EXPECT_TRUE(found) << "no record for block " << block << ", key " << key << ", " << mode;
            }
        }
    }
    // Among them the published values of FIPS 197 Appendix C, one per key size.
    for (const int key : {16, 24, 32}) {
        bool found = false;
        for (const RijndaelVector& v : vectors) {
            found = found || (v.blockSize == 16 && v.keySize == key && v.mode == "ECB" &&
                              v.comment.find("FIPS 197 Appendix C") != std::string::npos);
        }
        EXPECT_TRUE(found) << "no FIPS 197 Appendix C record for key " << key;
    }

    AesEncrypt reused;
    for (const RijndaelVector& v : vectors) {
        SCOPED_TRACE("record at line " + std::to_string(v.line) + " (block " + std::to_string(v.blockSize) +
                     ", key " + std::to_string(v.keySize) + ", " + v.mode + "): " + v.comment);
        const int mode = ModeValue(v.mode);
        const std::size_t count = v.plaintext.size();
        const std::size_t block = static_cast<std::size_t>(v.blockSize);
        const Bytes iv = v.iv.empty() ? Bytes(block, 0) : v.iv;
        const Bytes lastCipherBlock(v.ciphertext.end() - static_cast<std::ptrdiff_t>(block),
                                    v.ciphertext.end());

        AesEncrypt fresh;
        for (AesEncrypt* aes : {&fresh, &reused}) {
            SCOPED_TRACE(aes == &fresh ? "fresh object" : "rekeyed object");
            Bytes out(count, kUntouched);
            aes->MakeKey(v.key.data(), iv.data(), v.keySize, v.blockSize);
            aes->Encrypt(v.plaintext.data(), out.data(), count, mode);
            EXPECT_EQ(ToHex(out), ToHex(v.ciphertext)) << "Encrypt";
            if (mode != AesEncrypt::ECB) {
                EXPECT_EQ(ToHex(Chain(*aes, v.blockSize)), ToHex(lastCipherBlock)) << "chain after Encrypt";
                EXPECT_EQ(ToHex(InitialChain(*aes, v.blockSize)), ToHex(iv));
            }

            out.assign(count, kUntouched);
            aes->MakeKey(v.key.data(), iv.data(), v.keySize, v.blockSize);
            aes->Decrypt(v.ciphertext.data(), out.data(), count, mode);
            EXPECT_EQ(ToHex(out), ToHex(v.plaintext)) << "Decrypt";
            if (mode != AesEncrypt::ECB) {
                EXPECT_EQ(ToHex(Chain(*aes, v.blockSize)), ToHex(lastCipherBlock)) << "chain after Decrypt";
            }

            // ECB records block by block through the single-block calls as well.
            if (mode == AesEncrypt::ECB) {
                Bytes blockwise(count, kUntouched);
                for (std::size_t at = 0; at < count; at += block) {
                    aes->EncryptBlock(v.plaintext.data() + at, blockwise.data() + at);
                }
                EXPECT_EQ(ToHex(blockwise), ToHex(v.ciphertext)) << "EncryptBlock";
                for (std::size_t at = 0; at < count; at += block) {
                    aes->DecryptBlock(v.ciphertext.data() + at, blockwise.data() + at);
                }
                EXPECT_EQ(ToHex(blockwise), ToHex(v.plaintext)) << "DecryptBlock";
            }

            // One buffer for input and output: allowed for ECB both ways and CBC enciphering.
            if (mode == AesEncrypt::CFB) continue;
            Bytes buffer = v.plaintext;
            aes->MakeKey(v.key.data(), iv.data(), v.keySize, v.blockSize);
            aes->Encrypt(buffer.data(), buffer.data(), count, mode);
            EXPECT_EQ(ToHex(buffer), ToHex(v.ciphertext)) << "Encrypt in place";
            if (mode == AesEncrypt::ECB) {
                aes->Decrypt(buffer.data(), buffer.data(), count, mode);
                EXPECT_EQ(ToHex(buffer), ToHex(v.plaintext)) << "Decrypt in place";
            }
        }
    }
}

// Encrypt and Decrypt with every mode value but 1 and 2 match block-by-block ECB
// and leave the chain at the IV.
TEST(AesModes, OtherModeValuesActAsEcb) {
    for (const int blockSize : {16, 24}) {
        const Bytes key = Pattern(16, 7, 3);
        const Bytes iv = Pattern(static_cast<std::size_t>(blockSize), 13, 1);
        const Bytes plain = Pattern(static_cast<std::size_t>(blockSize) * 3, 29, 5);
        AesEncrypt reference;
        reference.MakeKey(key.data(), iv.data(), 16, blockSize);
        Bytes blockwiseCipher(plain.size());
        Bytes blockwisePlain(plain.size());
        for (std::size_t at = 0; at < plain.size(); at += static_cast<std::size_t>(blockSize)) {
            reference.EncryptBlock(plain.data() + at, blockwiseCipher.data() + at);
            reference.DecryptBlock(plain.data() + at, blockwisePlain.data() + at);
        }
        for (const int mode : {0, 3, -1}) {
            SCOPED_TRACE("block " + std::to_string(blockSize) + ", mode " + std::to_string(mode));
            AesEncrypt aes;
            aes.MakeKey(key.data(), iv.data(), 16, blockSize);
            Bytes out(plain.size());
            aes.Encrypt(plain.data(), out.data(), out.size(), mode);
            EXPECT_EQ(ToHex(out), ToHex(blockwiseCipher));
            aes.Decrypt(plain.data(), out.data(), out.size(), mode);
            EXPECT_EQ(ToHex(out), ToHex(blockwisePlain));
            EXPECT_EQ(ToHex(Chain(aes, blockSize)), ToHex(iv));
        }
    }
}

// The chain carries over between calls, in both directions and both chained
// modes, for the 16-byte path and the general path.
TEST(AesChaining, TwoCallsGiveTheBytesOfOneCall) {
    for (const int blockSize : {16, 32}) {
        for (const int mode : {int{AesEncrypt::CBC}, int{AesEncrypt::CFB}}) {
            SCOPED_TRACE("block " + std::to_string(blockSize) + ", mode " + std::to_string(mode));
            const std::size_t block = static_cast<std::size_t>(blockSize);
            const Bytes key = Pattern(32, 5, 9);
            const Bytes iv = Pattern(block, 11, 2);
            const Bytes input = Pattern(2 * block, 3, 7);

            AesEncrypt whole;
            whole.MakeKey(key.data(), iv.data(), 32, blockSize);
            Bytes cipherWhole(2 * block);
            whole.Encrypt(input.data(), cipherWhole.data(), 2 * block, mode);
            Bytes plainWhole(2 * block);
            whole.MakeKey(key.data(), iv.data(), 32, blockSize);
            whole.Decrypt(input.data(), plainWhole.data(), 2 * block, mode);

            AesEncrypt split;
            split.MakeKey(key.data(), iv.data(), 32, blockSize);
            Bytes cipherSplit(2 * block);
            split.Encrypt(input.data(), cipherSplit.data(), block, mode);
            split.Encrypt(input.data() + block, cipherSplit.data() + block, block, mode);
            EXPECT_EQ(ToHex(cipherSplit), ToHex(cipherWhole));
            Bytes plainSplit(2 * block);
            split.MakeKey(key.data(), iv.data(), 32, blockSize);
            split.Decrypt(input.data(), plainSplit.data(), block, mode);
            split.Decrypt(input.data() + block, plainSplit.data() + block, block, mode);
            EXPECT_EQ(ToHex(plainSplit), ToHex(plainWhole));
        }
    }
}

TEST(AesChaining, MakeKeyRestartsFromTheIv) {
    const Bytes key = Pattern(16, 1, 0x40);
    const Bytes iv = Pattern(16, 3, 0x80);
    const Bytes otherIv = Pattern(16, 5, 0x11);
    const Bytes input = Pattern(32, 17, 1);
    for (const int mode : {int{AesEncrypt::CBC}, int{AesEncrypt::CFB}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        AesEncrypt aes;
        aes.MakeKey(key.data(), iv.data(), 16, 16);
        Bytes first(32);
        aes.Encrypt(input.data(), first.data(), 32, mode);

        // Rekeyed before the second call: it starts from the IV again, so the
        // first block comes out as in the first call, not chained to it.
        aes.MakeKey(key.data(), iv.data(), 16, 16);
        EXPECT_EQ(ToHex(Chain(aes, 16)), ToHex(iv));
        Bytes again(16);
        aes.Encrypt(input.data(), again.data(), 16, mode);
        EXPECT_EQ(ToHex(again), ToHex(first.data(), 16));

        // A new IV takes effect as chain and as initial chain.
        aes.MakeKey(key.data(), otherIv.data(), 16, 16);
        EXPECT_EQ(ToHex(Chain(aes, 16)), ToHex(otherIv));
        EXPECT_EQ(ToHex(InitialChain(aes, 16)), ToHex(otherIv));
        aes.Encrypt(input.data(), again.data(), 16, mode);
        EXPECT_NE(ToHex(again), ToHex(first.data(), 16));
    }
}

TEST(AesChaining, ChainHoldsTheLastCipherBlockAndInitialChainTheIv) {
    const Bytes key = Pattern(24, 9, 4);
    const Bytes iv = Pattern(16, 7, 0x33);
    const Bytes plain = Pattern(48, 13, 0x21);
    AesEncrypt aes;
    aes.MakeKey(key.data(), iv.data(), 24, 16);
    Bytes cipher(48);
    aes.Encrypt(plain.data(), cipher.data(), 48, AesEncrypt::CBC);
    EXPECT_EQ(ToHex(Chain(aes, 16)), ToHex(cipher.data() + 32, 16));
    EXPECT_EQ(ToHex(InitialChain(aes, 16)), ToHex(iv));

    // Deciphering a cipher text runs the chain through the same blocks.
    aes.MakeKey(key.data(), iv.data(), 24, 16);
    Bytes back(48);
    aes.Decrypt(cipher.data(), back.data(), 48, AesEncrypt::CBC);
    EXPECT_EQ(ToHex(back), ToHex(plain));
    EXPECT_EQ(ToHex(Chain(aes, 16)), ToHex(cipher.data() + 32, 16));
    EXPECT_EQ(ToHex(InitialChain(aes, 16)), ToHex(iv));
}

TEST(AesBlocks, XorBlockCoversExactlyOneBlock) {
    const Bytes key = Pattern(16);
    const Bytes iv = Pattern(24);
    AesEncrypt aes;
    aes.MakeKey(key.data(), iv.data(), 16, 24);
    Bytes target(32, 0x0f);
    const Bytes other = Pattern(32, 1, 0xf0);
    aes.XorBlock(target.data(), other.data());
    for (std::size_t i = 0; i < target.size(); ++i) {
        EXPECT_EQ(target[i], i < 24 ? (0x0f ^ other[i]) : 0x0f) << "byte " << i;
    }
}

// An unkeyed object writes nothing anywhere: not through the buffer operations
// in any mode, not through the block operations, not through XorBlock.
void ExpectWritesNothing(AesEncrypt& aes) {
    const Bytes input = Pattern(64, 1, 1);
    for (const int mode : {int{AesEncrypt::ECB}, int{AesEncrypt::CBC}, int{AesEncrypt::CFB}}) {
        for (const std::size_t count : {std::size_t{16}, std::size_t{24}, std::size_t{32}, std::size_t{64}}) {
            Bytes out(64, kUntouched);
            aes.Encrypt(input.data(), out.data(), count, mode);
            EXPECT_EQ(out, Bytes(64, kUntouched)) << "Encrypt, mode " << mode << ", count " << count;
            aes.Decrypt(input.data(), out.data(), count, mode);
            EXPECT_EQ(out, Bytes(64, kUntouched)) << "Decrypt, mode " << mode << ", count " << count;
        }
    }
    Bytes out(64, kUntouched);
    aes.EncryptBlock(input.data(), out.data());
    aes.DecryptBlock(input.data(), out.data());
    aes.XorBlock(out.data(), input.data());
    EXPECT_EQ(out, Bytes(64, kUntouched)) << "block operations";
    EXPECT_EQ(Chain(aes, 32), Bytes(32, 0));
    EXPECT_EQ(InitialChain(aes, 32), Bytes(32, 0));
}

struct BadMakeKey {
    const char* what;
    bool nullKey;
    int keyLength;
    int blockSize;
};

// Key and IV buffers are only 16 bytes long, so that a call that reads them
// after refusing its lengths shows up under AddressSanitizer.
const BadMakeKey kBadMakeKeys[] = {
    {"key length 20", false, 20, 16},   {"key length 40", false, 40, 16}, {"key length 0", false, 0, 16},
    {"key length -16", false, -16, 16}, {"block size 8", false, 16, 8},   {"block size 20", false, 16, 20},
    {"block size 64", false, 16, 64},   {"null key", true, 16, 16},
};

TEST(AesMisuse, InvalidMakeKeyLeavesANewObjectUnkeyed) {
    const Bytes key = Pattern(16, 1, 0x50);
    const Bytes iv = Pattern(16, 1, 0x60);
    {
        SCOPED_TRACE("never keyed");
        AesEncrypt aes;
        EXPECT_FALSE(aes.IsKeyed());
        ExpectWritesNothing(aes);
    }
    for (const BadMakeKey& bad : kBadMakeKeys) {
        SCOPED_TRACE(bad.what);
        AesEncrypt aes;
        aes.MakeKey(bad.nullKey ? nullptr : key.data(), iv.data(), bad.keyLength, bad.blockSize);
        EXPECT_FALSE(aes.IsKeyed());
        ExpectWritesNothing(aes);
    }
}

TEST(AesMisuse, InvalidMakeKeyOnAKeyedObjectKeepsKeyAndChain) {
    const Bytes key = Pattern(32, 3, 0x10);
    const Bytes iv = Pattern(16, 5, 0x20);
    const Bytes otherKey = Pattern(16, 1, 0x70);
    const Bytes otherIv = Pattern(16, 1, 0x90);
    const Bytes plain = Pattern(32, 7, 0x30);

    AesEncrypt reference;
    reference.MakeKey(key.data(), iv.data(), 32, 16);
    Bytes expected(32);
    reference.Encrypt(plain.data(), expected.data(), 32, AesEncrypt::CBC);

    for (const BadMakeKey& bad : kBadMakeKeys) {
        SCOPED_TRACE(bad.what);
        AesEncrypt aes;
        aes.MakeKey(key.data(), iv.data(), 32, 16);
        Bytes cipher(32);
        aes.Encrypt(plain.data(), cipher.data(), 16, AesEncrypt::CBC);
        const Bytes chainBefore = Chain(aes, 16);

        aes.MakeKey(bad.nullKey ? nullptr : otherKey.data(), otherIv.data(), bad.keyLength, bad.blockSize);
        EXPECT_TRUE(aes.IsKeyed());
        EXPECT_EQ(ToHex(Chain(aes, 16)), ToHex(chainBefore));
        EXPECT_EQ(ToHex(InitialChain(aes, 16)), ToHex(iv));
        aes.Encrypt(plain.data() + 16, cipher.data() + 16, 16, AesEncrypt::CBC);
        EXPECT_EQ(ToHex(cipher), ToHex(expected)) << "the second block continues the chain under the old key";
    }
}

// Counts that are zero or not whole blocks write nothing and keep the chain, on
// the 16-byte path and on the general path.
TEST(AesMisuse, CountsThatAreNotWholeBlocksWriteNothing) {
    struct Case {
        int blockSize;
        std::vector<std::size_t> badCounts;
    };
    const Case cases[] = {
        {16, {0, 1, 15, 17, 31, 33}},
        {24, {0, 16, 23, 25, 32, 47}},
        {32, {0, 16, 24, 31, 33, 48}},
    };
    const Bytes key = Pattern(16, 3, 3);
    const Bytes input = Pattern(64, 5, 5);
    for (const Case& c : cases) {
        const Bytes iv = Pattern(static_cast<std::size_t>(c.blockSize), 9, 9);
        for (const int mode : {int{AesEncrypt::ECB}, int{AesEncrypt::CBC}, int{AesEncrypt::CFB}}) {
            AesEncrypt aes;
            aes.MakeKey(key.data(), iv.data(), 16, c.blockSize);
            Bytes warmUp(64);
            aes.Encrypt(input.data(), warmUp.data(), static_cast<std::size_t>(c.blockSize), AesEncrypt::CBC);
            const Bytes chainBefore = Chain(aes, c.blockSize);
            for (const std::size_t count : c.badCounts) {
                SCOPED_TRACE("block " + std::to_string(c.blockSize) + ", mode " + std::to_string(mode) +
                             ", count " + std::to_string(count));
                Bytes out(64, kUntouched);
                aes.Encrypt(input.data(), out.data(), count, mode);
                EXPECT_EQ(out, Bytes(64, kUntouched)) << "Encrypt";
                aes.Decrypt(input.data(), out.data(), count, mode);
                EXPECT_EQ(out, Bytes(64, kUntouched)) << "Decrypt";
                EXPECT_EQ(ToHex(Chain(aes, c.blockSize)), ToHex(chainBefore));
                EXPECT_EQ(ToHex(InitialChain(aes, c.blockSize)), ToHex(iv));
            }
        }
    }
}

}  // namespace
