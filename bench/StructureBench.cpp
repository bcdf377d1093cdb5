// The whole host path at scale, side by side: generated assemblies of N placements of 100 distinct parts,
// spread over ten distinct sub-assemblies, at 1,000 to 200,000 placements. Rows:
//   ToolkitSave / ToolkitLoad   the toolkit alone saving and loading that hierarchy built with its own API
//                               (the floor);
//   Write / Read                the adapter's requests on a document in memory, no XML;
//   XmlExport / XmlImport       XML read plus Write, and Read plus XML write, as `varnel-host export` and
//                               `import` run them.
//   XmlExportMeta / XmlImportMeta  the same through XML with a few user values, a colour and mass
//                               properties per part and a user value per placement;
//   XmlImportExt                XmlImport through the reader that leaves geometry in the RYN files
//                               (adapters/RYN/import/Reader=EXTERNAL).
// Each row reports its time per placement and its peak memory above what it started with; a table at the
// end gives both again with the ratios of each adapter row to the toolkit row it stands beside.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "BenchMain.h"
#include "BenchMemory.h"
#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "support/HostRequest.h"
#include "support/StructureBuilder.h"
#include "varnel/Xml.h"

namespace
{
constexpr int kParts = 100;
constexpr int kGroups = 10;
const int kSizes[] = {1000, 10000, 100000, 200000};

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

// A move by (x, y, z) in millimetres; the caller owns one reference.
RynkTransform* Translation(double x, double y, double z)
{
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return RynkEntityFactory::createTransform(m);
}

template <typename Node> Node* Placed(Node* node, double x, double y)
{
    RynkTransform* t = Translation(x, y, 0);
    node->addAttrib(t);
    t->unref();
    return node;
}

// The hierarchy the adapter writes for the generated document, made with the toolkit's own calls: the
// first place of a part is the part, every later one an instance of it, each with its placement.
RynkAssembly* ToolkitHierarchy(int placements)
{
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    top->setUnits(RynkUnitsMillimeters);
    for (const char* key : {"Ryn File Created By", "Translation Date/time", "Ryn File Name"})
        if (RynkProperty* p = RynkEntityFactory::createProperty(RynkString(key), RynkString("bench"), 1, 1))
        {
            top->addProperty(p);
            p->unref();
        }
    RynkPart* parts[kParts];
    bool placed[kParts] = {};
    for (int p = 0; p < kParts; ++p)
    {
        parts[p] = RynkEntityFactory::createPart(RynkString(("Part" + std::to_string(p)).c_str()));
        parts[p]->setUnits(RynkUnitsMillimeters);
    }
    for (int g = 0; g < kGroups; ++g)
    {
        RynkAssembly* group =
            Placed(RynkEntityFactory::createAssembly(RynkString(("Group" + std::to_string(g)).c_str())), 0,
                   g * 1000.0);
        group->setUnits(RynkUnitsMillimeters);
        top->addChild(group);
        group->unref();
        for (int i = g; i < placements; i += kGroups)
        {
            const int p = i % kParts;
            if (placed[p])
            {
                RynkInstance* instance = Placed(RynkEntityFactory::createInstance(parts[p]), i, 0);
                group->addChild(instance);
                instance->unref();
            }
            else
            {
                group->addChild(Placed(parts[p], i, 0));
                placed[p] = true;
            }
        }
    }
    for (RynkPart* part : parts)
        part->unref();
    return top;
}

std::string TempFile(const char* name)
{
    return "/tmp/bench_structure_" + std::to_string(getpid()) + "_" + name;
}

struct Measured
{
    double secondsPerPlacement = 0;
    double peakMiB = 0;
};
// Row name -> placements -> what it measured, for the table at the end.
std::map<std::string, std::map<int, Measured>> g_measured;

// Times `step` per iteration after `setup`; the peak memory is that of the steps. The table keeps the
// fastest iteration: a one-off stall of the machine says nothing of the path. Each iteration starts with
// the memory the last one freed given back to the system, as a new process would.
void Measure(benchmark::State& state, const char* row, const std::function<bool()>& step)
{
    const int placements = static_cast<int>(state.range(0));
    const long start = bench_memory::ResetPeak();
    double seconds = 0;
    double fastest = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        if (!step())
            state.SkipWithError("the step failed");
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        seconds += took;
        fastest = fastest == 0 ? took : std::min(fastest, took);
    }
    Measured m;
    m.secondsPerPlacement = fastest / placements;
    m.peakMiB = bench_memory::PeakMiB(start);
    g_measured[row][placements] = m;
    state.counters["s_per_placement"] = benchmark::Counter(seconds / static_cast<double>(state.iterations()) / placements);
    state.counters["peak_MiB"] = m.peakMiB;
}

