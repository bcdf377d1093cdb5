// Lines, circles, ellipses and B-curves: making, asking, evaluating, measuring, knot removal.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Geometry.h"

namespace gelmorite
{
namespace
{
double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
bool Finite(const double* v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}
// The vector is later stored as given, not normalised, so a length error of up to 1e-9 stays in
// the entity.
bool Unit(const gk_vector_t& v)
{
    return Finite(v.coord, 3) && std::fabs(std::sqrt(Dot(v.coord, v.coord)) - 1.0) <= 1e-9;
}
void Put(Entity& e, const gk_vector_t& v)
{
    e.values.insert(e.values.end(), v.coord, v.coord + 3);
}
// Nothing is appended until all checks pass. Then centre, axis and reference direction fill values
// 0 to 8, and the callers put the radii at 9 and 10. A failure sets why and returns false through
// the comma operator.
bool Basis(const gk_axis_set_t& b, Entity& e, const char*& why)
{
    if (!Finite(b.location.coord, 3) || !Unit(b.axis) || !Unit(b.ref_direction))
        return (why = "finite centre and unit axis and reference direction expected"), false;
    if (std::fabs(Dot(b.axis.coord, b.ref_direction.coord)) > 1e-9)
        return (why = "the reference direction must be at right angles to the axis"), false;
    Put(e, b.location);
    Put(e, b.axis);
    Put(e, b.ref_direction);
    return true;
}

// Point on a conic: centre + a cos t * ref + b sin t * (axis x ref).
void EvalConic(const Entity& e, double a, double b, double t, double p[3])
{
    // c + 3 is the axis and c + 6 the reference direction. With axis z and reference x, t = pi / 2
    // gives the centre plus b along y.
    const double* c = e.values.data();
    double y[3];
    Cross(c + 3, c + 6, y);
    for (int i = 0; i < 3; ++i)
        p[i] = c[i] + a * std::cos(t) * c[6 + i] + b * std::sin(t) * y[i];
}

// de Boor in homogeneous coordinates over the full knot vector.
void EvalHomogeneous(int degree, const std::vector<double>& U, const std::vector<double>& P, double t,
                     double out[4])
{
    const int n = static_cast<int>(P.size() / 4);
    // The search stops at n - 1, so the end of the interval is evaluated in the last span instead
    // of running past it. A t outside the interval extends the polynomial of the first or last
    // span.
    int span = degree;
    while (span < n - 1 && U[static_cast<std::size_t>(span) + 1] <= t)
        ++span;
    // Only degree + 1 points act on one span. For degree 1, knots 0 0 1 1 and t = 0.25, span is 1,
    // alpha is 0.25, and the result is 0.75 of the first point plus 0.25 of the second.
    std::vector<double> d(static_cast<std::size_t>(4 * (degree + 1)));
    for (int j = 0; j <= degree; ++j)
        for (int c = 0; c < 4; ++c)
            d[static_cast<std::size_t>(4 * j + c)] = P[static_cast<std::size_t>(4 * (span - degree + j) + c)];
    // j runs downwards because entry j needs entry j - 1 from the round before; running upwards
    // would read a value already replaced.
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j)
        {
            const int i = span - degree + j;
            const double den = U[static_cast<std::size_t>(i + degree - r + 1)] - U[static_cast<std::size_t>(i)];
            const double alpha = den > 0 ? (t - U[static_cast<std::size_t>(i)]) / den : 0.0;
            for (int c = 0; c < 4; ++c)
                d[static_cast<std::size_t>(4 * j + c)] = (1 - alpha) * d[static_cast<std::size_t>(4 * (j - 1) + c)] +
                                                         alpha * d[static_cast<std::size_t>(4 * j + c)];
        }
    std::memcpy(out, d.data() + 4 * degree, 4 * sizeof(double));
}

// Stored points are multiplied by their weights, so the blend is done in four coordinates and the
// division by the blended weight comes last.
void EvalView(const BCurveView& v, double t, double p[3])
{
    double h[4];
    EvalHomogeneous(v.degree, v.knots, v.points, t, h);
    for (int i = 0; i < 3; ++i)
        p[i] = h[i] / h[3];
}

// Gauss-Legendre, eight points, of the speed over [a, b] cut into pieces.
template <typename Speed> double Integrate(Speed speed, double a, double b, int pieces)
{
    // The rule is symmetric, so only the positive nodes are kept and each weight serves both
    // signs. The four weights sum to 1, so a constant speed gives speed times length.
    static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    double sum = 0;
    const double h = (b - a) / pieces;
    for (int k = 0; k < pieces; ++k)
    {
        const double mid = a + (k + 0.5) * h, half = 0.5 * h;
        for (int i = 0; i < 4; ++i)
            sum += w[i] * half * (speed(mid - half * x[i]) + speed(mid + half * x[i]));
    }
    return sum;
}

double Distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Parameters to compare two curves at: some in every knot span.
std::vector<double> SamplesOf(const BCurveView& v)
{
    std::vector<double> out;
    // Spans degree to count - 1 make up the curve's interval. Each one that is not empty gives
    // nine parameters, both ends included; repeated knots give none.
    for (int i = v.degree; i < v.count; ++i)
    {
        const double a = v.knots[static_cast<std::size_t>(i)], b = v.knots[static_cast<std::size_t>(i) + 1];
        if (b > a)
            for (int k = 0; k <= 8; ++k)
                out.push_back(a + (b - a) * k / 8.0);
    }
    return out;
}

// One removal of the knot at index r of the full vector (its last copy), solving the insertion relation
// from the left; false when the vector would no longer be a B-curve.
bool RemoveOnce(BCurveView& v, int r)
{
    const int d = v.degree;
    const double u = v.knots[static_cast<std::size_t>(r)];
    // Copies are counted downwards from r, which is why r must be the index of the last copy.
    int s = 0;
    while (r - s >= 0 && v.knots[static_cast<std::size_t>(r - s)] == u)
        ++s;
    std::vector<double> U = v.knots;
    U.erase(U.begin() + r);
    const int k = r - 1;
    const int n = v.count;
    std::vector<double> Q(static_cast<std::size_t>(4 * (n - 1)));
    auto P = [&](int i) { return v.points.data() + 4 * i; };
    // Inserting u would leave the points up to k - d alone and shift those from k - s + 1 on by
    // one, so these are copied back. The d - s points between stay unset here and are solved
    // below.
    for (int j = 0; j < n - 1; ++j)
    {
        const double* src = j <= k - d ? P(j) : (j >= k - s + 1 ? P(j + 1) : nullptr);
        if (src)
            std::memcpy(&Q[static_cast<std::size_t>(4 * j)], src, 4 * sizeof(double));
    }
    // For degree 2, knots 0 0 0 0.5 1 1 1 and r = 3, s is 1, k is 2 and alpha is 0.5, so the
    // middle point becomes 2 * P(1) - P(0). The last relation, here that P(2) is the midpoint of
    // new points 1 and 2, is not used. Returning true therefore does not prove the curve
    // unchanged; GK_BCURVE_remove_knots tests that by sampling.
    for (int i = k - d + 1; i <= k - s; ++i)
    {
        const double den = U[static_cast<std::size_t>(i + d)] - U[static_cast<std::size_t>(i)];
        const double alpha = den > 0 ? (u - U[static_cast<std::size_t>(i)]) / den : 0.0;
        if (alpha <= 0)
            return false;
        for (int c = 0; c < 4; ++c)
            Q[static_cast<std::size_t>(4 * i + c)] =
                (P(i)[c] - (1 - alpha) * Q[static_cast<std::size_t>(4 * (i - 1) + c)]) / alpha;
    }
    // Solving backwards extrapolates, so a weight may come out zero or negative although the old
    // ones were positive. EvalView divides by the blended weight, so such a curve is refused.
    for (int j = 0; j < n - 1; ++j)
        if (!(Q[static_cast<std::size_t>(4 * j + 3)] > 0) || !Finite(&Q[static_cast<std::size_t>(4 * j)], 4))
            return false;
    // v is changed only here, after the last check, so a false return leaves it as it was. The
    // count falls with the knot vector to keep knots = count + degree + 1.
    v.knots = std::move(U);
    v.points = std::move(Q);
    --v.count;
    return true;
}

// The entity's fields from a view of the same dimension.
void Store(const BCurveView& v, Entity& e)
{
    std::vector<int> mults;
    std::vector<double> distinct;
    for (double knot : v.knots)
        if (!distinct.empty() && distinct.back() == knot)
            ++mults.back();
        else
        {
            distinct.push_back(knot);
            mults.push_back(1);
        }
    // Cutting ints to 8 drops the old multiplicities but keeps the header: degree, dimension and
    // flags carry over, and only the vertex and knot counts are rewritten.
    e.ints.resize(8);
    e.ints[1] = v.count;
    e.ints[7] = static_cast<int>(distinct.size());
    e.ints.insert(e.ints.end(), mults.begin(), mults.end());
    e.values.clear();
    for (int i = 0; i < v.count; ++i)
    {
        const double* h = v.points.data() + 4 * i;
        if (v.dim == 4)
            e.values.insert(e.values.end(), h, h + 4);
        else
            e.values.insert(e.values.end(), h, h + 3);
    }
    e.values.insert(e.values.end(), distinct.begin(), distinct.end());
}
} // namespace

