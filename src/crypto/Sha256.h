// SHA-256 (FIPS 180-4) over whole bytes, and the digest text of a text.
#ifndef DIVOVIVAZEZO_CRYPTO_SHA256_H
#define DIVOVIVAZEZO_CRYPTO_SHA256_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace divovivazezo::crypto {

class Sha256 {
public:
    Sha256();

    // Writes exactly the 32 digest bytes to *digest. Returns false, leaving
    // *digest untouched, for an empty message or a null output.
    bool ComputeDigest(const std::vector<std::uint8_t>& message, std::vector<std::uint8_t>* digest) const;

    // The steps of ComputeDigest, in the order it calls them. Each returns false
    // and does nothing for a null output or an input of the wrong size.
    bool PadMessage(std::vector<std::uint8_t>* message) const;
    bool SplitBlocks(const std::vector<std::uint8_t>& padded,
                     std::vector<std::vector<std::uint8_t>>* blocks) const;
    bool ExpandBlock(const std::vector<std::uint8_t>& block, std::vector<std::uint32_t>* schedule) const;
    bool CompressBlock(const std::vector<std::uint32_t>& schedule, std::vector<std::uint32_t>* state) const;
    bool WriteDigest(const std::vector<std::uint32_t>& state, std::vector<std::uint8_t>* digest) const;

private:
    std::vector<std::uint32_t> initialHash_;
    std::vector<std::uint32_t> roundConstants_;
};

// The 32 digest bytes of `count` bytes (none allowed) at `bytes`, in one call.
void Sha256Digest(const unsigned char* bytes, std::size_t count, unsigned char* digest);

// The 43-character base64url text (no "=") of the SHA-256 digest of the text's
// bytes before its first NUL; the empty text when there are no such bytes.
std::string Sha256Base64Url(const std::string& text);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_SHA256_H
