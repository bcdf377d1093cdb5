/*
 * Checks how the writer turns circles, ellipses, lines, polylines and B-splines into runs of
 * sampled points. A sampler appends scaled x, y, z values to the caller's array, raises the
 * running point count and ends its run with a break equal to that count, so several curves can
 * share the same arrays. One table lists curves that must produce points or an empty run, another
 * lists input that must be reported and append nothing, and a test between them pins circle points
 * exactly. The fixture makes sure that a geometry kernel session is running first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WriterSupport.h"
#include "gelmorite/gk.h"

using namespace varnel60;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using writer_test::WriterFixture;

namespace
{
const double kPi = 3.14159265358979323846;

// Asking for the precision serves as a probe: the answer "not started" means that a session has to
// be opened. Nothing here closes it, so later tests in the same process find it running and skip
// the start.
class CurveSampling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        double precision = 0;
        if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
        {
            gk_session_start_o_t o{};
            o.version = 1;
            ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
        }
    }
};

template <typename T> Array<T> Values(std::initializer_list<T> values)
{
    Array<T> out;
    for (T v : values)
        out.Append(v);
    return out;
}

// Builds a curve of degree 2. Dimension 4 makes it rational, with the weight as the fourth number.
// Knots are distinct values with multiplicities: {0, 1} with {3, 3} stands for 0, 0, 0, 1, 1, 1,
// the six knots that three vertices need (3 + degree 2 + 1).
std::unique_ptr<BSplineCurve> Spline(int dimension, std::initializer_list<double> vertices,
                                     std::initializer_list<double> knots, std::initializer_list<int> mults)
{
    auto curve = std::make_unique<BSplineCurve>();
    curve->SetId(String("bs1"));
    curve->SetDegree(2);
    curve->SetDimension(dimension);
    curve->SetIsRational(dimension == 4);
    curve->SetVertices(Values(vertices));
    curve->SetKnots(Values(knots));
    curve->SetKnotMultiplicities(Values(mults));
    return curve;
}
} // namespace

TEST_F(CurveSampling, EachKindAppendsItsRunAndOneBreak)
{
    WriterFixture f;
    rynadapter::RYNWriter& w = *f.writer;
    const double h = std::sqrt(0.5);
    struct Case
    {
        const char* what;
        std::function<Result(Array<double>&, Array<int>&, int&)> sample;
        std::size_t points;          // appended
        std::vector<double> first;   // the first point appended, when any
        std::vector<double> sixth;   // the sixth, when asked
        std::vector<double> last;
        int severity;                // of the result's worst error, 0 for none
    };
    const std::vector<Case> cases = {
        {"full circle",
         [&](auto& p, auto& b, int& n)
         {
             // A full circle starts on its Y axis and runs towards X in 20 steps of 18 degrees,
             // plus a closing copy of the first point, hence 21. The sixth point is 5 * 18 = 90
             // degrees on, at X.
             Circle c;
             c.SetOrigin(Vector(0, 0, 0));
             c.SetRadius(1);
             return w.SampleCircle(1000, &c, p, b, n);
         },
         21, {0, 1000, 0}, {1000, 0, 0}, {0, 1000, 0}, 0},
        {"circle in a tilted plane",
         [&](auto& p, auto& b, int& n)
         {
             Circle c;
             c.SetOrigin(Vector(0, 0, 0));
             c.SetXAxis(Vector(0, 1, 0));
             // The local Y axis is Z cross X, (1, 0, 0) x (0, 1, 0) = (0, 0, 1). So the run starts
             // at (0, 0, 1000) and its sixth point lies on the local X axis, at (0, 1000, 0).
             c.SetZAxis(Vector(1, 0, 0));
             c.SetRadius(1);
             return w.SampleCircle(1000, &c, p, b, n);
         },
         21, {0, 0, 1000}, {0, 1000, 0}, {0, 0, 1000}, 0},
        {"arc across the seam",
         [&](auto& p, auto& b, int& n)
         {
             Circle c;
             c.SetOrigin(Vector(0, 0, 0));
             c.SetRadius(1);
             // The start parameter is larger than the end, so the arc passes the seam at 0 on its
             // half turn from -Y to +Y. Unlike a full circle, it begins at its start parameter.
             c.SetStartT(3 * kPi / 2);
             c.SetEndT(kPi / 2);
             return w.SampleCircle(1000, &c, p, b, n);
         },
         17, {0, -1000, 0}, {}, {0, 1000, 0}, 0},
        {"ellipse",
         [&](auto& p, auto& b, int& n)
         {
             Ellipse e;
             e.SetOrigin(Vector(0, 0, 0));
             e.SetMajorRadius(2);
             e.SetMinorRadius(1);
             return w.SampleEllipse(1, &e, p, b, n);
         },
         21, {0, 1, 0}, {2, 0, 0}, {0, 1, 0}, 0},
        {"line",
         [&](auto& p, auto& b, int& n)
         {
             Line l;
             l.SetOrigin(Vector(1, 2, 3));
             // The direction is used at its full length: z ends at 3 + 2 * 3 = 9, scaled by 10 to
             // 90. A unit direction would give 50.
             l.SetDirection(Vector(0, 0, 3));
             l.SetStartT(0);
             l.SetEndT(2);
             return w.SampleLine(10, &l, p, b, n);
         },
         2, {10, 20, 30}, {}, {10, 20, 90}, 0},
        {"line without parameters",
         [&](auto& p, auto& b, int& n)
         {
             Line l;
             l.SetOrigin(Vector(1, 2, 3));
             // With no parameters set, both points fall on the origin and an error of severity 1
             // is added, but the run is kept.
             l.SetDirection(Vector(0, 0, 3));
             return w.SampleLine(1, &l, p, b, n);
         },
         2, {1, 2, 3}, {}, {1, 2, 3}, 1},
        {"closed polyline of 2D points",
         [&](auto& p, auto& b, int& n)
         {
             PolyLine l;
             l.SetDimension(2);
             // The missing z is filled with 0, and closing the line adds a copy of the first
             // point: 4 + 1 = 5.
             l.SetPoints(Values({0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0}));
             l.SetClosed(true);
             return w.SamplePolyLine(2, &l, p, b, n);
         },
         5, {0, 0, 0}, {}, {0, 0, 0}, 0},
        {"empty polyline",
         [&](auto& p, auto& b, int& n)
         {
             PolyLine l;
             l.SetDimension(3);
             // An empty polyline is reported with severity 1, yet still gets its break, which then
             // equals the count from before.
             l.SetPoints(Array<double>());
             return w.SamplePolyLine(1, &l, p, b, n);
         },
         0, {}, {}, {}, 1},
        {"rational quarter",
         [&](auto& p, auto& b, int& n)
         {
             // A quarter of the unit circle. The middle vertex is (1, 1, 0) with weight h, stored
             // with its coordinates already multiplied by the weight.
             auto s = Spline(4, {1, 0, 0, 1, h, h, 0, h, 0, 1, 0, 1}, {0, 1}, {3, 3});
             return w.SampleBSplineCurve(1000, s.get(), p, b, n);
         },
         9, {1000, 0, 0}, {}, {0, 1000, 0}, 0},
    };
    for (const Case& c : cases)
    {
        // The arrays start with one foreign point and its break, so a sampler that clears them or
        // counts from zero is caught.
        Array<double> points = Values({7.0, 7.0, 7.0});
        Array<int> breaks = Values({1});
        int count = 1;
        const Result result = c.sample(points, breaks, count);
        int severity = 0;
        for (const varnel_api::Error& e : result.Errors())
            severity = std::max(severity, e.severity);
        EXPECT_EQ(severity, c.severity) << c.what;
        // Must be fatal, because the lambdas below index the array on the strength of this count.
        ASSERT_EQ(points.Count(), 3 + 3 * c.points) << c.what;
        EXPECT_EQ(count, 1 + static_cast<int>(c.points)) << c.what;
        ASSERT_EQ(breaks.Count(), 2u) << c.what;
        EXPECT_EQ(breaks[1], count) << c.what;
        const auto at = [&](std::size_t i) { return std::vector<double>{points[3 + 3 * i], points[4 + 3 * i], points[5 + 3 * i]}; };
        const auto near = [&](const std::vector<double>& a, const std::vector<double>& b)
        {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)], 1e-9) << c.what;
        };
        if (!c.first.empty())
            near(at(0), c.first);
        if (!c.sixth.empty())
            near(at(5), c.sixth);
        // The empty check also guards the subtraction: points is unsigned, and 0 - 1 would wrap
        // round.
        if (!c.last.empty())
            near(at(c.points - 1), c.last);
    }
}

// Compares without tolerance, so the expected values repeat the same order of operations;
// regrouping them could change the last bits. The table's entries run from 0 to 1 and are mapped
// to centre minus radius up to centre plus radius. For x that is 0.6545085 + 0.25 - 0.5 =
// 0.4045085, times 1000.
TEST_F(CurveSampling, TheDefaultAxesGiveTheTablesPointsExactly)
{
    WriterFixture f;
    Circle c;
    c.SetOrigin(Vector(0.25, -1, 2));
    c.SetRadius(0.5);
    c.SetXAxis(Vector(1, 0, 0));
    c.SetZAxis(Vector(0, 0, 1));
    Array<double> points;
    Array<int> breaks;
    int count = 0;
    ASSERT_TRUE(f.writer->SampleCircle(1000, &c, points, breaks, count).Ok());
    // The second pair of the table, by the table's own arithmetic.
    EXPECT_EQ(points[3], ((0.5 * 0.6545085 * 2 + 0.25) - 0.5) * 1000);
    EXPECT_EQ(points[4], ((0.5 * 0.97552824 * 2 + -1) - 0.5) * 1000);
    EXPECT_EQ(points[5], 2 * 1000.0);
}

// Wrong counts and dimensions are reported with reasons of their own. Decreasing knots and a NaN
// vertex have matching counts, and their errors name the kernel call that refused them. In each
// row the three outputs must stay as they were.
TEST_F(CurveSampling, BadCurvesAppendNothingAndSayWhy)
{
    WriterFixture f;
    rynadapter::RYNWriter& w = *f.writer;
    struct Case
    {
        const char* what;
        std::function<Result(Array<double>&, Array<int>&, int&)> sample;
        const char* text; // in the error
        int breaks;       // appended: a refused arc still ends its run
    };
    const std::vector<Case> cases = {
        {"too few vertices",
         [&](auto& p, auto& b, int& n)
         {
             // Two vertices, where degree 2 needs at least three.
             auto s = Spline(3, {0, 0, 0, 1, 0, 0}, {0, 1}, {3, 3});
             return w.SampleBSplineCurve(1, s.get(), p, b, n);
         },
         "Conversion of BSpline failed: id=bs1 reason=too few vertices", 0},
        {"knots and multiplicities disagree",
         [&](auto& p, auto& b, int& n)
         {
             auto s = Spline(3, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, 2}, {3, 3});
             return w.SampleBSplineCurve(1, s.get(), p, b, n);
         },
         "reason=knots and multiplicities differ", 0},
        {"dimension 0",
         [&](auto& p, auto& b, int& n)
         {
             auto s = Spline(0, {0, 0, 0}, {0, 1}, {3, 3});
             return w.SampleBSplineCurve(1, s.get(), p, b, n);
         },
         "reason=the vertex dimension", 0},
        {"refused by the kernel",
         [&](auto& p, auto& b, int& n)
         {
             auto s = Spline(3, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {1, 0}, {3, 3}); // knots decrease
             return w.SampleBSplineCurve(1, s.get(), p, b, n);
         },
         "reason=GK_BCURVE_create failed", 0},
        {"NaN vertex",
         [&](auto& p, auto& b, int& n)
         {
             auto s = Spline(3, {0, 0, 0, NAN, 0, 0, 2, 0, 0}, {0, 1}, {3, 3});
             return w.SampleBSplineCurve(1, s.get(), p, b, n);
         },
         "reason=GK_BCURVE_create failed", 0},
        {"NaN polyline",
         [&](auto& p, auto& b, int& n)
         {
             PolyLine l;
             l.SetDimension(3);
             // NAN is a float, so the type is named here; deducing it from floats mixed with
             // doubles would not compile.
             l.SetPoints(Values<double>({0.0, 0.0, 0.0, 1.0, NAN, 0.0}));
             return w.SamplePolyLine(1, &l, p, b, n);
         },
         "not finite", 0},
        {"polyline of dimension 4",
         [&](auto& p, auto& b, int& n)
         {
             PolyLine l;
             // Dimension 4 is accepted for splines, where the fourth number is a weight, but not
             // for polylines.
             l.SetDimension(4);
             l.SetPoints(Values({0.0, 0.0, 0.0, 1.0}));
             return w.SamplePolyLine(1, &l, p, b, n);
         },
         "dimension 4", 0},
        {"infinite ellipse centre",
         [&](auto& p, auto& b, int& n)
         {
             Ellipse e;
             e.SetOrigin(Vector(INFINITY, 0, 0));
             e.SetMajorRadius(2);
             e.SetMinorRadius(1);
             return w.SampleEllipse(1, &e, p, b, n);
         },
         "not finite", 0},
        {"circle without centre",
         [&](auto& p, auto& b, int& n)
         {
             // The origin is deliberately left unset.
             Circle c;
             c.SetRadius(1);
             return w.SampleCircle(1, &c, p, b, n);
         },
         "", 0},
    };
    for (const Case& c : cases)
    {
        Array<double> points;
        Array<int> breaks;
        int count = 0;
        const Result result = c.sample(points, breaks, count);
        ASSERT_FALSE(result.Errors().IsEmpty()) << c.what;
        // A row with an empty text demands just that some error exists: its severity is compared
        // with itself, and the search for an empty string succeeds at once.
        EXPECT_EQ(result.Errors()[0].severity, c.text[0] ? 2 : result.Errors()[0].severity) << c.what;
        EXPECT_NE(result.Errors()[0].text.ToUTF8().find(c.text), std::string::npos)
            << c.what << ": " << result.Errors()[0].text.ToUTF8();
        EXPECT_EQ(points.Count(), 0u) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(breaks.Count(), static_cast<std::size_t>(c.breaks)) << c.what;
    }
    // An arc of no radius is refused by the kernel: only its break.
    Circle arc;
    arc.SetOrigin(Vector(0, 0, 0));
    arc.SetRadius(0);
    arc.SetStartT(0);
    Array<double> points;
    Array<int> breaks;
    // A nonzero start shows that the lone break repeats the count passed in. No point is added and
    // the result is still Ok, unlike in the rows above.
    int count = 3;
    EXPECT_TRUE(w.SampleCircle(1, &arc, points, breaks, count).Ok());
    EXPECT_EQ(points.Count(), 0u);
    ASSERT_EQ(breaks.Count(), 1u);
    EXPECT_EQ(breaks[0], 3);
    EXPECT_TRUE(w.SampleLine(1, nullptr, points, breaks, count).Ok());
    EXPECT_EQ(breaks.Count(), 1u) << "a null curve appends nothing";
}
