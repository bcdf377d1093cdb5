/*
 * Drives the plug-in through Process, which picks an operation by the code in the request data and
 * reads its arguments from numbered slots. Request supplies filled slots and a known starting
 * state, so tests can tell whether an operation changed anything; bare PluginProcessData objects
 * cover empty slots. Further tests follow the keep-alive list, new adapter instances, toolkit
 * start and the plug-in descriptor. The descriptor, the keep-alive list, the toolkit's start count
 * and the allocator's failure setting are shared by the process, so tests reset or compare them
 * with care.
 */
#include <gtest/gtest.h>

#include "TestEntities.h"
#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "ryntk/RynkEntityFactory.h"
#include "support/HostRequest.h"
#include "varnel/varnel_api.h"

using namespace varnel_api;
using varnel_adapter::RYN;

namespace
{
// The result starts with one error and the configuration with one entry, so that a request that
// adds or drops anything shows.
struct Request : HostRequest
{
    explicit Request(int code) : HostRequest(code)
    {
        result.AddError(42, 1, "before");
        config.Set("k", "v");
    }
    // Must mirror what the constructor puts in: exactly one error with code 42, the single entry k
    // = v, and no handles. Changing one side without the other breaks the rows that expect no
    // change.
    bool Untouched() const
    {
        String v;
        return result.NumberOfErrors() == 1 && result.GetError(0).code == 42 &&
               config.NumberOfEntries() == 1 && config.Get("k", v) && v == String("v") && handles.IsEmpty();
    }
};

// The host describes the plug-in once; the descriptor outlives every adapter object of the process.
PluginDescriptor* Described()
{
    // Made on the first call and never deleted, because registration keeps the pointer and later
    // adapters refer to it.
    static PluginDescriptor* descriptor = []
    {
        auto* d = new PluginDescriptor;
        rynadapter::DescribePlugin(d);
        return d;
    }();
    return descriptor;
}
} // namespace

TEST(Process, EveryCodeReachesItsOperation)
{
    // Codes 1 to 11 are handled by the adapter; 12, 0, -1 and 99 stand for those it does not know
    // and passes to the base class. A row with both flags false only states that the base class is
    // not called.
    struct Case
    {
        int code;
        bool toBase;      // handed to the host's base class
        bool leavesAlone; // result, configuration and handles as they were
    } cases[] = {
        {1, false, false},  {2, false, false}, {3, false, true}, {4, false, false}, {5, false, false},
        {10, false, false}, {6, false, false}, {7, false, true}, {8, false, true},  {9, false, true},
        {11, false, true},  {12, true, false}, {0, true, false}, {-1, true, false}, {99, true, false},
    };
    for (const Case& c : cases)
    {
        RYN adapter;
        Request request(c.code);
        // The base counter runs on across rows, so only the difference made by this call is
        // compared.
        const int baseCalls = Adapter::BaseProcessCalls();
        adapter.Process(&request.data);
        EXPECT_EQ(Adapter::BaseProcessCalls(), baseCalls + (c.toBase ? 1 : 0)) << c.code;
        if (c.toBase)
        {
            EXPECT_EQ(Adapter::LastBaseOperation(), c.code);
            EXPECT_TRUE(request.result.HasError(1)) << c.code;
        }
        if (c.leavesAlone)
        {
            EXPECT_TRUE(request.Untouched()) << c.code;
        }
    }
}

// Operations have to cope with data in which no slot was set, including Init, which must then
// leave the toolkit unstarted.
TEST(Process, ShutdownAndIgnoreNeedNoSlots)
{
    RYN adapter;
    for (int code : {varnel_adapter::OperationShutdown, varnel_adapter::OperationIgnore,
                     varnel_adapter::OperationAcknowledge, varnel_adapter::OperationRelease,
                     varnel_adapter::OperationNewInstance, varnel_adapter::OperationInit})
    {
        PluginProcessData empty(code);
        adapter.Process(&empty);
    }
    EXPECT_EQ(RynkEntityFactory::initCount(), 0) << "nothing started the toolkit";
}

