// Re-export of RYN content, the whole in-process path `varnel-host reexport` runs. Rows:
//   TriStrips     a part of 10,000 to 1,000,000 triangles in tri-strip sets: Read (with its Load), then
//                 Write (with its Save) of the document read, whose shapes go onto a new part;
//   Associations  tessellation associations naming 10,000 and 100,000 shapes (strips of ten triangles),
//                 each shape tessellating a face of the part's B-rep: Write (with its Save).
// Each row reports the time per triangle or shape and the peak memory above the start against the raw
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
#include "MeshPart.h"
#include "ReadDocument.h"
#include "plugin/RYN.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkTessAssociations.h"
#include "support/HostRequest.h"
#include "support/StructureBuilder.h"

namespace
{
using varnel_api::String;

constexpr int kStripVertices = 12;

std::string TempFile(const char* name)
{
    return "/tmp/bench_rynexport_" + std::to_string(getpid()) + "_" + name;
}

bool Write(varnel_adapter::RYN& adapter, varnel_api::Object* document, const std::string& path)
{
    HostRequest write(varnel_adapter::OperationWrite);
    write.handles.Append(varnel_api::ObjectHandle(document));
    adapter.SetLocation(String(path.c_str()));
    adapter.Process(&write.data);
    return write.result.Ok();
}

// Read, Write of the document read, everything released.
bool ReExport(const std::string& in, const std::string& out)
{
    varnel_adapter::RYN adapter;
    return bench_read::ReadThenRelease(adapter, in, {}, [&](varnel_api::Object* document)
                                       { return Write(adapter, document, out); });
}

// A B-rep of `count` faces and as many strips, each tessellating one face, with the document that names
// them in two RYN representations. The toolkit is started until the object goes.
struct AssociatedShapes
{
    explicit AssociatedShapes(int count)
    {
        RynkEntityFactory::init(0, 0, nullptr);
        brep = RynkEntityFactory::createBrep(-1);
        RynkShell* shell = brep->addRegion()->addShell();
        associations = new RynkTessAssociations;
        std::vector<float> xyz(3 * kStripVertices);
        for (int i = 0; i < count; ++i)
        {
            shell->addFace(i);
            for (int v = 0; v < kStripVertices; ++v)
            {
                xyz[3 * v] = static_cast<float>(v / 2);
                xyz[3 * v + 1] = static_cast<float>(i + v % 2);
                xyz[3 * v + 2] = static_cast<float>(i % 13);
            }
            RynkShape* shape = rynkCreateShape(RynkTypeId::TriStripSet);
            shape->addPrimitive(xyz.data(), kStripVertices);
            associations->addAssociation(i, shape);
            shape->unref();
        }
        varnel60::ProductRevisionView* part = builder.Part("Faces", builder.LengthUnit("milli"));
        const auto add = [part](RynkEntity* entity, const char* name)
        {
            varnel60::Representation* rep = part->AddRepresentation();
            rep->SetName(String(name));
            rep->SetFormat(varnel60::eRepresentationFormatTypeRYN);
            rep->AddHandle(varnel_api::Handle(entity, String("RynkShape")));
        };
        add(brep, "Brep");
        add(associations, "Associations");
        builder.Root(part);
    }
    ~AssociatedShapes()
    {
        builder.doc.reset();
        associations->unref();
        brep->unref();
        RynkEntityFactory::fini();
    }
    structure_test::StructureBuilder builder;
    RynkBrep* brep;
    RynkTessAssociations* associations;
};

struct Measured
{
    double secondsPerItem = 0;
    double peakOverRaw = 0;
};
std::map<std::string, std::map<int, Measured>> g_measured;

template <typename Run> void Measure(benchmark::State& state, const char* row, int count, double rawVertices, Run run)
{
    const long start = bench_memory::ResetPeak();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        if (!run())
            state.SkipWithError("the re-export failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    Measured m;
    m.secondsPerItem = seconds / static_cast<double>(state.iterations()) / count;
    m.peakOverRaw = bench_memory::PeakMiB(start) / (rawVertices * 12.0 / (1024.0 * 1024.0));
    g_measured[row][count] = m;
    state.counters["s_per_item"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_over_raw"] = m.peakOverRaw;
}

void TriStrips(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string in = TempFile("in.ryn"), out = TempFile("out.ryn");
    const long long vertices = bench_mesh::WritePart(in, count, false);
    if (vertices < 0)
        state.SkipWithError("the part was not saved");
    Measure(state, "TriStrips", count, static_cast<double>(vertices), [&] { return ReExport(in, out); });
    std::remove(in.c_str());
    std::remove(out.c_str());
}

void Associations(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string out = TempFile("faces.ryn");
    varnel_adapter::RYN adapter;
    // The shapes exist before the export; what the export adds is measured against them.
    AssociatedShapes shapes(count);
    Measure(state, "Associations", count, static_cast<double>(count) * kStripVertices,
            [&] { return Write(adapter, shapes.builder.doc.get(), out); });
    std::remove(out.c_str());
}

void PrintTable()
{
    std::printf("\n%-13s %10s %12s %10s %14s\n", "row", "items", "ns/item", "peak/raw", "time/smallest");
    for (const auto& [row, sizes] : g_measured)
        for (const auto& [count, m] : sizes)
            std::printf("%-13s %10d %12.1f %10.2f %14.2f\n", row.c_str(), count, m.secondsPerItem * 1e9,
                        m.peakOverRaw, m.secondsPerItem / sizes.begin()->second.secondsPerItem);
}
} // namespace

int main(int argc, char** argv)
{
    const bench_main::SizedRow rows[] = {{"TriStrips", TriStrips, {10000, 100000, 1000000}},
                                         {"Associations", Associations, {10000, 100000}}};
    return bench_main::RunSized(argc, argv, rows, PrintTable);
}
