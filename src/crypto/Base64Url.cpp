#include "crypto/Base64Url.h"

#include <array>
#include <cstddef>
#include <cstring>

// SSE2 is part of every x86-64 processor: the decoder's vector loop needs no check.
// DIVOVIVAZEZO_PORTABLE_ONLY leaves it out with the other x86-64 paths.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(DIVOVIVAZEZO_PORTABLE_ONLY)
#include <emmintrin.h>
#define DIVOVIVAZEZO_BASE64_SSE2 1
#else
#define DIVOVIVAZEZO_BASE64_SSE2 0
#endif

namespace divovivazezo::crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t kAlphabetSize = sizeof kAlphabet - 1;
constexpr char kPad = '=';
constexpr unsigned char kNotInAlphabet = 0xff;

// The 6-bit value of every byte, or kNotInAlphabet: derived from the alphabet, so
// that the decoder's accept test (letters, digits, "-" and "_", whatever the C
// locale) and its value search are one look-up.
constexpr std::array<unsigned char, 256> MakeSixBitValues() {
    std::array<unsigned char, 256> values{};
    for (unsigned char& v : values) v = kNotInAlphabet;
    for (std::size_t v = 0; v < kAlphabetSize; ++v) {
        values[static_cast<unsigned char>(kAlphabet[v])] = static_cast<unsigned char>(v);
    }
    return values;
}

constexpr std::array<unsigned char, 256> kSixBitValues = MakeSixBitValues();

// For each place in a group of four characters, the bits that every byte adds to
// the group's three bytes, already where they go (the first byte lowest), or
// kOutsideAlphabet: a group is four look-ups, three ORs and one test.
constexpr std::uint32_t kOutsideAlphabet = 0x01000000;

using PlaceTable = std::array<std::uint32_t, 256>;

constexpr std::array<PlaceTable, 4> MakePlaceTables() {
    std::array<PlaceTable, 4> tables{};
    for (std::size_t place = 0; place < 4; ++place) {
        for (std::size_t c = 0; c < 256; ++c) {
            const std::uint32_t v = kSixBitValues[c];
            const std::uint32_t group = v << (18 - 6 * place);
            tables[place][c] = v == kNotInAlphabet
                                   ? kOutsideAlphabet
                                   : ((group >> 16) & 0xff) | (group & 0xff00) | ((group & 0xff) << 16);
        }
    }
    return tables;
}

constexpr std::array<PlaceTable, 4> kPlaceTables = MakePlaceTables();

inline std::uint32_t GroupBytes(const unsigned char* in) {
    return kPlaceTables[0][in[0]] | kPlaceTables[1][in[1]] | kPlaceTables[2][in[2]] | kPlaceTables[3][in[3]];
}

inline void StoreGroup(char* out, std::uint32_t group) {
    out[0] = static_cast<char>(group);
    out[1] = static_cast<char>(group >> 8);
    out[2] = static_cast<char>(group >> 16);
}

#if DIVOVIVAZEZO_BASE64_SSE2
inline __m128i InRange(__m128i c, char first, char last) {
    // Signed compares: bytes 0x80 and up are negative and in no range.
    return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(first - 1))),
                         _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(last + 1))));
}

// Sixteen characters to their twelve bytes, when all sixteen are in the alphabet;
// writes 14 bytes (the last two are the next group's or cut at the end).
inline bool DecodeSixteen(const unsigned char* in, char* out) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i upper = InRange(c, 'A', 'Z');
    const __m128i lower = InRange(c, 'a', 'z');
    const __m128i digit = InRange(c, '0', '9');
    const __m128i dash = _mm_cmpeq_epi8(c, _mm_set1_epi8('-'));
    const __m128i underscore = _mm_cmpeq_epi8(c, _mm_set1_epi8('_'));
    const __m128i valid =
        _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, _mm_or_si128(dash, underscore)));
    if (_mm_movemask_epi8(valid) != 0xffff) return false;

    // The 6-bit values: each range moved by its own distance.
    const __m128i shift =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(upper, _mm_set1_epi8(-'A')),
                                  _mm_and_si128(lower, _mm_set1_epi8(26 - 'a'))),
                     _mm_or_si128(_mm_and_si128(digit, _mm_set1_epi8(52 - '0')),
                                  _mm_or_si128(_mm_and_si128(dash, _mm_set1_epi8(62 - '-')),
                                               _mm_and_si128(underscore, _mm_set1_epi8(63 - '_')))));
    const __m128i values = _mm_add_epi8(c, shift);
    // Pairs to 12 bits, then quadruples to the group's 24 bits, first value highest.
    const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00ff)), 6),
                                       _mm_srli_epi16(values, 8));
    const __m128i groups = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(pairs, _mm_set1_epi32(0xffff)), 12),
                                        _mm_srli_epi32(pairs, 16));
    // Each group's bytes in output order (a byte swap, then down by one byte), then
    // the two groups of each half side by side.
    __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(groups, 0xb1), 0xb1);
    swapped = _mm_or_si128(_mm_slli_epi16(swapped, 8), _mm_srli_epi16(swapped, 8));
    const __m128i ordered = _mm_srli_epi32(swapped, 8);
    const __m128i packed =
        _mm_or_si128(_mm_and_si128(ordered, _mm_set1_epi64x(0xffffff)),
                     _mm_and_si128(_mm_srli_epi64(ordered, 8), _mm_set1_epi64x(0xffffff000000)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6), _mm_unpackhi_epi64(packed, packed));
    return true;
}
#endif

