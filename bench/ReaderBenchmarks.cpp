// dvz_open, the strict reader: FNO addresses beside the same opening done with
// OpenSSL and zlib, and payloads whose values are full of the layout's separators,
// on which the work must still grow with the length alone (the reader tries every
// way to cut such a payload).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "AllocationCounter.h"
#include "BenchmarkData.h"
#include "OpenSslFnoOpening.h"
#include "divovivazezo.h"
#include "shortcode/RequestAddress.h"

namespace {

using divovivazezo::request::SealRequestData;

void OpenRepeatedly(benchmark::State& state, const std::string& text, dvz_status expected) {
    const std::uint64_t start = AllocationCount();
    for (auto _ : state) {
        dvz_request* request = nullptr;
        if (dvz_open(text.c_str(), &request) != expected) state.SkipWithError("unexpected status");
        benchmark::DoNotOptimize(request);
        dvz_request_free(request);
    }
    ReportAllocations(state, start);
}

void StrictOpeningFno(benchmark::State& state) {
    char* address = nullptr;
    dvz_fno_address("RC-12345-ABCDE", "LIC-67890-FGHIJ", "machine-01", "Viewer Pro 27\"", DVZ_ACTIVATION,
                    &address);
    const std::string text = address == nullptr ? "" : address;
    dvz_free(address);
    OpenRepeatedly(state, text, DVZ_OK);
}

void StrictOpeningBitanswer(benchmark::State& state) {
    char* address = nullptr;
    dvz_bitanswer_address("BA-REQ-0123456789-ABCDEF", DVZ_ACTIVATION, &address);
    const std::string text = address == nullptr ? "" : address;
    dvz_free(address);
    OpenRepeatedly(state, text, DVZ_OK);
}

// Payloads of 1 KiB, 16 KiB and 1 MiB; SetBytesProcessed counts payload bytes.
void FnoAddressOpeningOurs(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    OpenRepeatedly(state, FnoAddressOfPayload(bytes), DVZ_OK);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void FnoAddressOpeningOpenSsl(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    const std::string address = FnoAddressOfPayload(bytes);
    for (auto _ : state) {
        auto fields = OpenSslOpenFnoAddress(address);
        if (!fields) state.SkipWithError("does not open");
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Request data of a FNO payload of about `bytes` bytes whose request code is made of
// licence and identify separators (with digits that do not fit).
std::string SeparatorsData(std::size_t bytes) {
    std::string values;
    while (values.size() < bytes)
        values += "\",\"licenseCode\": \"\",\"identifyCode\": \"1\",\"machineId\": \"";
    const std::string payload = "{\"requestCode\": \"" + values + "\",\"productName\": \"p\"}";
    return SealRequestData("QfTz", payload);
}

void StrictOpeningSeparators(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    OpenRepeatedly(state, SeparatorsData(bytes), DVZ_E_IDENTIFY_CODE);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(FnoAddressOpeningOurs)->Name("fno_address_opening/ours")->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 20);
BENCHMARK(FnoAddressOpeningOpenSsl)
    ->Name("fno_address_opening/openssl")
    ->Arg(1 << 10)
    ->Arg(1 << 14)
    ->Arg(1 << 20);
// Ours only: the composition above reads well-formed payloads alone.
BENCHMARK(StrictOpeningFno)->Name("strict_fno_opening/ours");
BENCHMARK(StrictOpeningBitanswer)->Name("strict_bitanswer_opening/ours");
BENCHMARK(StrictOpeningSeparators)
    ->Name("strict_opening_of_separators/ours")
    ->Arg(1 << 10)
    ->Arg(1 << 14)
    ->Arg(1 << 20);