// Expands an entity into the form the evaluators use: knots repeated by multiplicity and four
// numbers per point, with weight 1 filled in for dimension 3. ints holds degree, vertex count,
// dimension, the rational, periodic, closed and self-intersection values, the number of distinct
// knots, then the multiplicities; values holds the vertices, then the distinct knots. Nothing is
// checked here, so the sizes must already agree.
BCurveView::BCurveView(const Entity& e) : degree(e.ints[0]), count(e.ints[1]), dim(e.ints[2])
{
    const int nKnots = e.ints[7];
    const double* knotValues = e.values.data() + static_cast<std::size_t>(count) * dim;
    for (int i = 0; i < nKnots; ++i)
        knots.insert(knots.end(), static_cast<std::size_t>(e.ints[8 + static_cast<std::size_t>(i)]), knotValues[i]);
    for (int i = 0; i < count; ++i)
    {
        const double* p = e.values.data() + static_cast<std::size_t>(i) * dim;
        points.insert(points.end(), p, p + 3);
        points.push_back(dim == 4 ? p[3] : 1.0);
    }
}

// Because the direction has unit length, the line's parameter is the distance from its location.
// The length, projection and intersection code below rely on that.
bool MakeLine(const gk_line_sf_t& sf, Entity& e, const char*& why)
{
    if (!Finite(sf.location.coord, 3) || !Unit(sf.direction))
        return (why = "a finite location and a unit direction expected"), false;
    e.cls = GK_CLASS_line;
    Put(e, sf.location);
    Put(e, sf.direction);
    return true;
}

