// The primitives side by side with OpenSSL's: each case is registered as
// "<case>/ours" and "<case>/openssl" so that the two can be paired.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchmarkData.h"
#include "OpenSslRequest.h"
#include "crypto/AesEncrypt.h"
#include "crypto/Base64Url.h"
#include "crypto/Sha256.h"

using divovivazezo::crypto::AesEncrypt;
using divovivazezo::crypto::Base64UrlDecode;
using divovivazezo::crypto::Base64UrlEncode;
using divovivazezo::crypto::Sha256;
using divovivazezo::crypto::Sha256Base64Url;

namespace {

constexpr unsigned char kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                    0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
constexpr unsigned char kIv[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                   0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// A keyed OpenSSL context without padding: the same work as a keyed AesEncrypt.
CipherContext OpenSslCipher(const char* name, bool encrypt) {
    CipherContext context(EVP_CIPHER_CTX_new());
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    EVP_CipherInit_ex2(context.get(), cipher, kKey, kIv, encrypt ? 1 : 0, nullptr);
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    EVP_CIPHER_free(cipher);
    return context;
}

void KeyOurCipher(AesEncrypt& cipher) { cipher.MakeKey(kKey, kIv, 16, 16); }

void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// --- AES-128, one block ---

void Aes128BlockOurs(benchmark::State& state, bool encrypt) {
    AesEncrypt cipher;
    KeyOurCipher(cipher);
    unsigned char block[16] = {};
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        if (encrypt) {
            cipher.EncryptBlock(block, block);
        } else {
            cipher.DecryptBlock(block, block);
        }
        benchmark::DoNotOptimize(block);
    }
    ReportAllocations(state, start);
    SetBytes(state, sizeof block);
}

void Aes128BlockOpenSsl(benchmark::State& state, bool encrypt) {
    const CipherContext context = OpenSslCipher("AES-128-ECB", encrypt);
    unsigned char block[16] = {};
    int written = 0;
    for (auto _ : state) {
        EVP_CipherUpdate(context.get(), block, &written, block, sizeof block);
        benchmark::DoNotOptimize(block);
    }
    SetBytes(state, sizeof block);
}

// --- AES-128-CBC over a buffer ---

void Aes128CbcOurs(benchmark::State& state, bool encrypt) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    AesEncrypt cipher;
    KeyOurCipher(cipher);
    std::vector<unsigned char> in = PseudoRandomBytes(bytes);
    std::vector<unsigned char> out(bytes);
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        if (encrypt) {
            cipher.Encrypt(in.data(), out.data(), bytes, AesEncrypt::CBC);
        } else {
            cipher.Decrypt(in.data(), out.data(), bytes, AesEncrypt::CBC);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, start);
    SetBytes(state, bytes);
}

void Aes128CbcOpenSsl(benchmark::State& state, bool encrypt) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    const CipherContext context = OpenSslCipher("AES-128-CBC", encrypt);
    std::vector<unsigned char> in = PseudoRandomBytes(bytes);
    std::vector<unsigned char> out(bytes);
    int written = 0;
    for (auto _ : state) {
        EVP_CipherUpdate(context.get(), out.data(), &written, in.data(), static_cast<int>(bytes));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, bytes);
}

// --- SHA-256 ---

void Sha256Ours(benchmark::State& state) {
    const std::vector<unsigned char> message = PseudoRandomBytes(static_cast<std::size_t>(state.range(0)));
    const Sha256 sha;
    std::vector<std::uint8_t> digest;
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        sha.ComputeDigest(message, &digest);
        benchmark::DoNotOptimize(digest.data());
    }
    ReportAllocations(state, start);
    SetBytes(state, message.size());
}

void Sha256OpenSsl(benchmark::State& state) {
    const std::vector<unsigned char> message = PseudoRandomBytes(static_cast<std::size_t>(state.range(0)));
    EVP_MD* sha = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[32];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex2(context, sha, nullptr);
        EVP_DigestUpdate(context, message.data(), message.size());
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(sha);
    SetBytes(state, message.size());
}

void DigestTextOurs(benchmark::State& state) {
    const std::string seed = "QwEr";
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(Sha256Base64Url(seed));
    ReportAllocations(state, start);
}

