// Sealed requests beside OpenSSL composed the same way: an FNO request sealed
// for the service's public key (payload, identifyCode, HPKE with X25519,
// HKDF-SHA256 and AES-128-GCM, base64url, address) and its opening with the
// service's key (split, decode, HPKE open, fields, identifyCode), the library's
// through its C interface, OpenSSL's with its X25519, HKDF and AES-128-GCM
// (support/OpenSslHpke.h) and the same steps around them. Each side holds its
// keys as made once and seals under a fresh ephemeral key every time. X25519
// alone (one derivation) beside OpenSSL's too.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "AllocationCounter.h"
#include "BenchmarkData.h"
#include "OpenSslFnoOpening.h"
#include "crypto/X25519.h"
#include "divovivazezo.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/RequestAddress.h"
#include "support/OpenSslHpke.h"
#include "support/OpenSslOracle.h"

namespace {

const Bytes kInfo = BytesOf("DIvOvivaZezo request v2");
const std::string kPath = "/Activation/FnoActive";

std::string Encoded(const Bytes& bytes) {
    std::string text = OpenSslBase64UrlEncode(bytes.data(), bytes.size());
    return text.substr(0, text.find('='));
}

// The service's key pair, as texts for the library and as bytes for OpenSSL.
struct ServiceKey {
    std::string privateText, publicText;
    Bytes privateKey, publicKey, keyId;
    dvz_key_ring* ring = nullptr;
    ServiceKey() {
        char* privateKeyText = nullptr;
        char* publicKeyText = nullptr;
        dvz_generate_key_pair(&privateKeyText, &publicKeyText);
        privateText = privateKeyText;
        publicText = publicKeyText;
        dvz_free_secret(privateKeyText);
        dvz_free(publicKeyText);
        privateKey = BytesOf(OpenSslBase64UrlDecode(privateText));
        publicKey = BytesOf(OpenSslBase64UrlDecode(publicText));
        const Bytes digest = OpenSslSha256(publicKey.data(), publicKey.size());
        keyId.assign(digest.begin(), digest.begin() + 4);
        const char* texts[] = {privateText.c_str()};
        dvz_key_ring_new(texts, 1, &ring);
    }
    ~ServiceKey() { dvz_key_ring_free(ring); }
};

const ServiceKey& Key() {
    static const ServiceKey key;
    return key;
}

std::string SealedFnoOurs(const FnoArguments& a) {
    char* address = nullptr;
    dvz_fno_sealed_address(Key().publicText.c_str(), a.requestCode.c_str(), a.licenseCode.c_str(),
                           a.machineId.c_str(), a.productName.c_str(), DVZ_ACTIVATION, &address);
    std::string text = address == nullptr ? std::string() : address;
    dvz_free(address);
    return text;
}

std::string SealedFnoOpenSsl(const OpenSslHpkeSender& sender, const FnoArguments& a) {
    const int identifyCode = divovivazezo::request::IdentifyCode(a.requestCode + a.licenseCode);
    const std::string payload = "{\"requestCode\": \"" + a.requestCode + "\",\"licenseCode\": \"" +
                                a.licenseCode + "\",\"identifyCode\": \"" + std::to_string(identifyCode) +
                                "\",\"machineId\": \"" + a.machineId + "\",\"productName\": \"" +
                                a.productName + "\"}";
    const auto sealed = sender.Seal(kInfo, BytesOf(kPath), BytesOf(payload));
    Bytes data = Key().keyId;
    data.insert(data.end(), sealed->enc.begin(), sealed->enc.end());
    data.insert(data.end(), sealed->sealed.begin(), sealed->sealed.end());
    return std::string(divovivazezo::request::ServiceBaseAddress()) + kPath + "?request=2" + Encoded(data);
}

void SealOurs(benchmark::State& state) {
    const FnoArguments arguments;
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(SealedFnoOurs(arguments));
    ReportAllocations(state, start);
}

void SealOpenSsl(benchmark::State& state) {
    const FnoArguments arguments;
    const OpenSslHpkeSender sender(Key().publicKey);
    for (auto _ : state) benchmark::DoNotOptimize(SealedFnoOpenSsl(sender, arguments));
}

void OpenOurs(benchmark::State& state) {
    const std::string address = SealedFnoOurs(FnoArguments());
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        dvz_request* request = nullptr;
        if (dvz_open_with_keys(address.c_str(), Key().ring, &request) != DVZ_OK)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(dvz_request_field(request, DVZ_FIELD_PRODUCT_NAME));
        dvz_request_free(request);
    }
    ReportAllocations(state, start);
}