bool MakeCircle(const gk_circle_sf_t& sf, Entity& e, const char*& why)
{
    if (!std::isfinite(sf.radius) || sf.radius <= 0)
        return (why = "a positive radius expected"), false;
    if (!Basis(sf.basis, e, why))
        return false;
    e.cls = GK_CLASS_circle;
    e.values.push_back(sf.radius);
    return true;
}

bool MakeEllipse(const gk_ellipse_sf_t& sf, Entity& e, const char*& why)
{
    if (!std::isfinite(sf.major_radius) || !std::isfinite(sf.minor_radius) || sf.minor_radius <= 0 ||
        sf.major_radius < sf.minor_radius)
        return (why = "radii with major >= minor > 0 expected"), false;
    if (!Basis(sf.basis, e, why))
        return false;
    e.cls = GK_CLASS_ellipse;
    e.values.push_back(sf.major_radius);
    e.values.push_back(sf.minor_radius);
    return true;
}

// e is filled before the last check, so after a false return it may hold a refused curve. Create
// and ToEntity both pass a fresh entity and drop it on failure.
bool MakeBCurve(const gk_bcurve_sf_t& sf, Entity& e, const char*& why)
{
    const int d = sf.degree, n = sf.n_vertices, k = sf.n_knots;
    if (d < 1 || d > 32 || n < d + 1 || n > (1 << 22) || k < 2 || k > n + d + 1)
        return (why = "degree, vertex or knot count out of range"), false;
    if ((sf.vertex_dim != 3 && sf.vertex_dim != 4) || (sf.vertex_dim == 4) != (sf.is_rational != 0))
        return (why = "vertex dimension 3, or 4 when rational"), false;
    if (!sf.vertices || !sf.knot_mult || !sf.knots)
        return (why = "missing arrays"), false;
    const std::size_t values = static_cast<std::size_t>(n) * static_cast<std::size_t>(sf.vertex_dim);
    if (!Finite(sf.vertices, values) || !Finite(sf.knots, static_cast<std::size_t>(k)))
        return (why = "finite vertices and knots expected"), false;
    if (sf.vertex_dim == 4)
        for (int i = 0; i < n; ++i)
            if (!(sf.vertices[4 * i + 3] > 0))
                return (why = "weights must be positive"), false;
    long long sum = 0;
    for (int i = 0; i < k; ++i)
    {
        // An inner knot may have at most d copies, because d + 1 would let the curve break apart
        // there. An end knot may have d + 1, which clamps the curve to its end vertex.
        const int limit = (i == 0 || i == k - 1) ? d + 1 : d;
        if (sf.knot_mult[i] < 1 || sf.knot_mult[i] > limit)
            return (why = "a knot multiplicity out of range"), false;
        if (i > 0 && !(sf.knots[i] > sf.knots[i - 1]))
            return (why = "knots must increase"), false;
        sum += sf.knot_mult[i];
    }
    // A cubic with 4 vertices needs 8 knots in the full vector, for example two distinct knots of
    // multiplicity 4.
    if (sum != static_cast<long long>(n) + d + 1)
        return (why = "multiplicities must sum to vertices + degree + 1"), false;
    e.cls = GK_CLASS_bcurve;
    e.ints = {d, n, sf.vertex_dim, sf.is_rational ? 1 : 0, sf.is_periodic ? 1 : 0, sf.is_closed ? 1 : 0,
              sf.self_intersecting, k};
    e.ints.insert(e.ints.end(), sf.knot_mult, sf.knot_mult + k);
    e.values.assign(sf.vertices, sf.vertices + values);
    e.values.insert(e.values.end(), sf.knots, sf.knots + k);
    // Knots at either end beyond the degree leave an empty interval.
    BCurveView v(e);
    // For degree 2 and three vertices, the full vector 0 0.5 1 1 2 3 passes the tests above, yet
    // its entries 2 and 3 are both 1, so no parameter range is left.
    if (!(v.knots[static_cast<std::size_t>(n)] > v.knots[static_cast<std::size_t>(d)]))
        return (why = "the curve's interval is empty"), false;
    return true;
}

bool IsPeriodicCurve(const Entity& curve)
{
    return curve.cls == GK_CLASS_circle || curve.cls == GK_CLASS_ellipse;
}

void CurveInterval(const Entity& curve, double interval[2])
{
    if (curve.cls == GK_CLASS_line)
    {
        interval[0] = -GK_LINE_EXTENT;
        interval[1] = GK_LINE_EXTENT;
    }
    else if (IsPeriodicCurve(curve))
    {
        interval[0] = 0;
        interval[1] = kTwoPi;
    }
    else
    {
        // The outer knots of an unclamped vector do not belong to the interval. It starts at entry
        // degree and ends at entry count, where degree + 1 points act on every span.
        BCurveView v(curve);
        interval[0] = v.knots[static_cast<std::size_t>(v.degree)];
        interval[1] = v.knots[static_cast<std::size_t>(v.count)];
    }
}

