// Whole requests and openings, the library's against the plain OpenSSL way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "AllocationCounter.h"
#include "BenchmarkData.h"
#include "OpenSslRequest.h"
#include "QRCodeHelper.h"
#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"

using divovivazezo::request::EncryptionAES;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

namespace {

void FnoRequestOurs(benchmark::State& state) {
    const FnoArguments arguments;
    QRCodeHelper helper;
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(helper.CreateFnoQRCodeData(arguments.requestCode, arguments.licenseCode,
                                                            arguments.machineId, arguments.productName,
                                                            QrCodeActive));
    }
    ReportAllocations(state, start);
}

void FnoRequestOpenSsl(benchmark::State& state) {
    const FnoArguments arguments;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OpenSslFnoRequest(arguments.requestCode, arguments.licenseCode,
                                                   arguments.machineId, arguments.productName));
    }
}

AddressParts FnoAddressParts() {
    const FnoArguments arguments;
    QRCodeHelper helper;
    return SplitRequestAddress(helper.CreateFnoQRCodeData(arguments.requestCode, arguments.licenseCode,
                                                          arguments.machineId, arguments.productName,
                                                          QrCodeActive));
}

// An envelope of a payload of `bytes` request-code characters.
AddressParts EnvelopeOf(std::size_t bytes) {
    const std::string seed = "QwEr";
    const RequestKeys keys = RequestKeysForSeed(seed);
    return {"", "", seed, EncryptionAES(keys.keyText, keys.ivText, RequestCodeText(bytes))};
}

template <char* (*Open)(const char*, const char*)>
void Opening(benchmark::State& state, const AddressParts& parts, bool countAllocations) {
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        char* payload = Open(parts.seed.c_str(), parts.body.c_str());
        benchmark::DoNotOptimize(payload);
        std::free(payload);
    }
    if (countAllocations) ReportAllocations(state, start);
}

void FnoOpeningOurs(benchmark::State& state) {
    Opening<DecryptionAES_Export>(state, FnoAddressParts(), true);
}
void FnoOpeningOpenSsl(benchmark::State& state) { Opening<OpenSslOpen>(state, FnoAddressParts(), false); }

void OpeningBySizeOurs(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    Opening<DecryptionAES_Export>(state, EnvelopeOf(bytes), true);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void OpeningBySizeOpenSsl(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    Opening<OpenSslOpen>(state, EnvelopeOf(bytes), false);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(FnoRequestOurs)->Name("fno_request/ours");
BENCHMARK(FnoRequestOpenSsl)->Name("fno_request/openssl");
BENCHMARK(FnoOpeningOurs)->Name("fno_opening/ours");
BENCHMARK(FnoOpeningOpenSsl)->Name("fno_opening/openssl");
BENCHMARK(OpeningBySizeOurs)->Name("opening_by_payload/ours")->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 20);
BENCHMARK(OpeningBySizeOpenSsl)->Name("opening_by_payload/openssl")->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 20);
