#pragma once
// The main of a benchmark program: each row at each size, in milliseconds, then the program's own table.
#include <benchmark/benchmark.h>

#include <utility>

namespace bench_main
{
using Row = std::pair<const char*, void (*)(benchmark::State&)>;

template <typename Rows, typename Sizes> int Run(int argc, char** argv, const Rows& rows, const Sizes& sizes, void (*table)())
{
    for (const Row& row : rows)
    {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(row.first, row.second);
        for (int size : sizes)
            b->Arg(size);
        b->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    table();
    return 0;
}
} // namespace bench_main
