/*
 * Checks how a KernelSessionGuard starts or joins the kernel session, which callbacks are
 * registered while it lives, and what is given back afterwards. The helpers ask the kernel itself
 * for its current frustrum and error handler, so the tests see what the kernel would call. Only
 * the outermost guard registers, holds streams and restores; the session keeps running after it.
 * Because of that, tests that expect a fresh start need a process in which no session runs yet.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KernelTestSupport.h"
#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"
#include "kernel/DeltaStore.h"
#include "kernel/FrustrumCallbacks.h"
#include "kernel/KernelSessionGuard.h"
#include "varnel/Result.h"

using rynadapter::KernelSessionGuard;

namespace
{
// Any answer other than "not started" counts as running; the precision itself is not used.
bool Running()
{
    double precision = 0;
    return GK_SESSION_ask_precision(&precision) != GK_ERR_not_started;
}

// Starts from an empty table, so a role without a function reads as null and the result can be
// compared with gk_frustrum_t{}.
gk_frustrum_t Registered()
{
    gk_frustrum_t f{};
    GK_SESSION_ask_frustrum(&f);
    return f;
}

gk_error_handler_f RegisteredHandler()
{
    gk_error_cbs_t cbs{};
    GK_ERROR_ask_callbacks(&cbs);
    return cbs.handler;
}

// Compares whole tables byte by byte, so a single differing role is enough to make them unequal.
bool Same(const gk_frustrum_t& a, const gk_frustrum_t& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

TEST(KernelSessionGuard, FirstGuardStartsTheSessionLaterGuardsJoinAndEachRestoresWhatWasRegistered)
{
    ASSERT_FALSE(Running());
    {
        KernelSessionGuard guard;
        EXPECT_EQ(KernelSessionGuard::Outermost(), &guard);
        EXPECT_FALSE(guard.JoinedRunningSession());
        EXPECT_TRUE(Running());
        EXPECT_TRUE(Same(Registered(), rynadapter::OwnFrustrum()));
        // The guard's own table has no graphics functions, so this role stays empty unless a host
        // brings one.
        EXPECT_EQ(Registered().graphics_open, nullptr);
        EXPECT_EQ(RegisteredHandler(), &rynadapter::KernelErrorHandler);
        // Starting the session also set up the delta store, with its initial ten slots.
        EXPECT_EQ(rynadapter::DeltaStoreSlotCount(), 10u);
    }
    EXPECT_EQ(KernelSessionGuard::Outermost(), nullptr);
    EXPECT_TRUE(Running()) << "no guard stops the session";
    // Nothing was registered before the first guard, so restoring means an empty table and no
    // handler.
    EXPECT_TRUE(Same(Registered(), gk_frustrum_t{}));
    EXPECT_EQ(RegisteredHandler(), nullptr);

    // Joining: a start would fail on the running session and raise; nothing is raised.
    KernelSessionGuard second;
    EXPECT_TRUE(second.JoinedRunningSession());
    EXPECT_TRUE(Same(Registered(), rynadapter::OwnFrustrum()));
    EXPECT_EQ(RegisteredHandler(), &rynadapter::KernelErrorHandler);
}

TEST(KernelSessionGuard, NestedGuardIsInertAndTheOuterRegistryServesTheKernel)
{
    KernelSessionGuard outer;
    const gk_frustrum_t before = Registered();
    {
        KernelSessionGuard inner;
        EXPECT_EQ(KernelSessionGuard::Outermost(), &outer);
        EXPECT_TRUE(Same(Registered(), before));
        const int guise = GK_GUISE_transmit, format = GK_FORMAT_text, length = 0;
        int id = -1, code = -1;
        // The length of "/dev/null"; the other length, 0, belongs to the empty second header part.
        const int nameLength = 9;
        rynadapter::FrustrumOpenWrite(&guise, &format, "/dev/null", &nameLength, "", &length, &id, &code);
        EXPECT_EQ(code, 0);
        // The callbacks find their registry through the outermost guard, so the stream lands there
        // although inner is the newer one.
        EXPECT_EQ(outer.NumberOfStreams(), 1u);
        EXPECT_EQ(inner.NumberOfStreams(), 0u);
    }
    EXPECT_EQ(KernelSessionGuard::Outermost(), &outer);
    EXPECT_TRUE(Same(Registered(), before));
    // The end of inner neither closed the outer guard's stream nor touched the registration.
    EXPECT_EQ(outer.NumberOfStreams(), 1u);
}

namespace
{
// Counts calls per role, so the test can tell whether a callback passed a request on to the host.
struct HostCalls
{
    int openRead = 0, read = 0, close = 0, graphics = 0;
} g_host;

void HostOpenRead(const int*, const int*, const char*, const int*, const int*, int* id, int* code)
{
    ++g_host.openRead;
    *id = 7000;
    *code = 0;
}
void HostRead(const int*, const int* id, const int*, char*, int* n, int* code)
{
    // Delivers 3 bytes only for id 7000, the one HostOpenRead hands out, so the count also proves
    // that the id arrived unchanged.
    ++g_host.read;
    *n = *id == 7000 ? 3 : 0;
    *code = 0;
}
void HostClose(const int*, const int*, const int*, int* code)
{
    ++g_host.close;
    *code = 0;
}
void HostGraphics(const int*, const int*, const double*, int* code)
{
    ++g_host.graphics;
    *code = 0;
}
gk_code_t HostHandler(gk_error_report_t*)
{
    return 1;
}
} // namespace

TEST(KernelSessionGuard, JoiningTheHostsSessionKeepsItsRolesAndChainsUnknownFilesToThem)
{
    // The host fills four roles and leaves writing and allocation empty, so the guard has both
    // kinds to deal with: roles to keep and gaps to fill.
    gk_frustrum_t host{};
    host.open_read = HostOpenRead;
    host.read = HostRead;
    host.close = HostClose;
    host.graphics_open = HostGraphics;
    ASSERT_EQ(GK_SESSION_register_frustrum(&host), GK_OK);
    const gk_error_cbs_t hostErrors{HostHandler};
    ASSERT_EQ(GK_ERROR_register_callbacks(&hostErrors), GK_OK);
    gk_session_start_o_t o{1, nullptr, 0, 1};
    // The session is already running with the host's table when the guard is made, which is what
    // makes it join.
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    {
        KernelSessionGuard guard;
        EXPECT_TRUE(guard.JoinedRunningSession());
        const gk_frustrum_t f = Registered();
        EXPECT_EQ(f.open_read, &HostOpenRead);
        EXPECT_EQ(f.read, &HostRead);
        EXPECT_EQ(f.close, &HostClose);
        EXPECT_EQ(f.graphics_open, &HostGraphics);
        // Roles the host left empty are filled with the adapter's functions for as long as the
        // guard lives.
        EXPECT_EQ(f.open_write, &rynadapter::FrustrumOpenWrite);
        EXPECT_EQ(f.write, &rynadapter::FrustrumWrite);
        EXPECT_EQ(f.alloc, &rynadapter::FrustrumAlloc);
        EXPECT_EQ(RegisteredHandler(), &HostHandler);

        // Files the registry does not hold go to the host's functions, whose answers stand.
        const int guise = GK_GUISE_transmit, format = GK_FORMAT_text, skip = 1, nameLength = 8, max = 10;
        int id = -1, code = -1, n = 0;
        // The adapter's function is called directly, because the kernel still has the host's one
        // registered for this role.
        rynadapter::FrustrumOpenRead(&guise, &format, "host.dov", &nameLength, &skip, &id, &code);
        EXPECT_EQ(g_host.openRead, 1);
        EXPECT_EQ(id, 7000);
        EXPECT_EQ(code, 0);
        char buffer[10];
        rynadapter::FrustrumRead(&guise, &id, &max, buffer, &n, &code);
        EXPECT_EQ(g_host.read, 1);
        EXPECT_EQ(n, 3);
        const int keep = GK_CLOSE_keep;
        rynadapter::FrustrumClose(&guise, &id, &keep, &code);
        EXPECT_EQ(g_host.close, 1);
        EXPECT_EQ(code, 0);
        // No earlier writer: the unknown stream is ours to refuse.
        rynadapter::FrustrumWrite(&guise, &id, &n, buffer, &code);
        EXPECT_EQ(code, GK_FRU_write_failed);
        // The host's stream 7000 was never entered in the registry, so closing it stays the host's
        // business.
        EXPECT_EQ(guard.NumberOfStreams(), 0u);
    }
    // The gaps the guard had filled are empty again, and the host's own roles are unchanged.
    EXPECT_TRUE(Same(Registered(), host));
    EXPECT_EQ(RegisteredHandler(), &HostHandler);
    EXPECT_EQ(g_host.graphics, 0);
}

TEST(KernelSessionGuard, JoiningWithoutAHostHandlerInstallsOurs)
{
    gk_session_start_o_t o{1, nullptr, 0, 1};
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    KernelSessionGuard guard;
    EXPECT_TRUE(guard.JoinedRunningSession());
    EXPECT_EQ(RegisteredHandler(), &rynadapter::KernelErrorHandler);
    // Kernel failures come back as the kernel's own codes.
    gk_vector_t v;
    // The installed handler returns to the kernel, which then hands its error code to the caller;
    // no exception is raised here.
    EXPECT_EQ(GK_POINT_ask(99, &v), GK_ERR_bad_tag);
}

TEST(KernelSessionGuard, FailedStartRaisesAndLeavesNothingRegisteredSoTheNextRequestRetries)
{
    const gk_error_cbs_t hostErrors{HostHandler};
    ASSERT_EQ(GK_ERROR_register_callbacks(&hostErrors), GK_OK);
    // Affects one start only, which is why the retry below succeeds.
    GK_TEST_fail_next_start(977);
    try
    {
        // The constructor throws, so no destructor runs for this guard; the constructor itself has
        // to undo its registrations before leaving.
        KernelSessionGuard guard;
        FAIL() << "no exception";
    }
    catch (const varnel_api::Exception& e)
    {
        EXPECT_EQ(e.GetCode(), 2);
        EXPECT_EQ(e.GetMessage().ToUTF8(), "GK_SESSION_start failed");
    }
    EXPECT_EQ(KernelSessionGuard::Outermost(), nullptr);
    EXPECT_TRUE(Same(Registered(), gk_frustrum_t{}));
    // The host's handler, registered before the attempt, is back in place after the failure.
    EXPECT_EQ(RegisteredHandler(), &HostHandler);
    EXPECT_FALSE(Running());

    KernelSessionGuard retry;
    EXPECT_TRUE(Running());
    EXPECT_FALSE(retry.JoinedRunningSession());
}

TEST(KernelSessionGuard, ExitHookGivesBackWhatAGuardStillHolds)
{
    // Allocated on the heap so that it outlives the hook, like a guard still held when the process
    // exits.
    auto* guard = new KernelSessionGuard;
    {
        // The work happens in the hook's destructor, at the end of this block.
        rynadapter::KernelSessionExitHook hook;
    }
    EXPECT_EQ(KernelSessionGuard::Outermost(), nullptr);
    EXPECT_TRUE(Same(Registered(), gk_frustrum_t{}));
    delete guard; // no longer the outermost: does nothing
    // With no outermost guard left, a further release changes nothing, and the session is still
    // running.
    rynadapter::KernelSessionGuard::ReleaseAtExit();
    EXPECT_TRUE(Running());
}

class KernelThroughGuard : public InTempDirectory
{
};

TEST_F(KernelThroughGuard, RollbackMarksAreKeptInTheDeltaStore)
{
    KernelSessionGuard guard;
    gk_tag_t point = 0, body = 0;
    ASSERT_EQ(GK_POINT_create(1, 2, 3, &point), GK_OK);
    ASSERT_EQ(GK_POINT_make_minimum_body(point, &body), GK_OK);
    gk_mark_t mark = 0;
    ASSERT_EQ(GK_MARK_create(&mark), GK_OK);
    // The kernel's delta took the first key; it is closed, so it can be opened for reading.
    EXPECT_EQ(rynadapter::DeltaOpenForRead(1), 0);
    // Has to be closed again, because the store refuses to delete an open delta and GK_MARK_delete
    // below depends on that deletion.
    EXPECT_EQ(rynadapter::DeltaClose(1), 0);

    ASSERT_EQ(GK_ENTITY_delete(body), GK_OK);
    ASSERT_EQ(GK_MARK_goto(mark), GK_OK);
    gk_logical_t alive = 0;
    ASSERT_EQ(GK_ENTITY_is(body, &alive), GK_OK);
    // Rolling back to the mark revived the deleted body under its old tag, using the change data
    // kept in the store.
    EXPECT_TRUE(alive);
    ASSERT_EQ(GK_MARK_delete(mark), GK_OK);
    EXPECT_EQ(rynadapter::DeltaOpenForRead(1), 565) << "the delta is deleted";
}
