#include "support/OpenSslOracle.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kMinimumBufferBytes = 2048;

// Fetched once, as OpenSSL 3 recommends for repeated use; contexts are per call.
struct Algorithms {
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_CIPHER* aes128Cbc = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    ~Algorithms() {
        EVP_MD_free(sha256);
        EVP_CIPHER_free(aes128Cbc);
    }
};

const Algorithms& Fetched() {
    static const Algorithms algorithms;
    return algorithms;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const EVP_CIPHER* AesCipher(OpenSslAesMode mode, std::size_t keyLength) {
    if (mode == OpenSslAesMode::Cbc) {
        return keyLength == 16 ? EVP_aes_128_cbc() : keyLength == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    }
    return keyLength == 16   ? EVP_aes_128_cfb128()
           : keyLength == 24 ? EVP_aes_192_cfb128()
                             : EVP_aes_256_cfb128();
}

// The base64 character for each base64url one, 0 for the rest.
const std::array<char, 256>& StandardBase64Characters() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> characters{};
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (const char c : alphabet) characters[static_cast<unsigned char>(c)] = c;
        characters['-'] = '+';
        characters['_'] = '/';
        return characters;
    }();
    return table;
}

// The envelope's key, which is also its IV.
std::string EnvelopeKey(const std::string& seed) { return OpenSslDigestText(seed).substr(0, kBlock); }

}  // namespace

Bytes OpenSslSha256(const unsigned char* bytes, std::size_t count) {
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(bytes, count, digest.data(), &length, Fetched().sha256, nullptr) != 1) return Bytes();
    digest.resize(length);
    return digest;
}

std::string OpenSslDigestText(const std::string& text) {
    const Bytes digest = OpenSslSha256(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string digestText = OpenSslBase64UrlEncode(digest.data(), digest.size());
    digestText.erase(digestText.find('='));
    return digestText;
}

std::string OpenSslBase64UrlEncode(const unsigned char* bytes, std::size_t count) {
    std::string text((count + 2) / 3 * 4 + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(count));
    text.resize(static_cast<std::size_t>(written));
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

std::string OpenSslBase64UrlDecode(const std::string& text) {
    // The base64 text through a table into a buffer of its final size, as a caller
    // that opens large bodies would write it.
    const std::array<char, 256>& standardOf = StandardBase64Characters();
    std::size_t length = 0;
    while (length < text.size() && standardOf[static_cast<unsigned char>(text[length])] != 0) ++length;
    if (length % 4 == 1) --length;
    const std::size_t pads = (4 - length % 4) % 4;
    std::string standard(length + pads, '=');
    for (std::size_t i = 0; i < length; ++i) standard[i] = standardOf[static_cast<unsigned char>(text[i])];
    std::string bytes(standard.size() / 4 * 3, '\0');
    const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                        reinterpret_cast<const unsigned char*>(standard.data()),
                                        static_cast<int>(standard.size()));
    bytes.resize(decoded < 0 ? 0 : static_cast<std::size_t>(decoded) - pads);
    return bytes;
}

Bytes OpenSslAes(bool encrypt, OpenSslAesMode mode, const Bytes& key, const Bytes& iv, const Bytes& input) {
    const CipherContext context(EVP_CIPHER_CTX_new());
    Bytes output(input.size() + kBlock);
    int written = 0;
    int finalWritten = 0;
    if (!context ||
        EVP_CipherInit_ex(context.get(), AesCipher(mode, key.size()), nullptr, key.data(), iv.data(),
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        return Bytes();
    }
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

std::string OpenSslSeal(const std::string& seed, const std::string& payload) {
    const std::string key = EnvelopeKey(seed);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const CipherContext context(EVP_CIPHER_CTX_new());
    std::vector<unsigned char> cipherBytes(payload.size() + kBlock);
    int written = 0;
    int last = 0;
    if (!context ||
        EVP_EncryptInit_ex2(context.get(), Fetched().aes128Cbc, keyBytes, keyBytes, nullptr) != 1 ||
        EVP_EncryptUpdate(context.get(), cipherBytes.data(), &written,
                          reinterpret_cast<const unsigned char*>(payload.data()),
                          static_cast<int>(payload.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipherBytes.data() + written, &last) != 1) {
        return std::string();
    }
    return OpenSslBase64UrlEncode(cipherBytes.data(), static_cast<std::size_t>(written + last));
}

std::optional<std::string> OpenSslOpenPayload(const std::string& seed, const std::string& body) {
    const std::string key = EnvelopeKey(seed);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const std::string cipherBytes = OpenSslBase64UrlDecode(body);
    std::string plain(cipherBytes.size() + kBlock, '\0');
    auto* plainBytes = reinterpret_cast<unsigned char*>(plain.data());
    const CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int last = 0;
    const bool opened =
        context &&
        EVP_DecryptInit_ex2(context.get(), Fetched().aes128Cbc, keyBytes, keyBytes, nullptr) == 1 &&
        EVP_DecryptUpdate(context.get(), plainBytes, &written,
                          reinterpret_cast<const unsigned char*>(cipherBytes.data()),
                          static_cast<int>(cipherBytes.size())) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plainBytes + written, &last) == 1;
    if (!opened) return std::nullopt;
    plain.resize(static_cast<std::size_t>(written + last));
    return plain;
}

char* OpenSslOpen(const char* seed, const char* body) {
    const std::string payload = OpenSslOpenPayload(seed, body).value_or(std::string());
    char* buffer = static_cast<char*>(std::malloc(std::max(kMinimumBufferBytes, payload.size() + 1)));
    if (buffer == nullptr) return nullptr;
    std::memcpy(buffer, payload.c_str(), payload.size() + 1);
    return buffer;
}
