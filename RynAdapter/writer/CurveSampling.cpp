// Curves as runs of points for polylines: B-curves and arcs sampled by the kernel, full circles and
// ellipses from a fixed table, lines and polylines as they stand.
#include <cmath>
#include <vector>

#include "gelmorite/gk.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// One full turn in radians, which SampleCircle adds to an end parameter that lies before the
// start.
const double kTwoPi = 6.283185307179586;

// (1 + cos t) / 2 and (1 + sin t) / 2, clockwise from the top in steps of 18 degrees, closed.
const double kUnitCircle[21][2] = {
    {0.5, 1.0},          {0.6545085, 0.97552824}, {0.7938926, 0.9045085},  {0.9045085, 0.7938926},
    {0.97552824, 0.6545085}, {1.0, 0.5},          {0.97552824, 0.3454915}, {0.9045085, 0.20610738},
    {0.7938926, 0.0954915},  {0.6545085, 0.02447173}, {0.5, 0.0},          {0.3454915, 0.02447173},
    {0.20610738, 0.0954915}, {0.0954915, 0.20610738}, {0.02447173, 0.3454915}, {0.0, 0.5},
    {0.02447173, 0.6545085}, {0.0954915, 0.7938926},  {0.20610738, 0.9045085}, {0.3454915, 0.97552824},
    {0.5, 1.0},
};

// Points of one curve, appended to the caller's arrays only when all of them are finite.
struct Run
{
    // Three values for each point, x, y, z in turn, so the number of points is the size divided by
    // 3.
    std::vector<double> xyz;
    void Add(double x, double y, double z) { xyz.insert(xyz.end(), {x, y, z}); }
    bool Finite() const
    {
        for (double v : xyz)
            if (!std::isfinite(v))
                return false;
        return true;
    }
};

// One bad value leaves points, breaks and count as they were, which keeps the three in step. Each
// break is the running number of points at the end of a curve: with count at 21, a run of 2 points
// adds the break 23, and the next curve starts at point 23. An empty run passes the test and
// repeats the current count as its break.
Result Append(const Run& run, const varnel_api::Object* curve, Array<double>& points, Array<int>& breaks,
              int& count)
{
    Result result;
    if (!run.Finite())
    {
        result.AddError(1, 2, ObjectLabel(curve) + String(" has coordinates that are not finite; it was left out"));
        return result;
    }
    for (double v : run.xyz)
        points.Append(v);
    count += static_cast<int>(run.xyz.size() / 3);
    breaks.Append(count);
    return result;
}

