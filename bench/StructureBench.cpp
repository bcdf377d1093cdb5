// Export and import of generated assemblies: N placements of 100 distinct parts, spread over ten
// distinct sub-assemblies. Reports the time per placement and the peak memory of each benchmark (the
// generated document included). The metadata variants give every part a few user values, a colour and
// mass properties and every placement a user value of its own, and go through XML as the host tool does:
// XML in and Write, Read and XML out.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "varnel/Xml.h"
#include "support/HostRequest.h"
#include "support/StructureBuilder.h"
#include "varnel/Xml.h"

namespace
{
constexpr int kParts = 100;
constexpr int kGroups = 10;

using varnel_api::String;

varnel60::UserData* AddUserData(varnel60::AttribOwner* owner)
{
    auto* data = new varnel60::UserData();
    data->SetName(String("Info"));
    owner->AddAttribute(data);
    return data;
}

void AddUserValue(varnel60::UserData* data, const char* title, const String& value,
                  const varnel60::eUserValueDataType& type)
{
    varnel60::UserValue* v = data->AddUserValue();
    v->SetTitle(String(title));
    v->SetValue(value);
    v->SetType(type);
}

template <typename P> void AddValueProperty(varnel60::PropertyGroup* group, double value, varnel60::Unit* unit)
{
    auto* property = new P();
    property->SetDetermination(varnel60::ePropertyDeterminationEnumUnknown);
    varnel60::ValueWithUnit* v = property->AddValueWithUnit();
    v->SetValue(value);
    v->SetUnitURI(unit);
    group->AddProperty(property);
}

struct MetadataUnits
{
    varnel60::Unit* kilograms;
    varnel60::Unit* cubicMillimetres;
};

void AddPartMetadata(varnel60::ProductRevisionView* part, int index, const MetadataUnits& units)
{
    varnel60::UserData* data = AddUserData(part);
    AddUserValue(data, "Maker", String("ACME"), varnel60::eUserValueDataTypeString);
    AddUserValue(data, "Number", String::Format("%d", index), varnel60::eUserValueDataTypeInt);
    AddUserValue(data, "Weight", String::Format("%d.25", index), varnel60::eUserValueDataTypeReal);
    AddUserValue(data, "Released", String("2024-02-29T13:45:07Z"), varnel60::eUserValueDataTypeDateTime);
    varnel60::PropertyGroup* group = part->GetPropertyGroup();
    auto* colour = new varnel60::Colour();
    colour->SetDiffuse(varnel_api::Array<double>{index / 100.0, 0.5, 0.25});
    group->AddProperty(colour);
    AddValueProperty<varnel60::MassProperty>(group, 1.5 + index, units.kilograms);
    AddValueProperty<varnel60::Volume>(group, 2000.0 + index, units.cubicMillimetres);
    auto* centre = new varnel60::CentreOfMass();
    centre->SetDetermination(varnel60::ePropertyDeterminationEnumUnknown);
    centre->SetValue(varnel_api::Vector(0.001 * index, 0.002, 0.003));
    group->AddProperty(centre);
}

std::unique_ptr<varnel60::Document> Generate(int placements, bool metadata = false)
{
    structure_test::StructureBuilder b;
    varnel60::Unit* mm = b.LengthUnit("milli");
    MetadataUnits units{b.doc->AddUnit(), b.doc->AddUnit()};
    units.kilograms->AddKilogram();
    units.cubicMillimetres->AddMetre()->SetPrefix(String("milli"));
    units.cubicMillimetres->GetMetre(0)->SetExponent(3);
    varnel60::ProductRevisionView* top = b.Part("Top", mm);
    varnel60::ProductRevisionView* parts[kParts];
    for (int p = 0; p < kParts; ++p)
    {
        parts[p] = b.Part(("Part" + std::to_string(p)).c_str(), mm);
        if (metadata)
            AddPartMetadata(parts[p], p, units);
    }
    for (int g = 0; g < kGroups; ++g)
    {
        varnel60::ProductRevisionView* group = b.Part(("Group" + std::to_string(g)).c_str(), mm);
        b.Place(top, group, 0, g, 0);
        for (int i = g; i < placements; i += kGroups)
        {
            varnel60::Instance* instance = b.Place(group, parts[i % kParts], i * 0.001, 0, 0);
            if (metadata)
                AddUserValue(AddUserData(instance), "Position", String::Format("%d", i),
                             varnel60::eUserValueDataTypeInt);
        }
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

// Read, and with `xml` the document written as XML, as `varnel-host import` runs it; `external` reads
// through the reader that keeps the geometry in the RYN file (adapters/RYN/import/Reader=EXTERNAL).
void Import(benchmark::State& state, bool external, bool metadata, bool xml)
{
    const int placements = static_cast<int>(state.range(0));
    const std::string path = TempFile(external ? "import-external.ryn" : metadata ? "import-metadata.ryn" : "import.ryn");
    const std::string xmlPath = TempFile(external ? "import-external.xml" : "import.xml");
    ResetPeakMemory();
    if (!Export(Generate(placements, metadata).get(), path))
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
            std::unique_ptr<varnel_api::Object> document(varnel_api::HandleObject(handle));
            if (xml && document && !varnel_api::XmlWriter::WriteFile(*document, xmlPath).Ok())
                state.SkipWithError("the document was not written");
        }
        // What the document's handles held (the Load's root, shattered parts) goes as the host's Release.
        while (!rynadapter::EntityKeepAliveList.IsEmpty())
            rynadapter::ReleaseEntity(rynadapter::EntityKeepAliveList[0]);
    }
    std::remove(path.c_str());
    std::remove(xmlPath.c_str());
    Report(state, placements);
}

void ImportAssembly(benchmark::State& state)
{
    Import(state, false, false, false);
}

void ImportAssemblyExternal(benchmark::State& state)
{
    Import(state, true, false, true);
}

// XML in and Write, as `varnel-host export` runs it.
void ExportAssemblyWithMetadata(benchmark::State& state)
{
    const int placements = static_cast<int>(state.range(0));
    const std::string xml = TempFile("export.xml"), path = TempFile("export-metadata.ryn");
    ResetPeakMemory();
    if (!varnel_api::XmlWriter::WriteFile(*Generate(placements, true), xml).Ok())
        state.SkipWithError("the document was not written");
    for (auto _ : state)
    {
        varnel_api::Result read;
        std::unique_ptr<varnel_api::Object> document(varnel_api::XmlReader::ReadFile(xml, read));
        if (!document || !Export(document.get(), path))
            state.SkipWithError("the export failed");
    }
    std::remove(xml.c_str());
    std::remove(path.c_str());
    Report(state, placements);
}

void ImportAssemblyWithMetadata(benchmark::State& state)
{
    Import(state, false, true, true);
}
} // namespace

BENCHMARK(ExportAssembly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportAssembly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportAssemblyExternal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportAssemblyWithMetadata)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportAssemblyWithMetadata)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
