// Stroking texts of 1,000 to 1,000,000 characters with the built-in fonts, and Japanese text from a
// stroke-font file, as the import re-strokes visual text. Reports the time per character, which should not
// grow with the length. Without a font file every CJK character tries to open it again.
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
// Repeats sample up to count UTF-16 units and strokes it at every iteration.
void StrokeRepeated(benchmark::State& state, const std::u16string& sample)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    std::u16string text;
    while (text.size() < count)
        text += sample;
    text.resize(count);
    rynadapter::PMITessTextFrame frame(RynkString(text), 2.5f, 0.0f, 0.0f);
    for (auto _ : state)
    {
        varnel_api::Array<int> breaks{0};
        varnel_api::Array<float> points;
        float pen = 0.0f;
        frame.StrokeString(1, &pen, 2.5f, 2.5f, frame.GetText(), breaks, points, 0.0f, 1.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(points.Data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(count));
    state.counters["time_per_character"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void StrokeCharacters(benchmark::State& state)
{
    StrokeRepeated(state, u"Surface finish 0.8 Ra, DIA 12.5 +0.1/-0.05 (typ.) AB-CD; ");
}
BENCHMARK(StrokeCharacters)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Code page 101 and the fixture fonts in a directory of their own (or none at all).
void UseFontDirectory(const stroke_font_fixture::FontDirectory& directory, bool withFile)
{
    if (withFile)
        directory.Write(stroke_font_fixture::File(stroke_font_fixture::CjkFonts()));
    setenv("PMI_LOCALE", "101", 1);
    rynadapter::ResetPMICodePage();
    rynadapter::PMITessFrame::SetFontsPath(varnel_api::String(directory.Path().c_str()));
    rynadapter::ForgetStrokeFileFonts();
}

void StrokeCjkCharacters(benchmark::State& state)
{
    stroke_font_fixture::FontDirectory directory;
    UseFontDirectory(directory, true);
    StrokeRepeated(state, u"\u65E5\u672C");
}
BENCHMARK(StrokeCjkCharacters)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void StrokeCjkCharactersWithoutFontFile(benchmark::State& state)
{
    stroke_font_fixture::FontDirectory directory;
    UseFontDirectory(directory, false);
    StrokeRepeated(state, u"\u65E5\u672C");
}
BENCHMARK(StrokeCjkCharactersWithoutFontFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
