#include "crypto/Base64UrlUnpadded.h"

#include <cstdint>

#include "crypto/SecretMemory.h"

namespace divovivazezo::crypto {

namespace {

// All ones when a < b, else zero; for values below 2^31.
inline std::uint32_t Below(std::uint32_t a, std::uint32_t b) { return 0u - ((a - b) >> 31); }

// The character of a 6-bit value, without a table or a branch.
inline char Character(std::uint32_t v) {
    std::uint32_t c = 'A' + v;
    c += ~Below(v, 26) & ('a' - 'A' - 26);
    c += ~Below(v, 52) & static_cast<std::uint32_t>('0' - 'a' - 26);
    c += ~Below(v, 62) & static_cast<std::uint32_t>('-' - '0' - 10);
    c += ~Below(v, 63) & ('_' - '-' - 1);
    return static_cast<char>(c);
}

// The value of a character plus one, or 0 for a character outside the alphabet.
inline std::uint32_t ValuePlusOne(unsigned char character) {
    const std::uint32_t c = character;
    const auto in = [c](std::uint32_t first, std::uint32_t last) {
        return ~Below(c, first) & Below(c, last + 1);
    };
    return (in('A', 'Z') & (c - 'A' + 1)) | (in('a', 'z') & (c - 'a' + 27)) |
           (in('0', '9') & (c - '0' + 53)) | (in('-', '-') & 63) | (in('_', '_') & 64);
}

}  // namespace

bool Base64UrlUnpaddedBytes(std::size_t length, std::size_t* count) {
    if (length % 4 == 1) return false;
    *count = length / 4 * 3 + (length % 4 == 0 ? 0 : length % 4 - 1);
    return true;
}

void EncodeBase64UrlUnpadded(const unsigned char* bytes, std::size_t count, char* text) {
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *text++ = Character(group >> 18);
        *text++ = Character((group >> 12) & 63);
        *text++ = Character((group >> 6) & 63);
        *text++ = Character(group & 63);
    }
    const std::size_t rest = count - i;
    if (rest == 0) return;
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    *text++ = Character(group >> 18);
    *text++ = Character((group >> 12) & 63);
    if (rest == 2) *text++ = Character((group >> 6) & 63);
}

bool DecodeBase64UrlUnpadded(const char* text, std::size_t length, unsigned char* bytes, std::size_t count) {
    if (length != Base64UrlUnpaddedLength(count)) return false;
    std::uint32_t invalid = 0;  // a bit set by any character outside the alphabet
    std::uint32_t group = 0;
    std::size_t written = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t value = ValuePlusOne(static_cast<unsigned char>(text[i]));
        invalid |= Below(value, 1);
        group = (group << 6) | ((value - 1) & 63);
        if (i % 4 == 3) {
            bytes[written++] = static_cast<unsigned char>(group >> 16);
            bytes[written++] = static_cast<unsigned char>(group >> 8);
            bytes[written++] = static_cast<unsigned char>(group);
            group = 0;
        }
    }
    // A last group of 2 or 3 characters: 12 or 18 bits, of which 4 or 2 are unused
    // and must be zero.
    const std::size_t rest = length % 4;
    if (rest == 2) {
        bytes[written++] = static_cast<unsigned char>(group >> 4);
        invalid |= group & 0xf;
    } else if (rest == 3) {
        bytes[written++] = static_cast<unsigned char>(group >> 10);
        bytes[written++] = static_cast<unsigned char>(group >> 2);
        invalid |= group & 0x3;
    }
    bool valid = invalid == 0;
    Declassify(&valid, sizeof valid);
    if (!valid) WipeBytes(bytes, count);
    return valid;
}

}  // namespace divovivazezo::crypto
