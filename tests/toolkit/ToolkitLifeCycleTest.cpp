/*
 * Checks how the RYN toolkit is brought up and torn down: start and stop, the configuration
 * entries that steer them, the info streams, the per-request environment options, the frustrum
 * swap, and the adapter's own init and shutdown requests. The tests read results from process-wide
 * state such as the init counters, the streams and the environment options. That state outlives a
 * test, so a test that starts the toolkit also stops it before it ends, and later tests rely on
 * this.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "common/PMICodePage.h"
#include "gelmorite/GelmorSupt.h"
#include "gelmorite/gk.h"
#include "kernel/KernelSessionGuard.h"
#include "plugin/RYN.h"
#include "plugin/Toolkit.h"
#include "ryntk/RynFrustrum.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkInfo.h"
#include "support/HostRequest.h"

using namespace varnel_api;
using namespace rynadapter;

namespace
{
// Values go in as text, so pointer entries such as the info streams have to be set by hand.
Configuration With(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Configuration config;
    for (const auto& e : entries)
        config.Set(String(e.first), String(e.second));
    return config;
}
} // namespace

TEST(Toolkit, StartStopAndStartAgain)
{
    // A value other than 0, so that the check after the start can tell a reset from a variable
    // that was 0 all along.
    PMICodePage = 101;
    const Configuration config;
    EXPECT_TRUE(InitialiseToolkit(&config).Ok());
    EXPECT_EQ(PMICodePage, 0) << "every start forgets the code page";
    EXPECT_EQ(RynkEntityFactory::initCount(), 1);
    EXPECT_EQ(GelmorSupt::initCount(), 1);
    EXPECT_TRUE(ToolkitStarted());

    InitialiseToolkit(&config);
    EXPECT_EQ(RynkEntityFactory::initCount(), 1) << "started once per process";
    EXPECT_EQ(GelmorSupt::initCount(), 1);

    StopToolkit();
    EXPECT_EQ(RynkEntityFactory::initCount(), 0);
    EXPECT_EQ(GelmorSupt::initCount(), 0);
    StopToolkit();
    EXPECT_EQ(RynkEntityFactory::initCount(), 0) << "a second stop has nothing to stop";

    // A null configuration is a valid one: both the toolkit and the kernel start, as they do with
    // an empty configuration.
    InitialiseToolkit(nullptr);
    EXPECT_EQ(RynkEntityFactory::initCount(), 1);
    EXPECT_EQ(GelmorSupt::initCount(), 1);
    StopToolkit();
}

TEST(Toolkit, HostThatRunsTheToolkitKeepsIt)
{
    // The adapter's own entry wins when it has a text: "FALSE" starts the toolkit although the
    // fallback says "TRUE". An empty own entry counts as absent, so there the fallback decides.
    // The comparison is exact, so "true" does not keep the toolkit from starting.
    struct Case
    {
        const char* own;      // "adapters/RYN/RynTk/Initialised", null when absent
        const char* fallback; // "adapters/RYN/Initialised"
        bool starts;
    } cases[] = {
        {"TRUE", nullptr, false}, {nullptr, "TRUE", false}, {"", "TRUE", false},
        {"FALSE", "TRUE", true},  {"true", nullptr, true},  {nullptr, nullptr, true},
    };
    for (const Case& c : cases)
    {
        Configuration config;
        if (c.own)
            config.Set("adapters/RYN/RynTk/Initialised", c.own);
        if (c.fallback)
            config.Set("adapters/RYN/Initialised", c.fallback);
        std::ostringstream stream;
        config.Set("adapters/RYN/RynTk/InfoStreams/All", InfoStreamEntryType, &stream);
        RynkInfo::reset();
        // Leaving the toolkit to the host is a success too, so the result cannot tell the two
        // outcomes apart and ToolkitStarted has to be asked.
        EXPECT_TRUE(InitialiseToolkit(&config).Ok());
        EXPECT_EQ(ToolkitStarted(), c.starts) << (c.own ? c.own : "-") << " " << (c.fallback ? c.fallback : "-");
        EXPECT_EQ(RynkInfo::getStream(RynkInfo::Error) == &stream, c.starts) << "streams only when started";
        StopToolkit();
        // The stream is a local of this pass, so the pointer to it must be dropped before the pass
        // ends.
        RynkInfo::reset();
    }
}

TEST(Toolkit, FirstStartDecidesWhetherTheKernelIsShared)
{
    // The two values differ in case alone, and just "CADPart" makes the kernel shared.
    const Configuration shared = With({{"adapters/RYN/export/DOVSharingOption", "CADPart"}});
    const Configuration schemaRow = With({{"adapters/RYN/export/DOVSharingOption", "CADPART"}});

    InitialiseToolkit(&schemaRow);
    EXPECT_FALSE(KernelShared()) << "the schema's row is not the raw text";
    EXPECT_EQ(GelmorSupt::initCount(), 1);
    InitialiseToolkit(&shared);
    EXPECT_FALSE(KernelShared()) << "decided by the first start";
    // Stopping also drops the sharing decision, which lets the next start read its own
    // configuration.
    StopToolkit();

    InitialiseToolkit(&shared);
    EXPECT_TRUE(KernelShared());
    EXPECT_EQ(RynkEntityFactory::initCount(), 1);
    EXPECT_EQ(GelmorSupt::initCount(), 0) << "the host's kernel is not started";
    InitialiseToolkit(&schemaRow);
    EXPECT_TRUE(KernelShared());
    EXPECT_EQ(GelmorSupt::initCount(), 0);
    // The shared kernel was not started here, so the stop must leave its counter at 0 and not take
    // it to -1.
    StopToolkit();
    EXPECT_EQ(GelmorSupt::initCount(), 0);
    EXPECT_FALSE(KernelShared());
}

TEST(Toolkit, InfoStreamsFromPointerEntries)
{
    std::ostringstream all, warning, earlier;
    Configuration both;
    both.Set("adapters/RYN/RynTk/InfoStreams/All", InfoStreamEntryType, &all);
    both.Set("adapters/RYN/RynTk/InfoStreams/Warning", InfoStreamEntryType, &warning);
    SetupToolkitInfoStreams(&both);
    for (int kind : {RynkInfo::Error, RynkInfo::Warning, RynkInfo::Message, RynkInfo::Debug})
        EXPECT_EQ(RynkInfo::getStream(kind), &all) << "All wins over single entries: " << kind;

    RynkInfo::reset();
    // The kinds combine as bits, so one call fills three streams and leaves out Warning, the one
    // the configuration is to set.
    RynkInfo::setStream(RynkInfo::Error | RynkInfo::Message | RynkInfo::Debug, &earlier);
    Configuration one;
    one.Set("adapters/RYN/RynTk/InfoStreams/Warning", InfoStreamEntryType, &warning);
    // The name is right but the type is not InfoStreamEntryType, so the entry counts as absent and
    // Error keeps its earlier stream.
    one.Set("adapters/RYN/RynTk/InfoStreams/Error", "another type", &warning);
    SetupToolkitInfoStreams(&one);
    EXPECT_EQ(RynkInfo::getStream(RynkInfo::Warning), &warning);
    EXPECT_EQ(RynkInfo::getStream(RynkInfo::Error), &earlier) << "absent entries leave their stream";
    EXPECT_EQ(RynkInfo::getStream(RynkInfo::Message), &earlier);
    EXPECT_EQ(RynkInfo::getStream(RynkInfo::Debug), &earlier);
    SetupToolkitInfoStreams(nullptr);
    EXPECT_EQ(RynkInfo::getStream(RynkInfo::Warning), &warning);
    RynkInfo::reset();
}

TEST(Toolkit, EnvironmentSwitchesPerRequest)
{
    // Just the exact text "FALSE" turns option 49 off; an absent, empty or lower-case entry leaves
    // it on.
    struct Case
    {
        const char* cadProperties; // null: absent
        int option49;
    } cases[] = {{nullptr, 1}, {"FALSE", 0}, {"TRUE", 1}, {"false", 1}, {"", 1}};
    for (const Case& c : cases)
    {
        RynkEnvironment::reset();
        // Option 49 starts at the opposite of the expected value, so a call that does not write it
        // fails the check.
        RynkEnvironment::setOption(49, c.option49 ? 0 : 1);
        Configuration config;
        if (c.cadProperties)
            config.Set("adapters/RYN/RynTk/CadPropertiesEnabled", c.cadProperties);
        // The return value tells whether option 28 was on before the call; it is no success flag.
        // The second call therefore gives false although nothing went wrong.
        EXPECT_TRUE(SetToolkitEnvironment(&config)) << "option 28 starts on";
        EXPECT_TRUE(RynkEnvironment::testOption(49, c.option49)) << (c.cadProperties ? c.cadProperties : "-");
        EXPECT_TRUE(RynkEnvironment::testOption(28, 0));
        EXPECT_TRUE(RynkEnvironment::testOption(6, 2));
        EXPECT_FALSE(SetToolkitEnvironment(&config)) << "already off: nothing to switch back";
    }
    RynkEnvironment::setOption(49, 0);
    SetToolkitEnvironment(nullptr);
    EXPECT_TRUE(RynkEnvironment::testOption(49, 0)) << "without a configuration option 49 stays";
}

TEST(Toolkit, FrustrumSwapKeepsTheOtherRolesAndIsUndone)
{
    KernelSessionGuard guard; // the request's own frustrum is the one saved and restored
    gk_frustrum_t before{};
    GK_SESSION_ask_frustrum(&before);
    InstallToolkitFrustrum();
    gk_frustrum_t during{};
    GK_SESSION_ask_frustrum(&during);
    EXPECT_EQ(during.open_read, &openReadFrustrumFile);
    EXPECT_EQ(during.open_write, &openWriteFrustrumFile);
    EXPECT_EQ(during.read, &readFromFrustrumFile);
    EXPECT_EQ(during.write, &writeToFrustrumFile);
    EXPECT_EQ(during.close, &closeFrustrumFile);
    EXPECT_EQ(during.start, &startFileFrustrum);
    EXPECT_EQ(during.abort, &abortFileFrustrum);
    EXPECT_EQ(during.stop, &stopFileFrustrum);
    // Memory taken through one allocator cannot be given back through another, so the swap must
    // leave alloc and free as they were.
    EXPECT_EQ(during.alloc, before.alloc);
    EXPECT_EQ(during.free, before.free);
    RestoreKernelFrustrum();
    gk_frustrum_t after{};
    GK_SESSION_ask_frustrum(&after);
    EXPECT_EQ(after.open_read, before.open_read);
    EXPECT_EQ(after.write, before.write);
    EXPECT_EQ(after.alloc, before.alloc);
}

TEST(Toolkit, InitAndShutdownRequests)
{
    varnel_adapter::RYN adapter;
    HostRequest init(varnel_adapter::OperationInit);
    adapter.Process(&init.data);
    EXPECT_TRUE(init.result.Ok());
    EXPECT_EQ(RynkEntityFactory::initCount(), 1);
    EXPECT_TRUE(ToolkitStarted());

    // Already running: nothing is started again and the result is left alone.
    HostRequest again(varnel_adapter::OperationInit);
    // A marker error set beforehand: a count that stays at 1 shows that the request neither
    // cleared the result nor added to it.
    again.result.AddError(42, 1, "before");
    adapter.Process(&again.data);
    EXPECT_EQ(again.result.NumberOfErrors(), 1u);
    EXPECT_EQ(RynkEntityFactory::initCount(), 1);

    HostRequest shutdown(varnel_adapter::OperationShutdown);
    adapter.Process(&shutdown.data);
    EXPECT_EQ(RynkEntityFactory::initCount(), 0);
    EXPECT_EQ(GelmorSupt::initCount(), 0);

    HostRequest restart(varnel_adapter::OperationInit);
    adapter.Process(&restart.data);
    EXPECT_EQ(RynkEntityFactory::initCount(), 1) << "a later request starts the toolkit again";
    // Sent again to leave the process without a running toolkit for the tests that follow.
    adapter.Process(&shutdown.data);
}
