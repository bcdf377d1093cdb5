/*
 * Exercises the gk C interface for curves: making them, evaluating, measuring and intersecting
 * them, turning them into B-curves or point lists, and building wire bodies from them, with
 * attributes and the test box besides. The fixture registers the in-memory file functions and then
 * starts a session before each test; small helpers turn plain numbers into curve tags. Calls
 * answer with a code and fill output parameters, and the arrays they hand out are released with
 * GK_MEMORY_free. Curves put into a wire body belong to it from then on: they can be neither
 * deleted nor used again, and they go when the body is deleted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MemoryFiles.h"
#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"

namespace mf = memory_files;

namespace
{
const double kPi = 3.14159265358979323846;

// The file functions are registered before the session starts, so that it has them from the
// beginning. If either step fails, gtest skips the test body.
class KernelCurves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const gk_frustrum_t f = mf::Frustrum();
        ASSERT_EQ(GK_SESSION_register_frustrum(&f), GK_OK);
        Start();
    }
    static void Start()
    {
        // The braces zero every option, so only the version has to be set.
        gk_session_start_o_t o{};
        o.version = 1;
        ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    }
};

// The point lies at parameter 0 and the direction gives the sense of increasing parameter. Here
// and in the helpers below a failure is an EXPECT, because ASSERT cannot be used in a function
// that returns a value.
gk_tag_t Line(double x, double y, double z, double dx, double dy, double dz)
{
    gk_line_sf_t sf{{{x, y, z}}, {{dx, dy, dz}}};
    gk_tag_t t = 0;
    EXPECT_EQ(GK_LINE_create(&sf, &t), GK_OK);
    return t;
}

// Lies in the xy plane about (cx, 0, 0). Parameter 0 is at (cx + r, 0, 0) and the angle grows
// counter-clockwise seen from +z.
gk_tag_t Circle(double r, double cx = 0)
{
    gk_circle_sf_t sf{{{{cx, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, r};
    gk_tag_t t = 0;
    EXPECT_EQ(GK_CIRCLE_create(&sf, &t), GK_OK);
    return t;
}

// a is the radius along x and b the one along y, so the parameter pi / 2 is at (0, b, 0).
gk_tag_t Ellipse(double a, double b)
{
    gk_ellipse_sf_t sf{{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, a, b};
    gk_tag_t t = 0;
    EXPECT_EQ(GK_ELLIPSE_create(&sf, &t), GK_OK);
    return t;
}

// The form of a B-curve as vectors. Knots are listed once each with their multiplicities beside
// them, and the multiplicities must add up to vertices + degree + 1. With dim 4 a vertex is x, y,
// z already multiplied by its weight, followed by the weight.
struct BCurve
{
    int degree;
    int dim;
    std::vector<double> vertices;
    std::vector<int> mults;
    std::vector<double> knots;

    gk_code_t Make(gk_tag_t& out) const
    {
        // The form's pointers are not const while this method is, hence the casts. They point into
        // the vectors, which have to live through the call.
        gk_bcurve_sf_t sf{};
        sf.degree = degree;
        sf.vertex_dim = dim;
        sf.is_rational = dim == 4;
        // Counts points, not numbers: 12 doubles of dim 4 are 3 vertices.
        sf.n_vertices = static_cast<int>(vertices.size()) / dim;
        sf.vertices = const_cast<double*>(vertices.data());
        sf.n_knots = static_cast<int>(knots.size());
        sf.knot_mult = const_cast<int*>(mults.data());
        sf.knots = const_cast<double*>(knots.data());
        sf.self_intersecting = GK_BCURVE_SELF_INT_unknown;
        return GK_BCURVE_create(&sf, &out);
    }
};

// A rational quarter of the unit circle.
const double kW = std::sqrt(0.5);
const BCurve kQuarter{2, 4, {1, 0, 0, 1, kW, kW, 0, kW, 0, 1, 0, 1}, {3, 3}, {0, 1}};

gk_vector_t At(gk_tag_t curve, double t)
{
    gk_vector_t p{};
    EXPECT_EQ(GK_CURVE_eval(curve, t, &p), GK_OK);
    return p;
}

double Length(gk_tag_t curve, double a, double b)
{
    // A length is never negative, so -1 shows up in the comparison if the call fails without
    // writing.
    double length = -1;
    EXPECT_EQ(GK_CURVE_find_length(curve, gk_interval_t{{a, b}}, &length), GK_OK);
    return length;
}

// The values are given by position and must follow the order of the struct's fields. A test that
// needs another setting changes that field by name on its copy.
gk_curve_make_wire_body_o_t WireOptions()
{
    return gk_curve_make_wire_body_o_t{3, 1.0e-6, 1, 0, 0, 1, 1, 23460};
}
} // namespace

TEST_F(KernelCurves, EveryKindEvaluatesMeasuresAndAnswersItsInterval)
{
    gk_tag_t quarter = 0;
    ASSERT_EQ(kQuarter.Make(quarter), GK_OK);
    struct Case
    {
        gk_tag_t curve;
        // At t the curve is at x, y; from a to b it is length long; low and high are the interval
        // it reports. The quarter arc shows that length is measured along the curve and not in
        // parameter: 0 to 1 gives pi / 2.
        double t, x, y, a, b, length, low, high;
    } cases[] = {
        {Line(1, 2, 3, 1, 0, 0), 2, 3, 2, 0, 2, 2, -GK_LINE_EXTENT, GK_LINE_EXTENT},
        {Circle(2), kPi / 2, 0, 2, 0, kPi, 2 * kPi, 0, 2 * kPi},
        {Ellipse(2, 1), kPi / 2, 0, 1, 0, 2 * kPi, 9.688448220547675, 0, 2 * kPi},
        {quarter, 0.5, kW, kW, 0, 1, kPi / 2, 0, 1},
    };
    for (const Case& c : cases)
    {
        const gk_vector_t p = At(c.curve, c.t);
        EXPECT_NEAR(p.coord[0], c.x, 1e-12) << c.curve;
        EXPECT_NEAR(p.coord[1], c.y, 1e-12) << c.curve;
        EXPECT_NEAR(Length(c.curve, c.a, c.b), c.length, 1e-7) << c.curve;
        gk_interval_t interval{};
        ASSERT_EQ(GK_CURVE_ask_interval(c.curve, &interval), GK_OK);
        EXPECT_EQ(interval.value[0], c.low);
        EXPECT_EQ(interval.value[1], c.high);
        double length = 0;
        // An interval given from high to low is refused; it does not yield a negative length.
        EXPECT_EQ(GK_CURVE_find_length(c.curve, gk_interval_t{{c.b, c.a}}, &length), GK_ERR_curve_length);
    }
    // A bounded curve has no length beyond its interval.
    double length = 0;
    EXPECT_EQ(GK_CURVE_find_length(quarter, gk_interval_t{{0, 2}}, &length), GK_ERR_curve_length);
}

TEST_F(KernelCurves, InconsistentFormsAreRefused)
{
    const double inf = INFINITY;
    // Each form but the last breaks one rule of an otherwise similar curve. The consistent one at
    // the end proves that the refusals are not due to the way Make fills the form.
    const BCurve cases[] = {
        {2, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {3, 2}, {0, 1}},            // sums to 5, not 6
        {2, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {3, 3}, {1, 0}},            // knots decrease
        {2, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {3, 3}, {0, 0}},            // knots repeat
        {2, 3, {0, 0, 0, 1, inf, 0, 2, 0, 0}, {3, 3}, {0, 1}},          // not finite
        {2, 4, {0, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0, 1}, {3, 3}, {0, 1}},   // zero weight
        {0, 3, {0, 0, 0}, {1, 1}, {0, 1}},                              // degree 0
        {1, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {2, 2, 2}, {0, 1, 2}},      // inner knot above the degree
        {2, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {3, 3}, {0, 1}},            // (the consistent one)
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // Starts at -1, which is not 0, so a refused form passes the check below only if the call
        // itself sets the tag to 0.
        gk_tag_t t = -1;
        const gk_code_t expected = i + 1 == std::size(cases) ? GK_OK : GK_ERR_bad_argument;
        EXPECT_EQ(cases[i].Make(t), expected) << i;
        EXPECT_EQ(t != 0, expected == GK_OK) << i;
    }
    // In turn: a radius of 0; a reference direction of unit length that is not perpendicular to
    // the axis, their product being 0.8; and a line whose direction is zero.
    gk_circle_sf_t zero{{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 0};
    gk_circle_sf_t skew{{{{0, 0, 0}}, {{0, 0, 1}}, {{0, 0.6, 0.8}}}, 1};
    gk_line_sf_t still{{{0, 0, 0}}, {{0, 0, 0}}};
    gk_tag_t t = 0;
    EXPECT_EQ(GK_CIRCLE_create(&zero, &t), GK_ERR_bad_argument);
    EXPECT_EQ(GK_CIRCLE_create(&skew, &t), GK_ERR_bad_argument);
    EXPECT_EQ(GK_LINE_create(&still, &t), GK_ERR_bad_argument);
}

TEST_F(KernelCurves, KnotsGoOnlyWhenTheCurveStaysWithinThePrecision)
{
    // The line x = u as a quadratic over 0 0 0 0.5 1 1 1: its inner knot is not needed.
    const BCurve straight{2, 3, {0, 0, 0, 0.25, 0, 0, 0.75, 0, 0, 1, 0, 0}, {3, 1, 3}, {0, 0.5, 1}};
    // Without the inner knot one middle point has to satisfy both halves: 2 * P1 - P0 and 2 * P2 -
    // P3 must agree. For the straight curve both give x = 0.5; here y comes out as 2 from one side
    // and -2 from the other, so the knot cannot go.
    const BCurve bent{2, 3, {0, 0, 0, 0.25, 1, 0, 0.75, -1, 0, 1, 0, 0}, {3, 1, 3}, {0, 0.5, 1}};
    gk_tag_t a = 0, b = 0;
    ASSERT_EQ(straight.Make(a), GK_OK);
    ASSERT_EQ(bent.Make(b), GK_OK);
    const gk_vector_t before = At(a, 0.3);
    int n = 0;
    int* mults = nullptr;
    double* knots = nullptr;
    // Asks for one removal of the knot at index 1. The curve is changed in place, and the knots
    // that remain are handed back: 0 and 1, three times each.
    ASSERT_EQ(GK_BCURVE_remove_knots(a, 1, 1, &n, &mults, &knots), GK_OK);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(mults[0] + mults[1], 6);
    GK_MEMORY_free(mults);
    GK_MEMORY_free(knots);
    EXPECT_NEAR(At(a, 0.3).coord[0], before.coord[0], 1e-12);
    gk_bcurve_sf_t sf{};
    ASSERT_EQ(GK_BCURVE_ask(a, &sf), GK_OK);
    // Removing one knot of a quadratic with four control points takes one of them with it.
    EXPECT_EQ(sf.n_vertices, 3);
    GK_MEMORY_free(sf.vertices);
    GK_MEMORY_free(sf.knot_mult);
    GK_MEMORY_free(sf.knots);

    const gk_vector_t kept = At(b, 0.3);
    EXPECT_EQ(GK_BCURVE_remove_knots(b, 1, 1, &n, &mults, &knots), GK_ERR_knot_removal);
    // Compared exactly: a refused removal must not have touched the curve at all.
    EXPECT_EQ(At(b, 0.3).coord[1], kept.coord[1]);
    EXPECT_EQ(GK_BCURVE_remove_knots(b, 0, 1, &n, &mults, &knots), GK_ERR_bad_argument) << "an end knot";
    EXPECT_EQ(GK_BCURVE_remove_knots(b, 1, 2, &n, &mults, &knots), GK_ERR_bad_argument) << "above its multiplicity";
}

TEST_F(KernelCurves, PointsAreParameterisedAndConicsMeetLines)
{
    const gk_tag_t circle = Circle(2, 1);
    double t = -1;
    EXPECT_EQ(GK_CURVE_parameterise_vector(circle, gk_vector_t{{1, -2, 0}}, &t), GK_OK);
    // The point (1, -2) is straight below the centre (1, 0), three quarters of the way round. The
    // next point is 0.001 further out and counts as off the curve.
    EXPECT_NEAR(t, 1.5 * kPi, 1e-12);
    EXPECT_EQ(GK_CURVE_parameterise_vector(circle, gk_vector_t{{1, -2.001, 0}}, &t), GK_ERR_not_on_curve);

    // A line from the centre through a point off the circle meets it once ahead and once behind.
    const gk_tag_t ray = Line(1, 0, 0, 0, -1, 0);
    int n = 0;
    gk_vector_t* points = nullptr;
    double *onCircle = nullptr, *onLine = nullptr;
    const gk_curve_intersect_o_t o{1, {0, 0, 0}};
    ASSERT_EQ(GK_CURVE_intersect_curve(circle, gk_interval_t{{0, 2 * kPi}}, ray,
                                       gk_interval_t{{-GK_LINE_EXTENT, GK_LINE_EXTENT}}, &o, &n, &points, &onCircle,
                                       &onLine),
              GK_OK);
    ASSERT_EQ(n, 2);
    // The order of the two hits is not assumed; each is judged by its own line parameter. The line
    // runs towards -y, so parameter 2 is the bottom of the circle at 1.5 pi and -2 the top at 0.5
    // pi.
    for (int i = 0; i < n; ++i)
    {
        EXPECT_NEAR(std::fabs(onLine[i]), 2, 1e-12);
        EXPECT_NEAR(onCircle[i], onLine[i] > 0 ? 1.5 * kPi : 0.5 * kPi, 1e-12);
        EXPECT_NEAR(points[i].coord[1], -onLine[i], 1e-12);
    }
    GK_MEMORY_free(points);
    GK_MEMORY_free(onCircle);
    GK_MEMORY_free(onLine);
    // A line out of the conic's plane misses it.
    const gk_tag_t above = Line(1, 0, 1, 0, -1, 0);
    // A miss is a success with a count of 0, not an error code. This line is parallel to the
    // circle's plane, one above it.
    ASSERT_EQ(GK_CURVE_intersect_curve(circle, gk_interval_t{{0, 2 * kPi}}, above, gk_interval_t{{-10, 10}}, &o, &n,
                                       &points, &onCircle, &onLine),
              GK_OK);
    EXPECT_EQ(n, 0);
}

TEST_F(KernelCurves, WireBodiesShareVerticesAtCoincidentEndsAndTakeTheirCurves)
{
    gk_tag_t quarter = 0;
    ASSERT_EQ(kQuarter.Make(quarter), GK_OK);
    // Line (0,1)-(0,2), quarter arc (1,0)-(0,1), half circle (1,0)-(-1,0) round the back: three vertices meet.
    const gk_tag_t curves[] = {Line(0, 1, 0, 0, 1, 0), quarter, Circle(1)};
    const gk_interval_t intervals[] = {{{0, 1}}, {{0, 1}}, {{kPi, 2 * kPi}}};
    const gk_curve_make_wire_body_o_t o = WireOptions();
    gk_tag_t body = 0;
    int n = 0;
    gk_tag_t* edges = nullptr;
    int* index = nullptr;
    // index tells for each edge which of the given curves it came from, so curves and intervals
    // are looked up through it below.
    ASSERT_EQ(GK_CURVE_make_wire_body_2(3, curves, intervals, &o, &body, &n, &edges, &index), GK_OK);
    ASSERT_EQ(n, 3);
    int type = 0, nv = 0;
    gk_tag_t* vertices = nullptr;
    EXPECT_EQ(GK_BODY_ask_type(body, &type), GK_OK);
    EXPECT_EQ(type, GK_BODY_TYPE_wire);
    ASSERT_EQ(GK_BODY_ask_vertices(body, &nv, &vertices), GK_OK);
    // Three curves have six ends, but the two meeting at (0, 1) and the two at (1, 0) share a
    // vertex, which leaves four.
    EXPECT_EQ(nv, 4); // (0,2), (0,1), (1,0), (-1,0)
    GK_MEMORY_free(vertices);
    gk_tag_t lineEnds[2], arcEnds[2];
    GK_EDGE_ask_vertices(edges[0], lineEnds);
    GK_EDGE_ask_vertices(edges[1], arcEnds);
    // The line begins where the arc ends, and that must be the same vertex tag, not two vertices
    // in one place.
    EXPECT_EQ(lineEnds[0], arcEnds[1]);
    for (int k = 0; k < n; ++k)
    {
        gk_tag_t curve = 0;
        gk_interval_t interval{};
        EXPECT_EQ(GK_EDGE_ask_curve(edges[k], &curve), GK_OK);
        EXPECT_EQ(curve, curves[index[k]]);
        EXPECT_EQ(GK_EDGE_find_interval(edges[k], &interval), GK_OK);
        EXPECT_EQ(interval.value[1], intervals[index[k]].value[1]);
    }
    gk_box_t box{};
    ASSERT_EQ(GK_TOPOL_find_box(body, &box), GK_OK);
    // The box holds the lowest x, y, z and then the highest. The half circle's ends are both at y
    // = 0, so a box made from the vertices alone would miss the -1 at its middle.
    EXPECT_NEAR(box.coord[1], -1, 1e-3) << "the half circle bulges below its ends";
    EXPECT_EQ(box.coord[4], 2);

    GK_MEMORY_free(edges);
    GK_MEMORY_free(index);
    // While the body stands its curves can be neither deleted nor put into a second body.
    EXPECT_EQ(GK_ENTITY_delete(curves[0]), GK_ERR_in_use);
    gk_tag_t again = 0;
    EXPECT_EQ(GK_CURVE_make_wire_body_2(1, curves, intervals, &o, &again, &n, &edges, &index), GK_ERR_in_use);
    ASSERT_EQ(GK_ENTITY_delete(body), GK_OK);
    // Starts as true so that the answer must come from the call.
    gk_logical_t live = 1;
    GK_ENTITY_is(curves[2], &live);
    EXPECT_FALSE(live) << "the body's curves go with it";
}

TEST_F(KernelCurves, WireBodiesThatCannotBeMadeChangeNothing)
{
    const gk_tag_t apart[] = {Line(0, 0, 0, 1, 0, 0), Line(0, 5, 0, 1, 0, 0)};
    const gk_interval_t intervals[] = {{{0, 1}}, {{0, 1}}};
    gk_curve_make_wire_body_o_t o = WireOptions();
    o.allow_disjoint = 0;
    gk_tag_t body = 0;
    int n = 0;
    gk_tag_t* edges = nullptr;
    int* index = nullptr;
    EXPECT_EQ(GK_CURVE_make_wire_body_2(2, apart, intervals, &o, &body, &n, &edges, &index), GK_ERR_wire_body);
    EXPECT_EQ(body, 0);
    const gk_interval_t empty[] = {{{1, 1}}, {{0, 1}}};
    // Pieces are allowed again, so that the empty interval of the first curve is the one reason
    // left for the refusal.
    o.allow_disjoint = 1;
    EXPECT_EQ(GK_CURVE_make_wire_body_2(2, apart, empty, &o, &body, &n, &edges, &index), GK_ERR_wire_body);
    // The curves are still free.
    EXPECT_EQ(GK_ENTITY_delete(apart[0]), GK_OK);
}

TEST_F(KernelCurves, AttributesKeepTheirFieldsOnOwnersTheirDefinitionAllows)
{
    const int owners[] = {GK_CLASS_edge};
    const int types[] = {GK_FIELD_TYPE_string, GK_FIELD_TYPE_double};
    const char* names[] = {"style", "width"};
    // Allows the attribute on edges only and gives it two fields, a string at index 0 and doubles
    // at index 1. The arrays the form points to have to live through the create call.
    gk_attdef_sf_2_t sf{"STYLE", GK_ATTDEF_CLASS_common, 1, owners, 2, types, names, 0, nullptr};
    gk_tag_t def = 0, found = 0;
    ASSERT_EQ(GK_ATTDEF_create_2(&sf, &def), GK_OK);
    ASSERT_EQ(GK_ATTDEF_find("STYLE", &found), GK_OK);
    EXPECT_EQ(found, def);

    const gk_tag_t curves[] = {Line(0, 0, 0, 1, 0, 0)};
    const gk_interval_t intervals[] = {{{0, 1}}};
    const gk_curve_make_wire_body_o_t o = WireOptions();
    gk_tag_t body = 0, attrib = 0, first = 0;
    int n = 0;
    gk_tag_t* edges = nullptr;
    int* index = nullptr;
    ASSERT_EQ(GK_CURVE_make_wire_body_2(1, curves, intervals, &o, &body, &n, &edges, &index), GK_OK);
    // The same definition is refused on the body and accepted on its edge.
    EXPECT_EQ(GK_ATTRIB_create_empty(body, def, &attrib), GK_ERR_wrong_class);
    ASSERT_EQ(GK_ATTRIB_create_empty(edges[0], def, &attrib), GK_OK);
    EXPECT_EQ(GK_ATTRIB_set_string(attrib, 0, "dashed"), GK_OK);
    const double width = 3.0;
    EXPECT_EQ(GK_ATTRIB_set_doubles(attrib, 1, 1, &width), GK_OK);
    EXPECT_EQ(GK_ATTRIB_set_ints(attrib, 1, 1, &n), GK_ERR_bad_argument) << "a field of another type";
    EXPECT_EQ(GK_ATTRIB_set_doubles(attrib, 2, 1, &width), GK_ERR_bad_argument) << "no such field";
    // Looks the attribute up from its owner and definition; it must be the very one made above,
    // not a copy.
    ASSERT_EQ(GK_ENTITY_ask_first_attrib(edges[0], def, &first), GK_OK);
    EXPECT_EQ(first, attrib);
    char* text = nullptr;
    double* values = nullptr;
    ASSERT_EQ(GK_ATTRIB_ask_string(attrib, 0, &text), GK_OK);
    EXPECT_STREQ(text, "dashed");
    ASSERT_EQ(GK_ATTRIB_ask_doubles(attrib, 1, &n, &values), GK_OK);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(values[0], 3.0);
    GK_MEMORY_free(text);
    GK_MEMORY_free(values);
    // A definition cannot go while an attribute uses it. Deleting the body takes the edge and its
    // attribute along, and after that the same call succeeds.
    EXPECT_EQ(GK_ENTITY_delete(def), GK_ERR_in_use);
    GK_MEMORY_free(edges);
    GK_MEMORY_free(index);
    ASSERT_EQ(GK_ENTITY_delete(body), GK_OK);
    gk_logical_t live = 1;
    GK_ENTITY_is(attrib, &live);
    EXPECT_FALSE(live);
    EXPECT_EQ(GK_ENTITY_delete(def), GK_OK);
}

TEST_F(KernelCurves, TheTestBoxIsASolidWithItsCorners)
{
    // Sides of 1, 1 and 5 away from the origin, so that mixed-up axes or corners would show in the
    // box compared below.
    const double lower[3] = {-1, 2, 0}, upper[3] = {0, 3, 5};
    gk_tag_t box = 0;
    ASSERT_EQ(GK_TEST_make_box(lower, upper, &box), GK_OK);
    int type = 0, n = 0;
    GK_BODY_ask_type(box, &type);
    EXPECT_EQ(type, GK_BODY_TYPE_solid);
    gk_tag_t* tags = nullptr;
    ASSERT_EQ(GK_BODY_ask_edges(box, &n, &tags), GK_OK);
    EXPECT_EQ(n, 12);
    GK_MEMORY_free(tags);
    // Reuses n and tags, so the edges' array has to be freed before this call overwrites the
    // pointer.
    ASSERT_EQ(GK_BODY_ask_faces(box, &n, &tags), GK_OK);
    EXPECT_EQ(n, 6);
    GK_MEMORY_free(tags);
    gk_box_t b{};
    ASSERT_EQ(GK_TOPOL_find_box(box, &b), GK_OK);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b.coord[i], lower[i]);
        EXPECT_EQ(b.coord[3 + i], upper[i]);
    }
}

namespace
{
// The straight distance between two points, using the three-argument hypot.
double Gap(const gk_vector_t& a, const gk_vector_t& b)
{
    return std::hypot(a.coord[0] - b.coord[0], a.coord[1] - b.coord[1], a.coord[2] - b.coord[2]);
}

// A uniform (unclamped) cubic: its interval is [3, 4] of knots 0..7.
const BCurve kUniformCubic{3, 3, {0, 0, 0, 1, 2, 0, 2, 0, 0, 3, -1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7}};
} // namespace

TEST_F(KernelCurves, BCurveFormsRunOverExactlyTheCurveAndTheInterval)
{
    gk_tag_t cubic = 0, quarter = 0;
    ASSERT_EQ(kUniformCubic.Make(cubic), GK_OK);
    ASSERT_EQ(kQuarter.Make(quarter), GK_OK);
    // Tilted out of the xy plane, centred away from the origin and with unequal radii, so that a
    // form made for the standard position alone would fail.
    gk_ellipse_sf_t tilted{{{{1, 2, 3}}, {{0, 1, 0}}, {{0, 0, 1}}}, 3, 1};
    gk_tag_t ellipse = 0;
    ASSERT_EQ(GK_ELLIPSE_create(&tilted, &ellipse), GK_OK);
    // A conic takes one quadratic piece for up to a quarter turn, and n pieces joined end to end
    // have 2n + 1 control points: 9 for the full circle, 5 for the half and 3 for the 0.9 radians
    // of the ellipse. A high beyond 2 pi is accepted.
    struct Case
    {
        gk_tag_t curve;
        double low, high;
        int degree, vertices; // of the form made
    } cases[] = {
        {Line(1, 2, 3, 0, 0, 1), -1, 2, 1, 2},
        {Circle(2, 1), 0, 2 * kPi, 2, 9},          // four quarter turns
        {Circle(1), 3 * kPi / 2, 5 * kPi / 2, 2, 5}, // across the seam
        {ellipse, 0.3, 1.2, 2, 3},
        {cubic, 3, 4, 3, 4},         // the whole interval: clamped
        {cubic, 3.25, 3.5, 3, 4},    // a part
        {quarter, 0.2, 0.9, 2, 3},
    };
    for (const Case& c : cases)
    {
        gk_tag_t made = 0;
        gk_logical_t exact = 0;
        ASSERT_EQ(GK_CURVE_make_bcurve(c.curve, gk_interval_t{{c.low, c.high}}, 0, 0, 1e-8, &made, &exact), GK_OK);
        EXPECT_EQ(exact, 1);
        gk_bcurve_sf_t sf{};
        ASSERT_EQ(GK_BCURVE_ask(made, &sf), GK_OK);
        EXPECT_EQ(sf.degree, c.degree);
        EXPECT_EQ(sf.n_vertices, c.vertices) << c.low;
        // An end knot repeated degree + 1 times puts the curve's end on the end control point. The
        // first and last knots are the interval asked for, not one rescaled to 0 and 1.
        EXPECT_EQ(sf.knot_mult[0], sf.degree + 1);
        EXPECT_EQ(sf.knot_mult[sf.n_knots - 1], sf.degree + 1);
        EXPECT_EQ(sf.knots[0], c.low);
        EXPECT_EQ(sf.knots[sf.n_knots - 1], c.high);
        GK_MEMORY_free(sf.vertices);
        GK_MEMORY_free(sf.knot_mult);
        GK_MEMORY_free(sf.knots);
        // Ends where the curve's ends are, and every point on the curve.
        EXPECT_LT(Gap(At(made, c.low), At(c.curve, c.low)), 1e-12);
        EXPECT_LT(Gap(At(made, c.high), At(c.curve, c.high)), 1e-12);
        for (int k = 0; k <= 16; ++k)
        {
            // Between the ends a rational arc does not move at the even pace of an angle, so the
            // same parameter may give different points on the two curves. Each of the 17 points is
            // therefore only required to lie on the original.
            const gk_vector_t p = At(made, c.low + (c.high - c.low) * k / 16);
            double t = 0;
            EXPECT_EQ(GK_CURVE_parameterise_vector(c.curve, p, &t), GK_OK) << c.low << " at " << k;
        }
    }
    gk_tag_t made = 0;
    // The cubic begins at 3, so an interval from 2 reaches outside it. The next call has a valid
    // interval and is refused for the 0 where the others pass 1e-8.
    EXPECT_EQ(GK_CURVE_make_bcurve(cubic, gk_interval_t{{2, 4}}, 0, 0, 1e-8, &made, nullptr), GK_ERR_bad_argument);
    EXPECT_EQ(GK_CURVE_make_bcurve(cubic, gk_interval_t{{3, 4}}, 0, 0, 0, &made, nullptr), GK_ERR_bad_argument);
    EXPECT_EQ(made, 0);
}

TEST_F(KernelCurves, ClampingKeepsTheShapeAndEndsOnTheFirstAndLastControlPoints)
{
    gk_tag_t cubic = 0;
    ASSERT_EQ(kUniformCubic.Make(cubic), GK_OK);
    std::vector<gk_vector_t> before;
    // Sampled first because clamping changes the curve in place: nine points from 3 to 4 to
    // compare with afterwards.
    for (int k = 0; k <= 8; ++k)
        before.push_back(At(cubic, 3 + k / 8.0));
    ASSERT_EQ(GK_BCURVE_clamp_knots(cubic, 1), GK_OK);
    gk_bcurve_sf_t sf{};
    ASSERT_EQ(GK_BCURVE_ask(cubic, &sf), GK_OK);
    EXPECT_EQ(sf.n_vertices, 4);
    ASSERT_EQ(sf.n_knots, 2);
    // Eight single knots become two of multiplicity 4, still 4 vertices + degree 3 + 1.
    EXPECT_EQ(sf.knot_mult[0], 4);
    EXPECT_EQ(sf.knots[0], 3);
    EXPECT_EQ(sf.knots[1], 4);
    // Before clamping the curve starts at (P0 + 4 P1 + P2) / 6 = (1, 4/3, 0), away from the
    // control point (0, 0, 0). Afterwards the first control point has to be that start itself.
    const gk_vector_t first{{sf.vertices[0], sf.vertices[1], sf.vertices[2]}};
    EXPECT_LT(Gap(first, before.front()), 1e-12);
    GK_MEMORY_free(sf.vertices);
    GK_MEMORY_free(sf.knot_mult);
    GK_MEMORY_free(sf.knots);
    for (int k = 0; k <= 8; ++k)
        EXPECT_LT(Gap(At(cubic, 3 + k / 8.0), before[static_cast<std::size_t>(k)]), 1e-12);
    EXPECT_EQ(GK_BCURVE_clamp_knots(cubic, 0), GK_ERR_bad_argument);
    EXPECT_EQ(GK_BCURVE_clamp_knots(Line(0, 0, 0, 1, 0, 0), 1), GK_ERR_wrong_class);
}

TEST_F(KernelCurves, OutputVectorsFollowTheDocumentedDensity)
{
    gk_tag_t quarter = 0, cubic = 0;
    ASSERT_EQ(kQuarter.Make(quarter), GK_OK);
    ASSERT_EQ(kUniformCubic.Make(cubic), GK_OK);
    struct Case
    {
        gk_tag_t curve;
        // chord, angle and length limit the steps; zero or a negative value sets no limit. Points
        // are steps + 1: pi / 0.2 = 15.7 gives 16 steps and 17 points. The B-curves take four
        // steps per degree in a span, 8 for the quarter and 12 for the cubic.
        double low, high, chord, angle, length;
        int points;
    } cases[] = {
        {Line(0, 0, 0, 1, 0, 0), 0, 4, 0, 0, 0, 2},
        {Line(0, 0, 0, 1, 0, 0), 0, 4, 0, 0, 1, 5},       // steps no longer than 1
        {Circle(1), 0, 2 * kPi, 0, 0, 0, 21},             // pi / 10 a step
        {Circle(1), 0, kPi, -0.1, 0.2, -1.0, 17},         // ceil(pi / 0.2) steps
        {quarter, 0, 1, 0, 0, 0, 9},                      // one span of degree 2
        {cubic, 3, 4, 0, 0, 0, 13},
        {Circle(1), 0, kPi, 1e-3, 2, 0, 65},              // two steps, each halved 5 times for the chord
    };
    // In the chord case an angle of 2 gives 2 steps. Four halvings leave steps of pi / 32, which
    // stray 1 - cos(pi / 64) = 0.0012 from the arc, over 0.001; the fifth brings that to 0.0003,
    // with 64 steps and 65 points.
    for (const Case& c : cases)
    {
        int n = 0;
        gk_vector_t* vectors = nullptr;
        double* parameters = nullptr;
        ASSERT_EQ(GK_CURVE_output_vectors(c.curve, gk_interval_t{{c.low, c.high}}, 0, c.chord, c.angle, c.length, &n,
                                          &vectors, &parameters),
                  GK_OK);
        EXPECT_EQ(n, c.points) << c.low << " " << c.high << " " << c.chord;
        ASSERT_GE(n, 2);
        // The ends are compared exactly: the last parameter has to be the given high, not a sum of
        // steps that nearly reaches it.
        EXPECT_EQ(parameters[0], c.low);
        EXPECT_EQ(parameters[n - 1], c.high);
        for (int i = 0; i < n; ++i)
            EXPECT_LT(Gap(vectors[i], At(c.curve, parameters[i])), 1e-15);
        GK_MEMORY_free(vectors);
        GK_MEMORY_free(parameters);
    }
    int n = 0;
    gk_vector_t* vectors = nullptr;
    // The cubic's knots begin at 0 but its interval only at 3, so this one is out of range.
    EXPECT_EQ(GK_CURVE_output_vectors(cubic, gk_interval_t{{0, 4}}, 0, 0, 0, 0, &n, &vectors, nullptr),
              GK_ERR_bad_argument);
    // A length of 1 in steps of 1e-12 would need about 1e12 points. Neither refusal may leave an
    // array behind, hence the null check after both.
    EXPECT_EQ(GK_CURVE_output_vectors(Line(0, 0, 0, 1, 0, 0), gk_interval_t{{0, 1}}, 0, 0, 0, 1e-12, &n, &vectors,
                                      nullptr),
              GK_ERR_bad_argument); // more points than the kernel hands out
    EXPECT_EQ(vectors, nullptr);
}
