// Export and import of generated assemblies: N placements of 100 distinct parts, spread over ten
// distinct sub-assemblies. Reports the time per placement and the peak memory of each benchmark (the
// generated document included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "support/HostRequest.h"
#include "support/StructureBuilder.h"
#include "varnel/Xml.h"

namespace
{
constexpr int kParts = 100;
constexpr int kGroups = 10;

std::unique_ptr<varnel60::Document> Generate(int placements)
{
    structure_test::StructureBuilder b;
    varnel60::Unit* mm = b.LengthUnit("milli");
    varnel60::ProductRevisionView* top = b.Part("Top", mm);
    varnel60::ProductRevisionView* parts[kParts];
    for (int p = 0; p < kParts; ++p)
        parts[p] = b.Part(("Part" + std::to_string(p)).c_str(), mm);
    for (int g = 0; g < kGroups; ++g)
    {
        varnel60::ProductRevisionView* group = b.Part(("Group" + std::to_string(g)).c_str(), mm);
        b.Place(top, group, 0, g, 0);
        for (int i = g; i < placements; i += kGroups)
            b.Place(group, parts[i % kParts], i * 0.001, 0, 0);
    }
    b.Root(top);
    return std::move(b.doc);
}

std::string TempFile(const char* name)
{
    return "/tmp/bench_structure_" + std::to_string(getpid()) + "_" + name;
}

// Starts a new peak of the process's resident memory (Linux), so that each benchmark reports its own.
void ResetPeakMemory()
{
    // Memory an earlier benchmark freed goes back to the system first.
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w"))
    {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The peak resident memory since the last reset, in MiB; the process's peak where that is not known.
double PeakMemoryMiB()
{
    if (std::FILE* f = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        long kib = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
                break;
        std::fclose(f);
        if (kib >= 0)
            return static_cast<double>(kib) / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Report(benchmark::State& state, int placements)
{
    state.counters["s_per_instance"] =
        benchmark::Counter(static_cast<double>(placements),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = PeakMemoryMiB();
}

bool Export(varnel_api::Object* document, const std::string& path)
{
    HostRequest write(varnel_adapter::OperationWrite);
    write.handles.Append(varnel_api::ObjectHandle(document));
    varnel_adapter::RYN adapter;
    adapter.SetLocation(varnel_api::String(path.c_str()));
    adapter.Process(&write.data);
    return write.result.Ok();
}

void ExportAssembly(benchmark::State& state)
{
    const int placements = static_cast<int>(state.range(0));
    ResetPeakMemory();
    std::unique_ptr<varnel60::Document> document = Generate(placements);
    const std::string path = TempFile("export.ryn");
    for (auto _ : state)
        if (!Export(document.get(), path))
            state.SkipWithError("the export failed");
    std::remove(path.c_str());
    Report(state, placements);
}

// `external` reads through the reader that keeps the geometry in the RYN file, as "varnel-host --set
// adapters/RYN/import/Reader=EXTERNAL import" does, and writes the document as XML as the host does.
void Import(benchmark::State& state, bool external)
{
    const int placements = static_cast<int>(state.range(0));
    const std::string path = TempFile(external ? "import_external.ryn" : "import.ryn");
    const std::string xml = TempFile("import_external.xml");
    ResetPeakMemory();
    if (!Export(Generate(placements).get(), path))
        state.SkipWithError("the export failed");
    for (auto _ : state)
    {
        HostRequest read(varnel_adapter::OperationRead);
        if (external)
            read.config.Set(varnel_api::String("adapters/RYN/import/Reader"), varnel_api::String("EXTERNAL"));
        varnel_adapter::RYN adapter;
        adapter.SetLocation(varnel_api::String(path.c_str()));
        adapter.Process(&read.data);
        if (!read.result.Ok() || read.handles.IsEmpty())
            state.SkipWithError("the import failed");
        for (const varnel_api::Handle& handle : read.handles)
        {
            varnel_api::Object* document = varnel_api::HandleObject(handle);
            if (external && document && !varnel_api::XmlWriter::WriteFile(*document, xml).Ok())
                state.SkipWithError("the XML could not be written");
            delete document;
        }
        // The Load's root, held for the handles of the shattered parts, goes as the host's Release.
        while (!rynadapter::EntityKeepAliveList.IsEmpty())
            rynadapter::ReleaseEntity(rynadapter::EntityKeepAliveList[0]);
    }
    std::remove(path.c_str());
    std::remove(xml.c_str());
    Report(state, placements);
}

void ImportAssembly(benchmark::State& state)
{
    Import(state, false);
}

void ImportAssemblyExternal(benchmark::State& state)
{
    Import(state, true);
}
} // namespace

BENCHMARK(ExportAssembly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportAssembly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportAssemblyExternal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