TEST(Process, ReleaseDropsOneListingPerHandleAndSkipsTheRest)
{
    // The list is global, so entries left by an earlier test would spoil the count checked below.
    rynadapter::EntityKeepAliveList.Clear();
    int destroyed = 0;
    auto* kept = new CountedEntity(&destroyed);
    auto* neverKept = new CountedEntity(&destroyed);
    PlainEntity plain;
    // The creator's reference plus three listings make a count of 4. The two handles to this
    // entity in the request take it to 2, with one listing left.
    rynadapter::KeepEntityAlive(kept);
    rynadapter::KeepEntityAlive(kept);
    rynadapter::KeepEntityAlive(kept);

    RYN adapter;
    Request release(varnel_adapter::OperationRelease);
    release.handles.Append(Handle(kept, "RYN"));
    release.handles.Append(Handle());
    release.handles.Append(Handle(neverKept, "RYN"));
    release.handles.Append(Handle::FromTag(17, "DOV")); // a kernel tag: compared, never followed
    release.handles.Append(Handle(&plain, "RYN"));
    release.handles.Append(Handle(kept, "RYN"));
    adapter.Process(&release.data);

    EXPECT_EQ(kept->refCount(), 2);
    EXPECT_EQ(neverKept->refCount(), 1);
    // The plain entity is not reference counted; a release that treated it as counted could alter
    // its sentinel.
    EXPECT_EQ(plain.sentinel, 1000);
    ASSERT_EQ(rynadapter::EntityKeepAliveList.Count(), 1u);
    EXPECT_EQ(release.result.NumberOfErrors(), 1u) << "Release reports nothing";

    // Without an array in slot 10 nothing is released.
    Request bare(varnel_adapter::OperationRelease);
    bare.data.Set(SlotHandles, nullptr);
    adapter.Process(&bare.data);
    EXPECT_EQ(kept->refCount(), 2);

    // Drops the last listing first and the creator's reference after it, so the entity is
    // destroyed exactly once.
    rynadapter::ReleaseEntity(kept);
    kept->unref();
    neverKept->unref();
    EXPECT_EQ(destroyed, 2);
}

TEST(Process, NewInstanceMakesDistinctAdaptersOfOneDescriptor)
{
    PluginDescriptor* descriptor = Described();
    RYN adapter;
    void* made[2] = {};
    // The loop variable is a reference, so the slot gets the address of the array element itself
    // and Process writes the new adapter straight into it.
    for (void*& out : made)
    {
        PluginProcessData request(varnel_adapter::OperationNewInstance);
        request.Set(SlotNewInstance, &out);
        adapter.Process(&request);
        ASSERT_NE(out, nullptr);
    }
    EXPECT_NE(made[0], made[1]);
    for (void* m : made)
    {
        auto* other = static_cast<RYN*>(m);
        EXPECT_EQ(other->GetPluginDescriptor(), descriptor);
        delete other;
    }

    // The host allocator yields nothing: null is stored, nothing else happens.
    void* out = &adapter;
    PluginProcessData request(varnel_adapter::OperationNewInstance);
    request.Set(SlotNewInstance, &out);
    Allocator::FailNext(1);
    adapter.Process(&request);
    // Ends the forced failure, so that it cannot hit an allocation in a later test.
    Allocator::FailNext(0);
    EXPECT_EQ(out, nullptr);
}

TEST(Process, InitLeavesTheResultAloneWhenItHasNothingToStart)
{
    RYN adapter;
    Request noConfig(varnel_adapter::OperationInit);
    // Without a configuration Init starts nothing and adds no error.
    noConfig.data.Set(SlotConfiguration, nullptr);
    adapter.Process(&noConfig.data);
    EXPECT_TRUE(noConfig.Untouched());
    EXPECT_EQ(RynkEntityFactory::initCount(), 0);

    // The toolkit is already running (the host started it).
    RynkEntityFactory::init(0, 0, nullptr);
    // The toolkit was started above, so Init must not start it again: the count stays at 1, and
    // the single fini below matches the single init.
    Request running(varnel_adapter::OperationInit);
    adapter.Process(&running.data);
    EXPECT_TRUE(running.Untouched());
    EXPECT_EQ(RynkEntityFactory::initCount(), 1);
    RynkEntityFactory::fini();
}

// Covers both ends of registration: a null descriptor is refused with 0, while a real one is
// filled, kept, and counts the adapters made through it until they are deleted.
TEST(Registration, DescribeFillsTheDescriptorAndRefusesNull)
{
    EXPECT_EQ(rynadapter::DescribePlugin(nullptr), 0);
    PluginDescriptor* d = Described();
    EXPECT_EQ(rynadapter::KeptPluginDescriptor(), d);
    EXPECT_EQ(d->GetType(), 1);
    EXPECT_EQ(d->GetName(), String("RYN"));
    EXPECT_EQ(d->GetBase(), Adapter::GetStaticPluginDescriptor());

    Adapter* adapter = d->CreateInstance();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(d->NumberOfInstances(), 1u);
    delete adapter;
    EXPECT_EQ(d->NumberOfInstances(), 0u) << "destroying an adapter removes it from the descriptor";

    // A failed allocation gives a null adapter, which a caller has to check for.
    Allocator::FailNext(1);
    EXPECT_EQ(rynadapter::CreateAdapterInstance(), nullptr);
}
