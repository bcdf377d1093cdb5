#pragma once
// The main of a benchmark program: each row at each size, in milliseconds, then the program's own table.
#include <benchmark/benchmark.h>

#include <functional>
#include <utility>
#include <vector>

namespace bench_main
{
using Row = std::pair<const char*, void (*)(benchmark::State&)>;

// A row with sizes of its own.
struct SizedRow
{
    const char* name;
    std::function<void(benchmark::State&)> run;
    std::vector<int> sizes;
    // Iterations of each size; 0 lets the library choose.
    int iterations = 0;
};

template <typename Rows> int RunSized(int argc, char** argv, const Rows& rows, void (*table)())
{
    for (const SizedRow& row : rows)
    {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(row.name, row.run);
        for (int size : row.sizes)
            b->Arg(size);
        if (row.iterations > 0)
            b->Iterations(row.iterations);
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

template <typename Rows, typename Sizes>
int Run(int argc, char** argv, const Rows& rows, const Sizes& sizes, void (*table)())
{
    std::vector<SizedRow> sized;
    for (const Row& row : rows)
        sized.push_back({row.first, row.second, std::vector<int>(std::begin(sizes), std::end(sizes))});
    return RunSized(argc, argv, sized, table);
}
} // namespace bench_main
