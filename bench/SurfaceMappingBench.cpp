// The texture surface mapping pass that an export with "adapters/RYN/export/Textures/SurfaceMapping" runs
// on its saved file: reopen the file, project a tri-planar mapping onto a textured part's tri-strip set of
// 10,000, 100,000 and 1,000,000 vertex records (a grid, strips along its rows), split the shared records
// and save the file again. The table at the end gives the time per vertex record and its ratio to the
// smallest size, and the peak memory above the start against the raw records (12 bytes each).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "BenchMain.h"
#include "BenchMemory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "varnel60/Schema.h"
#include "writer/SurfaceMapping.h"

namespace
{
using varnel_api::String;

const int kSizes[] = {10000, 100000, 1000000};
constexpr int kRow = 1000;

std::string Directory()
{
    return "/tmp/bench_mapping_" + std::to_string(getpid()) + "/";
}

// The saved file's bytes: one part whose scene set is a grid of `count` records.
std::string SavedFile(int count)
{
    RynkEntityFactory::init(0, 0, nullptr);
    RynkPart* part = RynkEntityFactory::createPart(RynkString("Mapped"));
    RynkSceneSet set;
    set.bindings = RynkSceneSet::bindPositions | RynkSceneSet::bindTexCoords;
    set.textured = true;
    set.texture = RynkString("Grain");
    const int rows = count / kRow;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kRow; ++c)
        {
            set.positions.push_back(static_cast<float>(c));
            set.positions.push_back(static_cast<float>(r));
            set.positions.push_back(static_cast<float>(std::sin(c * 0.1) * 20.0));
        }
    for (int r = 0; r + 1 < rows; ++r)
    {
        for (int c = 0; c < kRow; ++c)
        {
            set.ids.push_back(static_cast<std::uint32_t>(r * kRow + c));
            set.ids.push_back(static_cast<std::uint32_t>((r + 1) * kRow + c));
        }
        set.stripStarts.push_back(static_cast<std::uint32_t>(set.ids.size()));
    }
    part->sceneSets().push_back(std::move(set));
    part->setFileName(RynkString("mapped.ryn"));
    std::string error;
    const bool saved = RynkFile::write(part, Directory(), "mapped.ryn", RynkFile::WriteOptions(), error);
    part->unref();
    RynkEntityFactory::fini();
    std::ifstream in(Directory() + "mapped.ryn", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return saved ? bytes.str() : std::string();
}

struct Measured
{
    double secondsPerRecord = 0;
    double peakOverRaw = 0;
};
std::map<int, Measured> g_measured;

void Pass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::system(("mkdir -p '" + Directory() + "'").c_str());
    const std::string file = SavedFile(count), path = Directory() + "mapped.ryn";
    if (file.empty())
        state.SkipWithError("the file was not saved");
    varnel60::MappingGeometry mapping;
    mapping.SetType(varnel60::eMappingGeometryEnumTriPlanar);
    mapping.SetLength(50);
    rynadapter::MappingGeometryMap map;
    map.Add(String("Grain"), &mapping);
    const long start = bench_memory::ResetPeak();
    double seconds = 0;
    for (auto _ : state)
    {
        // Each pass starts from the file as exported.
        std::ofstream(path, std::ios::binary) << file;
        const auto begin = std::chrono::steady_clock::now();
        const varnel_api::Result result =
            rynadapter::ApplySurfaceMappings(String(Directory().c_str()), String("mapped.ryn"), map);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!result.Ok())
            state.SkipWithError("the pass failed");
    }
    Measured m;
    m.secondsPerRecord = seconds / static_cast<double>(state.iterations()) / count;
    m.peakOverRaw = bench_memory::PeakMiB(start) / (count * 12.0 / (1024.0 * 1024.0));
    g_measured[count] = m;
    state.counters["s_per_record"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::system(("rm -rf '" + Directory() + "'").c_str());
}

void PrintTable()
{
    std::printf("\n%10s %12s %10s %14s\n", "records", "ns/record", "peak/raw", "time/smallest");
    for (const auto& [count, m] : g_measured)
        std::printf("%10d %12.1f %10.2f %14.2f\n", count, m.secondsPerRecord * 1e9, m.peakOverRaw,
                    m.secondsPerRecord / g_measured.begin()->second.secondsPerRecord);
}
} // namespace

int main(int argc, char** argv)
{
    const bench_main::Row rows[] = {{"SurfaceMappingPass", Pass}};
    return bench_main::Run(argc, argv, rows, kSizes, PrintTable);
}
