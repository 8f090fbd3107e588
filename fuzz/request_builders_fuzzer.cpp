// Both request builders on any arguments and any request kind: the result is
// empty exactly when the arguments ask for it (an empty value that must not be
// empty, or a NUL byte anywhere), and otherwise an address whose request data
// opens back to the payload the builder wrote.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "QRCodeHelper.h"
#include "support/AddressParts.h"
#include "support/ExpectedRequests.h"
#include "support/StandardOutput.h"

namespace {

bool HoldsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

bool IsBodyCharacter(char c) {
    return IsSeedLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '=';
}

// Aborts unless `address` is the service address, `path`, a seed of four letters
// and a body that opens under that seed to `payload` as far as its first NUL.
void CheckAddress(const std::string& address, const std::string& path, const std::string& payload) {
    const std::optional<AddressParts> parts = SplitAddress(address);
    if (!parts || parts->base != DIVOVIVAZEZO_FUZZ_SERVICE_URL || parts->path != path ||
        parts->body.empty()) {
        std::abort();
    }
    const std::string& seed = parts->seed;
    const std::string& body = parts->body;
    for (const char c : seed) {
        if (!IsSeedLetter(c)) std::abort();
    }
    for (const char c : body) {
        if (!IsBodyCharacter(c)) std::abort();
    }

    char* opened = DecryptionAES_Export(seed.c_str(), body.c_str());
    if (opened == nullptr) std::abort();
    if (std::string(opened) != payload) std::abort();
    std::free(opened);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static DiscardedStdout discarded;  // for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool fno = input.ConsumeBool();
    const auto kind = static_cast<QrCodeRequestType>(input.ConsumeIntegral<int>());
    QRCodeHelper helper;

    if (!fno) {
        const std::string requestInfo = input.ConsumeRemainingBytesAsString();
        const std::string address = helper.CreateBitanswerQRCodeData(requestInfo, kind);
        if (requestInfo.empty() || HoldsNul(requestInfo)) {
            if (!address.empty()) std::abort();
            return 0;
        }
        CheckAddress(
            address,
            kind == QrCodeReturn ? "/Activation/linuxReturn?request=" : "/Activation/linuxActive?request=",
            ExpectedBitanswerPayload(requestInfo));
        return 0;
    }

    const std::string requestCode = input.ConsumeRandomLengthString();
    const std::string licenseCode = input.ConsumeRandomLengthString();
    const std::string machineId = input.ConsumeRandomLengthString();
    const std::string productName = input.ConsumeRemainingBytesAsString();
    const std::string address =
        helper.CreateFnoQRCodeData(requestCode, licenseCode, machineId, productName, kind);
    if (requestCode.empty() || (kind != QrCodeReturn && licenseCode.empty()) || HoldsNul(requestCode) ||
        HoldsNul(licenseCode) || HoldsNul(machineId) || HoldsNul(productName)) {
        if (!address.empty()) std::abort();
        return 0;
    }
    CheckAddress(address,
                 kind == QrCodeReturn ? "/Activation/FnoReturn?request=" : "/Activation/FnoActive?request=",
                 ExpectedFnoPayload(requestCode, licenseCode, machineId, productName));
    return 0;
}