void DigestTextOpenSsl(benchmark::State& state) {
    const std::string seed = "QwEr";
    for (auto _ : state) benchmark::DoNotOptimize(OpenSslDigestText(seed));
}

// --- base64url, 1 KiB; OpenSSL's counterpart is its plain base64 block codec ---

constexpr std::size_t kCodecBytes = 1024;

void Base64EncodeOurs(benchmark::State& state) {
    const std::vector<unsigned char> bytes = PseudoRandomBytes(kCodecBytes);
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Base64UrlEncode(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    }
    ReportAllocations(state, start);
    SetBytes(state, kCodecBytes);
}

void Base64EncodeOpenSsl(benchmark::State& state) {
    const std::vector<unsigned char> bytes = PseudoRandomBytes(kCodecBytes);
    std::vector<unsigned char> text((kCodecBytes + 2) / 3 * 4 + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size())));
        benchmark::ClobberMemory();
    }
    SetBytes(state, kCodecBytes);
}

void Base64DecodeOurs(benchmark::State& state) {
    const std::vector<unsigned char> bytes = PseudoRandomBytes(kCodecBytes);
    const std::string text = Base64UrlEncode(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(Base64UrlDecode(text));
    ReportAllocations(state, start);
    SetBytes(state, kCodecBytes);
}

void Base64DecodeOpenSsl(benchmark::State& state) {
    const std::vector<unsigned char> bytes = PseudoRandomBytes(kCodecBytes);
    std::vector<unsigned char> text((kCodecBytes + 2) / 3 * 4 + 1);
    const int textLength = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size()));
    std::vector<unsigned char> decoded(kCodecBytes + 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(decoded.data(), text.data(), textLength));
        benchmark::ClobberMemory();
    }
    SetBytes(state, kCodecBytes);
}

}  // namespace

BENCHMARK_CAPTURE(Aes128BlockOurs, encrypt, true)->Name("aes128_block_encrypt/ours");
BENCHMARK_CAPTURE(Aes128BlockOpenSsl, encrypt, true)->Name("aes128_block_encrypt/openssl");
BENCHMARK_CAPTURE(Aes128BlockOurs, decrypt, false)->Name("aes128_block_decrypt/ours");
BENCHMARK_CAPTURE(Aes128BlockOpenSsl, decrypt, false)->Name("aes128_block_decrypt/openssl");
BENCHMARK_CAPTURE(Aes128CbcOurs, encrypt, true)
    ->Name("aes128_cbc_encrypt/ours")
    ->Arg(64)
    ->Arg(1024)
    ->Arg(16384);
BENCHMARK_CAPTURE(Aes128CbcOpenSsl, encrypt, true)
    ->Name("aes128_cbc_encrypt/openssl")
    ->Arg(64)
    ->Arg(1024)
    ->Arg(16384);
BENCHMARK_CAPTURE(Aes128CbcOurs, decrypt, false)
    ->Name("aes128_cbc_decrypt/ours")
    ->Arg(64)
    ->Arg(1024)
    ->Arg(16384);
BENCHMARK_CAPTURE(Aes128CbcOpenSsl, decrypt, false)
    ->Name("aes128_cbc_decrypt/openssl")
    ->Arg(64)
    ->Arg(1024)
    ->Arg(16384);
BENCHMARK(Sha256Ours)->Name("sha256/ours")->Arg(4)->Arg(1024);
BENCHMARK(Sha256OpenSsl)->Name("sha256/openssl")->Arg(4)->Arg(1024);
BENCHMARK(DigestTextOurs)->Name("sha256_base64url_seed/ours");
BENCHMARK(DigestTextOpenSsl)->Name("sha256_base64url_seed/openssl");
BENCHMARK(Base64EncodeOurs)->Name("base64url_encode_1k/ours");
BENCHMARK(Base64EncodeOpenSsl)->Name("base64url_encode_1k/openssl");
BENCHMARK(Base64DecodeOurs)->Name("base64url_decode_1k/ours");
BENCHMARK(Base64DecodeOpenSsl)->Name("base64url_decode_1k/openssl");
