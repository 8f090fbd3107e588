// A request address cut into its pieces, for the tests, the builders fuzzer and
// the benchmark.
#ifndef DIVOVIVAZEZO_TESTS_ADDRESSPARTS_H
#define DIVOVIVAZEZO_TESTS_ADDRESSPARTS_H

#include <cstddef>
#include <optional>
#include <string>

struct AddressParts {
    std::string base;  // service base address
    std::string path;  // ends in "?request="
    std::string seed;  // the 4 characters after "request="
    std::string body;  // the rest
};

// nullopt unless the address is "https://", a host, a path ending in the first
// "?request=", and at least 4 characters after it.
inline std::optional<AddressParts> SplitAddress(const std::string& address) {
    static const std::string kScheme = "https://";
    static const std::string kKey = "?request=";
    if (address.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    const std::size_t query = address.find(kKey);
    if (query == std::string::npos) return std::nullopt;
    const std::size_t path = address.find('/', kScheme.size());
    if (path == std::string::npos || path > query) return std::nullopt;
    const std::size_t data = query + kKey.size();
    if (address.size() < data + 4) return std::nullopt;
    return AddressParts{address.substr(0, path), address.substr(path, data - path), address.substr(data, 4),
                        address.substr(data + 4)};
}

#endif  // DIVOVIVAZEZO_TESTS_ADDRESSPARTS_H
