#include "BenchmarkData.h"

#include <cstdint>

namespace {

// xorshift64: the same bytes in every run.
class Generator {
public:
    std::uint64_t Next() {
        value ^= value << 13;
        value ^= value >> 7;
        value ^= value << 17;
        return value;
    }

private:
    std::uint64_t value = 0x9e3779b97f4a7c15u;
};

}  // namespace

std::vector<unsigned char> PseudoRandomBytes(std::size_t count) {
    Generator generator;
    std::vector<unsigned char> bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(generator.Next() >> 56);
    return bytes;
}

std::string RequestCodeText(std::size_t count) {
    static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Generator generator;
    std::string text(count, '\0');
    for (char& c : text) c = kCharacters[generator.Next() % 64];
    return text;
}

RequestParts SplitRequestAddress(const std::string& address) {
    static const std::string kQuery = "?request=";
    const std::size_t at = address.find(kQuery);
    if (at == std::string::npos) return {};
    const std::string data = address.substr(at + kQuery.size());
    return {data.substr(0, 4), data.substr(4)};
}
