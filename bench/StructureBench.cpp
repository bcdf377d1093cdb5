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
// Each row reports its time per placement and its peak memory above what it started with. Then every row
// runs again at every size, once per round over several rounds (the machine's speed moves from minute to
// minute), each step in a new process (--table_rounds=N, 4 by default); a table gives each one's best time
// and its peak, with the ratios of each adapter row to the toolkit row it stands beside, all taken under
// the same spread of conditions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <malloc.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "BenchMain.h"
#include "BenchMemory.h"
#include "FreshProcesses.h"
#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "support/HostRequest.h"
#include "support/StructureBuilder.h"
#include "support/TempDir.h"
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

template <typename P>
void AddValueProperty(varnel60::PropertyGroup* group, double value, varnel60::Unit* unit)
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

// The run's own directory, for every file it writes.
std::string g_directory;
// The table's rounds make each input file once per size and keep it for every later round and row that
// reads the same file; the library's rows make their own, as each did alone.
bool g_keepInputs = false;

std::string TempFile(const std::string& name)
{
    return g_directory + "/" + name;
}

// A row's input at one size: made before its measured steps, removed after them.
class Input
{
public:
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input()
    {
        for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
            (*undo)();
    }
    // Runs when the input goes, after what was given before it.
    void Undo(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }

    // The measured step; false when it failed.
    std::function<bool()> step;
    // Why the input could not be made; null when it was.
    const char* error = nullptr;

private:
    std::vector<std::function<void()>> m_undo;
};

