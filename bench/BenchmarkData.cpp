#include "BenchmarkData.h"

#include <cstdint>

namespace {

// xorshift64: the same bytes in every run.
class Generator {
public:
    std::uint64_t Next() {
        value_ ^= value_ << 13;
        value_ ^= value_ >> 7;
        value_ ^= value_ << 17;
        return value_;
    }

private:
    std::uint64_t value_ = 0x9e3779b97f4a7c15u;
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

AddressParts SplitRequestAddress(const std::string& address) {
    return SplitAddress(address).value_or(AddressParts{});
}
