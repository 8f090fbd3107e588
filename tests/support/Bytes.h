// Byte strings for the tests: hex in both directions, a text's bytes, and
// pseudo-random bytes from a seeded generator.
#ifndef DIVOVIVAZEZO_TESTS_BYTES_H
#define DIVOVIVAZEZO_TESTS_BYTES_H

#include <cstddef>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Two hex digits per byte, no separators; a lone last digit is ignored.
inline Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Lower-case hex, two digits per byte.
inline std::string ToHex(const unsigned char* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

inline std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes RandomBytes(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(random));
    return bytes;
}

#endif  // DIVOVIVAZEZO_TESTS_BYTES_H
