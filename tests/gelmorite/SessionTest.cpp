/*
 * Drives the kernel through its C interface and checks the codes, tags and data it hands back. The
 * tests cover session start and stop, the registered frustrum, error and delta callbacks, the
 * ownership of points by bodies, rollback to marks, transforms and attribute definitions.
 * Callbacks defined here record what the kernel asks of them in file-level variables, which
 * nothing resets between tests. Several tests also end with their session running, and a start on
 * a running session is refused. The tests therefore need a fresh kernel and fresh variables each,
 * as when each runs in a process of its own.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"

namespace
{
// Version 1 with the remaining members zero is what the kernel accepts here: the first test shows
// version 2 and a set journal being refused. Rollback is on unless 0 is passed, and marks need it
// on.
gk_session_start_o_t Options(int rollback = 1)
{
    gk_session_start_o_t o{};
    o.version = 1;
    o.rollback = rollback;
    return o;
}

// Makes a body from one free point and returns the body's tag; the point is then reached through
// the body's vertex. It uses EXPECT because the ASSERT macros return without a value and so do not
// compile in a function that returns a tag.
gk_tag_t PointBody(double x, double y, double z)
{
    gk_tag_t point = 0, body = 0;
    EXPECT_EQ(GK_POINT_create(x, y, z, &point), GK_OK);
    EXPECT_EQ(GK_POINT_make_minimum_body(point, &body), GK_OK);
    return body;
}
} // namespace

TEST(KernelSession, PrecisionAnswers931UntilStartedAndAfterStop)
{
    double precision = 0;
    EXPECT_EQ(GK_SESSION_ask_precision(&precision), GK_ERR_not_started);

    // The three refused starts must leave the session unstarted, otherwise the good start below
    // would answer that one is already running.
    gk_session_start_o_t bad = Options();
    bad.version = 2;
    EXPECT_EQ(GK_SESSION_start(&bad), GK_ERR_bad_argument);
    bad = Options();
    bad.journal = "journal.txt";
    EXPECT_EQ(GK_SESSION_start(&bad), GK_ERR_unsupported);
    EXPECT_EQ(GK_SESSION_start(nullptr), GK_ERR_bad_argument);

    gk_session_start_o_t o = Options();
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    EXPECT_EQ(GK_SESSION_ask_precision(&precision), GK_OK);
    EXPECT_GT(precision, 0.0);
    EXPECT_EQ(GK_SESSION_start(&o), GK_ERR_already_started);

    ASSERT_EQ(GK_SESSION_stop(), GK_OK);
    EXPECT_EQ(GK_SESSION_ask_precision(&precision), GK_ERR_not_started);
    gk_tag_t point = 0;
    // After the stop, calls that would build the model are refused in the same way as the queries.
    EXPECT_EQ(GK_POINT_create(0, 0, 0, &point), GK_ERR_not_started);
}

TEST(KernelSession, TestSwitchFailsOnlyTheNextStart)
{
    // The armed code comes back from the start unchanged. One failure uses it up, so the same
    // options succeed on the second try.
    GK_TEST_fail_next_start(977);
    gk_session_start_o_t o = Options();
    EXPECT_EQ(GK_SESSION_start(&o), 977);
    double precision = 0;
    EXPECT_EQ(GK_SESSION_ask_precision(&precision), GK_ERR_not_started);
    EXPECT_EQ(GK_SESSION_start(&o), GK_OK);
}

namespace
{
// Calls made by the kernel to the frustrum's start and stop. They are counted rather than flagged,
// so that a doubled call shows as well as a missing one.
int g_starts = 0, g_stops = 0;
void CountStart(int* code)
{
    ++g_starts;
    *code = 0;
}
void CountStop(int* code)
{
    ++g_stops;
    *code = 0;
}
// Any nonzero code from the frustrum's start makes the session start fail. The kernel answers with
// its own GK_ERR_frustrum, not with this 5.
void RefuseStart(int* code)
{
    *code = 5;
}
} // namespace

TEST(KernelSession, FrustrumIsKeptAsRegisteredAndItsStartAndStopAreCalled)
{
    // Before a frustrum is registered, asking for it still succeeds and gives null members.
    gk_frustrum_t empty{};
    ASSERT_EQ(GK_SESSION_ask_frustrum(&empty), GK_OK);
    EXPECT_EQ(empty.open_read, nullptr);

    gk_frustrum_t f{};
    f.start = RefuseStart;
    ASSERT_EQ(GK_SESSION_register_frustrum(&f), GK_OK);
    gk_session_start_o_t o = Options();
    EXPECT_EQ(GK_SESSION_start(&o), GK_ERR_frustrum);

    // The refused start left no session behind, so a new frustrum can be registered and the same
    // options used again.
    f.start = CountStart;
    f.stop = CountStop;
    ASSERT_EQ(GK_SESSION_register_frustrum(&f), GK_OK);
    gk_frustrum_t asked{};
    ASSERT_EQ(GK_SESSION_ask_frustrum(&asked), GK_OK);
    EXPECT_EQ(asked.start, &CountStart);
    EXPECT_EQ(asked.stop, &CountStop);
    // Members left null read back as null: the kernel does not fill in functions of its own where
    // a caller can see them.
    EXPECT_EQ(asked.write, nullptr);

    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    ASSERT_EQ(GK_SESSION_stop(), GK_OK);
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(g_stops, 1);
}

namespace
{
gk_error_report_t g_lastReport{};
// Copies the report by value, so the test can look at it after the failing call has returned. The
// 4242 is unlike the code in the report, which lets the test tell the handler's answer from the
// kernel's own.
gk_code_t Handler(gk_error_report_t* report)
{
    g_lastReport = *report;
    return 4242;
}
} // namespace

TEST(KernelSession, FailuresGoThroughTheErrorHandlerWhoseAnswerIsReturned)
{
    gk_error_cbs_t cbs{Handler};
    ASSERT_EQ(GK_ERROR_register_callbacks(&cbs), GK_OK);
    gk_error_cbs_t asked{};
    ASSERT_EQ(GK_ERROR_ask_callbacks(&asked), GK_OK);
    EXPECT_EQ(asked.handler, &Handler);

    gk_session_start_o_t o = Options();
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    gk_vector_t position;
    // The tag was never created. The caller sees only the handler's answer, while the real reason,
    // the tag and the function name travel in the report.
    EXPECT_EQ(GK_POINT_ask(12345, &position), 4242);
    EXPECT_EQ(g_lastReport.code, GK_ERR_bad_tag);
    EXPECT_EQ(g_lastReport.entity, 12345);
    EXPECT_STREQ(g_lastReport.function, "GK_POINT_ask");
    // The handler's contract: the code lies 32 bytes into the report.
    int at32 = 0;
    // Reads the bytes at the offset instead of the member, so a field added, moved or resized
    // ahead of the code fails here even though the check by name above would still pass.
    std::memcpy(&at32, reinterpret_cast<const char*>(&g_lastReport) + 32, sizeof at32);
    EXPECT_EQ(at32, GK_ERR_bad_tag);
}

namespace
{
// Counts of blocks the kernel took from and gave back to the test's frustrum, which show which
// allocator served a call.
int g_allocs = 0, g_frees = 0;
void Alloc(const int* n, void** block, int* code)
{
    ++g_allocs;
    *block = std::malloc(static_cast<std::size_t>(*n));
    *code = *block ? 0 : 15;
}
void Free(const int*, void** block, int* code)
{
    ++g_frees;
    std::free(*block);
    *code = 0;
}
// Fails as an exhausted host would, with a null block and the same code 15 that Alloc gives when
// malloc fails.
void NoMemory(const int*, void** block, int* code)
{
    *block = nullptr;
    *code = 15;
}
} // namespace

// Memory calls work here without a session. A block must be freed by the allocator that made it,
// whatever frustrum is registered by then, so the kernel has to remember the origin of each block.
TEST(KernelMemory, BlocksComeFromTheFrustrumAndGoBackToWhoMadeThem)
{
    void* heap = nullptr;
    ASSERT_EQ(GK_MEMORY_alloc(16, &heap), GK_OK);

    gk_frustrum_t f{};
    f.alloc = Alloc;
    f.free = Free;
    ASSERT_EQ(GK_SESSION_register_frustrum(&f), GK_OK);
    void* hosted = nullptr;
    ASSERT_EQ(GK_MEMORY_alloc(64, &hosted), GK_OK);
    // Fills the full size asked for, so the block must really offer 64 bytes to the caller, apart
    // from whatever the kernel notes about its origin.
    std::memset(hosted, 0xab, 64);
    EXPECT_EQ(g_allocs, 1);

    // Another frustrum now, yet each block goes back where it came from.
    gk_frustrum_t none{};
    ASSERT_EQ(GK_SESSION_register_frustrum(&none), GK_OK);
    EXPECT_EQ(GK_MEMORY_free(hosted), GK_OK);
    EXPECT_EQ(GK_MEMORY_free(heap), GK_OK);
    // Exactly one call reaches Free: hosted goes back through it although that frustrum is no
    // longer registered, and heap, made before it was, does not.
    EXPECT_EQ(g_frees, 1);

    f.alloc = NoMemory;
    ASSERT_EQ(GK_SESSION_register_frustrum(&f), GK_OK);
    // Starts non-null so that the null check below proves the failing call cleared it.
    void* refused = &f;
    EXPECT_EQ(GK_MEMORY_alloc(8, &refused), GK_ERR_memory);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(GK_MEMORY_alloc(-1, &refused), GK_ERR_bad_argument);
}

// A body takes over the point it is made from and the geometry added to it. An owned point can
// neither be used for a second body nor be deleted by itself; it goes when its body goes.
TEST(KernelModel, PointBodiesOwnTheirPointsAndConstructionGeometry)
{
    gk_session_start_o_t o = Options();
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    gk_tag_t point = 0, extra = 0, body = 0;
    ASSERT_EQ(GK_POINT_create(1, 2, 3, &point), GK_OK);
    ASSERT_EQ(GK_POINT_create(4, 5, 6, &extra), GK_OK);
    ASSERT_EQ(GK_POINT_make_minimum_body(point, &body), GK_OK);
    EXPECT_EQ(GK_POINT_make_minimum_body(point, &body), GK_ERR_in_use);
    ASSERT_EQ(GK_PART_add_geoms(body, 1, &extra), GK_OK);
    EXPECT_EQ(GK_PART_add_geoms(point, 1, &extra), GK_ERR_wrong_class);

    int cls = 0, type = 0;
    ASSERT_EQ(GK_ENTITY_ask_class(body, &cls), GK_OK);
    EXPECT_EQ(cls, GK_CLASS_body);
    ASSERT_EQ(GK_BODY_ask_type(body, &type), GK_OK);
    EXPECT_EQ(type, GK_BODY_TYPE_point);

    int n = 0;
    // The kernel allocates the arrays it returns, and the caller gives them back with
    // GK_MEMORY_free.
    gk_tag_t* vertices = nullptr;
    ASSERT_EQ(GK_BODY_ask_vertices(body, &n, &vertices), GK_OK);
    ASSERT_EQ(n, 1);
    gk_tag_t vertexPoint = 0;
    ASSERT_EQ(GK_VERTEX_ask_point(vertices[0], &vertexPoint), GK_OK);
    EXPECT_EQ(vertexPoint, point);
    GK_MEMORY_free(vertices);

    gk_tag_t* geoms = nullptr;
    ASSERT_EQ(GK_PART_ask_geoms(body, &n, &geoms), GK_OK);
    // Only the added point is listed. The one the body was made from hangs on the vertex and is
    // not construction geometry.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(geoms[0], extra);
    GK_MEMORY_free(geoms);

    EXPECT_EQ(GK_ENTITY_delete(point), GK_ERR_in_use);
    ASSERT_EQ(GK_ENTITY_delete(body), GK_OK);
    // Starts as 1, so a call that left it untouched would fail the check.
    gk_logical_t alive = 1;
    for (gk_tag_t t : {body, point, extra})
    {
        ASSERT_EQ(GK_ENTITY_is(t, &alive), GK_OK);
        EXPECT_FALSE(alive) << t;
    }
}

// Points of one stretch of tags shared by two bodies and a free point, added out of order: each keeps its
// owner and each body its points in the order given.
TEST(KernelModel, InterleavedPointBodiesKeepTheirOwnPoints)
{
    gk_session_start_o_t o = Options();
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    std::vector<gk_tag_t> points(9);
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(GK_POINT_create(i, 0, 0, &points[i]), GK_OK);
    gk_tag_t a = 0, b = 0;
    // Body a gets points 0, 2, 4, 3 and 6, body b gets 1, 5 and 7, and point 8 stays free. The
    // first of each sits on the vertex, so the geometry lists begin with the second.
    ASSERT_EQ(GK_POINT_make_minimum_body(points[0], &a), GK_OK);
    ASSERT_EQ(GK_POINT_make_minimum_body(points[1], &b), GK_OK);
    const std::vector<gk_tag_t> ofA = {points[2], points[4], points[3], points[6]};
    const std::vector<gk_tag_t> ofB = {points[5], points[7]};
    ASSERT_EQ(GK_PART_add_geoms(a, 2, ofA.data()), GK_OK);
    ASSERT_EQ(GK_PART_add_geoms(b, 1, &ofB[0]), GK_OK);
    // A second batch for a, after b has taken a point in between, must be appended to the first
    // one. The expected list 2, 4, 3, 6 differs from the order of creation, so a kernel that
    // sorted or walked its points in that order would fail.
    ASSERT_EQ(GK_PART_add_geoms(a, 2, ofA.data() + 2), GK_OK);
    ASSERT_EQ(GK_PART_add_geoms(b, 1, &ofB[1]), GK_OK);
    // Point 4 already belongs to a. The later comparison of b's list also shows that the refused
    // call added nothing.
    EXPECT_EQ(GK_PART_add_geoms(b, 1, &ofA[1]), GK_ERR_in_use);
    // Copies the returned array into a vector so that the kernel's block can be freed at once.
    auto geoms = [](gk_tag_t body)
    {
        int n = 0;
        gk_tag_t* tags = nullptr;
        EXPECT_EQ(GK_PART_ask_geoms(body, &n, &tags), GK_OK);
        std::vector<gk_tag_t> out(tags, tags + n);
        GK_MEMORY_free(tags);
        return out;
    };
    EXPECT_EQ(geoms(a), ofA);
    EXPECT_EQ(geoms(b), ofB);
    ASSERT_EQ(GK_ENTITY_delete(a), GK_OK);
    gk_logical_t alive = 0;
    for (gk_tag_t t : ofA)
    {
        ASSERT_EQ(GK_ENTITY_is(t, &alive), GK_OK);
        EXPECT_FALSE(alive) << t;
    }
    // Deleting a must not loosen the points of b that lie between those just removed, so they
    // still count as owned.
    for (gk_tag_t t : {points[1], ofB[0], ofB[1]})
        EXPECT_EQ(GK_ENTITY_delete(t), GK_ERR_in_use) << t;
    EXPECT_EQ(geoms(b), ofB);
    EXPECT_EQ(GK_ENTITY_delete(points[8]), GK_OK);
    ASSERT_EQ(GK_ENTITY_delete(b), GK_OK);
}

namespace
{
// A delta store of the test's own, to see what the kernel keeps for its marks.
struct Deltas
{
    // The bytes written under each key. An entry lives from DOpenWrite to DDelete, so the size of
    // the map is the number of deltas the kernel is keeping.
    std::map<gk_delta_key_t, std::string> data;
    std::map<gk_delta_key_t, std::size_t> readAt;
    // Keys start at 1 and are never reused, so a deleted delta cannot be confused with a newer
    // one.
    gk_delta_key_t next = 1;
} g_deltas;

gk_code_t DOpenWrite(gk_mark_t, gk_delta_key_t* key)
{
    *key = g_deltas.next++;
    // Creates an empty entry, so the key is known to close, read and delete even before the first
    // write.
    g_deltas.data[*key];
    return 0;
}
gk_code_t DOpenRead(gk_delta_key_t key)
{
    // Opening rewinds, so a delta can be read from its start more than once.
    g_deltas.readAt[key] = 0;
    return g_deltas.data.count(key) ? 0 : 565;
}
gk_code_t DClose(gk_delta_key_t key)
{
    return g_deltas.data.count(key) ? 0 : 565;
}
gk_code_t DWrite(gk_delta_key_t key, unsigned n, const char* bytes)
{
    g_deltas.data[key].append(bytes, n);
    return 0;
}
gk_code_t DRead(gk_delta_key_t key, unsigned n, char* bytes)
{
    const std::string& d = g_deltas.data[key];
    std::size_t& at = g_deltas.readAt[key];
    // All or nothing: with 5 bytes left, a request for 8 answers 1082, copies nothing and leaves
    // the position where it was.
    if (d.size() - at < n)
        return 1082;
    d.copy(bytes, n, at);
    at += n;
    return 0;
}
gk_code_t DDelete(gk_delta_key_t key)
{
    return g_deltas.data.erase(key) ? 0 : 565;
}
// Filled by position, so the order must follow the members of gk_delta_cbs_t. Open, close and
// delete share a signature in part, and the compiler would not notice if DOpenRead, DClose and
// DDelete changed places.
const gk_delta_cbs_t kDeltas{DOpenWrite, DOpenRead, DClose, DWrite, DRead, DDelete};
} // namespace

TEST(KernelRollback, GotoBringsTheMarkedModelBackAndForgetsLaterMarks)
{
    ASSERT_EQ(GK_DELTA_register_callbacks(&kDeltas), GK_OK);
    gk_session_start_o_t o = Options();
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    const gk_tag_t kept = PointBody(1, 2, 3);
    gk_mark_t first = 0, second = 0;
    ASSERT_EQ(GK_MARK_create(&first), GK_OK);
    // The model changes in both directions after the first mark: one body goes and another comes.
    // The goto has to undo both.
    ASSERT_EQ(GK_ENTITY_delete(kept), GK_OK);
    const gk_tag_t later = PointBody(7, 8, 9);
    ASSERT_EQ(GK_MARK_create(&second), GK_OK);
    // One delta for each mark, provided the store was empty when the test began.
    EXPECT_EQ(g_deltas.data.size(), 2u);

    ASSERT_EQ(GK_MARK_goto(first), GK_OK);
    gk_logical_t alive = 0;
    // The body returns under its old tag, so tags held by a caller from before the mark are good
    // again.
    ASSERT_EQ(GK_ENTITY_is(kept, &alive), GK_OK);
    EXPECT_TRUE(alive);
    ASSERT_EQ(GK_ENTITY_is(later, &alive), GK_OK);
    EXPECT_FALSE(alive);
    int n = 0;
    gk_tag_t* vertices = nullptr;
    gk_tag_t point = 0;
    gk_vector_t at{};
    ASSERT_EQ(GK_BODY_ask_vertices(kept, &n, &vertices), GK_OK);
    ASSERT_EQ(GK_VERTEX_ask_point(vertices[0], &point), GK_OK);
    ASSERT_EQ(GK_POINT_ask(point, &at), GK_OK);
    EXPECT_EQ(at.coord[2], 3.0);
    GK_MEMORY_free(vertices);

    EXPECT_EQ(g_deltas.data.size(), 1u); // the later mark's delta is deleted
    // Going back to the first mark ends those made after it, but the first itself stays until it
    // is deleted, and its delta with it.
    EXPECT_EQ(GK_MARK_goto(second), GK_ERR_bad_mark);
    ASSERT_EQ(GK_MARK_delete(first), GK_OK);
    EXPECT_TRUE(g_deltas.data.empty());
}

// Point sets are large: their points span many slot pages, and each point must keep its position and
// owner through every use, a rollback, and deletion of whole pages.
TEST(KernelRollback, LargePointBodiesKeepEveryPointThroughUseRollbackAndDeletion)
{
    ASSERT_EQ(GK_DELTA_register_callbacks(&kDeltas), GK_OK);
    gk_session_start_o_t o = Options();
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    constexpr int kPoints = 10000;
    // Gives every point its own coordinates. With i from 0 to 9999, x rises from 0 to 4999.5 and y
    // from -1 towards 0, which makes the box corners checked below exact: least x 0, greatest x
    // 4999.5, least y -1.
    auto position = [](int i) { return std::array<double, 3>{0.5 * i, -1.0 / (i + 1), 1e-9 * i}; };
    gk_tag_t body = 0;
    std::vector<gk_tag_t> points;
    for (int i = 0; i < kPoints; ++i)
    {
        gk_tag_t point = 0;
        const auto p = position(i);
        ASSERT_EQ(GK_POINT_create(p[0], p[1], p[2], &point), GK_OK);
        // The first point makes the body and the others are added one at a time, so the geometry
        // list holds 9999 points and its entry i - 1 is point i.
        ASSERT_EQ(i == 0 ? GK_POINT_make_minimum_body(point, &body) : GK_PART_add_geoms(body, 1, &point), GK_OK);
        points.push_back(point);
    }
    EXPECT_EQ(GK_PART_add_geoms(body, 1, &points[7]), GK_ERR_in_use);
    // A free point taken whole by a generic call, then deleted.
    gk_tag_t loose = 0;
    ASSERT_EQ(GK_POINT_create(1, 1, 1, &loose), GK_OK);
    ASSERT_EQ(GK_ENTITY_delete(loose), GK_OK);

    // Run before the mark and again after the rollback, so both states meet the same checks. An
    // ASSERT in here leaves only the lambda, not the test; the trace text tells which of the two
    // runs failed.
    auto expectBody = [&](const char* when)
    {
        SCOPED_TRACE(when);
        gk_box_t box{};
        ASSERT_EQ(GK_TOPOL_find_box(body, &box), GK_OK);
        EXPECT_EQ(box.coord[0], 0.0);
        EXPECT_EQ(box.coord[3], 0.5 * (kPoints - 1));
        EXPECT_EQ(box.coord[1], -1.0);
        int n = 0;
        gk_tag_t* geoms = nullptr;
        ASSERT_EQ(GK_PART_ask_geoms(body, &n, &geoms), GK_OK);
        ASSERT_EQ(n, kPoints - 1);
        for (int i = 1; i < kPoints; ++i)
        {
            gk_vector_t at{};
            int cls = 0;
            ASSERT_EQ(geoms[i - 1], points[i]);
            ASSERT_EQ(GK_ENTITY_ask_class(points[i], &cls), GK_OK);
            ASSERT_EQ(cls, GK_CLASS_point);
            ASSERT_EQ(GK_POINT_ask(points[i], &at), GK_OK);
            // Compares the bytes, so a coordinate must come back bit for bit and not just nearly
            // equal.
            ASSERT_EQ(std::memcmp(at.coord, position(i).data(), sizeof at.coord), 0) << i;
            // Besides being refused, the attempt must leave the point as it was, since later
            // checks and the second run rely on it.
            ASSERT_EQ(GK_ENTITY_delete(points[i]), GK_ERR_in_use) << i;
        }
        GK_MEMORY_free(geoms);
    };
    expectBody("made");
    gk_mark_t mark = 0;
    ASSERT_EQ(GK_MARK_create(&mark), GK_OK);
    ASSERT_EQ(GK_ENTITY_delete(body), GK_OK);
    gk_logical_t alive = 1;
    for (gk_tag_t t : {body, points[0], points[kPoints / 2], points.back(), loose})
    {
        ASSERT_EQ(GK_ENTITY_is(t, &alive), GK_OK);
        EXPECT_FALSE(alive) << t;
    }
    // The dead tag is reported although the output pointer is null, so the tag is checked first.
    EXPECT_EQ(GK_POINT_ask(points[3], nullptr), GK_ERR_bad_tag);
    // Made after the deletion and expected to be dead after the goto, while the old points are
    // alive. That can hold only if its tag is none of theirs, so tags a mark can bring back must
    // not be given out again.
    const gk_tag_t later = PointBody(7, 8, 9);
    ASSERT_EQ(GK_MARK_goto(mark), GK_OK);
    expectBody("rolled back");
    ASSERT_EQ(GK_ENTITY_is(later, &alive), GK_OK);
    EXPECT_FALSE(alive);
    ASSERT_EQ(GK_MARK_delete(mark), GK_OK);
    ASSERT_EQ(GK_ENTITY_delete(body), GK_OK);
    // With the mark and the restored body gone, the kernel must still be able to build new
    // entities.
    const gk_tag_t after = PointBody(1, 2, 3);
    ASSERT_EQ(GK_ENTITY_is(after, &alive), GK_OK);
    EXPECT_TRUE(alive);
}

TEST(KernelRollback, CorruptDeltaIsRefusedAndTheModelStays)
{
    ASSERT_EQ(GK_DELTA_register_callbacks(&kDeltas), GK_OK);
    gk_session_start_o_t o = Options();
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    PointBody(1, 1, 1);
    gk_mark_t mark = 0;
    ASSERT_EQ(GK_MARK_create(&mark), GK_OK);
    const gk_tag_t body = PointBody(2, 2, 2);
    // The first entry is this mark's delta only because the store holds no other. Losing its last
    // 3 bytes makes DRead run short and answer 1082, which the goto reports as GK_ERR_delta.
    std::string& bytes = g_deltas.data.begin()->second;
    bytes.resize(bytes.size() - 3);
    EXPECT_EQ(GK_MARK_goto(mark), GK_ERR_delta);
    gk_logical_t alive = 0;
    ASSERT_EQ(GK_ENTITY_is(body, &alive), GK_OK);
    // The body is younger than the mark, so a goto that had begun to change the model before
    // finding the damage would have lost it.
    EXPECT_TRUE(alive);
}

// Checks the two conditions one at a time: first callbacks without rollback, then rollback with
// null callbacks. In the second case the session still starts, and it is the mark that is refused.
TEST(KernelRollback, MarksNeedRollbackAndDeltaCallbacks)
{
    gk_session_start_o_t o = Options(0);
    ASSERT_EQ(GK_DELTA_register_callbacks(&kDeltas), GK_OK);
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    gk_mark_t mark = 0;
    EXPECT_EQ(GK_MARK_create(&mark), GK_ERR_no_rollback);
    ASSERT_EQ(GK_SESSION_stop(), GK_OK);

    const gk_delta_cbs_t none{};
    ASSERT_EQ(GK_DELTA_register_callbacks(&none), GK_OK);
    o = Options(1);
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    EXPECT_EQ(GK_MARK_create(&mark), GK_ERR_no_rollback);
}

TEST(KernelTransforms, AppliedToVectorsRowByRow)
{
    gk_session_start_o_t o = Options(0);
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    gk_transf_sf_t sf{};
    // Rows: X = (0, 1, 0), Y = (-1, 0, 0), Z = (0, 0, 1), translation (10, 20, 30).
    const double m[4][4] = {{0, 1, 0, 10}, {-1, 0, 0, 20}, {0, 0, 1, 30}, {0, 0, 0, 1}};
    std::memcpy(sf.matrix, m, sizeof m);
    gk_tag_t transf = 0;
    ASSERT_EQ(GK_TRANSF_create(&sf, &transf), GK_OK);
    gk_vector_t out{};
    // Each row is multiplied by the vector and its last element added: x = 0*1 + 1*2 + 0*3 + 10 =
    // 12, y = -1*1 + 20 = 19, z = 3 + 30 = 33. Using columns in place of rows would give 8 and 21
    // for x and y.
    ASSERT_EQ(GK_VECTOR_transform(gk_vector_t{{1, 2, 3}}, transf, &out), GK_OK);
    EXPECT_EQ(out.coord[0], 12.0);
    EXPECT_EQ(out.coord[1], 19.0);
    EXPECT_EQ(out.coord[2], 33.0);

    sf.matrix[3][0] = 1; // not an affine transform
    gk_tag_t refused = 0;
    EXPECT_EQ(GK_TRANSF_create(&sf, &refused), GK_ERR_bad_argument);
    const gk_tag_t body = PointBody(0, 0, 0);
    EXPECT_EQ(GK_VECTOR_transform(gk_vector_t{{1, 2, 3}}, body, &out), GK_ERR_wrong_class);
    ASSERT_EQ(GK_ENTITY_delete(transf), GK_OK);
    EXPECT_EQ(GK_VECTOR_transform(gk_vector_t{{1, 2, 3}}, transf, &out), GK_ERR_bad_tag);
    ASSERT_EQ(GK_SESSION_stop(), GK_OK);
}

TEST(KernelAttributeDefinitions, FoundByNameOnceMadeAndRefusedTwice)
{
    gk_session_start_o_t o = Options(0);
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    // An unknown name is no error: the find succeeds and sets the tag to 0. Starting from -1 shows
    // that the 0 was written by the call.
    gk_tag_t found = -1;
    ASSERT_EQ(GK_ATTDEF_find("ID", &found), GK_OK);
    EXPECT_EQ(found, 0);

    const int owners[] = {GK_CLASS_face, GK_CLASS_edge};
    const int fields[] = {GK_FIELD_TYPE_int};
    const gk_attdef_sf_t sf{"ID", GK_ATTDEF_CLASS_common, 2, owners, 1, fields};
    gk_tag_t made = 0;
    ASSERT_EQ(GK_ATTDEF_create(&sf, &made), GK_OK);
    ASSERT_EQ(GK_ATTDEF_find("ID", &found), GK_OK);
    EXPECT_EQ(found, made);
    gk_tag_t twice = -1;
    // Names are unique within the session, and a refused creation sets the output tag to 0.
    EXPECT_EQ(GK_ATTDEF_create(&sf, &twice), GK_ERR_bad_argument);
    EXPECT_EQ(twice, 0);

    // One fault at a time: here a field type the kernel does not know, then an owner count of 0
    // with otherwise good values.
    const int badFields[] = {77};
    const gk_attdef_sf_t bad{"Other", GK_ATTDEF_CLASS_common, 2, owners, 1, badFields};
    EXPECT_EQ(GK_ATTDEF_create(&bad, &twice), GK_ERR_bad_argument);
    const gk_attdef_sf_t noOwners{"Other", GK_ATTDEF_CLASS_common, 0, owners, 1, fields};
    EXPECT_EQ(GK_ATTDEF_create(&noOwners, &twice), GK_ERR_bad_argument);

    // Made without field names: the names read back empty.
    char* name = nullptr;
    ASSERT_EQ(GK_ATTDEF_ask_field_name(made, 0, &name), GK_OK);
    EXPECT_STREQ(name, "");
    GK_MEMORY_free(name);
    // The definition has a single field, so 0 is its only index.
    EXPECT_EQ(GK_ATTDEF_ask_field_name(made, 1, &name), GK_ERR_bad_argument);
    ASSERT_EQ(GK_SESSION_stop(), GK_OK);
}

TEST(KernelRollback, TransformsAndAttributeDefinitionsComeBackWithTheirData)
{
    ASSERT_EQ(GK_DELTA_register_callbacks(&kDeltas), GK_OK);
    gk_session_start_o_t o = Options();
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    gk_transf_sf_t sf{};
    for (int i = 0; i < 4; ++i)
        sf.matrix[i][i] = 1;
    // An identity with a shift of 5 along x, so the restored matrix can be told from a default
    // one.
    sf.matrix[0][3] = 5;
    gk_tag_t transf = 0, attdef = 0;
    ASSERT_EQ(GK_TRANSF_create(&sf, &transf), GK_OK);
    const int owners[] = {GK_CLASS_vertex};
    const int fields[] = {GK_FIELD_TYPE_string, GK_FIELD_TYPE_double};
    const char* const names[] = {"style", "width"};
    const gk_attdef_sf_2_t def{"STYLE", GK_ATTDEF_CLASS_common, 1, owners, 2, fields, names, 0, nullptr};
    ASSERT_EQ(GK_ATTDEF_create_2(&def, &attdef), GK_OK);
    gk_mark_t mark = 0;
    ASSERT_EQ(GK_MARK_create(&mark), GK_OK);
    ASSERT_EQ(GK_ENTITY_delete(transf), GK_OK);
    ASSERT_EQ(GK_ENTITY_delete(attdef), GK_OK);

    ASSERT_EQ(GK_MARK_goto(mark), GK_OK);
    gk_transf_sf_t back{};
    ASSERT_EQ(GK_TRANSF_ask(transf, &back), GK_OK);
    EXPECT_EQ(back.matrix[0][3], 5.0);
    EXPECT_EQ(back.matrix[3][3], 1.0);
    gk_tag_t found = 0;
    // The lookup by name has to be restored along with the entity, and must lead to the same tag
    // as before the deletion.
    ASSERT_EQ(GK_ATTDEF_find("STYLE", &found), GK_OK);
    EXPECT_EQ(found, attdef);
    char* name = nullptr;
    ASSERT_EQ(GK_ATTDEF_ask_field_name(attdef, 1, &name), GK_OK);
    EXPECT_STREQ(name, "width");
    GK_MEMORY_free(name);
    int cls = 0, nOwners = 0, nFields = 0;
    int *ownersBack = nullptr, *fieldsBack = nullptr;
    ASSERT_EQ(GK_ATTDEF_ask(attdef, &cls, &nOwners, &ownersBack, &nFields, &fieldsBack), GK_OK);
    EXPECT_EQ(nOwners, 1);
    EXPECT_EQ(ownersBack[0], GK_CLASS_vertex);
    ASSERT_EQ(nFields, 2);
    EXPECT_EQ(fieldsBack[1], GK_FIELD_TYPE_double);
    GK_MEMORY_free(ownersBack);
    GK_MEMORY_free(fieldsBack);
    ASSERT_EQ(GK_MARK_delete(mark), GK_OK);
    ASSERT_EQ(GK_SESSION_stop(), GK_OK);
}

TEST(KernelAttributeDefinitions, EverySessionHasTheColourDefinitionAndOwnersAreAsked)
{
    gk_session_start_o_t o{};
    o.version = 1;
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    gk_tag_t colour = 0;
    ASSERT_EQ(GK_ATTDEF_find("KVR/VUDI_COLOUR", &colour), GK_OK);
    ASSERT_NE(colour, 0);
    int cls = 0, nOwners = 0, nFields = 0;
    int *owners = nullptr, *fields = nullptr;
    ASSERT_EQ(GK_ATTDEF_ask(colour, &cls, &nOwners, &owners, &nFields, &fields), GK_OK);
    // Compares the order of the owners as well as their values.
    EXPECT_EQ(std::vector<int>(owners, owners + nOwners),
              (std::vector<int>{GK_CLASS_edge, GK_CLASS_face, GK_CLASS_body}));
    EXPECT_EQ(std::vector<int>(fields, fields + nFields), std::vector<int>{GK_FIELD_TYPE_double});
    GK_MEMORY_free(owners);
    GK_MEMORY_free(fields);

    gk_tag_t point = 0, body = 0;
    ASSERT_EQ(GK_POINT_create(1, 2, 3, &point), GK_OK);
    ASSERT_EQ(GK_POINT_make_minimum_body(point, &body), GK_OK);
    gk_logical_t may = 0;
    // The body's class is among the owners and the point's is not. Not being allowed is an answer
    // of 0 with GK_OK, whereas passing something other than a definition is an error.
    EXPECT_EQ(GK_ENTITY_may_own_attdef(body, colour, &may), GK_OK);
    EXPECT_EQ(may, 1);
    EXPECT_EQ(GK_ENTITY_may_own_attdef(point, colour, &may), GK_OK);
    EXPECT_EQ(may, 0);
    EXPECT_EQ(GK_ENTITY_may_own_attdef(body, body, &may), GK_ERR_wrong_class);
    ASSERT_EQ(GK_SESSION_stop(), GK_OK);
    ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    // Cleared so that the tag left from the stopped session cannot satisfy the check below.
    colour = 0;
    EXPECT_EQ(GK_ATTDEF_find("KVR/VUDI_COLOUR", &colour), GK_OK);
    EXPECT_NE(colour, 0) << "made again by the next session";
    ASSERT_EQ(GK_SESSION_stop(), GK_OK);
}