// The plane of a circle or ellipse: its own axes when it has some other than the node's, else none.
struct Plane
{
    // While this is false the three vectors hold the default axes, so they can be used in either
    // case, as SampleCircle does.
    bool own = false;
    Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

Plane PlaneOf(const PlaneCurve* curve)
{
    Plane plane;
    Vector x(1, 0, 0), z(0, 0, 1);
    if (curve->HasXAxis())
        x = curve->GetXAxis();
    if (curve->HasZAxis())
        z = curve->GetZAxis();
    const bool standard = x[0] == 1 && x[1] == 0 && x[2] == 0 && z[0] == 0 && z[1] == 0 && z[2] == 1;
    if (standard || !z.Normalise())
        return plane;
    // The x axis is made square to z; one along z leaves the curve in the node's axes.
    const double along = x[0] * z[0] + x[1] * z[1] + x[2] * z[2];
    // Takes out the part of x that lies along z: for z (0, 0, 1) and x (1, 0, 1), along is 1 and
    // what remains is (1, 0, 0).
    Vector inPlane(x[0] - along * z[0], x[1] - along * z[1], x[2] - along * z[2]);
    if (!inPlane.Normalise())
        return plane;
    plane.own = true;
    plane.x = inPlane;
    plane.z = z;
    // This is z cross x, which completes a right-handed set: z (0, 0, 1) and x (0, 1, 0) give y
    // (-1, 0, 0).
    plane.y = Vector(z[1] * inPlane[2] - z[2] * inPlane[1], z[2] * inPlane[0] - z[0] * inPlane[2],
                     z[0] * inPlane[1] - z[1] * inPlane[0]);
    return plane;
}

// The table's 21 points around the centre with the two radii, in the curve's plane.
Run TablePoints(const Vector& centre, double rx, double ry, const Plane& plane, double scale)
{
    // Table values run from 0 to 1, so each is multiplied by twice the radius and moved back by
    // one radius. With radius 2 and centre x at 10, the value 0.5 gives 10 and 1.0 gives 12. The
    // scale is applied last, to centre and radius alike.
    Run run;
    for (const auto& pair : kUnitCircle)
    {
        if (!plane.own)
        {
            run.Add(((rx * pair[0] * 2 + centre[0]) - rx) * scale, ((ry * pair[1] * 2 + centre[1]) - ry) * scale,
                    centre[2] * scale);
            continue;
        }
        const double u = rx * pair[0] * 2 - rx, v = ry * pair[1] * 2 - ry;
        run.Add((centre[0] + u * plane.x[0] + v * plane.y[0]) * scale,
                (centre[1] + u * plane.x[1] + v * plane.y[1]) * scale,
                (centre[2] + u * plane.x[2] + v * plane.y[2]) * scale);
    }
    return run;
}

String BSplineFailure(const BSplineCurve* curve, const String& reason)
{
    return String("Conversion of BSpline failed: id=") + curve->GetId() + String(" reason=") + reason;
}

String KernelFailure(const char* call, int code)
{
    return String(call) + String::Format(" failed (code %d)", code);
}
} // namespace

// Checks the curve's data, builds a temporary kernel curve, samples it over its whole interval and
// scales the points afterwards. A null curve gives an Ok result and adds no break.
Result RYNWriter::SampleBSplineCurve(double scale, BSplineCurve* curve, Array<double>& points, Array<int>& breaks,
                                     int& count)
{
    Result result;
    if (!curve)
        return result;
    const int degree = curve->GetDegree(), dimension = curve->GetDimension();
    const bool rational = curve->GetIsRational();
    const Array<double> vertices = curve->GetVertices();
    const Array<double> knots = curve->GetKnots();
    const Array<int> multiplicities = curve->GetKnotMultiplicities();
    // The counts must agree before the kernel sees them.
    long long sum = 0;
    // Summed in a wider type, so large multiplicities cannot wrap round to the expected total.
    for (int m : multiplicities)
        sum += m;
    const int n = dimension > 0 ? static_cast<int>(vertices.Count() / static_cast<std::size_t>(dimension)) : 0;
    const char* reason = nullptr;
    // The order of the tests matters: once the dimension is known to be 3 or 4, the remainder
    // below cannot divide by zero. As an example of the last test, degree 3 with 4 vertices needs
    // a sum of 4 + 3 + 1 = 8, which two knots of multiplicity 4 supply.
    if (dimension != (rational ? 4 : 3))
        reason = "the vertex dimension must be 3, or 4 when rational";
    else if (vertices.Count() % static_cast<std::size_t>(dimension) != 0)
        reason = "the vertex values are not a whole number of vertices";
    else if (knots.Count() != multiplicities.Count())
        reason = "knots and multiplicities differ in number";
    else if (degree < 1 || n < degree + 1)
        reason = "too few vertices for the degree";
    else if (sum != static_cast<long long>(n) + degree + 1)
        reason = "the multiplicities do not add up to vertices + degree + 1";
    if (reason)
    {
        result.AddError(1, 2, BSplineFailure(curve, String(reason)));
        return result;
    }
    // The standard form only points into these vectors, so they must stay alive and unchanged
    // until GK_BCURVE_create has returned.
    std::vector<double> vertexValues(vertices.begin(), vertices.end()), knotValues(knots.begin(), knots.end());
    std::vector<int> multValues(multiplicities.begin(), multiplicities.end());
    gk_bcurve_sf_t sf{};
    sf.degree = degree;
    sf.n_vertices = n;
    sf.vertex_dim = dimension;
    sf.is_rational = rational;
    sf.vertices = vertexValues.data();
    sf.form = GK_BCURVE_FORM_unset;
    sf.n_knots = static_cast<int>(knotValues.size());
    sf.knot_mult = multValues.data();
    sf.knots = knotValues.data();
    sf.knot_type = GK_BCURVE_KNOT_TYPE_unset;
    sf.is_periodic = curve->GetIsPeriodic();
    sf.is_closed = curve->GetIsClosed();
    sf.self_intersecting = GK_BCURVE_SELF_INT_unknown;

    // The kernel's error handler never raises: each call's code is the test.
    gk_tag_t made = 0;
    gk_interval_t interval{};
    int n_vectors = 0;
    gk_vector_t* vectors = nullptr;
    double* parameters = nullptr;
    const char* failed = nullptr;
    // Each call runs only if the one before it succeeded, so failed and code describe the first
    // call that went wrong.
    int code = GK_BCURVE_create(&sf, &made);
    if (code != GK_OK)
        failed = "GK_BCURVE_create";
    else if ((code = GK_CURVE_ask_interval(made, &interval)) != GK_OK)
        failed = "GK_CURVE_ask_interval";
    else if ((code = GK_CURVE_output_vectors(made, interval, 0, 0.0, 0.0, 0.0, &n_vectors, &vectors, &parameters)) !=
             GK_OK)
        failed = "GK_CURVE_output_vectors";
    // The curve is deleted on success and on failure. The sampled vectors are memory of their own
    // and are still read below.
    if (made)
        GK_ENTITY_delete(made);
    GK_MEMORY_free(parameters);
    if (failed)
    {
        GK_MEMORY_free(vectors);
        result.AddError(code, 2, BSplineFailure(curve, KernelFailure(failed, code)));
        return result;
    }
    Run run;
    for (int i = 0; i < n_vectors; ++i)
        run.Add(vectors[i].coord[0] * scale, vectors[i].coord[1] * scale, vectors[i].coord[2] * scale);
    GK_MEMORY_free(vectors);
    return Append(run, curve, points, breaks, count);
}

