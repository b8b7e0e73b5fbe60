// main() of the Google Benchmark programs that register their cases at run
// time (their names and arguments come from tables, not from macros).
#ifndef VELUMOR_BENCH_BENCHMARK_MAIN_H
#define VELUMOR_BENCH_BENCHMARK_MAIN_H

#include <benchmark/benchmark.h>

namespace bench {

// Registers the cases, then runs what the command line selects.
inline int RunBenchmarks(int argc, char** argv, void (*registerAll)()) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

#endif