bool Write(varnel_api::Object* document, const std::string& path)
{
    HostRequest write(varnel_adapter::OperationWrite);
    write.handles.Append(varnel_api::ObjectHandle(document));
    varnel_adapter::RYN adapter;
    adapter.SetLocation(varnel_api::String(path.c_str()));
    adapter.Process(&write.data);
    return write.result.Ok();
}

// A Read of the file; `use` takes the document before it goes with what it holds of the file. `external`
// reads through the reader that keeps the geometry in the RYN file.
bool Read(const std::string& path, const std::function<bool(varnel_api::Object&)>& use, bool external = false)
{
    HostRequest read(varnel_adapter::OperationRead);
    if (external)
        read.config.Set(varnel_api::String("adapters/RYN/import/Reader"), varnel_api::String("EXTERNAL"));
    varnel_adapter::RYN adapter;
    adapter.SetLocation(varnel_api::String(path.c_str()));
    adapter.Process(&read.data);
    bool ok = read.result.Ok() && !read.handles.IsEmpty();
    for (const varnel_api::Handle& handle : read.handles)
        if (varnel_api::Object* document = varnel_api::HandleObject(handle))
        {
            ok = use(*document) && ok;
            HostRequest release(varnel_adapter::OperationRelease);
            release.handles = varnel_api::CollectRunTimeHandles(*document);
            delete document;
            if (!release.handles.IsEmpty())
                adapter.Process(&release.data);
        }
    // The host's Release gives back everything the Read kept: each iteration starts from nothing.
    return ok && rynadapter::EntityKeepAliveList.IsEmpty();
}

// Holds the toolkit started for the rows that call it directly.
struct ToolkitStarted
{
    ToolkitStarted() { RynkEntityFactory::init(0, 0, nullptr); }
    ~ToolkitStarted() { RynkEntityFactory::fini(); }
};

void ToolkitSave(benchmark::State& state)
{
    ToolkitStarted toolkit;
    RynkAssembly* root = ToolkitHierarchy(static_cast<int>(state.range(0)));
    const std::string path = TempFile("toolkit.ryn");
    RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
    Measure(state, "ToolkitSave",
            [&] { return exporter->exportHierarchy(root, RynkString(path.c_str())); });
    exporter->unref();
    root->unref();
    std::remove(path.c_str());
}

void ToolkitLoad(benchmark::State& state)
{
    ToolkitStarted toolkit;
    const std::string path = TempFile("toolkit.ryn");
    {
        RynkAssembly* root = ToolkitHierarchy(static_cast<int>(state.range(0)));
        RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
        if (!exporter->exportHierarchy(root, RynkString(path.c_str())))
            state.SkipWithError("the save failed");
        exporter->unref();
        root->unref();
    }
    RynkCADImporter* importer = RynkEntityFactory::createCADImporter();
    Measure(state, "ToolkitLoad",
            [&]
            {
                RynkHierarchy* root = importer->importFile(RynkString(path.c_str()));
                if (root)
                    root->unref();
                return root != nullptr;
            });
    importer->unref();
    std::remove(path.c_str());
}

void AdapterWrite(benchmark::State& state)
{
    std::unique_ptr<varnel60::Document> document = Generate(static_cast<int>(state.range(0)));
    const std::string path = TempFile("write.ryn");
    Measure(state, "Write", [&] { return Write(document.get(), path); });
    std::remove(path.c_str());
}

void AdapterRead(benchmark::State& state)
{
    const std::string path = TempFile("read.ryn");
    if (!Write(Generate(static_cast<int>(state.range(0))).get(), path))
        state.SkipWithError("the export failed");
    Measure(state, "Read", [&] { return Read(path, [](varnel_api::Object&) { return true; }); });
    std::remove(path.c_str());
}

