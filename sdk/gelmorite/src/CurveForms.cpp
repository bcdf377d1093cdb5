// B-curve forms of other curves, parts of B-curves, clamping, and points along curves.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Geometry.h"

namespace gelmorite
{
namespace
{
// A B-curve in homogeneous points (weighted x, y, z, weight) over its full knot vector.
struct Homogeneous
{
    int degree = 1;
    // Only decides whether ToEntity writes three or four numbers per vertex; points holds four
    // either way.
    bool rational = false;
    // Each knot is repeated by its multiplicity, so the size is Count() + degree + 1.
    std::vector<double> knots;
    std::vector<double> points;
    int Count() const { return static_cast<int>(points.size() / 4); }
};

Homogeneous FromEntity(const Entity& e)
{
    const BCurveView v(e);
    Homogeneous h;
    h.degree = v.degree;
    h.rational = v.dim == 4;
    h.knots = v.knots;
    // The view keeps x, y, z as stored (weighted when rational) and the weight.
    h.points = v.points;
    return h;
}

// Equality is exact, so a u that differs from a stored knot by rounding counts as a different
// knot.
int Multiplicity(const std::vector<double>& knots, double u)
{
    return static_cast<int>(std::count(knots.begin(), knots.end(), u));
}

// Inserts u once (u inside the curve's interval).
void InsertKnot(Homogeneous& h, double u)
{
    const int d = h.degree, n = h.Count();
    const auto& U = h.knots;
    // k ends as the index of the last knot not greater than u. With degree 2, knots 0 0 0 1 1 1
    // and u = 0.5, k is 2 and s is 0: the end points are copied, and new points 1 and 2 become the
    // midpoints of old points 0, 1 and 1, 2.
    int k = d;
    while (k + 1 < static_cast<int>(U.size()) && U[static_cast<std::size_t>(k) + 1] <= u)
        ++k;
    const int s = Multiplicity(U, u);
    // The new points need a buffer of their own, because each blend reads old points j - 1 and j.
    std::vector<double> Q(static_cast<std::size_t>(4 * (n + 1)));
    auto P = [&](int i) { return h.points.data() + 4 * i; };
    for (int j = 0; j <= n; ++j)
    {
        double* q = &Q[static_cast<std::size_t>(4 * j)];
        if (j <= k - d)
            std::memcpy(q, P(j), 4 * sizeof(double));
        else if (j >= k - s + 1)
            std::memcpy(q, P(j - 1), 4 * sizeof(double));
        else
        {
            const double den = U[static_cast<std::size_t>(j + d)] - U[static_cast<std::size_t>(j)];
            const double a = den > 0 ? (u - U[static_cast<std::size_t>(j)]) / den : 0.0;
            for (int c = 0; c < 4; ++c)
                q[c] = a * P(j)[c] + (1 - a) * P(j - 1)[c];
        }
    }
    // The knot goes in last: U refers to h.knots, and the blend above needs the vector as it was.
    // upper_bound puts the copy behind equal knots, so the order holds.
    h.points = std::move(Q);
    h.knots.insert(std::upper_bound(h.knots.begin(), h.knots.end(), u), u);
}

// The part of the curve over [t0, t1], clamped at both ends.
Homogeneous Part(Homogeneous h, double t0, double t1)
{
    const int d = h.degree;
    // With d copies of a knot the curve passes through a control point there, so it can be cut
    // without changing its shape. Ends that already have that many get no further copies.
    for (double u : {t0, t1})
        while (Multiplicity(h.knots, u) < d)
            InsertKnot(h, u);
    const auto& U = h.knots;
    // first is the last copy of t0 and last is the first copy of t1. Taking [0, 0.5] from degree 2
    // knots 0 0 0 1 1 1 gives 0 0 0 0.5 0.5 1 1 1 after insertion, so first is 2, last is 3, and
    // points 0 to 2 are kept.
    const int first = static_cast<int>(std::upper_bound(U.begin(), U.end(), t0) - U.begin()) - 1;
    const int last = static_cast<int>(std::lower_bound(U.begin(), U.end(), t1) - U.begin());
    Homogeneous out;
    out.degree = d;
    out.rational = h.rational;
    // Both ends get d + 1 copies whatever number they had, and the knots strictly between are
    // kept. That matches the last - first + d points taken below.
    out.knots.assign(static_cast<std::size_t>(d) + 1, t0);
    out.knots.insert(out.knots.end(), U.begin() + first + 1, U.begin() + last);
    out.knots.insert(out.knots.end(), static_cast<std::size_t>(d) + 1, t1);
    out.points.assign(h.points.begin() + 4 * (first - d), h.points.begin() + 4 * last);
    return out;
}

// The entity of the curve, checked as GK_BCURVE_create checks it.
bool ToEntity(const Homogeneous& h, Entity& e, const char*& why)
{
    std::vector<double> distinct;
    std::vector<int> mults;
    for (double k : h.knots)
        if (!distinct.empty() && distinct.back() == k)
            ++mults.back();
        else
        {
            distinct.push_back(k);
            mults.push_back(1);
        }
    const int dim = h.rational ? 4 : 3;
    std::vector<double> vertices;
    vertices.reserve(static_cast<std::size_t>(h.Count() * dim));
    for (int i = 0; i < h.Count(); ++i)
        vertices.insert(vertices.end(), h.points.begin() + 4 * i, h.points.begin() + 4 * i + dim);
    // Zeroing leaves the periodic and closed flags off. The array pointers set below borrow local
    // vectors, whose contents MakeBCurve copies.
    gk_bcurve_sf_t sf{};
    sf.degree = h.degree;
    sf.n_vertices = h.Count();
    sf.vertex_dim = dim;
    sf.is_rational = h.rational;
    sf.vertices = vertices.data();
    sf.form = GK_BCURVE_FORM_unset;
    sf.n_knots = static_cast<int>(distinct.size());
    sf.knot_mult = mults.data();
    sf.knots = distinct.data();
    sf.knot_type = GK_BCURVE_KNOT_TYPE_unset;
    sf.self_intersecting = GK_BCURVE_SELF_INT_unknown;
    // A separate entity takes the result, so a failed check leaves e as it was.
    Entity made;
    if (!MakeBCurve(sf, made, why))
        return false;
    e.cls = made.cls;
    e.ints = std::move(made.ints);
    e.values = std::move(made.values);
    return true;
}

// A conic over [t0, t1] as rational quadratic arcs of at most a quarter turn, in the conic's parameters.
Homogeneous ConicForm(const Entity& c, double t0, double t1)
{
    const double* v = c.values.data();
    // The values hold centre, axis and reference direction, three numbers each, then the one or
    // two radii.
    const double a = v[9], b = c.cls == GK_CLASS_ellipse ? v[10] : v[9];
    double y[3] = {v[4] * v[8] - v[5] * v[7], v[5] * v[6] - v[3] * v[8], v[3] * v[7] - v[4] * v[6]};
    const auto at = [&](double ca, double sb, double w, double* out)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = w * (v[i] + ca * v[6 + i] + sb * y[i]);
        out[3] = w;
    };
    // The 1e-12 stops rounding from adding an arc: a full turn gives 4 pieces even if the quotient
    // comes out a hair above 4.
    const int pieces = std::max(1, static_cast<int>(std::ceil((t1 - t0) / (kPi / 2) - 1e-12)));
    const double step = (t1 - t0) / pieces, w = std::cos(step / 2);
    Homogeneous h;
    h.degree = 2;
    h.rational = true;
    h.knots.assign(3, t0);
    // Neighbouring arcs share an end point, so a full turn has 9 points and 3 + 2 * 3 + 3 = 12
    // knots, as degree 2 requires.
    h.points.resize(static_cast<std::size_t>(4 * (2 * pieces + 1)));
    at(a * std::cos(t0), b * std::sin(t0), 1.0, h.points.data());
    for (int i = 0; i < pieces; ++i)
    {
        const double s = t0 + i * step, e = i + 1 == pieces ? t1 : s + step, m = (s + e) / 2;
        // The middle control point lies where the end tangents meet, farther out by 1 / w, and has
        // weight w, the cosine of half the arc. For a quarter turn w is about 0.707; it stays
        // positive because no arc is longer.
        at(a * std::cos(m) / w, b * std::sin(m) / w, w, &h.points[static_cast<std::size_t>(4 * (2 * i + 1))]);
        at(a * std::cos(e), b * std::sin(e), 1.0, &h.points[static_cast<std::size_t>(4 * (2 * i + 2))]);
        h.knots.insert(h.knots.end(), i + 1 == pieces ? 3 : 2, e);
    }
    return h;
}

double Gap(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Caps the number of points. At three doubles per point the byte count still fits the int that is
// passed to GK_MEMORY_alloc.
constexpr std::size_t kMaxOutput = std::size_t(1) << 22;

// Parameters of the steps before chord and length refinement.
bool BaseSteps(const Entity& c, const double t[2], double angle, std::vector<double>& out)
{
    out.push_back(t[0]);
    if (c.cls == GK_CLASS_line)
    {
        out.push_back(t[1]);
        return true;
    }
    if (IsPeriodicCurve(c))
    {
        const double step = angle > 0 ? angle : kPi / 10;
        // The count stays a double until it has passed the limit, since a tiny angle could give a
        // number too large for int.
        const double n = std::max(1.0, std::ceil((t[1] - t[0]) / step - 1e-12));
        if (n > static_cast<double>(kMaxOutput))
            return false;
        for (int i = 1; i <= static_cast<int>(n); ++i)
            out.push_back(i == static_cast<int>(n) ? t[1] : t[0] + (t[1] - t[0]) * i / n);
        return true;
    }
    const BCurveView v(c);
    // The angle plays no part for B-curves: each knot span gets 4 * degree steps, 12 for a cubic.
    const int pieces = 4 * v.degree;
    for (std::size_t i = 0; i + 1 < v.knots.size(); ++i)
    {
        const double a = std::max(v.knots[i], t[0]), b = std::min(v.knots[i + 1], t[1]);
        if (!(b > a))
            continue;
        for (int k = 1; k <= pieces; ++k)
            out.push_back(k == pieces ? b : a + (b - a) * k / pieces);
        if (out.size() > kMaxOutput)
            return false;
    }
    // IntervalFits lets the interval end slightly past the last knot, where no span reaches, so
    // the end is added here.
    if (out.back() < t[1])
        out.push_back(t[1]);
    return true;
}
} // namespace
} // namespace gelmorite

