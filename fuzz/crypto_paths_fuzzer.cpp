// The hardware paths against the portable code: AES with 16-byte blocks in every
// mode and key size, in two calls split anywhere, both ways, and SHA-256, give the
// same bytes and leave the same chain on both. (Where the processor has neither
// path, both runs are the portable code.)
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "crypto/AesEncrypt.h"
#include "crypto/CryptoPaths.h"
#include "crypto/Sha256.h"

namespace {

using namespace divovivazezo::crypto;
using Bytes = std::vector<unsigned char>;

struct Outcome {
    Bytes encrypted;
    Bytes decrypted;
    Bytes encryptChain;
    Bytes decryptChain;
    std::vector<std::uint8_t> digest;
};

Outcome Run(bool portableOnly, const Bytes& key, const Bytes& iv, int mode, std::size_t splitBytes,
            const Bytes& data) {
    ChooseCryptoPaths(portableOnly);
    Outcome outcome;
    AesEncrypt aes;
    const std::size_t whole = data.size() / 16 * 16;
    for (const bool encrypt : {true, false}) {
        aes.MakeKey(key.data(), iv.data(), static_cast<int>(key.size()), 16);
        Bytes output(whole + 16, 0x5a);
        // A split that is no whole number of blocks is a call that must write nothing.
        for (const auto& [at, count] :
             {std::pair{std::size_t{0}, splitBytes}, std::pair{splitBytes, whole - splitBytes}}) {
            if (encrypt) {
                aes.Encrypt(data.data() + at, output.data() + at, count, mode);
            } else {
                aes.Decrypt(data.data() + at, output.data() + at, count, mode);
            }
        }
        (encrypt ? outcome.encrypted : outcome.decrypted) = output;
        (encrypt ? outcome.encryptChain : outcome.decryptChain) = Bytes(aes.Chain(), aes.Chain() + 16);
    }
    Sha256().ComputeDigest(std::vector<std::uint8_t>(data.begin(), data.end()), &outcome.digest);
    return outcome;
}

bool Same(const Outcome& a, const Outcome& b) {
    return a.encrypted == b.encrypted && a.decrypted == b.decrypted && a.encryptChain == b.encryptChain &&
           a.decryptChain == b.decryptChain && a.digest == b.digest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t keyLength = 16 + 8 * input.ConsumeIntegralInRange<std::size_t>(0, 2);
    const int mode = input.ConsumeIntegralInRange<int>(0, 3);
    const std::size_t split = input.ConsumeIntegral<std::uint8_t>();
    Bytes key = input.ConsumeBytes<unsigned char>(keyLength);
    key.resize(keyLength);
    Bytes iv = input.ConsumeBytes<unsigned char>(16);
    iv.resize(16);
    const Bytes message = input.ConsumeRemainingBytes<unsigned char>();
    const std::size_t splitBytes = split * 8 > message.size() / 16 * 16 ? 0 : split * 8;

    const Outcome hardware = Run(false, key, iv, mode, splitBytes, message);
    const Outcome portable = Run(true, key, iv, mode, splitBytes, message);
    if (!Same(hardware, portable)) std::abort();
    return 0;
}