// A circle with neither a start nor an end parameter comes from the table; with either one it is
// an arc for the kernel. A failure to read the origin is returned before anything is appended.
Result RYNWriter::SampleCircle(double scale, Circle* curve, Array<double>& points, Array<int>& breaks, int& count)
{
    Result result;
    if (!curve)
        return result;
    Vector centre;
    result = curve->GetOrigin(centre);
    if (!result.Ok())
        return result;
    const double r = curve->GetRadius();
    const Plane plane = PlaneOf(curve);
    if (!curve->HasEndT() && !curve->HasStartT())
        return Append(TablePoints(centre, r, r, plane, scale), curve, points, breaks, count);

    // Centre and radius are scaled before sampling, unlike in SampleBSplineCurve, so the sampled
    // points must not be scaled again.
    gk_circle_sf_t sf{};
    for (int i = 0; i < 3; ++i)
    {
        sf.basis.location.coord[i] = centre[i] * scale;
        sf.basis.axis.coord[i] = plane.z[i];
        sf.basis.ref_direction.coord[i] = plane.x[i];
    }
    sf.radius = r * scale;
    Run run;
    gk_tag_t circle = 0;
    if (GK_CIRCLE_create(&sf, &circle) == GK_OK && circle)
    {
        gk_interval_t interval{};
        GK_CURVE_ask_interval(circle, &interval);
        // A parameter that is not set keeps the bound from the kernel's own interval, so an arc
        // may give only one of its ends.
        if (curve->HasStartT())
            interval.value[0] = curve->GetStartT();
        if (curve->HasEndT())
            interval.value[1] = curve->GetEndT();
        // An arc that passes the seam needs its end moved on by a turn: start 5.5 and end 1.0 give
        // an end of about 7.283, and the range runs forward.
        if (interval.value[0] > interval.value[1])
            interval.value[1] += kTwoPi;
        int n = 0;
        gk_vector_t* vectors = nullptr;
        if (GK_CURVE_output_vectors(circle, interval, 0, -0.1, 0.2, -1.0, &n, &vectors, nullptr) == GK_OK)
            for (int i = 0; i < n; ++i)
                run.Add(vectors[i].coord[0], vectors[i].coord[1], vectors[i].coord[2]);
        GK_MEMORY_free(vectors);
        GK_ENTITY_delete(circle);
    }
    // A circle the kernel refuses still ends its (empty) run.
    return Append(run, curve, points, breaks, count);
}