bool IntervalFits(const Entity& curve, const double interval[2])
{
    if (!Finite(interval, 2) || !(interval[1] > interval[0]))
        return false;
    // A conic's interval may start up to 1e6 from zero, and so cross the seam at 0, but may not
    // cover more than one turn. The 1e-12 lets a rounded full turn pass.
    if (IsPeriodicCurve(curve))
        return interval[1] - interval[0] <= kTwoPi * (1 + 1e-12) && std::fabs(interval[0]) <= 1e6;
    double own[2];
    CurveInterval(curve, own);
    const double slack = 1e-12 * std::max(1.0, own[1] - own[0]);
    return interval[0] >= own[0] - slack && interval[1] <= own[1] + slack;
}

// t is not checked against the interval. For a B-curve each call builds a BCurveView, copying all
// knots and points, so code with many parameters does better to keep one view and call EvalView,
// as GK_CURVE_find_length does.
void EvalCurve(const Entity& curve, double t, double point[3])
{
    const double* c = curve.values.data();
    switch (curve.cls)
    {
    case GK_CLASS_line:
        for (int i = 0; i < 3; ++i)
            point[i] = c[i] + t * c[3 + i];
        break;
    case GK_CLASS_circle:
        EvalConic(curve, c[9], c[9], t, point);
        break;
    case GK_CLASS_ellipse:
        EvalConic(curve, c[9], c[10], t, point);
        break;
    default:
        EvalView(BCurveView(curve), t, point);
    }
}

// Compares sizes and counts, not the coordinates. The length of ints is settled before the
// multiplicities are read, which keeps the loop inside the array. A class other than line, circle
// or ellipse is treated as a B-curve.
bool ConsistentCurve(const Entity& e)
{
    if (e.cls == GK_CLASS_line)
        return e.values.size() == 6;
    if (e.cls == GK_CLASS_circle)
        return e.values.size() == 10;
    if (e.cls == GK_CLASS_ellipse)
        return e.values.size() == 11;
    if (e.ints.size() < 8)
        return false;
    const long long d = e.ints[0], n = e.ints[1], dim = e.ints[2], k = e.ints[7];
    if (d < 1 || n < d + 1 || (dim != 3 && dim != 4) || k < 2 || e.ints.size() != static_cast<std::size_t>(8 + k) ||
        e.values.size() != static_cast<std::size_t>(n * dim + k))
        return false;
    long long sum = 0;
    for (long long i = 0; i < k; ++i)
        sum += e.ints[static_cast<std::size_t>(8 + i)] > 0 ? e.ints[static_cast<std::size_t>(8 + i)] : -1000000;
    return sum == n + d + 1;
}

bool IsCurveClass(int cls)
{
    return cls == GK_CLASS_line || cls == GK_CLASS_circle || cls == GK_CLASS_ellipse || cls == GK_CLASS_bcurve;
}

} // namespace gelmorite

using namespace gelmorite;

