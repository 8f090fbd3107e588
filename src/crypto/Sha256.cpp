#include "crypto/Sha256.h"

#include <array>

#include "crypto/Base64Url.h"
#include "crypto/ByteOrder.h"
#include "crypto/CryptoPaths.h"
#include "crypto/Sha256Blocks.h"
#include "crypto/Sha256Constants.h"
#include "crypto/Sha256Ni.h"

namespace divovivazezo::crypto {

namespace {

constexpr std::size_t kBlockBytes = 64;
constexpr std::size_t kScheduleWords = 64;
constexpr std::size_t kStateWords = 8;
constexpr std::uint32_t kDigestBytes = 32;

// FIPS 180-4 section 5.3.3: H(0).
constexpr std::array<std::uint32_t, kStateWords> kInitialHash = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

constexpr const std::array<std::uint32_t, kScheduleWords>& kRoundConstants = kSha256RoundConstants;

inline std::uint32_t RotateRight(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline std::uint32_t BigSigma0(std::uint32_t x) {
    return RotateRight(x, 2) ^ RotateRight(x, 13) ^ RotateRight(x, 22);
}
inline std::uint32_t BigSigma1(std::uint32_t x) {
    return RotateRight(x, 6) ^ RotateRight(x, 11) ^ RotateRight(x, 25);
}
inline std::uint32_t SmallSigma0(std::uint32_t x) {
    return RotateRight(x, 7) ^ RotateRight(x, 18) ^ (x >> 3);
}
inline std::uint32_t SmallSigma1(std::uint32_t x) {
    return RotateRight(x, 17) ^ RotateRight(x, 19) ^ (x >> 10);
}
inline std::uint32_t Choose(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) ^ (~x & z); }
inline std::uint32_t Majority(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) ^ (x & z) ^ (y & z);
}

// The block function on raw words, shared by ComputeDigest and by the step
// members: W0 to W63 from 64 bytes, then 64 iterations added into the state.
void ExpandWords(const unsigned char* block, std::uint32_t* w) {
    for (std::size_t t = 0; t < 16; ++t) w[t] = LoadBigEndian32(block + 4 * t);
    for (std::size_t t = 16; t < kScheduleWords; ++t) {
        w[t] = SmallSigma1(w[t - 2]) + w[t - 7] + SmallSigma0(w[t - 15]) + w[t - 16];
    }
}

void CompressWords(const std::uint32_t* w, const std::uint32_t* k, std::uint32_t* state) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (std::size_t t = 0; t < kScheduleWords; ++t) {
        const std::uint32_t t1 = h + BigSigma1(e) + Choose(e, f, g) + k[t] + w[t];
        const std::uint32_t t2 = BigSigma0(a) + Majority(a, b, c);
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// Whole blocks into the state, on the path chosen for the whole digest.
void CompressBlocks(bool hardware, const unsigned char* blocks, std::size_t count, const std::uint32_t* k,
                    std::uint32_t* state) {
    if (hardware) {
        Sha256NiCompress(state, blocks, count);
        return;
    }
    std::uint32_t w[kScheduleWords];
    for (std::size_t b = 0; b < count; ++b) {
        ExpandWords(blocks + b * kBlockBytes, w);
        CompressWords(w, k, state);
    }
}

// SHA-256 of `length` bytes without copying them: the whole blocks are hashed
// where they lie, and only the tail and its padding (one or two blocks, the same
// bytes PadMessage appends) go through a local buffer.
void DigestBytes(const unsigned char* message, std::size_t length, const std::uint32_t* initial,
                 const std::uint32_t* k, unsigned char* digest) {
    std::uint32_t state[kStateWords];
    for (std::size_t i = 0; i < kStateWords; ++i) state[i] = initial[i];
    const bool hardware = ChosenCryptoPaths().shaNi;
    const std::size_t wholeBlocks = length / kBlockBytes;
    CompressBlocks(hardware, message, wholeBlocks, k, state);

    unsigned char tail[2 * kBlockBytes] = {};
    const std::size_t remainder = length % kBlockBytes;
    for (std::size_t i = 0; i < remainder; ++i) tail[i] = message[wholeBlocks * kBlockBytes + i];
    tail[remainder] = 0x80;
    const std::size_t tailBytes = remainder < 56 ? kBlockBytes : 2 * kBlockBytes;
    const std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;  // modulo 2^64
    for (int i = 0; i < 8; ++i) tail[tailBytes - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    CompressBlocks(hardware, tail, tailBytes / kBlockBytes, k, state);

    for (std::size_t i = 0; i < kStateWords; ++i) StoreBigEndian32(digest + 4 * i, state[i]);
}

}  // namespace

const std::uint32_t* Sha256InitialHash() { return kInitialHash.data(); }

void Sha256CompressBlocks(bool hardware, std::uint32_t* state, const unsigned char* blocks,
                          std::size_t count) {
    CompressBlocks(hardware, blocks, count, kRoundConstants.data(), state);
}

Sha256::Sha256()
    : initialHash_(kInitialHash.begin(), kInitialHash.end()),
      roundConstants_(kRoundConstants.begin(), kRoundConstants.end()) {}

bool Sha256::ComputeDigest(const std::vector<std::uint8_t>& message,
                           std::vector<std::uint8_t>* digest) const {
    if (message.empty() || digest == nullptr) return false;
    unsigned char bytes[kDigestBytes];
    DigestBytes(message.data(), message.size(), initialHash_.data(), roundConstants_.data(), bytes);
    digest->assign(bytes, bytes + kDigestBytes);
    return true;
}

bool Sha256::PadMessage(std::vector<std::uint8_t>* message) const {
    if (message == nullptr) return false;
    const std::uint64_t length = message->size();
    const std::size_t remainder = static_cast<std::size_t>(length % kBlockBytes);
    const std::size_t zeros = remainder < 56 ? 55 - remainder : 119 - remainder;
    message->push_back(0x80);
    message->insert(message->end(), zeros, 0x00);
    const std::uint64_t bits = length * 8;  // modulo 2^64
    for (int shift = 56; shift >= 0; shift -= 8) message->push_back(static_cast<std::uint8_t>(bits >> shift));
    return true;
}

bool Sha256::SplitBlocks(const std::vector<std::uint8_t>& padded,
                         std::vector<std::vector<std::uint8_t>>* blocks) const {
    if (blocks == nullptr || padded.size() % kBlockBytes != 0) return false;
    blocks->clear();
    for (auto start = padded.begin(); start != padded.end(); start += kBlockBytes) {
        blocks->emplace_back(start, start + kBlockBytes);
    }
    return true;
}

bool Sha256::ExpandBlock(const std::vector<std::uint8_t>& block, std::vector<std::uint32_t>* schedule) const {
    if (schedule == nullptr || block.size() != kBlockBytes) return false;
    schedule->resize(kScheduleWords);
    ExpandWords(block.data(), schedule->data());
    return true;
}

bool Sha256::CompressBlock(const std::vector<std::uint32_t>& schedule,
                           std::vector<std::uint32_t>* state) const {
    if (state == nullptr || state->size() != kStateWords || schedule.size() != kScheduleWords) return false;
    CompressWords(schedule.data(), roundConstants_.data(), state->data());
    return true;
}

bool Sha256::WriteDigest(const std::vector<std::uint32_t>& state, std::vector<std::uint8_t>* digest) const {
    if (digest == nullptr) return false;
    digest->clear();
    for (const std::uint32_t word : state) {
        for (int shift = 24; shift >= 0; shift -= 8)
            digest->push_back(static_cast<std::uint8_t>(word >> shift));
    }
    return true;
}

// With the same constant words that a Sha256 object copies.
void Sha256Digest(const unsigned char* bytes, std::size_t count, unsigned char* digest) {
    DigestBytes(bytes, count, kInitialHash.data(), kRoundConstants.data(), digest);
}

// Digests the text's bytes where they lie and drops the one "=" that
// Base64UrlEncode writes for 32 bytes: that is all Base64ToUrlSafe would change in
// its output.
std::string Sha256Base64Url(const std::string& text) {
    const std::size_t end = text.find('\0');
    const std::size_t length = end == std::string::npos ? text.size() : end;
    if (length == 0) return std::string();
    unsigned char digest[kDigestBytes];
    Sha256Digest(reinterpret_cast<const unsigned char*>(text.data()), length, digest);
    std::string digestText = Base64UrlEncode(digest, kDigestBytes);
    digestText.pop_back();
    return digestText;
}

}  // namespace divovivazezo::crypto
