#include "Base64Url.h"

#include <cstddef>

const std::string Base64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

namespace {

constexpr char kPad = '=';

// The decoder's accept test, on the byte's unsigned value and independent of the
// C locale.
bool IsAlphabetByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::uint32_t SixBitValue(char c) { return static_cast<std::uint32_t>(Base64UrlAlphabet.find(c)); }

}  // namespace

std::string Base64UrlEncode(const unsigned char* bytes, std::uint32_t count) {
    std::string text;
    if (count == 0 || bytes == nullptr) return text;
    text.reserve((static_cast<std::size_t>(count) + 2) / 3 * 4);
    const auto put = [&](std::uint32_t group, int characters) {
        for (int i = 0; i < characters; ++i) text += Base64UrlAlphabet[(group >> (18 - 6 * i)) & 0x3f];
    };
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        put((std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2], 4);
    }
    const std::size_t remaining = count - i;
    if (remaining > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (remaining == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
        put(group, static_cast<int>(remaining) + 1);
        text.append(3 - remaining, kPad);
    }
    return text;
}

std::string Base64UrlDecode(const std::string& text) {
    std::string bytes;
    std::uint32_t group = 0;
    int pending = 0;
    for (const char c : text) {
        if (c == kPad || !IsAlphabetByte(static_cast<unsigned char>(c))) break;
        group = (group << 6) | SixBitValue(c);
        if (++pending == 4) {
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>(group >> 8);
            bytes += static_cast<char>(group);
            group = 0;
            pending = 0;
        }
    }
    if (pending >= 2) {
        group <<= 6 * (4 - pending);
        bytes += static_cast<char>(group >> 16);
        if (pending == 3) bytes += static_cast<char>(group >> 8);
    }
    return bytes;
}

std::string Base64ToUrlSafe(const std::string& text) {
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        if (c == '+') {
            safe += '-';
        } else if (c == '/') {
            safe += '_';
        } else if (c != kPad) {
            safe += c;
        }
    }
    return safe;
}