// One measured step, in seconds; `ok` is false when it failed.
double TimedStep(const Input& input, bool& ok)
{
    const auto begin = std::chrono::steady_clock::now();
    ok = input.step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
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

// The file an input reads, by `make` (which writes the path it is given); false when it could not be made.
bool InputFile(Input& input, const std::string& name, int placements,
               const std::function<bool(const std::string&)>& make, std::string& path)
{
    if (!g_keepInputs)
    {
        path = TempFile(name);
        input.Undo([path] { std::remove(path.c_str()); });
        return make(path);
    }
    const std::string base = std::to_string(placements) + "-" + name;
    path = TempFile(base);
    if (access(path.c_str(), F_OK) == 0)
        return true;
    // Made aside until whole (under the same name: the adapter checks it), so that a process that died
    // while writing it leaves no half file.
    std::error_code error;
    std::filesystem::create_directory(TempFile("making"), error);
    const std::string part = TempFile("making/" + base);
    const bool made = make(part) && std::rename(part.c_str(), path.c_str()) == 0;
    if (!made)
        std::remove(part.c_str());
    return made;
}

// The generated document written by the adapter, or as XML.
bool InputFile(Input& input, int placements, bool metadata, bool xml, std::string& path)
{
    const std::string name = std::string(metadata ? "metadata" : "plain") + (xml ? ".xml" : ".ryn");
    return InputFile(
        input, name, placements,
        [&](const std::string& to)
        {
            std::unique_ptr<varnel60::Document> document = Generate(placements, metadata);
            return xml ? varnel_api::XmlWriter::WriteFile(*document, to).Ok() : Write(document.get(), to);
        },
        path);
}

std::unique_ptr<Input> StartToolkit()
{
    auto input = std::make_unique<Input>();
    RynkEntityFactory::init(0, 0, nullptr);
    input->Undo([] { RynkEntityFactory::fini(); });
    return input;
}

std::unique_ptr<Input> ToolkitSave(int placements)
{
    std::unique_ptr<Input> input = StartToolkit();
    RynkAssembly* root = ToolkitHierarchy(placements);
    const std::string path = TempFile("toolkit.ryn");
    RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
    input->Undo(
        [=]
        {
            exporter->unref();
            root->unref();
            std::remove(path.c_str());
        });
    input->step = [=] { return exporter->exportHierarchy(root, RynkString(path.c_str())); };
    return input;
}

std::unique_ptr<Input> ToolkitLoad(int placements)
{
    std::unique_ptr<Input> input = StartToolkit();
    std::string path;
    const auto save = [placements](const std::string& to)
    {
        RynkAssembly* root = ToolkitHierarchy(placements);
        RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
        const bool saved = exporter->exportHierarchy(root, RynkString(to.c_str()));
        exporter->unref();
        root->unref();
        return saved;
    };
    if (!InputFile(*input, "toolkit-input.ryn", placements, save, path))
        input->error = "the save failed";
    RynkCADImporter* importer = RynkEntityFactory::createCADImporter();
    input->Undo([=] { importer->unref(); });
    input->step = [=]
    {
        RynkHierarchy* root = importer->importFile(RynkString(path.c_str()));
        if (root)
            root->unref();
        return root != nullptr;
    };
    return input;
}

std::unique_ptr<Input> AdapterWrite(int placements)
{
    auto input = std::make_unique<Input>();
    std::shared_ptr<varnel60::Document> document = Generate(placements);
    const std::string path = TempFile("write.ryn");
    input->Undo([=] { std::remove(path.c_str()); });
    input->step = [=] { return Write(document.get(), path); };
    return input;
}

std::unique_ptr<Input> AdapterRead(int placements)
{
    auto input = std::make_unique<Input>();
    std::string path;
    if (!InputFile(*input, placements, false, false, path))
        input->error = "the export failed";
    input->step = [=] { return Read(path, [](varnel_api::Object&) { return true; }); };
    return input;
}

std::unique_ptr<Input> XmlExport(int placements, bool metadata)
{
    auto input = std::make_unique<Input>();
    std::string xml;
    if (!InputFile(*input, placements, metadata, true, xml))
        input->error = "the XML was not written";
    const std::string path = TempFile("export.ryn");
    input->Undo([=] { std::remove(path.c_str()); });
    input->step = [=]
    {
        varnel_api::Result read;
        std::unique_ptr<varnel_api::Object> document(varnel_api::XmlReader::ReadFile(xml, read));
        return document && Write(document.get(), path);
    };
    return input;
}

std::unique_ptr<Input> XmlImport(int placements, bool metadata, bool external)
{
    auto input = std::make_unique<Input>();
    std::string path;
    if (!InputFile(*input, placements, metadata, false, path))
        input->error = "the export failed";
    const std::string xml = TempFile("import.xml");
    input->Undo([=] { std::remove(xml.c_str()); });
    input->step = [=]
    {
        return Read(
            path,
            [&](varnel_api::Object& document)
            { return varnel_api::XmlWriter::WriteFile(document, xml).Ok(); },
            external);
    };
    return input;
}

struct Row
{
    const char* name;
    std::unique_ptr<Input> (*make)(int placements);
    // The toolkit row of the same direction.
    const char* floor;
};
const Row kRows[] = {
    {"ToolkitSave", ToolkitSave, "ToolkitSave"},
    {"Write", AdapterWrite, "ToolkitSave"},
    {"XmlExport", [](int n) { return XmlExport(n, false); }, "ToolkitSave"},
    {"ToolkitLoad", ToolkitLoad, "ToolkitLoad"},
    {"Read", AdapterRead, "ToolkitLoad"},
    {"XmlImport", [](int n) { return XmlImport(n, false, false); }, "ToolkitLoad"},
    {"XmlExportMeta", [](int n) { return XmlExport(n, true); }, "ToolkitSave"},
    {"XmlImportMeta", [](int n) { return XmlImport(n, true, false); }, "ToolkitLoad"},
    {"XmlImportExt", [](int n) { return XmlImport(n, false, true); }, "ToolkitLoad"},
};

// The row and size pairs the library ran (after its filter), by size, then row.
std::set<std::pair<int, size_t>> g_ran;

// A row of the library: its iterations after one set-up, each timed from memory given back; the peak is
// that of all its steps.
void LibraryRow(benchmark::State& state, size_t row)
{
    const int placements = static_cast<int>(state.range(0));
    std::unique_ptr<Input> input = kRows[row].make(placements);
    if (input->error)
    {
        state.SkipWithError(input->error);
        return;
    }
    g_ran.insert({placements, row});
    const long start = bench_memory::ResetPeak();
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        bool ok = false;
        seconds += TimedStep(*input, ok);
        if (!ok)
            state.SkipWithError("the step failed");
    }
    state.counters["s_per_placement"] =
        benchmark::Counter(seconds / static_cast<double>(state.iterations()) / placements);
    state.counters["peak_MiB"] = bench_memory::PeakMiB(start);
}

struct Measured
{
    double secondsPerPlacement = 0;
    double peakMiB = 0;
    // The lowest peak of the rounds.
    double lowestPeakMiB = 0;
    // Each round's time per placement, in round order.
    std::vector<double> rounds;
    bool failed = false;
};

