// Stroking texts of 1,000 to 1,000,000 characters with the built-in fonts, as the import re-strokes
// visual text. Reports the time per character, which should not grow with the length. The first family
// strokes into new arrays each time, as the import does; the second into arrays whose storage is kept,
// which leaves out the system's cost of handing out fresh memory (about 18 floats per character).
#include <benchmark/benchmark.h>

#include <string>

#include "pmi_tess/PMITessFrame.h"
#include "ryntk/RynkString.h"

namespace
{
RynkString SampleText(int count)
{
    const std::string sample = "Surface finish 0.8 Ra, DIA 12.5 +0.1/-0.05 (typ.) AB-CD; ";
    std::string text;
    while (static_cast<int>(text.size()) < count)
        text += sample;
    text.resize(static_cast<std::size_t>(count));
    return RynkString(text.c_str());
}

void Stroke(rynadapter::PMITessTextFrame& frame, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    breaks.Append(0);
    float pen = 0.0f;
    frame.StrokeString(1, &pen, 2.5f, 2.5f, frame.GetText(), breaks, points, 0.0f, 1.0f, 0.0f, 0.0f);
    benchmark::DoNotOptimize(points.Data());
}

void Report(benchmark::State& state, int count)
{
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time_per_character"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void StrokeCharacters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    rynadapter::PMITessTextFrame frame(SampleText(count), 2.5f, 0.0f, 0.0f);
    for (auto _ : state)
    {
        varnel_api::Array<int> breaks;
        varnel_api::Array<float> points;
        Stroke(frame, breaks, points);
    }
    Report(state, count);
}
BENCHMARK(StrokeCharacters)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void StrokeCharactersIntoKeptArrays(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    rynadapter::PMITessTextFrame frame(SampleText(count), 2.5f, 0.0f, 0.0f);
    varnel_api::Array<int> breaks;
    varnel_api::Array<float> points;
    for (auto _ : state)
    {
        breaks.Clear();
        points.Clear();
        Stroke(frame, breaks, points);
    }
    Report(state, count);
}
BENCHMARK(StrokeCharactersIntoKeptArrays)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