namespace
{
// Common path of the four creators: session, arguments, then make. Only a form that make accepts
// becomes an entity with a tag; if make refuses it, *out stays 0 and why goes into the error.
template <typename Form, typename Make>
gk_code_t Create(const char* function, const Form* sf, gk_tag_t* out, Make make)
{
    if (gk_code_t code = NeedSession(function))
        return code;
    if (!sf || !out)
        return Fail(function, GK_ERR_bad_argument, "no form or no place for the answer");
    *out = 0;
    Entity e;
    const char* why = "";
    if (!make(*sf, e, why))
        return Fail(function, GK_ERR_bad_argument, why);
    *out = AddEntity(e);
    return GK_OK;
}

gk_code_t NeedCurve(const char* function, gk_tag_t curve, Entity*& e)
{
    if (gk_code_t code = Need(function, curve, 0, e))
        return code;
    if (!IsCurveClass(e->cls))
        return Fail(function, GK_ERR_wrong_class, "not a curve", curve);
    return GK_OK;
}

void Vec(const double* from, gk_vector_t& v)
{
    std::memcpy(v.coord, from, sizeof v.coord);
}

// Copies n values into a block from GK_MEMORY_alloc, which passes to the caller. For n = 0 the
// pointer is null and the call still succeeds, so callers must go by the count.
template <typename T> gk_code_t HandOutValues(const T* first, std::size_t n, T** out)
{
    *out = nullptr;
    if (n == 0)
        return GK_OK;
    void* block = nullptr;
    if (gk_code_t code = GK_MEMORY_alloc(static_cast<int>(n * sizeof(T)), &block))
        return code;
    std::memcpy(block, first, n * sizeof(T));
    *out = static_cast<T*>(block);
    return GK_OK;
}

// The parameter of the point nearest to p: samples, then a narrowing search around the best one.
double NearestParameter(const Entity& curve, const double p[3], const double interval[2])
{
    // The step search below only moves downhill, so the samples must first pick the right dip. If
    // two parts of the curve are almost equally near, the one with the nearest sample wins.
    const int samples = 256;
    double best = interval[0], bestDistance = INFINITY;
    double q[3];
    for (int i = 0; i <= samples; ++i)
    {
        const double t = interval[0] + (interval[1] - interval[0]) * i / samples;
        EvalCurve(curve, t, q);
        const double dd = Distance(q, p);
        if (dd < bestDistance)
        {
            bestDistance = dd;
            best = t;
        }
    }
    double step = (interval[1] - interval[0]) / samples;
    for (int round = 0; round < 200 && step > 1e-16 * std::max(1.0, std::fabs(best)); ++round)
    {
        bool moved = false;
        // Both candidates are fixed before the loop body runs, so moving to the first does not
        // shift the second. The step is halved only when neither is nearer.
        for (double t : {best - step, best + step})
        {
            if (t < interval[0] || t > interval[1])
                continue;
            EvalCurve(curve, t, q);
            const double dd = Distance(q, p);
            if (dd < bestDistance)
            {
                bestDistance = dd;
                best = t;
                moved = true;
            }
        }
        if (!moved)
            step *= 0.5;
    }
    return best;
}

// Line l(s) = o + s d against the conic; roots of the quadratic in s whose point lies in the conic's plane.
void LineConic(const Entity& line, const Entity& conic, std::vector<double>& sLine, std::vector<double>& tConic)
{
    const double* L = line.values.data();
    const double* C = conic.values.data();
    const double a = C[9], b = conic.cls == GK_CLASS_circle ? C[9] : C[10];
    double y[3];
    Cross(C + 3, C + 6, y);
    double rel[3] = {L[0] - C[0], L[1] - C[1], L[2] - C[2]};
    // u and v are the line's coordinates along the reference direction and y, divided by the
    // radii, which turns the conic into the unit circle. w is the height above its plane. The
    // quadratic is (u0 + s ud)^2 + (v0 + s vd)^2 = 1.
    const double u0 = Dot(rel, C + 6) / a, ud = Dot(L + 3, C + 6) / a;
    const double v0 = Dot(rel, y) / b, vd = Dot(L + 3, y) / b;
    const double w0 = Dot(rel, C + 3), wd = Dot(L + 3, C + 3);
    const double qa = ud * ud + vd * vd, qb = 2 * (u0 * ud + v0 * vd), qc = u0 * u0 + v0 * v0 - 1;
    if (qa <= 0)
        return;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
        return;
    const double root = std::sqrt(disc);
    // For a unit circle at the origin with reference x and a line from (-2, 0, 0) along x, qa is
    // 1, qb is -4, qc is 3 and disc is 4. The roots s = 1 and s = 3 give t = pi and t = 0.
    for (double s : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)})
    {
        // The quadratic only sees the line's projection onto the conic's plane, so a root can
        // belong to a point above or below the curve. Such roots are dropped.
        if (std::fabs(w0 + s * wd) > GK_INTERSECT_TOLERANCE)
            continue;
        double t = std::atan2(v0 + s * vd, u0 + s * ud);
        if (t < 0)
            t += kTwoPi;
        sLine.push_back(s);
        tConic.push_back(t);
        // A touching line has one double root, which would otherwise be recorded twice.
        if (disc == 0)
            break;
    }
}

bool InPeriodic(double t, const double interval[2])
{
    const double eps = 1e-12;
    // LineConic gives t from 0 to 2 pi, but the interval may begin below 0 or end beyond one turn.
    // For the interval from -pi / 2 to pi / 2, t = 3 pi / 2 is accepted through t - 2 pi = -pi /
    // 2.
    for (double shifted : {t, t + kTwoPi, t - kTwoPi, t + 2 * kTwoPi})
        if (shifted >= interval[0] - eps && shifted <= interval[1] + eps)
            return true;
    return false;
}

bool InInterval(const Entity& curve, double t, const double interval[2])
{
    if (IsPeriodicCurve(curve))
        return InPeriodic(t, interval);
    return t >= interval[0] - 1e-12 && t <= interval[1] + 1e-12;
}
} // namespace

