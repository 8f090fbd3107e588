// Checks that the OpenSSL and zlib counterparts do the library's work, records which CPU
// features OpenSSL uses (OPENSSL_ia32cap masks some) and which paths the library
// runs (DIVOVIVAZEZO_CPU=generic asks for the portable code), then runs the
// benchmarks.
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "BenchmarkData.h"
#include "OpenSslFnoOpening.h"
#include "OpenSslRequest.h"
#include "QRCodeHelper.h"
#include "crypto/CryptoPaths.h"
#include "crypto/Sha256.h"
#include "divovivazezo.h"

using divovivazezo::crypto::Sha256Base64Url;

namespace {

std::string Opened(char* (*open)(const char*, const char*), const AddressParts& parts) {
    char* payload = open(parts.seed.c_str(), parts.body.c_str());
    if (payload == nullptr) return "<null>";
    std::string text = payload;
    std::free(payload);
    return text;
}

// Each side opens what the other sealed, to the same payload.
bool CounterpartsAgree() {
    const FnoArguments arguments;
    QRCodeHelper helper;
    const AddressParts ours = SplitRequestAddress(
        helper.CreateFnoQRCodeData(arguments.requestCode, arguments.licenseCode, arguments.machineId,
                                   arguments.productName, QrCodeActive));
    const AddressParts theirs = SplitRequestAddress(OpenSslFnoRequest(
        arguments.requestCode, arguments.licenseCode, arguments.machineId, arguments.productName));
    const std::string payload = Opened(DecryptionAES_Export, ours);
    return payload.find(arguments.requestCode) != std::string::npos && payload == Opened(OpenSslOpen, ours) &&
           payload == Opened(DecryptionAES_Export, theirs) && payload == Opened(OpenSslOpen, theirs) &&
           Sha256Base64Url("QwEr") == OpenSslDigestText("QwEr");
}

// dvz_open and the OpenSSL and zlib composition read the same fields.
bool FnoOpeningsAgree() {
    const std::string address = FnoAddressOfPayload(1 << 10);
    const std::optional<OpenSslFnoFields> theirs = OpenSslOpenFnoAddress(address);
    dvz_request* request = nullptr;
    const bool agree = theirs && dvz_open(address.c_str(), &request) == DVZ_OK &&
                       theirs->requestCode == dvz_request_field(request, DVZ_FIELD_REQUEST_CODE) &&
                       theirs->licenseCode == dvz_request_field(request, DVZ_FIELD_LICENSE_CODE) &&
                       theirs->identifyCode == dvz_request_field(request, DVZ_FIELD_IDENTIFY_CODE) &&
                       theirs->machineId == dvz_request_field(request, DVZ_FIELD_MACHINE_ID) &&
                       theirs->productName == dvz_request_field(request, DVZ_FIELD_PRODUCT_NAME);
    dvz_request_free(request);
    return agree;
}

}  // namespace

// SealingBenchmarks.cpp: the sealed requests of each side open on the other.
bool SealedCounterpartsAgree();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!CounterpartsAgree() || !FnoOpeningsAgree() || !SealedCounterpartsAgree()) {
        std::fprintf(stderr,
                     "divovivazezo_bench: the OpenSSL and zlib counterparts disagree with the library\n");
        return 1;
    }
    benchmark::AddCustomContext("openssl_version", OpenSSL_version(OPENSSL_VERSION));
    benchmark::AddCustomContext("openssl_cpu_settings", OPENSSL_info(OPENSSL_INFO_CPU_SETTINGS));
    const divovivazezo::crypto::CryptoPaths paths = divovivazezo::crypto::ChosenCryptoPaths();
    benchmark::AddCustomContext("divovivazezo_paths", std::string("aes=") +
                                                          (paths.aesNi ? "aesni" : "portable") +
                                                          " sha256=" + (paths.shaNi ? "shani" : "portable") +
                                                          " crc32=" + (paths.pclmul ? "pclmul" : "portable"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
