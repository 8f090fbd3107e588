// Helpers shared by the envelope and builder tests.
#ifndef DIVOVIVAZEZO_TESTS_REQUESTTESTSUPPORT_H
#define DIVOVIVAZEZO_TESTS_REQUESTTESTSUPPORT_H

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "QRCodeHelper.h"

// Everything written to std::cout while it lives.
class CapturedStdout {
public:
    CapturedStdout() : previous_(std::cout.rdbuf(captured_.rdbuf())) {}
    ~CapturedStdout() { std::cout.rdbuf(previous_); }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;
    std::string text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
    std::streambuf* previous_;
};

// The payload that DecryptionAES_Export returns, or nullopt for a null pointer.
inline std::optional<std::string> OpenWithExport(const std::string& seed, const std::string& body) {
    const std::unique_ptr<char, decltype(&std::free)> buffer(DecryptionAES_Export(seed.c_str(), body.c_str()),
                                                             &std::free);
    if (!buffer) return std::nullopt;
    return std::string(buffer.get());
}

// A request address cut into its pieces.
struct AddressParts {
    std::string base;  // service base address
    std::string path;  // ends in "?request="
    std::string seed;  // the 4 characters after "request="
    std::string body;  // the rest
};

inline std::optional<AddressParts> SplitAddress(const std::string& address) {
    static const std::string kKey = "?request=";
    const std::size_t query = address.find(kKey);
    if (query == std::string::npos) return std::nullopt;
    const std::size_t path = address.find('/', std::string("https://").size());
    if (path == std::string::npos || path > query) return std::nullopt;
    const std::size_t data = query + kKey.size();
    if (address.size() < data + 4) return std::nullopt;
    return AddressParts{address.substr(0, path), address.substr(path, data - path), address.substr(data, 4),
                        address.substr(data + 4)};
}

#endif  // DIVOVIVAZEZO_TESTS_REQUESTTESTSUPPORT_H
