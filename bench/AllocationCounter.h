// Counts the program's calls of the global operator new, so that a benchmark
// can show how many allocations one operation makes.
#ifndef DIVOVIVAZEZO_BENCH_ALLOCATIONCOUNTER_H
#define DIVOVIVAZEZO_BENCH_ALLOCATIONCOUNTER_H

#include <cstdint>

namespace benchmark {
class State;
}

std::uint64_t AllocationCount();

// Sets the counter "allocs" of `state`: allocations per iteration since `start`.
void ReportAllocations(benchmark::State& state, std::uint64_t start);

#endif  // DIVOVIVAZEZO_BENCH_ALLOCATIONCOUNTER_H
