// Whether the secret-handling code branches on or indexes memory by secrets:
// run under valgrind memcheck, this program marks the private key (opening) or
// the ephemeral key (sealing) undefined, or the private key text that a key ring
// is made from (ring), so that memcheck reports every conditional jump and every
// address that depends on it: in the key text's decoding, in X25519, in HKDF,
// HMAC and SHA-256, in GHASH and AES-GCM, and in the tag comparison. The library
// declares public what is public (public keys, cipher texts, the verdict of the
// tag and the opened text) and nothing else; any report fails the run
// (--error-exitcode). On the hardware paths nothing is exempt but the strlen
// that finds where a key text ends (key-text-length.supp); on the portable code
// (DIVOVIVAZEZO_CPU=generic) the AES tables are too, by portable-aes.supp: AES
// there keys with a key derived for the one request, which its sender knows.
//
// Usage: constant_time_check open | seal | ring | control-branch | control-lookup.
// The controls branch on, and index a table by, a marked byte on purpose: their
// reports show that the marking works.
#include <valgrind/memcheck.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crypto/CryptoPaths.h"
#include "crypto/Hpke.h"
#include "crypto/OsRandom.h"
#include "divovivazezo.h"

using namespace divovivazezo::crypto;

namespace {

constexpr int kSkipped = 77;

const char kInfo[] = "the info of a check";
const char kAad[] = "/Activation/FnoActive";
const char kPlain[] =
    "{\"requestCode\":\"RC-2024\",\"licenseCode\":\"LC-1\",\"identifyCode\":1,"
    "\"machineId\":\"00:11:22:33:44:55\",\"productName\":\"Product\"}";

ByteView Text(const char* text) {
    return ByteView(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

void MarkSecret(unsigned char* bytes, std::size_t count) { VALGRIND_MAKE_MEM_UNDEFINED(bytes, count); }

struct Sealed {
    unsigned char enc[kHpkeKeyBytes];
    unsigned char text[sizeof kPlain - 1 + kHpkeTagBytes];
};

int Open() {
    unsigned char privateKey[kHpkeKeyBytes], publicKey[kHpkeKeyBytes];
    Sealed sealed;
    if (!HpkeGenerateKeyPair(privateKey, publicKey) ||
        HpkeSealStatus::Sealed !=
            HpkeSeal(publicKey, Text(kInfo), Text(kAad), Text(kPlain), sealed.enc, sealed.text)) {
        std::fprintf(stderr, "constant_time_check: could not seal\n");
        return 1;
    }
    MarkSecret(privateKey, sizeof privateKey);

    // The public key from the private key, as a key ring computes it.
    unsigned char derived[kHpkeKeyBytes];
    HpkePublicKey(privateKey, derived);
    if (std::memcmp(derived, publicKey, sizeof derived) != 0) {
        std::fprintf(stderr, "constant_time_check: another public key\n");
        return 1;
    }

    unsigned char plain[sizeof kPlain - 1];
    const ByteView text(sealed.text, sizeof sealed.text);
    if (!HpkeOpen(privateKey, publicKey, sealed.enc, Text(kInfo), Text(kAad), text, plain) ||
        std::memcmp(plain, kPlain, sizeof plain) != 0) {
        std::fprintf(stderr, "constant_time_check: did not open\n");
        return 1;
    }
    // A refusal takes the same way up to the verdict.
    sealed.text[0] ^= 1;
    if (HpkeOpen(privateKey, publicKey, sealed.enc, Text(kInfo), Text(kAad), text, plain)) {
        std::fprintf(stderr, "constant_time_check: opened a damaged text\n");
        return 1;
    }
    return 0;
}

int Seal() {
    unsigned char privateKey[kHpkeKeyBytes], publicKey[kHpkeKeyBytes], ephemeral[kHpkeKeyBytes];
    if (!HpkeGenerateKeyPair(privateKey, publicKey) || !FillWithOsRandom(ephemeral, sizeof ephemeral)) {
        std::fprintf(stderr, "constant_time_check: no keys\n");
        return 1;
    }
    MarkSecret(ephemeral, sizeof ephemeral);
    Sealed sealed;
    if (HpkeSealStatus::Sealed != HpkeSealWithEphemeralKey(ephemeral, publicKey, Text(kInfo), Text(kAad),
                                                           Text(kPlain), sealed.enc, sealed.text)) {
        std::fprintf(stderr, "constant_time_check: could not seal\n");
        return 1;
    }
    // Only the public parts are used from here on: the check opens them with
    // the recipient's key, which is defined.
    unsigned char plain[sizeof kPlain - 1];
    if (!HpkeOpen(privateKey, publicKey, sealed.enc, Text(kInfo), Text(kAad),
                  ByteView(sealed.text, sizeof sealed.text), plain) ||
        std::memcmp(plain, kPlain, sizeof plain) != 0) {
        std::fprintf(stderr, "constant_time_check: the sealed text does not open\n");
        return 1;
    }
    return 0;
}

// As a service opens: the key ring made from a private key text as its key file
// holds it, then a sealed address opened with it. The text is the secret here,
// from its decoding on; only the address and what it opens to are public.
int Ring() {
    char* privateText = nullptr;
    char* publicText = nullptr;
    if (dvz_generate_key_pair(&privateText, &publicText) != DVZ_OK) {
        std::fprintf(stderr, "constant_time_check: no keys\n");
        return 1;
    }
    char* address = nullptr;
    const dvz_status sealed = dvz_fno_sealed_address(publicText, "RC-2024", "LC-1", "00:11:22:33:44:55",
                                                     "Product", DVZ_ACTIVATION, &address);
    dvz_free(publicText);
    if (sealed != DVZ_OK) {
        dvz_free_secret(privateText);
        std::fprintf(stderr, "constant_time_check: could not seal\n");
        return 1;
    }
    const std::size_t length = std::strlen(privateText);
    MarkSecret(reinterpret_cast<unsigned char*>(privateText), length);
    const char* texts[] = {privateText};
    dvz_key_ring* ring = nullptr;
    const dvz_status made = dvz_key_ring_new(texts, 1, &ring);
    // The ring holds its own copy: this one is only wiped now.
    VALGRIND_MAKE_MEM_DEFINED(privateText, length);
    dvz_free_secret(privateText);
    dvz_request* request = nullptr;
    const dvz_status opened = made == DVZ_OK ? dvz_open_with_keys(address, ring, &request) : made;
    const bool fields =
        opened == DVZ_OK && std::strcmp(dvz_request_field(request, DVZ_FIELD_REQUEST_CODE), "RC-2024") == 0;
    dvz_request_free(request);
    dvz_key_ring_free(ring);
    dvz_free(address);
    if (!fields) {
        std::fprintf(stderr, "constant_time_check: the ring did not open the request (%s)\n",
                     dvz_status_text(opened));
        return 1;
    }
    return 0;
}

__attribute__((noinline)) void Report(const char* what) { std::printf("%s\n", what); }

int ControlBranch() {
    unsigned char secret[kHpkeKeyBytes] = {0x42};
    MarkSecret(secret, sizeof secret);
    if (secret[0] == 0x42) Report("the control branched on a secret");
    return 0;
}

int ControlLookup() {
    static volatile unsigned char table[256];
    unsigned char secret[kHpkeKeyBytes] = {0x42};
    MarkSecret(secret, sizeof secret);
    const unsigned char looked = table[secret[0]];
    VALGRIND_MAKE_MEM_DEFINED(&looked, 1);
    Report(looked == 0 ? "the control read a table at a secret place" : "?");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(stderr, "constant_time_check: run under valgrind memcheck\n");
        return 2;
    }
    const CryptoPaths paths = ChosenCryptoPaths();
    if (mode == "open" || mode == "seal" || mode == "ring") {
        const char* cpu = std::getenv("DIVOVIVAZEZO_CPU");
        const bool portable = cpu != nullptr && std::strcmp(cpu, "generic") == 0;
        if (!portable && (!paths.aesNi || !paths.pclmul)) {
            std::printf("constant_time_check: no AES instructions or PCLMULQDQ here, skipped\n");
            return kSkipped;
        }
        return mode == "open" ? Open() : mode == "seal" ? Seal() : Ring();
    }
    if (mode == "control-branch") return ControlBranch();
    if (mode == "control-lookup") return ControlLookup();
    std::fprintf(stderr, "usage: constant_time_check open | seal | ring | control-branch | control-lookup\n");
    return 2;
}
