#include "BenchmarkData.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>

#include "divovivazezo.h"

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

std::string FnoAddressOfPayload(std::size_t bytes) {
    const FnoArguments arguments;
    // The payload's fixed text is 90 bytes, and the identifyCode has 1 to 10 digits.
    const std::size_t others =
        90 + arguments.licenseCode.size() + arguments.machineId.size() + arguments.productName.size();
    std::string requestCode = RequestCodeText(bytes - others - 10);
    for (;;) {
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(requestCode.data()),
                          static_cast<uInt>(requestCode.size()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(arguments.licenseCode.data()),
                    static_cast<uInt>(arguments.licenseCode.size()));
        const std::size_t payload = others + requestCode.size() + std::to_string(crc & 0x7FFFFFFFu).size();
        if (payload >= bytes) break;
        requestCode += 'Q';
    }
    char* address = nullptr;
    dvz_fno_address(requestCode.c_str(), arguments.licenseCode.c_str(), arguments.machineId.c_str(),
                    arguments.productName.c_str(), DVZ_ACTIVATION, &address);
    std::string text = address == nullptr ? "" : address;
    dvz_free(address);
    return text;
}

AddressParts SplitRequestAddress(const std::string& address) {
    return SplitAddress(address).value_or(AddressParts{});
}
