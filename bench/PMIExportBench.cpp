// Export of one part carrying N mixed annotations, each with a reference to a face of the part and a third
// of them members of design groups of ten, at 1,000, 3,000 and 10,000 annotations. Rows:
//   PMIWrite      the Write request on the document in memory;
//   PMIXmlExport  XML read plus Write, as `varnel-host export` runs it.
// Each reports its time per annotation and its peak memory above what it started with; a table at the end
// gives the time per annotation of each size against that at 1,000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "BenchMain.h"
#include "BenchMemory.h"
#include "plugin/RYN.h"
#include "support/HostRequest.h"
#include "support/StructureBuilder.h"
#include "varnel/Xml.h"

namespace
{
using varnel_api::String;
using namespace varnel60;

// Measures whether the cost of exporting annotations stays in proportion to their number. Generate
// builds the document in memory. Each row turns it into a timed step that ends in Write, and
// Measure runs that step and stores its seconds per annotation in g_perAnnotation. PrintTable
// reads that map once the rows have run, so a row missing from the map is missing from the table
// too.
const int kSizes[] = {1000, 3000, 10000};
constexpr int kGroupSize = 10;
// Every name must be a schema class that casts to Annotation3D, as Generate uses the looked-up
// class and the cast result directly.
const char* const kClasses[] = {"Note",        "Dimension",      "FeatureControlFrame", "DatumFeatureSymbol",
                                "SurfaceFinish", "Balloon",      "LineWeld",            "Ann3DTable",
                                "MaterialSpec", "CalloutDimension"};

std::unique_ptr<Document> Generate(int annotations)
{
    structure_test::StructureBuilder b;
    ProductRevisionView* plate = b.Part("Plate", b.LengthUnit("milli"));
    b.Root(plate);
    auto* group = new Ann3DInstanceGroup(b.graph);
    plate->AddGdeInstanceURI(group);
    GDEInstanceGroup* designGroup = nullptr;
    for (int i = 0; i < annotations; ++i)
    {
        // The index cycles through the ten classes, so annotations 0, 10 and 20 are Notes. As only
        // odd indices get a name below, a class is either named throughout (Dimension, Balloon) or
        // not at all (Note, LineWeld).
        const char* className = kClasses[i % (sizeof kClasses / sizeof kClasses[0])];
        varnel_api::Object* object = varnel_api::Schema::FindClass(className)->create();
        object->SetOwner(b.doc.get());
        auto* annotation = Annotation3D::Cast(object);
        if (i % 2)
            annotation->SetName(String::Format("A%d", i));
        annotation->SetDescription(String("mixed"));
        Ann3DInstance* instance = annotation->Is(varnelClassCalloutDimension)
                                      ? new CalloutDimensionInstance(group)
                                      : new Ann3DInstance(group);
        instance->SetInstancedURI(annotation);
        // The remainder gives 97 distinct face IDs, 0 to 96, so at 1,000 annotations each face is
        // referenced ten or eleven times.
        instance->AddReference()->AddEntityRef()->SetLocationURI(
            String::Format("#VARNEL(RYN-doc/face[@ID='%d'])", i % 97));
        if (i % 3 == 0)
        {
            // Indices 0, 3, ... 27 fill Group0 and index 30 opens Group30. At 1,000 annotations,
            // 334 members make 34 groups, the last holding four. A member is a second instance of
            // an annotation that the main group already shows.
            if (!designGroup || designGroup->NumberOfGDEInstances() == kGroupSize)
            {
                designGroup = new GDEInstanceGroup(b.graph);
                designGroup->SetName(String::Format("Group%d", i));
                plate->AddGdeInstanceURI(designGroup);
            }
            (new Ann3DInstance(designGroup))->SetInstancedURI(annotation);
        }
    }
    // A member is not moved implicitly on return, and a unique_ptr cannot be copied, so the move
    // must be spelled out.
    return std::move(b.doc);
}

std::string TempFile(const char* name)
{
    // The process id keeps two runs at the same time from overwriting each other's files.
    return "/tmp/rynpmibench-" + std::to_string(getpid()) + "-" + name;
}

bool Write(varnel_api::Object* document, const std::string& path)
{
    HostRequest write(varnel_adapter::OperationWrite);
    write.config.Set(String("adapters/RYN/general/PMIOption"), String("PART_AND_ASM"));
    write.handles.Append(varnel_api::ObjectHandle(document));
    // A new adapter for each call, so its set-up is part of the measured time.
    varnel_adapter::RYN adapter;
    adapter.SetLocation(String(path.c_str()));
    adapter.Process(&write.data);
    return write.result.Ok();
}

std::map<std::string, std::map<int, double>> g_perAnnotation;

// Seconds are summed here as well as by the library because PrintTable needs them after the run: 4
// iterations taking 2 s at 1,000 annotations give 0.0005, printed as 500 us. `once` returns false
// on failure.
template <typename F> void Measure(benchmark::State& state, const char* row, F&& once)
{
    const int annotations = static_cast<int>(state.range(0));
    // Taken after the caller's set-up, so the peak leaves out what was already held.
    const long start = bench_memory::ResetPeak();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        if (!once())
            state.SkipWithError("the export failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    // The library may call a row several times with growing iteration counts; the last call's
    // figure stays.
    g_perAnnotation[row][annotations] = seconds / static_cast<double>(state.iterations()) / annotations;
    // Inverting the rate turns annotations per second into seconds per annotation.
    state.counters["s_per_annotation"] =
        benchmark::Counter(static_cast<double>(annotations),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = bench_memory::PeakMiB(start);
}

void PMIWrite(benchmark::State& state)
{
    std::unique_ptr<Document> document = Generate(static_cast<int>(state.range(0)));
    const std::string path = TempFile("write.ryn");
    // The same document is written in each iteration and was built before the peak was reset, so
    // its own memory is not counted.
    Measure(state, "PMIWrite", [&] { return Write(document.get(), path); });
    std::remove(path.c_str());
}

void PMIXmlExport(benchmark::State& state)
{
    const std::string xml = TempFile("export.xml"), path = TempFile("export.ryn");
    // The generated document is a temporary that is gone before Measure starts, so the peak
    // includes the document read back from XML.
    if (!varnel_api::XmlWriter::WriteFile(*Generate(static_cast<int>(state.range(0))), xml).Ok())
        state.SkipWithError("the XML was not written");
    Measure(state, "PMIXmlExport",
            [&]
            {
                varnel_api::Result read;
                std::unique_ptr<varnel_api::Object> document(varnel_api::XmlReader::ReadFile(xml, read));
                return document && Write(document.get(), path);
            });
    std::remove(xml.c_str());
    std::remove(path.c_str());
}

void PrintTable()
{
    std::printf("\n%-14s %12s %14s %10s\n", "row", "annotations", "us/annotation", "vs 1,000");
    for (const auto& [row, sizes] : g_perAnnotation)
        for (const auto& [annotations, seconds] : sizes)
        {
            // A filter can leave out the 1,000 size; the ratio column then stays blank.
            auto first = sizes.find(1000);
            std::printf("%-14s %12d %14.2f", row.c_str(), annotations, seconds * 1e6);
            if (first != sizes.end() && first->second > 0)
                std::printf(" %10.2f", seconds / first->second);
            std::printf("\n");
        }
}
} // namespace

int main(int argc, char** argv)
{
    const bench_main::Row rows[] = {{"PMIWrite", PMIWrite}, {"PMIXmlExport", PMIXmlExport}};
    return bench_main::Run(argc, argv, rows, kSizes, PrintTable);
}
