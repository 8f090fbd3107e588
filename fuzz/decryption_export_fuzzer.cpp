// DecryptionAES_Export on any seed and any body: it answers with a buffer the
// caller frees, holding no more text than the body's decoded bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QRCodeHelper.h"
#include "crypto/Base64Url.h"
#include "support/StandardOutput.h"

using divovivazezo::crypto::Base64UrlDecode;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static DiscardedStdout discarded;  // for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string seed = input.ConsumeRandomLengthString();
    const std::string body = input.ConsumeRemainingBytesAsString();

    char* opened = DecryptionAES_Export(seed.c_str(), body.c_str());
    if (opened == nullptr) std::abort();  // null is for exhausted memory only
    const std::size_t decodedBytes = Base64UrlDecode(body.c_str()).size();
    if (std::strlen(opened) > decodedBytes) std::abort();
    std::free(opened);
    return 0;
}
