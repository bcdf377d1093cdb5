// Stroking texts of 1,000 to 1,000,000 characters with the built-in fonts, as the import re-strokes
// visual text. Reports the time per character, which should not grow with the length. The first family
// strokes into new arrays each time, as the import does; the second into arrays whose storage is kept,
// which leaves out the system's cost of handing out fresh memory (about 18 floats per character).
// The special families stroke a text of special characters and GD&T symbols.
// The CJK families stroke Japanese text from a fixture stroke-font file; without the file every character
// tries to open it again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "common/PMICodePage.h"
#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeFontCache.h"
#include "ryntk/RynkString.h"
#include "support/StrokeFontFixture.h"

namespace
{
const char16_t* const LatinSample = u"Surface finish 0.8 Ra, DIA 12.5 +0.1/-0.05 (typ.) AB-CD; ";
const char16_t* const JapaneseSample = u"\u65E5\u672C";
// Position, diameter, circled M, less-or-equal, euro, backslash, grave, copyright, one half, ohm, between,
// up triangle, double dagger and a plain run.
const char16_t* const SpecialSample =
    u"\u2316\u23000.1\u24C2 \u2264\u20AC\\`\u00A9\u00BD\u2126\u2194\u25B3\u2021 A ";

RynkString SampleText(int count, const char16_t* sample)
{
    std::u16string text;
    while (static_cast<int>(text.size()) < count)
        text += sample;
    text.resize(static_cast<std::size_t>(count));
    return RynkString(text);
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

void StrokeFresh(benchmark::State& state, const char16_t* sample)
{
    const int count = static_cast<int>(state.range(0));
    rynadapter::PMITessTextFrame frame(SampleText(count, sample), 2.5f, 0.0f, 0.0f);
    for (auto _ : state)
    {
        varnel_api::Array<int> breaks;
        varnel_api::Array<float> points;
        Stroke(frame, breaks, points);
    }
    Report(state, count);
}
void StrokeCharacters(benchmark::State& state)
{
    StrokeFresh(state, LatinSample);
}
BENCHMARK(StrokeCharacters)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void StrokeKept(benchmark::State& state, const char16_t* sample)
{
    const int count = static_cast<int>(state.range(0));
    rynadapter::PMITessTextFrame frame(SampleText(count, sample), 2.5f, 0.0f, 0.0f);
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
void StrokeCharactersIntoKeptArrays(benchmark::State& state)
{
    StrokeKept(state, LatinSample);
}
BENCHMARK(StrokeCharactersIntoKeptArrays)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void StrokeDrawnCharacters(benchmark::State& state)
{
    StrokeFresh(state, SpecialSample);
}
BENCHMARK(StrokeDrawnCharacters)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void StrokeDrawnCharactersIntoKeptArrays(benchmark::State& state)
{
    StrokeKept(state, SpecialSample);
}
BENCHMARK(StrokeDrawnCharactersIntoKeptArrays)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Code page 101 and the stroke-font directory, with the fixture fonts in it or empty.
void UseFontDirectory(const stroke_font_fixture::FontDirectory& directory, bool withFile)
{
    if (withFile)
        directory.Write(stroke_font_fixture::File(stroke_font_fixture::CjkFonts()));
    setenv("PMI_LOCALE", "101", 1);
    rynadapter::ResetPMICodePage();
    rynadapter::PMITessFrame::SetFontsPath(varnel_api::String(directory.Path()));
    rynadapter::ForgetStrokeFileFonts();
}

void StrokeCjkCharacters(benchmark::State& state)
{
    stroke_font_fixture::FontDirectory directory;
    UseFontDirectory(directory, true);
    StrokeFresh(state, JapaneseSample);
}
BENCHMARK(StrokeCjkCharacters)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void StrokeCjkCharactersIntoKeptArrays(benchmark::State& state)
{
    stroke_font_fixture::FontDirectory directory;
    UseFontDirectory(directory, true);
    StrokeKept(state, JapaneseSample);
}
BENCHMARK(StrokeCjkCharactersIntoKeptArrays)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void StrokeCjkCharactersWithoutFontFile(benchmark::State& state)
{
    stroke_font_fixture::FontDirectory directory;
    UseFontDirectory(directory, false);
    StrokeKept(state, JapaneseSample);
}
BENCHMARK(StrokeCjkCharactersWithoutFontFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
