#include "OpenSslEnvelope.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "shortcode/IdentifyCode.h"
#include "shortcode/RequestAddress.h"

using divovivazezo::request::IdentifyCode;
using divovivazezo::request::ServiceBaseAddress;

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

std::string ToUrlAlphabet(std::string text) {
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return text;
}

// srand from the clock, then a case draw and a letter draw per letter.
std::string DrawSeed() {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    std::string seed;
    for (int i = 0; i < 4; ++i) {
        const int caseDraw = std::rand();
        const int letterDraw = std::rand();
        seed += static_cast<char>(((caseDraw % 3 == 1) ? 'a' : 'A') + letterDraw % 26);
    }
    return seed;
}

// Base64url text up to its first "=" or foreign character, as bytes.
std::string Base64UrlDecodeBody(const char* body) {
    std::string text;
    text.reserve(std::strlen(body) + 3);
    for (const char* p = body; *p != '\0'; ++p) {
        const char c = *p;
        if (c == '-') {
            text += '+';
        } else if (c == '_') {
            text += '/';
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            text += c;
        } else {
            break;
        }
    }
    if (text.size() % 4 == 1) text.pop_back();
    const std::size_t pads = (4 - text.size() % 4) % 4;
    text.append(pads, '=');
    std::string bytes(text.size() / 4 * 3, '\0');
    const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    bytes.resize(decoded < 0 ? 0 : static_cast<std::size_t>(decoded) - pads);
    return bytes;
}

}  // namespace

std::string OpenSslDigestText(const std::string& seed) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(seed.data(), seed.size(), digest, &length, Fetched().sha256, nullptr);
    std::string text = OpenSslBase64UrlEncode(digest, length);
    text.erase(text.find('='));
    return text;
}

std::string OpenSslBase64UrlEncode(const unsigned char* bytes, std::size_t count) {
    std::string text((count + 2) / 3 * 4 + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(count));
    text.resize(static_cast<std::size_t>(written));
    return ToUrlAlphabet(std::move(text));
}

std::string OpenSslSeal(const std::string& seed, const std::string& payload) {
    const std::string key = OpenSslDigestText(seed).substr(0, kBlock);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    CipherContext context(EVP_CIPHER_CTX_new());
    std::vector<unsigned char> cipherBytes(payload.size() + kBlock);
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex2(context.get(), Fetched().aes128Cbc, keyBytes, keyBytes, nullptr);
    EVP_EncryptUpdate(context.get(), cipherBytes.data(), &written,
                      reinterpret_cast<const unsigned char*>(payload.data()), static_cast<int>(payload.size()));
    EVP_EncryptFinal_ex(context.get(), cipherBytes.data() + written, &last);
    return OpenSslBase64UrlEncode(cipherBytes.data(), static_cast<std::size_t>(written + last));
}

std::string OpenSslFnoRequest(const std::string& requestCode, const std::string& licenseCode,
                              const std::string& machineId, const std::string& productName) {
    const std::string seed = DrawSeed();
    const int identifyCode = IdentifyCode(requestCode + licenseCode);
    const std::string payload = "{\"requestCode\": \"" + requestCode + "\",\"licenseCode\": \"" + licenseCode +
                                "\",\"identifyCode\": \"" + std::to_string(identifyCode) + "\",\"machineId\": \"" +
                                machineId + "\",\"productName\": \"" + productName + "\"}";
    return std::string(ServiceBaseAddress()) + "/Activation/FnoActive?request=" + seed + OpenSslSeal(seed, payload);
}

char* OpenSslOpen(const char* seed, const char* body) {
    const std::string key = OpenSslDigestText(seed).substr(0, kBlock);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const std::string cipherBytes = Base64UrlDecodeBody(body);
    std::vector<unsigned char> plain(cipherBytes.size() + kBlock);
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int last = 0;
    EVP_DecryptInit_ex2(context.get(), Fetched().aes128Cbc, keyBytes, keyBytes, nullptr);
    const bool opened =
        EVP_DecryptUpdate(context.get(), plain.data(), &written, reinterpret_cast<const unsigned char*>(cipherBytes.data()),
                          static_cast<int>(cipherBytes.size())) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plain.data() + written, &last) == 1;
    const std::size_t length = opened ? static_cast<std::size_t>(written + last) : 0;
    char* buffer = static_cast<char*>(std::malloc(std::max(kMinimumBufferBytes, length + 1)));
    if (buffer == nullptr) return nullptr;
    std::memcpy(buffer, plain.data(), length);
    buffer[length] = '\0';
    return buffer;
}
