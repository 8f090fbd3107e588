#include "crypto/Aes128Gcm.h"

#include <cstring>
#include <new>

#include "crypto/ByteOrder.h"
#include "crypto/Ghash.h"
#include "crypto/SecretMemory.h"

namespace divovivazezo::crypto {

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kCounterBlocks = 8;  // counter blocks enciphered per call

}  // namespace

Aes128Gcm::Aes128Gcm(const unsigned char* key) : aes_(new (aesStorage_) AesEncrypt) {
    const unsigned char zero[kBlock] = {};
    aes_->MakeKey(key, zero, static_cast<int>(kKeyBytes), static_cast<int>(kBlock));
    aes_->EncryptBlock(zero, hashKey_);
}

Aes128Gcm::~Aes128Gcm() {
    aes_->~AesEncrypt();
    WipeBytes(aesStorage_, sizeof aesStorage_);
    WipeBytes(hashKey_, sizeof hashKey_);
}

void Aes128Gcm::Counter(const unsigned char* nonce, const unsigned char* in, unsigned char* out,
                        std::size_t count) {
    unsigned char counters[kCounterBlocks * kBlock];
    unsigned char stream[kCounterBlocks * kBlock];
    for (std::size_t i = 0; i < kCounterBlocks; ++i) std::memcpy(counters + i * kBlock, nonce, kNonceBytes);
    std::uint32_t counter = 2;
    for (std::size_t done = 0; done < count;) {
        const std::size_t bytes = count - done < sizeof stream ? count - done : sizeof stream;
        const std::size_t blocks = (bytes + kBlock - 1) / kBlock;
        for (std::size_t i = 0; i < blocks; ++i)
            StoreBigEndian32(counters + i * kBlock + kNonceBytes, counter++);
        aes_->Encrypt(counters, stream, blocks * kBlock, AesEncrypt::ECB);
        for (std::size_t i = 0; i < bytes; ++i)
            out[done + i] = static_cast<unsigned char>(in[done + i] ^ stream[i]);
        done += bytes;
    }
    WipeBytes(counters, sizeof counters);
    WipeBytes(stream, sizeof stream);
}

void Aes128Gcm::Tag(const unsigned char* nonce, ByteView aad, ByteView cipher, unsigned char* tag) {
    Ghash ghash(hashKey_);
    ghash.Update(aad.data, aad.size);
    ghash.Update(cipher.data, cipher.size);
    unsigned char hash[kBlock];
    ghash.Finish(aad.size, cipher.size, hash);
    unsigned char first[kBlock];  // J0 = nonce || 1
    std::memcpy(first, nonce, kNonceBytes);
    StoreBigEndian32(first + kNonceBytes, 1);
    aes_->EncryptBlock(first, first);
    for (std::size_t i = 0; i < kBlock; ++i) tag[i] = static_cast<unsigned char>(hash[i] ^ first[i]);
    WipeBytes(hash, sizeof hash);
    WipeBytes(first, sizeof first);
}

bool Aes128Gcm::Seal(const unsigned char* nonce, ByteView aad, ByteView plain, unsigned char* out) {
    if (std::uint64_t{plain.size} > kMaxTextBytes) return false;
    Counter(nonce, plain.data, out, plain.size);
    Tag(nonce, aad, ByteView(out, plain.size), out + plain.size);
    // What goes out is public.
    Declassify(out, plain.size + kTagBytes);
    return true;
}

bool Aes128Gcm::Open(const unsigned char* nonce, ByteView aad, ByteView sealed, unsigned char* out) {
    if (sealed.size < kTagBytes || std::uint64_t{sealed.size - kTagBytes} > kMaxTextBytes) return false;
    const ByteView cipher(sealed.data, sealed.size - kTagBytes);
    unsigned char tag[kTagBytes];
    Tag(nonce, aad, cipher, tag);
    bool verdict = BytesEqualInConstantTime(tag, cipher.data + cipher.size, kTagBytes);
    WipeBytes(tag, sizeof tag);
    Declassify(&verdict, sizeof verdict);
    if (!verdict) return false;
    Counter(nonce, cipher.data, out, cipher.size);
    Declassify(out, cipher.size);
    return true;
}

}  // namespace divovivazezo::crypto