// The two characters of every 12-bit value, also derived from the alphabet: the
// encoder writes a group of three bytes with two look-ups instead of four.
using CharacterPair = std::array<char, 2>;

constexpr std::array<CharacterPair, 4096> MakeCharacterPairs() {
    std::array<CharacterPair, 4096> pairs{};
    for (std::size_t v = 0; v < pairs.size(); ++v) pairs[v] = {kAlphabet[v >> 6], kAlphabet[v & 0x3f]};
    return pairs;
}

constexpr std::array<CharacterPair, 4096> kCharacterPairs = MakeCharacterPairs();

static_assert(kAlphabetSize == 64, "base64url has 64 characters");

}  // namespace

const std::string Base64UrlAlphabet(kAlphabet, kAlphabetSize);

std::string Base64UrlEncode(const unsigned char* bytes, std::uint32_t count) {
    std::string text;
    if (count == 0 || bytes == nullptr) return text;
    text.resize((static_cast<std::size_t>(count) + 2) / 3 * 4);
    char* out = &text[0];
    const unsigned char* in = bytes;
    const unsigned char* const fullGroupsEnd = bytes + count / 3 * 3;
    for (; in != fullGroupsEnd; in += 3, out += 4) {
        const std::uint32_t group = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        std::memcpy(out, kCharacterPairs[group >> 12].data(), 2);
        std::memcpy(out + 2, kCharacterPairs[group & 0xfff].data(), 2);
    }
    const std::size_t remaining = count % 3;
    if (remaining > 0) {
        std::uint32_t group = std::uint32_t{in[0]} << 16;
        if (remaining == 2) group |= std::uint32_t{in[1]} << 8;
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 0x3f];
        out[2] = remaining == 2 ? kAlphabet[(group >> 6) & 0x3f] : kPad;
        out[3] = kPad;
    }
    return text;
}

std::size_t Base64UrlDecodeInto(const char* text, std::size_t size, unsigned char* bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = in + size;
    char* out = reinterpret_cast<char*>(bytes);
#if DIVOVIVAZEZO_BASE64_SSE2
    // Sixteen characters at a time while at least 20 are left: the groups after
    // them leave room for the two bytes written beyond the twelve.
    for (; end - in >= 20 && DecodeSixteen(in, out); in += 16, out += 12) {
    }
#endif
    // Two groups at a time while both are whole and in the alphabet, then one.
    for (; end - in >= 8; in += 8, out += 6) {
        const std::uint32_t first = GroupBytes(in);
        const std::uint32_t second = GroupBytes(in + 4);
        if (((first | second) & kOutsideAlphabet) != 0) break;
        StoreGroup(out, first);
        StoreGroup(out + 3, second);
    }
    for (; end - in >= 4; in += 4, out += 3) {
        const std::uint32_t group = GroupBytes(in);
        if ((group & kOutsideAlphabet) != 0) break;
        StoreGroup(out, group);
    }
    // The last group, whole or not, ends at the first byte outside the alphabet.
    std::uint32_t values[4] = {};
    std::size_t pending = 0;
    for (; in != end && pending < 4 && kSixBitValues[*in] != kNotInAlphabet; ++in)
        values[pending++] = kSixBitValues[*in];
    const std::uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
    if (pending >= 2) *out++ = static_cast<char>(group >> 16);
    if (pending >= 3) *out++ = static_cast<char>(group >> 8);
    if (pending == 4) *out++ = static_cast<char>(group);
    return static_cast<std::size_t>(out - reinterpret_cast<char*>(bytes));
}

std::string Base64UrlDecode(const std::string& text) {
    // Room for every group; cut to the bytes written at the end.
    std::string bytes(Base64UrlDecodeRoom(text.size()), '\0');
    bytes.resize(Base64UrlDecodeInto(text.data(), text.size(), reinterpret_cast<unsigned char*>(&bytes[0])));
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

}  // namespace divovivazezo::crypto
