// Stroking texts of 1,000 to 1,000,000 characters with the built-in fonts, as the import re-strokes
// visual text. Reports the time per character, which should not grow with the length.
#include <benchmark/benchmark.h>

#include <string>

#include "pmi_tess/PMITessFrame.h"
#include "ryntk/RynkString.h"

namespace
{
void StrokeCharacters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string sample = "Surface finish 0.8 Ra, DIA 12.5 +0.1/-0.05 (typ.) AB-CD; ";
    std::string text;
    while (static_cast<int>(text.size()) < count)
        text += sample;
    text.resize(static_cast<std::size_t>(count));
    rynadapter::PMITessTextFrame frame(RynkString(text.c_str()), 2.5f, 0.0f, 0.0f);
    for (auto _ : state)
    {
        varnel_api::Array<int> breaks{0};
        varnel_api::Array<float> points;
        float pen = 0.0f;
        frame.StrokeString(1, &pen, 2.5f, 2.5f, frame.GetText(), breaks, points, 0.0f, 1.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(points.Data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time_per_character"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(StrokeCharacters)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
