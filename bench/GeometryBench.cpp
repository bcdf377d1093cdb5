// A part's B-rep of 1,000 to 100,000 wires (lines, arcs and splines in turn) made into one kernel wire body
// with its edge attributes. Rows:
//   ConvertWire   the reader's conversion of the B-rep alone;
//   XmlImport     the host path of `varnel-host import` with ConvertRepresentations=BREP: a Read request
//                 on the RYN file, the document's kernel bodies transmitted and the document written as XML.
// Each row reports its time per wire; a per-wire time that grows with the count means a step that scans.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/EntityKeepAliveList.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "gelmorite/gk.h"
#include "plugin/RYN.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "support/HostRequest.h"
#include "varnel/Xml.h"

namespace
{
using varnel_api::String;

// Asks for the precision only as a probe: the session is started just when that call answers
// GK_ERR_not_started. Both benchmarks call this on entry, and the library may enter each several
// times while it settles the iteration count, so a repeat call must leave a running session alone.
void EnsureSession()
{
    double precision = 0;
    gk_session_start_o_t o{};
    o.version = 1;
    if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
        GK_SESSION_start(&o);
}

// Wire i sits at x = 2i: a line, a quarter arc or a straight quadratic spline, with an id and a style.
RynkPart* MakePart(int wires)
{
    // The factory has to be initialised before this runs, and the caller owns the part returned
    // and must unref it before fini.
    RynkPart* part = RynkEntityFactory::createPart(RynkString("Wires"));
    part->setUnits(RynkUnitsMillimeters);
    auto* brep = new RynkBrep;
    for (int i = 0; i < wires; ++i)
    {
        // No wire reaches past x + 1 and the next starts at x + 2, so neighbours never touch. Wire
        // 4, for example, is an arc from (9, 0, 0) to (8, 1, 0) about (8, 0, 0).
        const double x = 2.0 * i;
        RynkWireGeometry* g = nullptr;
        if (i % 3 == 0)
        {
            g = new RynkLine;
            g->setPoint(RynkWireGeometry::Start, x, 0, 0);
            g->setPoint(RynkWireGeometry::End, x, 1, 0);
        }
        else if (i % 3 == 1)
        {
            auto* arc = new RynkCircle;
            arc->setPoint(RynkWireGeometry::Start, x + 1, 0, 0);
            arc->setPoint(RynkWireGeometry::End, x, 1, 0);
            arc->setPoint(RynkWireGeometry::Centre, x, 0, 0);
            const double axis[3] = {0, 0, 1};
            arc->setAxis(axis);
            g = arc;
        }
        else
            g = new RynkXYZCurve(2, 3, {0, 0, 0, 1, 1, 1}, {x, 0, 0, x, 0.5, 0, x, 1, 0});
        // The wire's index doubles as its id, so ids are unique within the part.
        auto* wire = new RynkWire(i);
        wire->setGeometry(g);
        // Drops the reference held since creation; from here the geometry lives through its wire,
        // as the wire does through the B-rep and the B-rep through the part.
        g->unref();
        // The first two style values repeat together every 12 wires, and the second follows the
        // curve kind, since both come from i % 3.
        wire->setLineStyle(i % 4, i % 3, 0.5f);
        brep->addWire(wire);
        wire->unref();
    }
    part->setBrep(brep);
    brep->unref();
    return part;
}

// The part, options and reader are built once and reused by every iteration, so the timed section
// holds just the new Representation and its conversion.
void ConvertWire(benchmark::State& state)
{
    EnsureSession();
    RynkEntityFactory::init(0, 0, nullptr);
    const int wires = static_cast<int>(state.range(0));
    RynkPart* part = MakePart(wires);
    varnel_api::Configuration config;
    config.Set(String("adapters/RYN/import/ConvertRepresentations"), String("BREP"));
    rynadapter::ConfigOptionList options;
    rynadapter::BuildConfigOptions(options, &config);
    rynadapter::RYNReaderInternal reader(&options, nullptr);
    reader.CurrentUnits = RynkUnitsMillimeters;
    RynkBrep* brep = nullptr;
    part->getBrep(brep);
    for (auto _ : state)
    {
        auto* main = new varnel60::Representation;
        varnel_api::Result out;
        reader.ConvertWire(out, brep, main, part);
        state.PauseTiming();
        if (main->NumberOfCompoundReps() != 1 || !out.Ok())
            state.SkipWithError("no wire body");
        // The body's tag is read through main, so the body must go before main does. Deleting it
        // each time keeps bodies from piling up in the session over the iterations.
        GK_ENTITY_delete(main->GetCompoundRep(0)->GetHandle(0).GetTag());
        delete main;
        state.ResumeTiming();
    }
    part->unref();
    RynkEntityFactory::fini();
    // An inverted rate gives seconds per wire: 1,000 wires in a 2 ms iteration are 500,000 a
    // second, shown as 2 us.
    state.counters["per_wire"] = benchmark::Counter(
        static_cast<double>(wires), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The transmit file goes nowhere: the bench measures the kernel's writing, not the disk.
void OpenWrite(const int*, const int*, const char*, const int*, const char*, const int*, int* stream, int* code)
{
    *stream = 1;
    *code = GK_FRU_ok;
}
// Accepts each block unread and reports success, so the transmit runs on to its end.
void Write(const int*, const int*, const int*, const char*, int* code)
{
    *code = GK_FRU_ok;
}
void Close(const int*, const int*, const int*, int* code)
{
    *code = GK_FRU_ok;
}

void XmlImport(benchmark::State& state)
{
    EnsureSession();
    const int wires = static_cast<int>(state.range(0));
    // The process id keeps two runs at the same time out of each other's files.
    const std::string dir = "/tmp/ryn-geometry-bench-" + std::to_string(getpid());
    std::system(("mkdir -p '" + dir + "'").c_str());
    RynkEntityFactory::init(0, 0, nullptr);
    RynkPart* part = MakePart(wires);
    std::string error;
    // A failure here needs no return: a state already marked as skipped gives the loop no
    // iterations, and the clean-up below still runs.
    if (!RynkFile::write(part, dir, "wires.ryn", RynkFile::WriteOptions(), error))
        state.SkipWithError(error.c_str());
    // From here the import depends on the file alone; the part and the factory are gone before the
    // first Read.
    part->unref();
    RynkEntityFactory::fini();
    for (auto _ : state)
    {
        varnel_adapter::RYN adapter;
        adapter.SetLocation(String(dir + "/wires.ryn"));
        HostRequest read(varnel_adapter::OperationRead);
        read.config.Set(String("adapters/RYN/import/ConvertRepresentations"), String("BREP"));
        adapter.Process(&read.data);
        varnel_api::Object* document =
            read.handles.IsEmpty() ? nullptr : varnel_api::HandleObject(read.handles[0]);
        if (!document)
        {
            // Marking the state as skipped does not leave a range-based loop, so the break is
            // needed.
            state.SkipWithError("no document");
            break;
        }
        std::vector<gk_tag_t> bodies;
        // Kept for the whole iteration, because the Release request needs these handles after the
        // document is deleted. The kernel bodies are the ones typed DOV.
        const varnel_api::Array<varnel_api::Handle> held = varnel_api::CollectRunTimeHandles(*document);
        for (const varnel_api::Handle& h : held)
            if (h.GetType() == String("DOV"))
                bodies.push_back(h.GetTag());
        gk_frustrum_t saved{};
        GK_SESSION_ask_frustrum(&saved);
        // Starts from a copy of the current roles so that just the three replaced ones differ.
        gk_frustrum_t roles = saved;
        roles.open_write = OpenWrite;
        roles.write = Write;
        roles.close = Close;
        GK_SESSION_register_frustrum(&roles);
        GK_PART_transmit(static_cast<int>(bodies.size()), bodies.data(), "wires.dov", nullptr);
        // Restored at once, or the next iteration's Read would run with the stub close in place.
        GK_SESSION_register_frustrum(&saved);
        std::ostringstream xml;
        varnel_api::XmlWriter::Write(*document, xml);
        // Using the size stops the compiler from discarding the text; the copy that str() makes is
        // part of the time.
        benchmark::DoNotOptimize(xml.str().size());
        // Clean-up is untimed. Its lists were filled earlier, so they can be walked once the
        // document is gone.
        state.PauseTiming();
        delete document;
        HostRequest release(varnel_adapter::OperationRelease);
        for (const varnel_api::Handle& h : held)
            release.handles.Append(h);
        adapter.Process(&release.data);
        for (gk_tag_t body : bodies)
            GK_ENTITY_delete(body);
        state.ResumeTiming();
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    state.counters["per_wire"] = benchmark::Counter(
        static_cast<double>(wires), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

// Sizes grow tenfold, so a linear conversion shows about the same per_wire in all three rows.
// Paused clean-up does not count towards the two seconds, so a row takes longer than that on the
// clock.
BENCHMARK(ConvertWire)->Arg(1000)->Arg(10000)->Arg(100000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(XmlImport)->Arg(1000)->Arg(10000)->Arg(100000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