extern "C"
{
    gk_code_t GK_LINE_create(const gk_line_sf_t* sf, gk_tag_t* line)
    {
        return Create("GK_LINE_create", sf, line, MakeLine);
    }
    gk_code_t GK_CIRCLE_create(const gk_circle_sf_t* sf, gk_tag_t* circle)
    {
        return Create("GK_CIRCLE_create", sf, circle, MakeCircle);
    }
    gk_code_t GK_ELLIPSE_create(const gk_ellipse_sf_t* sf, gk_tag_t* ellipse)
    {
        return Create("GK_ELLIPSE_create", sf, ellipse, MakeEllipse);
    }
    gk_code_t GK_BCURVE_create(const gk_bcurve_sf_t* sf, gk_tag_t* bcurve)
    {
        return Create("GK_BCURVE_create", sf, bcurve, MakeBCurve);
    }

    gk_code_t GK_LINE_ask(gk_tag_t line, gk_line_sf_t* sf)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_LINE_ask", line, GK_CLASS_line, e))
            return code;
        if (!sf)
            return Fail("GK_LINE_ask", GK_ERR_bad_argument, "no place for the answer");
        Vec(e->values.data(), sf->location);
        Vec(e->values.data() + 3, sf->direction);
        return GK_OK;
    }

    gk_code_t GK_CIRCLE_ask(gk_tag_t circle, gk_circle_sf_t* sf)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_CIRCLE_ask", circle, GK_CLASS_circle, e))
            return code;
        if (!sf)
            return Fail("GK_CIRCLE_ask", GK_ERR_bad_argument, "no place for the answer");
        Vec(e->values.data(), sf->basis.location);
        Vec(e->values.data() + 3, sf->basis.axis);
        Vec(e->values.data() + 6, sf->basis.ref_direction);
        sf->radius = e->values[9];
        return GK_OK;
    }

    gk_code_t GK_ELLIPSE_ask(gk_tag_t ellipse, gk_ellipse_sf_t* sf)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_ELLIPSE_ask", ellipse, GK_CLASS_ellipse, e))
            return code;
        if (!sf)
            return Fail("GK_ELLIPSE_ask", GK_ERR_bad_argument, "no place for the answer");
        Vec(e->values.data(), sf->basis.location);
        Vec(e->values.data() + 3, sf->basis.axis);
        Vec(e->values.data() + 6, sf->basis.ref_direction);
        sf->major_radius = e->values[9];
        sf->minor_radius = e->values[10];
        return GK_OK;
    }

    gk_code_t GK_BCURVE_ask(gk_tag_t bcurve, gk_bcurve_sf_t* sf)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_BCURVE_ask", bcurve, GK_CLASS_bcurve, e))
            return code;
        if (!sf)
            return Fail("GK_BCURVE_ask", GK_ERR_bad_argument, "no place for the answer");
        const std::vector<int>& i = e->ints;
        *sf = gk_bcurve_sf_t{};
        sf->degree = i[0];
        sf->n_vertices = i[1];
        sf->vertex_dim = i[2];
        sf->is_rational = i[3];
        sf->is_periodic = i[4];
        sf->is_closed = i[5];
        sf->self_intersecting = i[6];
        sf->n_knots = i[7];
        sf->form = GK_BCURVE_FORM_unset;
        sf->knot_type = GK_BCURVE_KNOT_TYPE_unset;
        const std::size_t nValues = static_cast<std::size_t>(i[1]) * static_cast<std::size_t>(i[2]);
        // The three arrays are fresh copies that the caller has to free. Vertices come out as
        // stored, with x, y, z multiplied by the weight when the curve is rational.
        gk_code_t code = HandOutValues(e->values.data(), nValues, &sf->vertices);
        if (!code)
            code = HandOutValues(i.data() + 8, static_cast<std::size_t>(i[7]), &sf->knot_mult);
        if (!code)
            code = HandOutValues(e->values.data() + nValues, static_cast<std::size_t>(i[7]), &sf->knots);
        // *sf was cleared at the start, so an array not yet reached is null here. Clearing it
        // again keeps freed pointers from the caller.
        if (code)
        {
            GK_MEMORY_free(sf->vertices);
            GK_MEMORY_free(sf->knot_mult);
            *sf = gk_bcurve_sf_t{};
            return code;
        }
        return GK_OK;
    }

    gk_code_t GK_BCURVE_remove_knots(gk_tag_t bcurve, int knot_index, int n_times, int* n_knots, int** knot_mult,
                                     double** knots)
    {
        const char* fn = "GK_BCURVE_remove_knots";
        Entity* e = nullptr;
        if (gk_code_t code = Need(fn, bcurve, GK_CLASS_bcurve, e))
            return code;
        if (!n_knots || !knot_mult || !knots)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answer");
        *n_knots = 0;
        *knot_mult = nullptr;
        *knots = nullptr;
        const int k = e->ints[7];
        // knot_index counts distinct knots, not entries of the full vector. The first and last are
        // refused because they bound the vector.
        if (knot_index <= 0 || knot_index >= k - 1)
            return Fail(fn, GK_ERR_bad_argument, "only inner knots can be removed", bcurve);
        if (n_times < 1 || n_times > e->ints[8 + static_cast<std::size_t>(knot_index)])
            return Fail(fn, GK_ERR_bad_argument, "more removals than the knot's multiplicity", bcurve);
        const BCurveView before(*e);
        BCurveView after = before;
        // Adding up the multiplicities gives the place in the full vector. With multiplicities 4 2
        // 4 and knot_index 1, the sum is 6 and the last copy is entry 5. Each removal then moves
        // the last remaining copy one place down.
        int last = 0;
        for (int i = 0; i <= knot_index; ++i)
            last += e->ints[8 + static_cast<std::size_t>(i)];
        --last; // index of the knot's last copy in the full vector
        for (int time = 0; time < n_times; ++time, --last)
            if (!RemoveOnce(after, last))
                return Fail(fn, GK_ERR_knot_removal, "the knot cannot be removed", bcurve);
        if (after.count < after.degree + 1)
            return Fail(fn, GK_ERR_knot_removal, "too few vertices would remain", bcurve);
        double p[3], q[3];
        // The old spans are sampled because each span of the new curve is made of whole old ones.
        // Removal keeps the parameters, so the same t must give the same point on both. The entity
        // itself is still untouched here.
        for (double t : SamplesOf(before))
        {
            EvalView(before, t, p);
            EvalView(after, t, q);
            if (!(Distance(p, q) <= kPrecision))
                return Fail(fn, GK_ERR_knot_removal, "the curve would change beyond the precision", bcurve);
        }
        Store(after, *e);
        // Read after Store, because a knot whose copies are all gone disappears from the distinct
        // list.
        const int kept = e->ints[7];
        gk_code_t code = HandOutValues(e->ints.data() + 8, static_cast<std::size_t>(kept), knot_mult);
        if (!code)
            code = HandOutValues(e->values.data() + static_cast<std::size_t>(after.count) * after.dim,
                                 static_cast<std::size_t>(kept), knots);
        if (code)
        {
            GK_MEMORY_free(*knot_mult);
            *knot_mult = nullptr;
            return code;
        }
        *n_knots = kept;
        return GK_OK;
    }

    gk_code_t GK_CURVE_ask_interval(gk_tag_t curve, gk_interval_t* interval)
    {
        Entity* e = nullptr;
        if (gk_code_t code = NeedCurve("GK_CURVE_ask_interval", curve, e))
            return code;
        if (!interval)
            return Fail("GK_CURVE_ask_interval", GK_ERR_bad_argument, "no place for the answer");
        CurveInterval(*e, interval->value);
        return GK_OK;
    }

    // t must be finite but need not lie in the curve's interval; beyond its ends a B-curve
    // continues its end span.
    gk_code_t GK_CURVE_eval(gk_tag_t curve, double t, gk_vector_t* position)
    {
        Entity* e = nullptr;
        if (gk_code_t code = NeedCurve("GK_CURVE_eval", curve, e))
            return code;
        if (!position || !std::isfinite(t))
            return Fail("GK_CURVE_eval", GK_ERR_bad_argument, "a finite parameter expected");
        EvalCurve(*e, t, position->coord);
        return GK_OK;
    }

    gk_code_t GK_CURVE_find_length(gk_tag_t curve, gk_interval_t interval, double* length)
    {
        const char* fn = "GK_CURVE_find_length";
        Entity* e = nullptr;
        if (gk_code_t code = NeedCurve(fn, curve, e))
            return code;
        if (!length)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answer");
        const double a = interval.value[0], b = interval.value[1];
        if (!IntervalFits(*e, interval.value))
            return Fail(fn, GK_ERR_curve_length, "no length over that interval", curve);
        const double* c = e->values.data();
        double result = 0;
        // A line's parameter is distance and a circle's is an angle, so both lengths are direct
        // products. An ellipse has no elementary length formula, so its speed is integrated over
        // 64 pieces of eight points, 512 evaluations.
        if (e->cls == GK_CLASS_line)
            result = b - a;
        else if (e->cls == GK_CLASS_circle)
            result = c[9] * (b - a);
        else if (e->cls == GK_CLASS_ellipse)
            result = Integrate([&](double t)
                               { return std::hypot(c[9] * std::sin(t), c[10] * std::cos(t)); },
                               a, b, 64);
        else
        {
            const BCurveView v(*e);
            // speed captures lo and hi by reference, so they must hold the current span before
            // Integrate runs.
            double lo = a, hi = b;
            // Central differences within the span: the speed is smooth there.
            auto speed = [&](double t)
            {
                const double h = 1e-6 * (hi - lo);
                const double t0 = std::max(lo, t - h), t1 = std::min(hi, t + h);
                double p[3], q[3];
                EvalView(v, t0, p);
                EvalView(v, t1, q);
                return Distance(p, q) / (t1 - t0);
            };
            // Each span is integrated on its own, because the speed may jump at a knot and that
            // would spoil the quadrature. Clipping to [a, b] leaves nothing of outside spans and
            // repeated knots, which are skipped.
            for (int i = v.degree; i < v.count; ++i)
            {
                lo = std::max(a, v.knots[static_cast<std::size_t>(i)]);
                hi = std::min(b, v.knots[static_cast<std::size_t>(i) + 1]);
                if (hi > lo)
                    result += Integrate(speed, lo, hi, 4);
            }
        }
        if (!std::isfinite(result))
            return Fail(fn, GK_ERR_curve_length, "no length over that interval", curve);
        *length = result;
        return GK_OK;
    }

    gk_code_t GK_CURVE_parameterise_vector(gk_tag_t curve, gk_vector_t point, double* t)
    {
        const char* fn = "GK_CURVE_parameterise_vector";
        Entity* e = nullptr;
        if (gk_code_t code = NeedCurve(fn, curve, e))
            return code;
        if (!t || !Finite(point.coord, 3))
            return Fail(fn, GK_ERR_bad_argument, "a finite point expected");
        const double* c = e->values.data();
        const double rel[3] = {point.coord[0] - c[0], point.coord[1] - c[1], point.coord[2] - c[2]};
        double found = 0;
        if (e->cls == GK_CLASS_line)
            found = Dot(rel, c + 3);
        else if (IsPeriodicCurve(*e))
        {
            double y[3];
            Cross(c + 3, c + 6, y);
            const double b = e->cls == GK_CLASS_circle ? c[9] : c[10];
            // Dividing by the radii turns the conic into a unit circle, so the angle is the
            // conic's parameter and not the polar angle. Off an ellipse this need not be the
            // nearest point, but the distance test below accepts only points within kPrecision.
            found = std::atan2(Dot(rel, y) / b, Dot(rel, c + 6) / c[9]);
            if (found < 0)
                found += kTwoPi;
            // A tiny negative angle plus 2 pi can round to 2 pi itself, which is the same point as
            // 0.
            if (found >= kTwoPi)
                found = 0;
        }
        else
        {
            double interval[2];
            CurveInterval(*e, interval);
            found = NearestParameter(*e, point.coord, interval);
        }
        *t = found;
        // *t is already set, so a caller told GK_ERR_not_on_curve still gets the parameter that
        // was found.
        double on[3];
        EvalCurve(*e, found, on);
        if (!(Distance(on, point.coord) <= kPrecision))
            return Fail(fn, GK_ERR_not_on_curve, "the point is not on the curve", curve);
        return GK_OK;
    }

    gk_code_t GK_CURVE_intersect_curve(gk_tag_t curve_1, gk_interval_t interval_1, gk_tag_t curve_2,
                                       gk_interval_t interval_2, const gk_curve_intersect_o_t* options,
                                       int* n_intersections, gk_vector_t** points, double** parameters_1,
                                       double** parameters_2)
    {
        const char* fn = "GK_CURVE_intersect_curve";
        Entity *a = nullptr, *b = nullptr;
        if (gk_code_t code = NeedCurve(fn, curve_1, a))
            return code;
        if (gk_code_t code = NeedCurve(fn, curve_2, b))
            return code;
        if (!options || options->version != 1 || !n_intersections || !points || !parameters_1 || !parameters_2)
            return Fail(fn, GK_ERR_bad_argument, "options of version 1 and places for the answers expected");
        *n_intersections = 0;
        *points = nullptr;
        *parameters_1 = *parameters_2 = nullptr;
        if (!Finite(interval_1.value, 2) || !Finite(interval_2.value, 2))
            return Fail(fn, GK_ERR_bad_argument, "finite intervals expected");
        std::vector<double> s1, s2;
        // LineConic wants the line first. When the second curve is the line, both the curves and
        // the result lists are swapped, so s1 still belongs to curve_1.
        if (a->cls == GK_CLASS_line && IsPeriodicCurve(*b))
            LineConic(*a, *b, s1, s2);
        else if (b->cls == GK_CLASS_line && IsPeriodicCurve(*a))
            LineConic(*b, *a, s2, s1);
        else if (a->cls == GK_CLASS_line && b->cls == GK_CLASS_line)
        {
            // Closest approach of two lines: o1 + s d1 and o2 + u d2.
            const double *o1 = a->values.data(), *d1 = o1 + 3, *o2 = b->values.data(), *d2 = o2 + 3;
            const double r[3] = {o1[0] - o2[0], o1[1] - o2[1], o1[2] - o2[2]};
            // den is the squared sine of the angle between the unit directions. Near zero the
            // lines are parallel, the division loses its meaning, and no intersection is reported.
            const double k = Dot(d1, d2), den = 1 - k * k;
            if (den > 1e-15)
            {
                // For the x axis from the origin and a line from (2, -1, 0) along y, r is (-2, 1,
                // 0) and k is 0, so s is 2 and u is 1; both give (2, 0, 0). Skew lines also get an
                // s and u, hence the distance test.
                const double s = (k * Dot(r, d2) - Dot(r, d1)) / den, u = Dot(r, d2) + s * k;
                double p[3], q[3];
                EvalCurve(*a, s, p);
                EvalCurve(*b, u, q);
                if (Distance(p, q) <= GK_INTERSECT_TOLERANCE)
                {
                    s1.push_back(s);
                    s2.push_back(u);
                }
            }
        }
        else
            return Fail(fn, GK_ERR_unsupported, "only lines, circles and ellipses are intersected");
        std::vector<gk_vector_t> found;
        std::vector<double> t1, t2;
        // The formulas above treat lines as endless and conics as full turns; the intervals are
        // applied only here. A conic parameter accepted through a shift by 2 pi is reported
        // unshifted.
        for (std::size_t i = 0; i < s1.size(); ++i)
            if (InInterval(*a, s1[i], interval_1.value) && InInterval(*b, s2[i], interval_2.value))
            {
                gk_vector_t p;
                EvalCurve(*a, s1[i], p.coord);
                found.push_back(p);
                t1.push_back(s1[i]);
                t2.push_back(s2[i]);
            }
        // Entry i of each array belongs to the same intersection. With no hits the three arrays
        // stay null, the count is 0 and the call returns GK_OK.
        gk_code_t code = HandOutValues(found.data(), found.size(), points);
        if (!code)
            code = HandOutValues(t1.data(), t1.size(), parameters_1);
        if (!code)
            code = HandOutValues(t2.data(), t2.size(), parameters_2);
        if (code)
        {
            GK_MEMORY_free(*points);
            GK_MEMORY_free(*parameters_1);
            *points = nullptr;
            *parameters_1 = nullptr;
            return code;
        }
        *n_intersections = static_cast<int>(found.size());
        return GK_OK;
    }
}
