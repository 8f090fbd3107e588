// Helpers shared by the envelope and builder tests: opening through the exported
// function, and (included here) the address splitter and the std::cout redirectors.
#ifndef DIVOVIVAZEZO_TESTS_REQUESTTESTSUPPORT_H
#define DIVOVIVAZEZO_TESTS_REQUESTTESTSUPPORT_H

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "QRCodeHelper.h"
#include "support/AddressParts.h"
#include "support/StandardOutput.h"

// The payload that DecryptionAES_Export returns, or nullopt for a null pointer.
inline std::optional<std::string> OpenWithExport(const std::string& seed, const std::string& body) {
    const std::unique_ptr<char, decltype(&std::free)> buffer(DecryptionAES_Export(seed.c_str(), body.c_str()),
                                                             &std::free);
    if (!buffer) return std::nullopt;
    return std::string(buffer.get());
}

#endif  // DIVOVIVAZEZO_TESTS_REQUESTTESTSUPPORT_H