// Split, decode, check the key id, open, cut the fields and check the identifyCode.
std::optional<OpenSslFnoFields> OpenSealedOpenSsl(const OpenSslHpkeRecipient& recipient,
                                                  const std::string& address) {
    const std::size_t query = address.find("?request=2");
    if (query == std::string::npos) return std::nullopt;
    const std::size_t pathStart = address.find('/', address.find("://") + 3);
    const std::string path = address.substr(pathStart, query - pathStart);
    const Bytes data = BytesOf(OpenSslBase64UrlDecode(address.substr(query + 10)));
    if (data.size() < 52 || !std::equal(data.begin(), data.begin() + 4, Key().keyId.begin()))
        return std::nullopt;
    const auto plain = recipient.Open(Bytes(data.begin() + 4, data.begin() + 36), kInfo, BytesOf(path),
                                      Bytes(data.begin() + 36, data.end()));
    if (!plain) return std::nullopt;
    return OpenSslReadFnoPayload(std::string(plain->begin(), plain->end()));
}

void OpenOpenSsl(benchmark::State& state) {
    const OpenSslHpkeRecipient recipient(Key().privateKey);
    const std::string address = SealedFnoOurs(FnoArguments());
    for (auto _ : state) {
        const auto fields = OpenSealedOpenSsl(recipient, address);
        if (!fields) state.SkipWithError("refused");
        benchmark::DoNotOptimize(fields);
    }
}

void X25519Ours(benchmark::State& state) {
    unsigned char shared[divovivazezo::crypto::kX25519Bytes];
    for (auto _ : state) {
        divovivazezo::crypto::X25519(shared, Key().privateKey.data(), Key().publicKey.data());
        benchmark::DoNotOptimize(shared);
    }
}

// The keys as OpenSSL objects made once: only the derivation is timed.
void X25519OpenSsl(benchmark::State& state) {
    EVP_PKEY* own = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, Key().privateKey.data(), 32);
    EVP_PKEY* peer = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, Key().publicKey.data(), 32);
    unsigned char shared[32];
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

// Each side opens what the other sealed, to the same fields (checked by BenchmarkMain).
bool SealedCounterpartsAgree() {
    const FnoArguments arguments;
    const OpenSslHpkeRecipient recipient(Key().privateKey);
    const OpenSslHpkeSender sender(Key().publicKey);
    const std::string theirs = SealedFnoOpenSsl(sender, arguments);
    const auto opened = OpenSealedOpenSsl(recipient, SealedFnoOurs(arguments));
    dvz_request* request = nullptr;
    const bool ours =
        dvz_open_with_keys(theirs.c_str(), Key().ring, &request) == DVZ_OK &&
        std::string(dvz_request_field(request, DVZ_FIELD_REQUEST_CODE)) == arguments.requestCode;
    dvz_request_free(request);
    return ours && opened && opened->requestCode == arguments.requestCode;
}

BENCHMARK(SealOurs)->Name("sealed_fno_request/ours");
BENCHMARK(SealOpenSsl)->Name("sealed_fno_request/openssl");
BENCHMARK(OpenOurs)->Name("sealed_fno_opening/ours");
BENCHMARK(OpenOpenSsl)->Name("sealed_fno_opening/openssl");
BENCHMARK(X25519Ours)->Name("x25519/ours");
BENCHMARK(X25519OpenSsl)->Name("x25519/openssl");
