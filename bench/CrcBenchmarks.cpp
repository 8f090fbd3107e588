// The identifyCode's CRC-32 beside zlib's crc32 over the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "BenchmarkData.h"
#include "shortcode/IdentifyCode.h"

namespace {

using divovivazezo::request::IdentifyCodeSum;

void Crc32Ours(benchmark::State& state) {
    const std::vector<unsigned char> bytes = PseudoRandomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        IdentifyCodeSum sum;
        sum.Add(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(sum.Crc32());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Crc32Zlib(benchmark::State& state) {
    const std::vector<unsigned char> bytes = PseudoRandomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

BENCHMARK(Crc32Ours)->Name("crc32/ours")->Arg(64)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 20);
BENCHMARK(Crc32Zlib)->Name("crc32/zlib")->Arg(64)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 20);