// The major radius lies along the x axis of the curve's plane and the minor along y. No kernel
// curve is made.
Result RYNWriter::SampleEllipse(double scale, Ellipse* curve, Array<double>& points, Array<int>& breaks, int& count)
{
    if (!curve)
        return Result();
    Vector centre;
    curve->GetOrigin(centre);
    return Append(TablePoints(centre, curve->GetMajorRadius(), curve->GetMinorRadius(), PlaneOf(curve), scale), curve,
                  points, breaks, count);
}

// The ends are origin + t * direction. The direction is not normalised, so t counts in lengths of
// that vector: origin (1, 0, 0), direction (0, 2, 0), t from 0 to 3 and scale 10 give (10, 0, 0)
// and (10, 60, 0).
Result RYNWriter::SampleLine(double scale, Line* curve, Array<double>& points, Array<int>& breaks, int& count)
{
    Result result;
    if (!curve)
        return result;
    Vector origin, direction;
    result = curve->GetOrigin(origin);
    if (!result.Ok())
        return result;
    result = curve->GetDirection(direction);
    if (!result.Ok())
        return result;
    // This message does not stop the conversion; the line is still appended, and the message is
    // merged with what Append reports.
    if (!curve->HasStartT() || !curve->HasEndT())
        result.AddError(1, 1, ObjectLabel(curve) + String(" has no start or end parameter; 0 stands for it"));
    const double t0 = curve->GetStartT(), t1 = curve->GetEndT();
    Run run;
    for (double t : {t0, t1})
        run.Add((origin[0] + t * direction[0]) * scale, (origin[1] + t * direction[1]) * scale,
                (origin[2] + t * direction[2]) * scale);
    result.Merge(Append(run, curve, points, breaks, count));
    return result;
}

Result RYNWriter::SamplePolyLine(double scale, PolyLine* curve, Array<double>& points, Array<int>& breaks, int& count)
{
    Result result;
    if (!curve)
        return result;
    Array<double> values;
    result = curve->GetPoints(values);
    if (!result.Ok())
        return result;
    const int d = curve->GetDimension();
    if (d != 2 && d != 3)
    {
        result.AddError(1, 2,
                        ObjectLabel(curve) + String::Format(" has points of dimension %d; only 2 and 3 are taken", d));
        return result;
    }
    // Only whole points are taken: 7 values of dimension 3 give 2 points, and the last value is
    // dropped.
    const std::size_t n = values.Count() / static_cast<std::size_t>(d);
    Run run;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double* p = &values[i * static_cast<std::size_t>(d)];
        run.Add(p[0] * scale, p[1] * scale, d == 3 ? p[2] * scale : 0.0);
    }
    // Closing repeats the first point, so a closed triangle has 4 points. The test of n keeps an
    // empty polyline from reading a first point it does not have.
    if (curve->GetClosed() && n > 0)
        run.Add(run.xyz[0], run.xyz[1], run.xyz[2]);
    // Six values make two points. A shorter run is reported but still appended, so it gets its
    // break like the others.
    if (run.xyz.size() < 6)
        result.AddError(1, 1, ObjectLabel(curve) + String(" has fewer than two points"));
    result.Merge(Append(run, curve, points, breaks, count));
    return result;
}

} // namespace rynadapter
