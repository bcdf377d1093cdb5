// Reading a document whose ids were chosen to share the first few slots of an id table hashed without a
// key (FNV-1a over the code units), beside one of the same shape with ordinary ids. With a keyed hash both
// cost the same per id; without one the crafted ids make every insert and look-up walk all the others.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "varnel/Xml.h"

namespace
{
std::uint64_t UnkeyedHash(const std::string& id)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : id)
        hash = (hash ^ c) * 1099511628211ULL;
    return hash ^ (hash >> 29);
}

// The slots such a table holds after `count` ids: it doubles from 64 once it is half full.
std::uint64_t SlotsFor(int count)
{
    std::uint64_t slots = 0;
    for (int i = 0; i < count; ++i)
        if (2 * (static_cast<std::uint64_t>(i) + 1) > slots)
            slots = std::max<std::uint64_t>(64, 2 * slots);
    return slots;
}

// `count` ids; crafted, each one's home slot is one of the table's first 64.
std::vector<std::string> Ids(int count, bool crafted)
{
    const std::uint64_t mask = SlotsFor(count) - 1;
    std::vector<std::string> ids;
    for (std::uint64_t n = 0; static_cast<int>(ids.size()) < count; ++n)
    {
        std::string id = "part-" + std::to_string(n);
        if (!crafted || (UnkeyedHash(id) & mask) < 64)
            ids.push_back(id);
    }
    return ids;
}

// A graph of one view per id, each placed once (the placements' ids are counter ids, not hashed).
std::string Document(const std::vector<std::string>& ids)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document id=\"id1\">\n"
                      "<ProductDef id=\"id2\" name=\"Product\">\n<InstanceGraph id=\"id3\">\n";
    for (const std::string& id : ids)
        xml += "<ProductRevisionView id=\"" + id + "\" name=\"P\"/>\n";
    int counter = 4;
    for (const std::string& id : ids)
        xml += "<Instance id=\"id" + std::to_string(counter++) + "\" partRef=\"#" + id + "\"/>\n";
    return xml + "</InstanceGraph>\n</ProductDef>\n</Document>\n";
}

void ReadIds(benchmark::State& state, bool crafted)
{
    const int count = static_cast<int>(state.range(0));
    const std::string xml = Document(Ids(count, crafted));
    for (auto _ : state)
    {
        varnel_api::Result result;
        std::unique_ptr<varnel_api::Object> document(varnel_api::XmlReader::ReadString(xml, result));
        if (!document || !result.Ok())
            state.SkipWithError("the document was not read");
    }
    state.counters["per_id"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CraftedIds(benchmark::State& state)
{
    ReadIds(state, true);
}

void PlainIds(benchmark::State& state)
{
    ReadIds(state, false);
}
} // namespace

BENCHMARK(PlainIds)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(CraftedIds)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
