// Sealing and opening an FNO request's payload with HPKE (X25519, HKDF-SHA256,
// AES-128-GCM), the library's against OpenSSL's X25519, HKDF and AES-128-GCM
// composed the same way (support/OpenSslHpke.h): each side holds its keys as
// made once, seals under a fresh ephemeral key every time, and opens with the
// recipient's key pair. X25519 alone (one derivation) beside OpenSSL's too.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "AllocationCounter.h"
#include "BenchmarkData.h"
#include "crypto/Hpke.h"
#include "crypto/X25519.h"
#include "shortcode/FnoLayout.h"
#include "support/OpenSslHpke.h"

using namespace divovivazezo::crypto;

namespace {

constexpr std::string_view kInfo = "DIvOvivaZezo request v2";
constexpr std::string_view kPath = "/Activation/FnoActive";

ByteView View(const Bytes& bytes) { return ByteView(bytes.data(), bytes.size()); }

Bytes FnoPayload() {
    const FnoArguments arguments;
    return BytesOf(divovivazezo::request::WriteFnoPayload(
        arguments.requestCode, arguments.licenseCode, 123456789, arguments.machineId, arguments.productName));
}

struct Recipient {
    Bytes privateKey = Bytes(kHpkeKeyBytes);
    Bytes publicKey = Bytes(kHpkeKeyBytes);
    Recipient() { HpkeGenerateKeyPair(privateKey.data(), publicKey.data()); }
};

void SealOurs(benchmark::State& state) {
    const Recipient recipient;
    const Bytes plain = FnoPayload();
    Bytes enc(kHpkeKeyBytes), sealed(plain.size() + kHpkeTagBytes);
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        if (HpkeSealStatus::Sealed !=
            HpkeSeal(recipient.publicKey.data(), kInfo, kPath, View(plain), enc.data(), sealed.data())) {
            state.SkipWithError("sealing failed");
        }
        benchmark::DoNotOptimize(sealed.data());
    }
    ReportAllocations(state, start);
}

void SealOpenSsl(benchmark::State& state) {
    const OpenSslHpkeRecipient recipient;
    const OpenSslHpkeSender sender(recipient.PublicKey());
    const Bytes plain = FnoPayload(), info = BytesOf(std::string(kInfo)), aad = BytesOf(std::string(kPath));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sender.Seal(info, aad, plain));
    }
}

void OpenOurs(benchmark::State& state) {
    const Recipient recipient;
    const Bytes plain = FnoPayload();
    Bytes enc(kHpkeKeyBytes), sealed(plain.size() + kHpkeTagBytes), opened(plain.size());
    (void)HpkeSeal(recipient.publicKey.data(), kInfo, kPath, View(plain), enc.data(), sealed.data());
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        if (!HpkeOpen(recipient.privateKey.data(), recipient.publicKey.data(), enc.data(), kInfo, kPath,
                      View(sealed), opened.data())) {
            state.SkipWithError("opening failed");
        }
        benchmark::DoNotOptimize(opened.data());
    }
    ReportAllocations(state, start);
}

void OpenOpenSsl(benchmark::State& state) {
    const OpenSslHpkeRecipient recipient;
    const Bytes plain = FnoPayload(), info = BytesOf(std::string(kInfo)), aad = BytesOf(std::string(kPath));
    const auto sealed = OpenSslHpkeSender(recipient.PublicKey()).Seal(info, aad, plain);
    for (auto _ : state) {
        benchmark::DoNotOptimize(recipient.Open(sealed->enc, info, aad, sealed->sealed));
    }
}

void X25519Ours(benchmark::State& state) {
    const Recipient a, b;
    Bytes shared(kX25519Bytes);
    for (auto _ : state) {
        X25519(shared.data(), a.privateKey.data(), b.publicKey.data());
        benchmark::DoNotOptimize(shared.data());
    }
}

// The keys as OpenSSL objects made once: only the derivation is timed.
void X25519OpenSsl(benchmark::State& state) {
    const Recipient a, b;
    EVP_PKEY* own = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, a.privateKey.data(), kX25519Bytes);
    EVP_PKEY* peer = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, b.publicKey.data(), kX25519Bytes);
    unsigned char shared[kX25519Bytes];
    for (auto _ : state) {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(own, nullptr);
        std::size_t length = sizeof shared;
        if (EVP_PKEY_derive_init(context) != 1 || EVP_PKEY_derive_set_peer(context, peer) != 1 ||
            EVP_PKEY_derive(context, shared, &length) != 1) {
            state.SkipWithError("OpenSSL refused");
        }
        EVP_PKEY_CTX_free(context);
        benchmark::DoNotOptimize(shared);
    }
    EVP_PKEY_free(own);
    EVP_PKEY_free(peer);
}

}  // namespace

BENCHMARK(SealOurs)->Name("hpke_seal_fno_payload/ours");
BENCHMARK(SealOpenSsl)->Name("hpke_seal_fno_payload/openssl");
BENCHMARK(OpenOurs)->Name("hpke_open_fno_payload/ours");
BENCHMARK(OpenOpenSsl)->Name("hpke_open_fno_payload/openssl");
BENCHMARK(X25519Ours)->Name("x25519/ours");
BENCHMARK(X25519OpenSsl)->Name("x25519/openssl");