using namespace gelmorite;

extern "C"
{
    // Lines, conics and B-curves each have a B-curve form of the same shape, so tolerance is only
    // range-checked and exact is set to 1. The two unnamed ints are not used.
    gk_code_t GK_CURVE_make_bcurve(gk_tag_t curve, gk_interval_t interval, int, int, double tolerance,
                                   gk_tag_t* bcurve, gk_logical_t* exact)
    {
        const char* fn = "GK_CURVE_make_bcurve";
        Entity* c = nullptr;
        if (gk_code_t code = Need(fn, curve, 0, c))
            return code;
        if (!bcurve)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answer");
        *bcurve = 0;
        if (!IsCurveClass(c->cls))
            return Fail(fn, GK_ERR_wrong_class, "not a curve", curve);
        if (!(tolerance > 0 && tolerance <= 1))
            return Fail(fn, GK_ERR_bad_argument, "a tolerance in (0, 1] expected");
        const double* t = interval.value;
        if (!IntervalFits(*c, t))
            return Fail(fn, GK_ERR_bad_argument, "the interval does not fit the curve", curve);
        Homogeneous h;
        if (c->cls == GK_CLASS_line)
        {
            h.degree = 1;
            h.knots = {t[0], t[0], t[1], t[1]};
            for (double u : {t[0], t[1]})
            {
                double p[3];
                EvalCurve(*c, u, p);
                h.points.insert(h.points.end(), {p[0], p[1], p[2], 1.0});
            }
        }
        else if (IsPeriodicCurve(*c))
            h = ConicForm(*c, t[0], t[1]);
        else
            h = Part(FromEntity(*c), t[0], t[1]);
        Entity made;
        const char* why = "";
        if (!ToEntity(h, made, why))
            return Fail(fn, GK_ERR_bad_argument, why, curve);
        *bcurve = AddEntity(made);
        if (exact)
            *exact = 1;
        return GK_OK;
    }

    gk_code_t GK_BCURVE_clamp_knots(gk_tag_t bcurve, int flag)
    {
        const char* fn = "GK_BCURVE_clamp_knots";
        Entity* e = nullptr;
        if (gk_code_t code = Need(fn, bcurve, GK_CLASS_bcurve, e))
            return code;
        if (flag != 1)
            return Fail(fn, GK_ERR_bad_argument, "flag 1 expected");
        double t[2];
        CurveInterval(*e, t);
        Entity clamped = *e;
        const char* why = "";
        if (!ToEntity(Part(FromEntity(*e), t[0], t[1]), clamped, why))
            return Fail(fn, GK_ERR_bad_argument, why, bcurve);
        // The entity is changed only after the new form has passed its checks, and in place, so
        // the same tag now gives the clamped curve.
        e->ints = std::move(clamped.ints);
        e->values = std::move(clamped.values);
        return GK_OK;
    }

    gk_code_t GK_CURVE_output_vectors(gk_tag_t curve, gk_interval_t interval, int, double chord, double angle,
                                      double length, int* n_vectors, gk_vector_t** vectors, double** parameters)
    {
        const char* fn = "GK_CURVE_output_vectors";
        Entity* c = nullptr;
        if (gk_code_t code = Need(fn, curve, 0, c))
            return code;
        if (!n_vectors || !vectors)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answer");
        *n_vectors = 0;
        *vectors = nullptr;
        if (parameters)
            *parameters = nullptr;
        if (!IsCurveClass(c->cls))
            return Fail(fn, GK_ERR_wrong_class, "not a curve", curve);
        const double* t = interval.value;
        if (!IntervalFits(*c, t) || !std::isfinite(chord) || !std::isfinite(angle) || !std::isfinite(length))
            return Fail(fn, GK_ERR_bad_argument, "the interval does not fit the curve", curve);
        std::vector<double> base;
        if (!BaseSteps(*c, t, angle, base))
            return Fail(fn, GK_ERR_bad_argument, "too many points", curve);
        std::vector<double> params{base[0]};
        std::vector<double> xyz;
        const auto point = [&](double u)
        {
            double p[3];
            EvalCurve(*c, u, p);
            return std::vector<double>{p[0], p[1], p[2]};
        };
        for (std::size_t i = 1; i < base.size(); ++i)
        {
            const double a = base[i - 1], b = base[i];
            // cuts is the number of equal parts of this base step. It doubles until the curve's
            // point at the middle of each part lies within chord of the straight segment's
            // midpoint, or until 16 doublings (65536 parts) are reached. A chord of zero or less
            // turns the test off.
            int cuts = 1;
            if (chord > 0)
                for (int halvings = 0; halvings < 16; ++halvings, cuts *= 2)
                {
                    bool fine = true;
                    for (int k = 0; k < cuts && fine; ++k)
                    {
                        const double s = a + (b - a) * k / cuts, e = a + (b - a) * (k + 1) / cuts;
                        const auto ps = point(s), pe = point(e), pm = point((s + e) / 2);
                        const double mid[3] = {(ps[0] + pe[0]) / 2, (ps[1] + pe[1]) / 2, (ps[2] + pe[2]) / 2};
                        fine = Gap(mid, pm.data()) <= chord;
                    }
                    if (fine)
                        break;
                }
            if (length > 0)
            {
                // The length limit comes after the chord cuts and only multiplies them. If the
                // ends are 10 apart, length is 2 and cuts is 2, pieces is ceil(2.5) = 3 and cuts
                // becomes 6. Coinciding ends give 0 pieces, which max raises to 1.
                const auto pa = point(a), pb = point(b);
                const double pieces = std::ceil(Gap(pa.data(), pb.data()) / length / cuts);
                if (pieces > static_cast<double>(kMaxOutput))
                    return Fail(fn, GK_ERR_bad_argument, "too many points", curve);
                cuts *= std::max(1, static_cast<int>(pieces));
            }
            for (int k = 1; k <= cuts; ++k)
                params.push_back(k == cuts ? b : a + (b - a) * k / cuts);
            if (params.size() > kMaxOutput)
                return Fail(fn, GK_ERR_bad_argument, "too many points", curve);
        }
        void* block = nullptr;
        if (gk_code_t code = GK_MEMORY_alloc(static_cast<int>(params.size() * sizeof(gk_vector_t)), &block))
            return code;
        auto* out = static_cast<gk_vector_t*>(block);
        for (std::size_t i = 0; i < params.size(); ++i)
            EvalCurve(*c, params[i], out[i].coord);
        if (parameters)
        {
            void* values = nullptr;
            // The answers are set only after both blocks exist, so a failure here has just the
            // first block to release and leaves the caller's pointers null.
            if (gk_code_t code = GK_MEMORY_alloc(static_cast<int>(params.size() * sizeof(double)), &values))
            {
                GK_MEMORY_free(block);
                return code;
            }
            std::memcpy(values, params.data(), params.size() * sizeof(double));
            *parameters = static_cast<double*>(values);
        }
        *vectors = out;
        *n_vectors = static_cast<int>(params.size());
        return GK_OK;
    }
}
