// Import of one part with a large level 0, the whole host path as `varnel-host import` runs it (Read with
// its Load, the kernel bodies transmitted, then the XML) at 10,000, 100,000 and 1,000,000 triangles or
// points. Rows:
//   TriStrips   tri-strip sets, which stay in the RYN file behind references;
//   PointSets   point sets of as many points, converted into kernel point bodies.
// Each row reports the time per triangle or point and the peak memory above the start against the raw
// vertex arrays (12 bytes a vertex); the table at the end gives the ratios of each size to the smallest.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchMain.h"
#include "BenchMemory.h"
#include "DovFile.h"
#include "MeshPart.h"
#include "ReadDocument.h"
#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkShape.h"
#include "support/HostRequest.h"
#include "varnel/Xml.h"

namespace
{
using varnel_api::String;

const int kSizes[] = {10000, 100000, 1000000};
std::string TempFile(const char* name)
{
    return "/tmp/bench_lod_" + std::to_string(getpid()) + "_" + name;
}

// A Read of the file as `varnel-host import` sends it, then the kernel bodies into a transmit file and the
// document as XML naming them; everything released.
bool Import(const std::string& path, const std::string& xml, const std::string& dov, bool points)
{
    varnel_adapter::RYN adapter;
    std::vector<std::pair<const char*, const char*>> settings;
    if (points)
        settings.emplace_back("adapters/RYN/import/ConvertRepresentations", "POINTSET");
    return bench_read::ReadThenRelease(adapter, path, settings,
                                       [&](varnel_api::Object* document)
                                       {
                                           DovFile bodies;
                                           std::string error;
                                           if (!bodies.Transmit(*document, dov, error))
                                               return false;
                                           return varnel_api::XmlWriter::WriteFile(
                                                      *document, xml,
                                                      [&bodies](const varnel_api::Handle& h) { return bodies.Name(h); })
                                               .Ok();
                                       });
}

struct Measured
{
    double secondsPerItem = 0;
    double peakOverRaw = 0;
};
std::map<std::string, std::map<int, Measured>> g_measured;

void Row(benchmark::State& state, const char* row, bool points)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = TempFile("part.ryn"), xml = TempFile("part.xml"), dov = TempFile("part.dov");
    const long long vertices = bench_mesh::WritePart(path, count, points);
    if (vertices < 0)
        state.SkipWithError("the part was not saved");
    const long start = bench_memory::ResetPeak();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        if (!Import(path, xml, dov, points))
            state.SkipWithError("the import failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    Measured m;
    m.secondsPerItem = seconds / static_cast<double>(state.iterations()) / count;
    const double raw = static_cast<double>(vertices) * 12.0 / (1024.0 * 1024.0);
    m.peakOverRaw = bench_memory::PeakMiB(start) / raw;
    g_measured[row][count] = m;
    state.counters["s_per_item"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_over_raw"] = m.peakOverRaw;
    std::remove(path.c_str());
    std::remove(xml.c_str());
    std::remove(dov.c_str());
}

void TriStrips(benchmark::State& state)
{
    Row(state, "TriStrips", false);
}

void PointSets(benchmark::State& state)
{
    Row(state, "PointSets", true);
}

void PrintTable()
{
    std::printf("\n%-10s %10s %12s %10s %14s\n", "row", "items", "ns/item", "peak/raw", "time/smallest");
    for (const auto& [row, sizes] : g_measured)
        for (const auto& [count, m] : sizes)
            std::printf("%-10s %10d %12.1f %10.2f %14.2f\n", row.c_str(), count, m.secondsPerItem * 1e9,
                        m.peakOverRaw, m.secondsPerItem / sizes.begin()->second.secondsPerItem);
}
} // namespace

int main(int argc, char** argv)
{
    const bench_main::Row rows[] = {{"TriStrips", TriStrips}, {"PointSets", PointSets}};
    return bench_main::Run(argc, argv, rows, kSizes, PrintTable);
}
