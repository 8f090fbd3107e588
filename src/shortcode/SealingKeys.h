// The keys of sealed requests as texts: a private or public key text is the
// base64url form, without padding, of the key's 32 bytes (43 characters). A key
// file holds one private key text, optionally followed by one line end. A key's
// id is the first 4 bytes of SHA-256 of its public key, written as 8 lower-case
// hexadecimal digits.
#ifndef DIVOVIVAZEZO_SHORTCODE_SEALINGKEYS_H
#define DIVOVIVAZEZO_SHORTCODE_SEALINGKEYS_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace divovivazezo::request {

inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kKeyTextLength = 43;
inline constexpr std::size_t kKeyIdBytes = 4;

using KeyId = std::array<unsigned char, kKeyIdBytes>;

// The key's bytes from exactly its canonical text; false otherwise. Branch-free
// over the characters (a private key passes through here).
bool ReadKeyText(std::string_view text, unsigned char* key);

// The same for the content of a key file: the text, perhaps followed by "\n" or
// "\r\n".
bool ReadKeyFileText(std::string_view text, unsigned char* key);

// The 43 characters of a key, into `text` (at least 44 bytes, NUL-terminated).
void WriteKeyText(const unsigned char* key, char* text);

KeyId KeyIdOf(const unsigned char* publicKey);
std::string KeyIdText(const KeyId& id);

// The public key of DIVOVIVAZEZO_SEALING_KEY (32 bytes), or null when the
// library was built without one; its text, or null.
const unsigned char* CompiledSealingKey();
const char* CompiledSealingKeyText();

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_SEALINGKEYS_H