double LoadAverage()
{
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r"))
    {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

// One measured step of a row at one size, from a new input. A row given as -1 - row only makes that
// row's input files and measures nothing: a process that writes them first has its heap shaped by that.
bench_process::Answer MeasureOnce(int row, int placements)
{
    g_keepInputs = true;
    bench_process::Answer answer;
    const bool inputOnly = row < 0;
    std::unique_ptr<Input> input = kRows[inputOnly ? -1 - row : row].make(placements);
    if (input->error)
        return answer;
    if (inputOnly)
    {
        answer.ok = true;
        return answer;
    }
    const long start = bench_memory::ResetPeak();
    answer.seconds = TimedStep(*input, answer.ok);
    answer.peakMiB = bench_memory::PeakMiB(start);
    return answer;
}

// Each row once at the smallest size.
void WarmUp()
{
    for (size_t row = 0; row < std::size(kRows); ++row)
        MeasureOnce(static_cast<int>(row), kSizes[0]);
}

// Every pair the library ran, once per round, one size after another; every other round runs them in the
// reverse order. So a floor and the rows beside it, and a row's sizes, meet the same spread of machine
// conditions. Each step runs in a new process. Keeps each pair's fastest step and highest peak.
std::map<std::string, std::map<int, Measured>> RunRounds(bench_process::FreshProcesses& processes, int rounds)
{
    std::map<std::string, std::map<int, Measured>> measured;
    std::vector<std::pair<int, size_t>> order(g_ran.begin(), g_ran.end());
    for (const auto& [placements, row] : order)
        processes.Run(-1 - static_cast<int>(row), placements);
    for (int round = 1; round <= rounds; ++round)
    {
        const auto begin = std::chrono::steady_clock::now();
        for (const auto& [placements, row] : order)
        {
            Measured& m = measured[kRows[row].name][placements];
            const bench_process::Answer answer = processes.Run(static_cast<int>(row), placements);
            m.rounds.push_back(answer.ok ? answer.seconds / placements : 0);
            if (answer.ok)
            {
                const double seconds = answer.seconds / placements;
                if (m.secondsPerPlacement == 0 || seconds < m.secondsPerPlacement)
                    m.secondsPerPlacement = seconds;
                m.peakMiB = std::max(m.peakMiB, answer.peakMiB);
                m.lowestPeakMiB =
                    m.lowestPeakMiB == 0 ? answer.peakMiB : std::min(m.lowestPeakMiB, answer.peakMiB);
            }
            m.failed = m.failed || !answer.ok;
        }
        std::printf("table round %d of %d: %.0f s, load %.1f\n", round, rounds,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
                    LoadAverage());
        std::fflush(stdout);
        std::reverse(order.begin(), order.end());
    }
    return measured;
}

int g_rounds = 4;
bench_process::FreshProcesses* g_processes = nullptr;

// Each adapter row against the toolkit row of the same direction, from the rounds.
void PrintTable()
{
    if (g_ran.empty())
        return;
    std::printf("\n");
    const std::map<std::string, std::map<int, Measured>> measured = RunRounds(*g_processes, g_rounds);
    std::printf("\nBest of %d rounds: each round ran every row at every size once, one size after another, "
                "in reverse every other round;\n",
                g_rounds);
    if (g_processes->Forked())
        std::printf("each step in a process of its own, forked from one that ran each row once at %d placements "
                    "and nothing else,\n",
                    kSizes[0]);
    else
        std::printf("each step in this one process (no other could be made),\n");
    std::printf("from a new input and memory given back; time is the fastest round's, peak the highest.\n");
    std::printf("%-12s %11s %14s %10s %11s %11s %11s\n", "row", "placements", "us/placement", "peak MiB",
                "time/floor", "peak/floor", "200k/10k");
    // Each direction's floor, then its rows.
    for (const char* direction : {"ToolkitSave", "ToolkitLoad"})
        for (const Row& spec : kRows)
        {
            const char* name = spec.name;
            auto row = measured.find(name);
            auto floor = measured.find(spec.floor);
            if (std::string(spec.floor) != direction || row == measured.end() || floor == measured.end())
                continue;
            for (const auto& [placements, m] : row->second)
            {
                if (m.failed)
                {
                    std::printf("%-12s %11d  the step failed\n", name, placements);
                    continue;
                }
                auto f = floor->second.find(placements);
                auto at10k = row->second.find(10000);
                std::printf("%-12s %11d %14.3f %10.1f", name, placements, m.secondsPerPlacement * 1e6,
                            m.peakMiB);
                if (f != floor->second.end() && !f->second.failed && f->second.secondsPerPlacement > 0)
                    std::printf(" %11.2f %11.2f", m.secondsPerPlacement / f->second.secondsPerPlacement,
                                f->second.peakMiB > 0 ? m.peakMiB / f->second.peakMiB : 0.0);
                else
                    std::printf(" %11s %11s", "-", "-");
                if (placements == 200000 && at10k != row->second.end() && !at10k->second.failed &&
                    at10k->second.secondsPerPlacement > 0)
                    std::printf(" %11.2f", m.secondsPerPlacement / at10k->second.secondsPerPlacement);
                std::printf("\n");
            }
        }
    // Where a pair's peak moved much between rounds, its highest alone would mislead.
    bool movedAny = false;
    for (const Row& spec : kRows)
        if (auto row = measured.find(spec.name); row != measured.end())
            for (const auto& [placements, m] : row->second)
                if (!m.failed && m.peakMiB > 1.05 * m.lowestPeakMiB && m.peakMiB > m.lowestPeakMiB + 2)
                {
                    std::printf("%s%s/%d %.1f-%.1f",
                                movedAny ? ", " : "Peaks that moved between rounds (MiB): ", spec.name,
                                placements, m.lowestPeakMiB, m.peakMiB);
                    movedAny = true;
                }
    if (movedAny)
        std::printf("\n");
    // The same ratios within each round, where a row and its floor ran seconds apart: their spread says
    // how far the bests above can be trusted.
    const int largest = g_ran.empty() ? 0 : g_ran.rbegin()->first;
    const auto range = [](std::vector<double> ratios)
    {
        std::sort(ratios.begin(), ratios.end());
        char text[64];
        std::snprintf(text, sizeof text, ratios.empty() ? "-" : "%.2f-%.2f",
                      ratios.empty() ? 0.0 : ratios.front(), ratios.empty() ? 0.0 : ratios.back());
        return std::string(text);
    };
    const auto perRound = [&](const char* row, int placements, const char* base, int basePlacements)
    {
        std::vector<double> ratios;
        auto r = measured.find(row);
        auto b = measured.find(base);
        if (r == measured.end() || b == measured.end() || !r->second.count(placements) ||
            !b->second.count(basePlacements))
            return ratios;
        const std::vector<double>& top = r->second.at(placements).rounds;
        const std::vector<double>& bottom = b->second.at(basePlacements).rounds;
        for (size_t i = 0; i < top.size() && i < bottom.size(); ++i)
            if (top[i] > 0 && bottom[i] > 0)
                ratios.push_back(top[i] / bottom[i]);
        return ratios;
    };
    const auto printLine = [&](const std::string& label, bool floorsToo, auto baseOf)
    {
        std::printf("\n  %s", label.c_str());
        const char* separator = " ";
        for (const Row& spec : kRows)
            if ((floorsToo || std::string(spec.name) != spec.floor) && measured.count(spec.name))
            {
                const auto [base, basePlacements] = baseOf(spec);
                std::printf("%s%s %s", separator, spec.name,
                            range(perRound(spec.name, largest, base, basePlacements)).c_str());
                separator = ", ";
            }
    };
    std::printf("Within each round at %d placements (lowest-highest):", largest);
    printLine("time/floor", false, [&](const Row& spec) { return std::make_pair(spec.floor, largest); });
    if (largest > 10000)
        printLine(std::to_string(largest / 1000) + "k/10k", true,
                  [](const Row& spec) { return std::make_pair(spec.name, 10000); });
    std::printf("\n");
}
} // namespace

int main(int argc, char** argv)
{
    // Static, so that it goes also when the library ends the run itself (--help).
    static const test_support::TempDir directory("bench_structure_");
    if (directory.path.empty())
    {
        std::perror("bench_structure: no directory for its files");
        return 1;
    }
    g_directory = directory.path;
    bench_process::FreshProcesses processes(MeasureOnce, WarmUp);
    g_processes = &processes;
    // --table_rounds=N: how many rounds the table takes its bests from (the library's flags pass through).
    const std::string roundsFlag = "--table_rounds=";
    int kept = 1;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(roundsFlag, 0) == 0)
            g_rounds = std::max(1, std::atoi(argv[i] + roundsFlag.size()));
        else
            argv[kept++] = argv[i];
    argc = kept;
    // The large sizes run a set number of times, so that each has a mean of several there too.
    std::vector<bench_main::SizedRow> sized;
    for (size_t row = 0; row < std::size(kRows); ++row)
    {
        auto run = [row](benchmark::State& state) { LibraryRow(state, row); };
        sized.push_back({kRows[row].name, run, {kSizes[0], kSizes[1]}});
        sized.push_back({kRows[row].name, run, {kSizes[2], kSizes[3]}, 3});
    }
    return bench_main::RunSized(argc, argv, sized, PrintTable);
}
