// Export of one part whose DOV representation holds a large kernel body, through the Write request (the
// conversion and the Save of the RYN file), as `varnel-host export` runs it once the bodies are read:
//   PointBody  a point body of 10,000 to 1,000,000 points (a point set of the part);
//   WireBody   a wire body of 10,000 and 100,000 edges, lines and arcs in turn (the wireframe B-rep);
//   Solid      a solid of 10,000 and 100,000 faces with one entity material on every face.
// Each row reports its time per element and its peak memory above where it started, also per raw array
// (24 bytes a point, 4 bytes a face index): a per-element figure that grows with the count means a step
// that scans or copies more than it should.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchMemory.h"
#include "gelmorite/gk.h"
#include "plugin/RYN.h"
#include "ryntk/RynFrustrum.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "support/HostRequest.h"
#include "varnel60/Schema.h"

namespace
{
using varnel_api::String;

void EnsureSession()
{
    double precision = 0;
    gk_session_start_o_t o{};
    o.version = 1;
    if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
        GK_SESSION_start(&o);
}

gk_tag_t PointBody(int points)
{
    gk_tag_t first = 0, body = 0;
    GK_POINT_create(0, 0, 0, &first);
    GK_POINT_make_minimum_body(first, &body);
    std::vector<gk_tag_t> rest;
    rest.reserve(static_cast<std::size_t>(points - 1));
    for (int i = 1; i < points; ++i)
    {
        gk_tag_t p = 0;
        GK_POINT_create(0.001 * (i % 1000), 0.001 * (i / 1000), 0.5, &p);
        rest.push_back(p);
    }
    GK_PART_add_geoms(body, static_cast<int>(rest.size()), rest.data());
    return body;
}

gk_tag_t WireBody(int edges)
{
    std::vector<gk_tag_t> curves;
    std::vector<gk_interval_t> intervals;
    for (int i = 0; i < edges; ++i)
    {
        const double x = 0.002 * i;
        gk_tag_t c = 0;
        if (i % 2 == 0)
        {
            const gk_line_sf_t sf{{{x, 0, 0}}, {{0, 1, 0}}};
            GK_LINE_create(&sf, &c);
            intervals.push_back(gk_interval_t{{0, 0.001}});
        }
        else
        {
            const gk_circle_sf_t sf{{{{x, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 0.001};
            GK_CIRCLE_create(&sf, &c);
            intervals.push_back(gk_interval_t{{0, 1.5}});
        }
        curves.push_back(c);
    }
    const gk_curve_make_wire_body_o_t o{3, 1e-9, 1, 0, 0, 0, 0, 23460};
    gk_tag_t body = 0;
    int n = 0;
    gk_tag_t* made = nullptr;
    int* indices = nullptr;
    GK_CURVE_make_wire_body_2(edges, curves.data(), intervals.data(), &o, &body, &n, &made, &indices);
    GK_MEMORY_free(made);
    GK_MEMORY_free(indices);
    return body;
}

// A solid of that many faces, received from its transmit text.
gk_tag_t Solid(int faces)
{
    const std::string path = "/tmp/ryn-kernel-bench-" + std::to_string(getpid()) + ".dov";
    if (std::FILE* f = std::fopen(path.c_str(), "w"))
    {
        std::fprintf(f, "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5601 1 0 0 %d 0\nVERTEX 0 0 0\n", faces);
        for (int i = 0; i < faces; ++i)
            std::fputs("FACE 0\n", f);
        std::fputs("END\n", f);
        std::fclose(f);
    }
    gk_frustrum_t saved{};
    GK_SESSION_ask_frustrum(&saved);
    gk_frustrum_t roles = saved;
    roles.open_read = openReadFrustrumFile;
    roles.read = readFromFrustrumFile;
    roles.close = closeFrustrumFile;
    GK_SESSION_register_frustrum(&roles);
    int n = 0;
    gk_tag_t* parts = nullptr;
    GK_PART_receive(path.c_str(), nullptr, &n, &parts);
    GK_SESSION_register_frustrum(&saved);
    std::remove(path.c_str());
    const gk_tag_t body = n == 1 ? parts[0] : 0;
    GK_MEMORY_free(parts);
    return body;
}

// A document of one part in millimetres whose DOV representation names the body; with a material, an
// entity material of it for the whole body.
struct Document
{
    varnel60::Document doc;
    explicit Document(gk_tag_t body, bool material)
    {
        varnel60::Unit* unit = doc.AddUnit();
        unit->AddMetre()->SetPrefix(String("milli"));
        varnel60::InstanceGraph* graph = doc.AddProductDef()->AddInstanceGraph();
        varnel60::ProductRevisionView* part = graph->AddPart();
        part->SetName(String("Body"));
        auto* preferences = new varnel60::DisplayPreferences();
        part->AddPropertyGroup()->AddProperty(preferences);
        preferences->SetUnitURI(unit);
        varnel60::Representation* rep = part->AddRepresentation();
        rep->SetFormat(varnel60::eRepresentationFormatTypeDOV);
        varnel60::CompoundRep* compound = rep->AddCompoundRep();
        compound->SetFormat(varnel60::eRepresentationFormatTypeDOV);
        compound->AddHandle(varnel_api::Handle::FromTag(body, String("DOV")));
        if (material)
        {
            auto* m = new varnel60::Material();
            varnel_api::Array<double> diffuse;
            for (double v : {0.2, 0.4, 0.8})
                diffuse.Append(v);
            m->SetDiffuse(diffuse);
            doc.AddAttribOwner(m);
            rep->AddEntityMaterial()->SetMaterialRef(static_cast<varnel_api::Object*>(m));
        }
        varnel60::Instance* root = graph->AddInstance();
        root->SetPartURI(part);
        graph->AddRootRef(root);
    }
};

void Export(benchmark::State& state, gk_tag_t (*make)(int), bool material, double rawBytesPerElement)
{
    EnsureSession();
    const int count = static_cast<int>(state.range(0));
    const gk_tag_t body = make(count);
    if (!body)
    {
        state.SkipWithError("no body");
        return;
    }
    Document document(body, material);
    const std::string dir = "/tmp/ryn-kernel-bench-" + std::to_string(getpid());
    std::system(("mkdir -p '" + dir + "'").c_str());
    const long start = bench_memory::ResetPeak();
    for (auto _ : state)
    {
        varnel_adapter::RYN adapter;
        adapter.SetLocation(String(dir + "/body.ryn"));
        HostRequest write(varnel_adapter::OperationWrite);
        if (material)
            write.config.Set(String("adapters/RYN/export/EntityAttributes"), String("TRUE"));
        write.handles.Append(varnel_api::ObjectHandle(&document.doc));
        adapter.Process(&write.data);
        if (!write.result.Ok())
        {
            state.SkipWithError(write.result.GetError(0).text.ToUTF8().c_str());
            break;
        }
        // Each export gives the faces the material again; the next one starts from none.
        state.PauseTiming();
        RynkDOVFace::clear();
        state.ResumeTiming();
    }
    const double peak = bench_memory::PeakMiB(start);
    std::system(("rm -rf '" + dir + "'").c_str());
    GK_ENTITY_delete(body);
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = peak;
    if (rawBytesPerElement > 0)
        state.counters["peak_per_raw"] = peak * 1024 * 1024 / (rawBytesPerElement * count);
}

void PointBodyRow(benchmark::State& state)
{
    Export(state, PointBody, false, 24);
}
void WireBodyRow(benchmark::State& state)
{
    Export(state, WireBody, false, 0);
}
void SolidRow(benchmark::State& state)
{
    Export(state, Solid, true, 4);
}
} // namespace

BENCHMARK(PointBodyRow)->Name("PointBody")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(WireBodyRow)->Name("WireBody")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SolidRow)->Name("Solid")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