void XmlExportRow(benchmark::State& state, const char* row, bool metadata)
{
    const std::string xml = TempFile("export.xml");
    const std::string path = TempFile("export.ryn");
    if (!varnel_api::XmlWriter::WriteFile(*Generate(static_cast<int>(state.range(0)), metadata), xml).Ok())
        state.SkipWithError("the XML was not written");
    Measure(state, row,
            [&]
            {
                varnel_api::Result read;
                std::unique_ptr<varnel_api::Object> document(varnel_api::XmlReader::ReadFile(xml, read));
                return document && Write(document.get(), path);
            });
    std::remove(xml.c_str());
    std::remove(path.c_str());
}

void XmlImportRow(benchmark::State& state, const char* row, bool metadata, bool external = false)
{
    const std::string path = TempFile("import.ryn");
    const std::string xml = TempFile("import.xml");
    if (!Write(Generate(static_cast<int>(state.range(0)), metadata).get(), path))
        state.SkipWithError("the export failed");
    Measure(state, row,
            [&]
            {
                return Read(
                    path, [&](varnel_api::Object& document)
                    { return varnel_api::XmlWriter::WriteFile(document, xml).Ok(); },
                    external);
            });
    std::remove(path.c_str());
    std::remove(xml.c_str());
}

void XmlExport(benchmark::State& state)
{
    XmlExportRow(state, "XmlExport", false);
}
void XmlImport(benchmark::State& state)
{
    XmlImportRow(state, "XmlImport", false);
}
void XmlExportMeta(benchmark::State& state)
{
    XmlExportRow(state, "XmlExportMeta", true);
}
void XmlImportMeta(benchmark::State& state)
{
    XmlImportRow(state, "XmlImportMeta", true);
}
void XmlImportExternal(benchmark::State& state)
{
    XmlImportRow(state, "XmlImportExt", false, true);
}

// Each adapter row against the toolkit row of the same direction.
void PrintTable()
{
    struct Pair
    {
        const char* row;
        const char* floor;
    } pairs[] = {{"ToolkitSave", "ToolkitSave"},   {"Write", "ToolkitSave"},
                 {"XmlExport", "ToolkitSave"},     {"XmlExportMeta", "ToolkitSave"},
                 {"ToolkitLoad", "ToolkitLoad"},   {"Read", "ToolkitLoad"},
                 {"XmlImport", "ToolkitLoad"},     {"XmlImportMeta", "ToolkitLoad"},
                 {"XmlImportExt", "ToolkitLoad"}};
    std::printf("\n%-12s %11s %14s %10s %11s %11s %11s\n", "row", "placements", "us/placement", "peak MiB",
                "time/floor", "peak/floor", "200k/10k");
    for (const Pair& pair : pairs)
    {
        auto row = g_measured.find(pair.row);
        auto floor = g_measured.find(pair.floor);
        if (row == g_measured.end() || floor == g_measured.end())
            continue;
        for (const auto& [placements, m] : row->second)
        {
            auto f = floor->second.find(placements);
            auto at10k = row->second.find(10000);
            std::printf("%-12s %11d %14.3f %10.1f", pair.row, placements, m.secondsPerPlacement * 1e6,
                        m.peakMiB);
            if (f != floor->second.end() && f->second.secondsPerPlacement > 0)
                std::printf(" %11.2f %11.2f", m.secondsPerPlacement / f->second.secondsPerPlacement,
                            f->second.peakMiB > 0 ? m.peakMiB / f->second.peakMiB : 0.0);
            else
                std::printf(" %11s %11s", "-", "-");
            if (placements == 200000 && at10k != row->second.end() && at10k->second.secondsPerPlacement > 0)
                std::printf(" %11.2f", m.secondsPerPlacement / at10k->second.secondsPerPlacement);
            std::printf("\n");
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    const bench_main::Row rows[] = {
        {"ToolkitSave", ToolkitSave},     {"Write", AdapterWrite},         {"XmlExport", XmlExport},
        {"ToolkitLoad", ToolkitLoad},     {"Read", AdapterRead},           {"XmlImport", XmlImport},
        {"XmlExportMeta", XmlExportMeta}, {"XmlImportMeta", XmlImportMeta}, {"XmlImportExt", XmlImportExternal}};
    // The large sizes run a set number of times, so that the table has a best of several there too.
    std::vector<bench_main::SizedRow> sized;
    for (const bench_main::Row& row : rows)
    {
        sized.push_back({row.first, row.second, {kSizes[0], kSizes[1]}});
        sized.push_back({row.first, row.second, {kSizes[2], kSizes[3]}, 3});
    }
    return bench_main::RunSized(argc, argv, sized, PrintTable);
}
