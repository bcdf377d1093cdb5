// Import of generated RYN files of 1,000, 3,000 and 10,000 annotations: notes split over two parts, each
// with two leaders that name its references, and three references: a face of its part, a note of its own
// node and a note of the other part (the first part's wait for the second's until that is converted).
// Rows:
//   PMIRead    the Read request, the document then released;
//   PMIImport  Read plus XML write, as `varnel-host import` runs it.
// Each reports its time per annotation and its peak memory above what it started with; a table at the end
// gives the time per annotation of each size against that at 1,000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "BenchMain.h"
#include "BenchMemory.h"
#include "ReadDocument.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel/Xml.h"

namespace
{
using varnel_api::String;

const int kSizes[] = {1000, 3000, 10000};
constexpr int kNoteType = 40;

// The notes of one part; `other` is the other part's label.
void AddNotes(RynkPart* part, int count, const std::string& other)
{
    for (int i = 0; i < count; ++i)
    {
        auto* note = static_cast<RynkPMINote*>(RynkEntityFactory::createPMI(RynkPMINote::classTypeID, part));
        note->unref();
        note->setId(i + 1);
        note->setCadType(kNoteType);
        note->setName(RynkString(("N" + std::to_string(i)).c_str()));
        const RynkPMIReference face(49, i % 97 + 1, RynkString());
        const RynkPMIReference own(kNoteType, (i + 1) % count + 1, RynkString());
        const RynkPMIReference across(kNoteType, i + 1, RynkString(other.c_str()));
        note->addReference(face, 11, 0);
        note->addReference(own, 0, 0);
        note->addReference(across, 0, 0);
        note->addLeader();
        note->addLeader();
        note->setLeaderReference(0, face);
        note->setLeaderReference(1, across);
    }
}

std::string Generate(int annotations)
{
    const std::string dir = "/tmp/rynpmibench-" + std::to_string(getpid());
    std::system(("mkdir -p '" + dir + "'").c_str());
    RynkEntityFactory::init(0, 0, nullptr);
    RynkAssembly* top = RynkEntityFactory::createAssembly(RynkString("Top"), 0, 1);
    RynkPart* first = RynkEntityFactory::createPart(RynkString("First"), 0, 2);
    RynkPart* second = RynkEntityFactory::createPart(RynkString("Second"), 0, 3);
    top->addChild(first);
    top->addChild(second);
    AddNotes(first, annotations / 2, "Second.part;0;3:");
    AddNotes(second, annotations - annotations / 2, "First.part;0;2:");
    std::string error;
    const std::string name = "pmi" + std::to_string(annotations) + ".ryn";
    const bool written = RynkFile::write(top, dir, name, RynkFile::WriteOptions(), error);
    first->unref();
    second->unref();
    top->unref();
    RynkEntityFactory::fini();
    return written ? dir + "/" + name : std::string();
}

const std::vector<std::pair<const char*, const char*>> kSettings = {
    {"adapters/RYN/general/PMIOption", "PART_AND_ASM"}};

std::map<std::string, std::map<int, double>> g_perAnnotation;

template <typename Use> void Measure(benchmark::State& state, const char* row, Use use)
{
    const int annotations = static_cast<int>(state.range(0));
    const std::string path = Generate(annotations);
    if (path.empty())
    {
        state.SkipWithError("the file was not written");
        return;
    }
    const long start = bench_memory::ResetPeak();
    double seconds = 0;
    for (auto _ : state)
    {
        varnel_adapter::RYN adapter;
        const auto begin = std::chrono::steady_clock::now();
        if (!bench_read::ReadThenRelease(adapter, path, kSettings, use))
            state.SkipWithError("the import failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    std::system(("rm -rf '" + path.substr(0, path.rfind('/')) + "'").c_str());
    g_perAnnotation[row][annotations] = seconds / static_cast<double>(state.iterations()) / annotations;
    state.counters["s_per_annotation"] =
        benchmark::Counter(static_cast<double>(annotations),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = bench_memory::PeakMiB(start);
}

void PMIRead(benchmark::State& state)
{
    Measure(state, "PMIRead", [](varnel_api::Object*) { return true; });
}

void PMIImport(benchmark::State& state)
{
    Measure(state, "PMIImport",
            [](varnel_api::Object* document)
            {
                std::ostringstream xml;
                varnel_api::XmlWriter::Write(*document, xml);
                benchmark::DoNotOptimize(xml.str().size());
                return xml.tellp() > 0;
            });
}

void PrintTable()
{
    std::printf("\n%-10s %12s %14s %10s\n", "row", "annotations", "us/annotation", "vs 1,000");
    for (const auto& [row, sizes] : g_perAnnotation)
        for (const auto& [annotations, seconds] : sizes)
        {
            auto first = sizes.find(1000);
            std::printf("%-10s %12d %14.2f", row.c_str(), annotations, seconds * 1e6);
            if (first != sizes.end() && first->second > 0)
                std::printf(" %10.2f", seconds / first->second);
            std::printf("\n");
        }
}
} // namespace

int main(int argc, char** argv)
{
    const bench_main::Row rows[] = {{"PMIRead", PMIRead}, {"PMIImport", PMIImport}};
    return bench_main::Run(argc, argv, rows, kSizes, PrintTable);
}
