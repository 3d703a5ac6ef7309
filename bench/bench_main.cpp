// The one entry point of zarvell-bench; every bench/*.cpp only registers
// its benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
