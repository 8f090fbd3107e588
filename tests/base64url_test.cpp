// The base64url codec: RFC 4648 section 10 vectors, where decoding stops, and
// round trips of any bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "crypto/Base64Url.h"

using divovivazezo::crypto::Base64ToUrlSafe;
using divovivazezo::crypto::Base64UrlAlphabet;
using divovivazezo::crypto::Base64UrlDecode;
using divovivazezo::crypto::Base64UrlEncode;

namespace {

std::string Encode(const std::string& bytes) {
    return Base64UrlEncode(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<std::uint32_t>(bytes.size()));
}

std::string Printable(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && u != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += kDigits[u >> 4];
            shown += kDigits[u & 15];
        }
    }
    return shown;
}

std::string S(const char* text, std::size_t length) { return std::string(text, length); }

struct CodecCase {
    std::string bytes;
    std::string text;
    bool encodesTo;  // Base64UrlEncode(bytes) == text as well; otherwise decoding only
};

// Decoding `text` gives `bytes`; for the rows marked, encoding `bytes` gives
// `text`. Decoding stops at the end, at the first "=", or at the first byte
// outside A-Z a-z 0-9 - _ (bytes 0x80 and up included); a lone last character is
// dropped.
const CodecCase kCodecCases[] = {
    // RFC 4648 section 10 (its texts hold no character that differs between
    // the two alphabets).
    {"", "", true},
    {"f", "Zg==", true},
    {"fo", "Zm8=", true},
    {"foo", "Zm9v", true},
    {"foob", "Zm9vYg==", true},
    {"fooba", "Zm9vYmE=", true},
    {"foobar", "Zm9vYmFy", true},
    // ... and without their "=".
    {"f", "Zg", false},
    {"fo", "Zm8", false},
    {"foob", "Zm9vYg", false},
    {"fooba", "Zm9vYmE", false},
    // The characters for 62 and 63, and every value 0 to 63 in order.
    {"\xfb\xff", "-_8=", true},
    {"\xfb\xff", "-_8", false},
    {"\xff\xff\xff", "____", true},
    {S("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f"
       "\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
       48),
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", true},
    // NUL bytes are bytes like any other.
    {S("\0", 1), "AA==", true},
    {S("\0\0\0", 3), "AAAA", true},
    {S("a\0b", 3), "YQBi", true},
    // Lone last characters, and low bits that reach no byte.
    {"", "Z", false},
    {"foo", "Zm9vY", false},
    {"f", "Zh", false},
    {"fo", "Zm9", false},
    // Stops at the first "=", even with data after it.
    {"fo", "Zm8=Zm9v", false},
    {"foo", "Zm9v=YmFy", false},
    {"", "=Zm9v", false},
    // Stops at the first character outside the alphabet: the standard alphabet's
    // "+" and "/", white space, NUL, and the neighbours of each accepted range.
    {"", "+/8=", false},
    {"foo", "Zm9v+YmFy", false},
    {"foo", "Zm9v/YmFy", false},
    {"foo", "Zm9v YmFy", false},
    {"foo", "Zm9v\nYmFy", false},
    {"foo", S("Zm9v\0YmFy", 9), false},
    {"foo", "Zm9v@YmFy", false},
    {"foo", "Zm9v[YmFy", false},
    {"foo", "Zm9v`YmFy", false},
    {"foo", "Zm9v{YmFy", false},
    {"foo", "Zm9v:YmFy", false},
    {"foo", "Zm9v.YmFy", false},
    {"foo", "Zm9v^YmFy", false},
    // Bytes 0x80 and up stop it too, whatever they would mean in some encoding.
    {"", "\x80Zm9v", false},
    {"foo", "Zm9v\x80YmFy", false},
    {"foo", "Zm9v\xffYmFy", false},
    {"f", "Zm\xe9YmFy", false},
    {"fo", "Zm9\xb5YmFy", false},
    {"", "\xc3\xa9Zm9v", false},
};

TEST(Base64Url, CodecTable) {
    for (const CodecCase& c : kCodecCases) {
        SCOPED_TRACE("text \"" + Printable(c.text) + "\"");
        EXPECT_EQ(Printable(Base64UrlDecode(c.text)), Printable(c.bytes));
        if (c.encodesTo) {
            EXPECT_EQ(Encode(c.bytes), c.text);
        }
    }
}

// Any bytes, NUL included, come back from their text, with or without "=";
// the text has 4 * ceil(n / 3) characters of the alphabet, "=" only at its end.
TEST(Base64Url, RoundTripOfAnyBytes) {
    std::mt19937 random(4648u);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length = 0; length <= 70; ++length) {
        std::string bytes(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = i % 5 == 0 ? '\0' : static_cast<char>(byte(random));
        const std::string text = Encode(bytes);
        SCOPED_TRACE(std::to_string(length) + " bytes, text " + text);
        ASSERT_EQ(text.size(), (length + 2) / 3 * 4);
        const std::size_t pads = (3 - length % 3) % 3;
        EXPECT_EQ(text.find('='), pads == 0 ? std::string::npos : text.size() - pads);
        EXPECT_EQ(text.find_first_not_of(Base64UrlAlphabet + "="), std::string::npos);
        EXPECT_EQ(Base64UrlDecode(text), bytes);
        EXPECT_EQ(Base64UrlDecode(text.substr(0, text.size() - pads)), bytes);
    }
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    EXPECT_EQ(Base64UrlDecode(Encode(everyByte)), everyByte);
}

// A character outside the alphabet at any place of a long text ends the decoding
// there, whole groups or not: the bytes are those of the text before it.
TEST(Base64Url, StopsAtAnyPlaceOfALongText) {
    std::string bytes;
    for (int i = 0; i < 60; ++i) bytes += static_cast<char>(i * 37 + 11);
    const std::string text = Encode(bytes);
    for (const char stop : {'=', '+', '/', ' ', '\0', '.', '\x80', '\xff'}) {
        for (std::size_t at = 0; at <= text.size(); ++at) {
            std::string stopped = text;
            stopped.insert(at, 1, stop);
            const std::size_t remainder = at % 4;
            const std::size_t decoded = at / 4 * 3 + (remainder == 0 ? 0 : remainder - 1);
            EXPECT_EQ(Printable(Base64UrlDecode(stopped)), Printable(bytes.substr(0, decoded)))
                << "stop " << Printable(std::string(1, stop)) << " at " << at;
        }
    }
}

TEST(Base64Url, ToUrlSafe) {
    struct Case {
        std::string text;
        std::string safe;
    };
    const Case cases[] = {
        {"a+b/c==", "a-b_c"},
        {"", ""},
        {"Zm9v-_09AZaz", "Zm9v-_09AZaz"},
        {"++//=", "--__"},
        {S("+\0/=x", 5), S("-\0_x", 4)},
        {"\xfb+\xff", "\xfb-\xff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printable(Base64ToUrlSafe(c.text)), Printable(c.safe)) << Printable(c.text);
    }
}

}  // namespace
