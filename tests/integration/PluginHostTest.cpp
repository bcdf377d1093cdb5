// The plug-in as a host sees it: loaded from disk, reached only through its link node and Process.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <link.h>
#include <string>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkEntityFactory.h"
#include "support/HostRequest.h"
#include "varnel/Host.h"
#include "varnel/varnel_api.h"

using namespace varnel_api;

namespace
{
struct LoadedPlugin
{
    PluginRegistry registry;
    PluginDescriptor* descriptor = nullptr;
    Adapter* adapter = nullptr;

    LoadedPlugin()
    {
        std::string error;
        EXPECT_TRUE(registry.Load(RYN_PLUGIN_PATH, error)) << error;
        descriptor = registry.Find("RYN");
        if (descriptor)
            adapter = descriptor->CreateInstance();
        EXPECT_NE(adapter, nullptr);
    }
    ~LoadedPlugin() { delete adapter; }
};

using Request = HostRequest;

std::string Command(const std::string& command)
{
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}
} // namespace

class Counted : public RynkRefCounted
{
    RYNK_ENTITY_CLASS(Counted, RynkRefCounted, 9101)
protected:
    ~Counted() override = default;
};

TEST(PluginLibrary, ExportsNoFunctions)
{
    std::string symbols = Command(std::string("nm -D --defined-only '") + RYN_PLUGIN_PATH + "' 2>&1");
    // Lines are "ADDRESS TYPE NAME"; text, weak and indirect symbols are functions.
    std::size_t at = 0;
    while (at < symbols.size())
    {
        std::size_t end = symbols.find('\n', at);
        std::string line = symbols.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? symbols.size() : end + 1;
        ASSERT_EQ(line.find("nm:"), std::string::npos) << line;
        std::size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        char type = line[space + 1];
        EXPECT_EQ(std::string("TtWwi").find(type), std::string::npos) << "exported: " << line;
    }
}

TEST(PluginLibrary, EveryOperationCodeAsAHostSendsIt)
{
    LoadedPlugin plugin;
    ASSERT_NE(plugin.adapter, nullptr);
    RynkEntityFactory::init(0, 0, nullptr); // the host runs the toolkit: Init has nothing to start
    for (int code = 1; code <= 12; ++code)
    {
        Request request(code);
        const int baseCalls = Adapter::BaseProcessCalls();
        plugin.adapter->Process(&request.data);
        if (code == 12)
        {
            EXPECT_EQ(Adapter::BaseProcessCalls(), baseCalls + 1);
            EXPECT_EQ(Adapter::LastBaseOperation(), 12);
            EXPECT_TRUE(request.result.HasError(1));
        }
        else
        {
            EXPECT_EQ(Adapter::BaseProcessCalls(), baseCalls) << code;
        }
        if (code == 3 || code == 7 || code == 8 || code == 9 || code == 10 || code == 11)
        {
            EXPECT_EQ(request.result.NumberOfErrors(), 0u) << code;
        }
    }
    RynkEntityFactory::fini();
}

TEST(PluginLibrary, ReleaseOfHandlesItNeverGaveOut)
{
    LoadedPlugin plugin;
    ASSERT_NE(plugin.adapter, nullptr);
    auto* foreign = new Counted;
    Request release(7);
    release.handles.Append(Handle());
    release.handles.Append(Handle(foreign, "RYN"));
    release.handles.Append(Handle::FromTag(3, "DOV"));
    plugin.adapter->Process(&release.data);
    EXPECT_EQ(foreign->refCount(), 1);
    EXPECT_EQ(release.result.NumberOfErrors(), 0u);

    Request noArray(7);
    noArray.data.Set(SlotHandles, nullptr);
    plugin.adapter->Process(&noArray.data);
    foreign->unref();
}

TEST(PluginLibrary, AdaptersComeFromTheHostAllocator)
{
    LoadedPlugin plugin;
    ASSERT_NE(plugin.adapter, nullptr);
    EXPECT_EQ(plugin.adapter->GetPluginDescriptor(), plugin.descriptor);

    const long blocks = Allocator::LiveBlocks();
    void* made = nullptr;
    PluginProcessData request(9);
    request.Set(SlotNewInstance, &made);
    plugin.adapter->Process(&request);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, plugin.adapter);
    EXPECT_EQ(Allocator::LiveBlocks(), blocks + 1);
    auto* other = static_cast<Adapter*>(made);
    EXPECT_EQ(other->GetPluginDescriptor(), plugin.descriptor);
    delete other;
    EXPECT_EQ(Allocator::LiveBlocks(), blocks);

    // No storage: null comes back, from the request and from the instance function.
    Allocator::FailNext(1);
    plugin.adapter->Process(&request);
    EXPECT_EQ(made, nullptr);
    Allocator::FailNext(1);
    EXPECT_EQ(plugin.descriptor->CreateInstance(), nullptr);
    EXPECT_EQ(plugin.descriptor->NumberOfInstances(), 1u);
}

namespace
{
struct Module
{
    std::string path;
    ElfW(Addr) base = 0;
};

int FindModule(dl_phdr_info* info, std::size_t, void* data)
{
    auto* m = static_cast<Module*>(data);
    char real[PATH_MAX];
    if (info->dlpi_name && *info->dlpi_name && realpath(info->dlpi_name, real) && m->path == real)
    {
        m->base = info->dlpi_addr;
        return 1;
    }
    return 0;
}

// The address of one of the plug-in's own (local) symbols, from its symbol table.
void* LocalSymbol(const Module& m, const std::string& name)
{
    std::string table = Command("nm --defined-only '" + m.path + "'");
    std::size_t at = table.find(" " + name + "\n");
    if (at == std::string::npos || at < 2)
        return nullptr;
    std::size_t start = table.rfind('\n', at - 2);
    start = start == std::string::npos ? 0 : start + 1;
    return reinterpret_cast<void*>(m.base + std::strtoull(table.c_str() + start, nullptr, 16));
}
} // namespace

TEST(PluginLibrary, GlobalAllocationOperatorsUseTheHostAllocator)
{
    LoadedPlugin plugin;
    Module m;
    char real[PATH_MAX];
    ASSERT_NE(realpath(RYN_PLUGIN_PATH, real), nullptr);
    m.path = real;
    dl_iterate_phdr(FindModule, &m);
    ASSERT_NE(m.base, 0u) << "the plug-in is not loaded";

    const char* pairs[][2] = {{"_Znwm", "_ZdlPv"}, {"_Znam", "_ZdaPv"}};
    for (const auto& pair : pairs)
    {
        auto* allocate = reinterpret_cast<void* (*)(std::size_t)>(LocalSymbol(m, pair[0]));
        auto* release = reinterpret_cast<void (*)(void*)>(LocalSymbol(m, pair[1]));
        ASSERT_NE(allocate, nullptr) << pair[0];
        ASSERT_NE(release, nullptr) << pair[1];

        const long blocks = Allocator::LiveBlocks();
        void* block = allocate(48);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Allocator::LiveBlocks(), blocks + 1) << pair[0];
        release(block);
        EXPECT_EQ(Allocator::LiveBlocks(), blocks) << pair[1];

        Allocator::FailNext(1);
        EXPECT_EQ(allocate(48), nullptr) << "a failed allocation is handed back, not thrown";
    }
}
