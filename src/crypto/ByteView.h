// A read-only run of bytes that a primitive takes in pieces, so that callers need
// not join a label, a secret and a context into one buffer first.
#ifndef DIVOVIVAZEZO_CRYPTO_BYTEVIEW_H
#define DIVOVIVAZEZO_CRYPTO_BYTEVIEW_H

#include <cstddef>
#include <string_view>

namespace divovivazezo::crypto {

struct ByteView {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    ByteView() = default;
    ByteView(const unsigned char* bytes, std::size_t count) : data(bytes), size(count) {}
    // Text as its bytes (labels, a request path).
    ByteView(std::string_view text)  // NOLINT: implicit on purpose
        : data(reinterpret_cast<const unsigned char*>(text.data())), size(text.size()) {}
};

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_BYTEVIEW_H
