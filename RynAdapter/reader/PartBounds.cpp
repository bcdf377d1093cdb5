// A part's bound, and the toolkit's spline curves as kernel B-curves.
#include <cmath>
#include <vector>

#include "gelmorite/gk.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;

namespace
{
// Fills box with the lower corner in 0 to 2 and the upper in 3 to 5, the order in which the
// kernel's boxes are read below as well.
bool Corners(RynkPoint* lower, RynkPoint* upper, double box[6])
{
    if (!lower || !upper)
        return false;
    lower->getCoordinates(box);
    upper->getCoordinates(box + 3);
    return true;
}

// Frees the kernel blocks it holds.
struct KernelBlocks
{
    std::vector<void*> blocks;
    ~KernelBlocks()
    {
        for (void* block : blocks)
            GK_MEMORY_free(block);
    }
};

bool Finite(const double* v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}
} // namespace

// Takes the first bound that can be had: the part's own, then its brep's, then the union of the
// boxes of its kernel bodies. A part with none of them, or with a value that is not finite, gets
// no bound and nothing is reported.
void RYNReader::AddPartBound(RynkHierarchy* node, varnel60::ProductRevisionView* view, double unitFactor)
{
    if (!node || !view || node->isOfType(RynkPart::classTypeID) != 1)
        return;
    auto* part = static_cast<RynkPart*>(node);
    double box[6];
    RynkPoint *lower = nullptr, *upper = nullptr;
    RynkBrep* brep = nullptr;
    bool found = part->getBoundingBox(lower, upper) == 1 && Corners(lower, upper, box);
    if (!found && part->getBrep(brep) == 1 && brep)
        found = brep->getBoundingBox(lower, upper) == 1 && Corners(lower, upper, box);
    const int* tags = nullptr;
    int count = 0;
    // Kernel bodies are in metres: the bound is in the part's units.
    if (!found && unitFactor > 0 && part->getKernelBodies(tags, count) == 1)
        for (int i = 0; i < count; ++i)
        {
            gk_box_t body{};
            if (GK_TOPOL_find_box(tags[i], &body) != GK_OK)
                continue;
            for (int c = 0; c < 3; ++c)
            {
                // With a factor of 0.001, a coordinate of 0.05 metres becomes 50 units. The test
                // for a positive factor above keeps this from dividing by zero.
                const double low = body.coord[c] / unitFactor, high = body.coord[c + 3] / unitFactor;
                // Until a body is found box holds no values, so the first body sets it and later
                // ones can only widen it.
                box[c] = found ? std::min(box[c], low) : low;
                box[c + 3] = found ? std::max(box[c + 3], high) : high;
            }
            found = true;
        }
    if (!found || !Finite(box, 6))
        return;
    auto* bound = new varnel60::Bound;
    if (!bound)
        return;
    // The view has the bound once AddBound succeeds; a bound it did not take is freed here.
    if (!bound->SetValues(box[0], box[1], box[2], box[3], box[4], box[5]).Ok() || !view->AddBound(bound).Ok())
        delete bound;
}

// A curve the kernel cannot take is no error: curve becomes 0 and the Result stays empty. Only a
// failed allocation of the knots is reported. A wire that gives no curve data returns before curve
// is written, so it keeps the caller's value.
Result RYNReader::CreateKernelBCurve(RynkWire* wire, int& curve)
{
    int degree = 0, count = 0, knotCount = 0, dim = 0;
    const double *knots = nullptr, *points = nullptr;
    if (!wire || wire->getCurveData(degree, count, knots, knotCount, points, dim) != 1)
        return Result();
    curve = 0;
    // The form is checked before anything is made of it.
    if (degree < 1 || count < degree + 1 || static_cast<long long>(knotCount) != 1LL + degree + count ||
        (dim != 3 && dim != 4) || !Finite(knots, static_cast<std::size_t>(knotCount)) ||
        !Finite(points, static_cast<std::size_t>(count) * static_cast<std::size_t>(dim)))
        return Result();
    // The fourth value of a rational point is its weight; it must be positive because the test for
    // a closed curve divides by it.
    if (dim == 4)
        for (int i = 0; i < count; ++i)
            if (!(points[4 * i + 3] > 0))
                return Result();

    // Runs of equal knots. Ends take up to degree + 1: a longer run drops as many control points at that
    // end, which leaves the curve as it was. A longer inner run than the degree breaks the curve.
    std::vector<std::pair<double, int>> runs;
    for (int i = 0; i < knotCount; ++i)
    {
        if (!runs.empty() && knots[i] < runs.back().first)
            return Result();
        if (!runs.empty() && knots[i] == runs.back().first)
            ++runs.back().second;
        else
            runs.emplace_back(knots[i], 1);
    }
    if (runs.size() < 2)
        return Result();
    // For degree 3 with 5 points and the knots 0 five times and 1 four times, dropStart is 5 - 4 =
    // 1. The first point goes, 4 are kept, and the runs of 4 and 4 again make kept + degree + 1 =
    // 8 knots.
    const int dropStart = std::max(0, runs.front().second - (degree + 1));
    const int dropEnd = std::max(0, runs.back().second - (degree + 1));
    for (std::size_t i = 1; i + 1 < runs.size(); ++i)
        if (runs[i].second > degree)
            return Result();
    const int kept = count - dropStart - dropEnd;
    if (kept < degree + 1)
        return Result();
    runs.front().second -= dropStart;
    runs.back().second -= dropEnd;

    const int k = static_cast<int>(runs.size());
    // Frees both arrays on every way out. The form below only points into them, so they must last
    // until RemoveClampedEndKnots has read it.
    KernelBlocks blocks;
    void* multBlock = nullptr;
    void* knotBlock = nullptr;
    // The sizes are in bytes: 4 for each multiplicity, 8 for each distinct knot value.
    gk_code_t code = GK_MEMORY_alloc(4 * k, &multBlock);
    if (code == GK_OK)
    {
        blocks.blocks.push_back(multBlock);
        code = GK_MEMORY_alloc(8 * k, &knotBlock);
    }
    if (code != GK_OK)
        return Result(code, varnel_api::String("The kernel could not allocate the knots of a B-curve"));
    blocks.blocks.push_back(knotBlock);
    int* mults = static_cast<int*>(multBlock);
    double* values = static_cast<double*>(knotBlock);
    for (int i = 0; i < k; ++i)
    {
        mults[i] = runs[static_cast<std::size_t>(i)].second;
        values[i] = runs[static_cast<std::size_t>(i)].first;
    }

    double factor = 1.0;
    Result units;
    GetUnitFactor(units, CurrentUnits, factor);
    std::vector<double> vertices;
    vertices.reserve(static_cast<std::size_t>(kept) * static_cast<std::size_t>(dim));
    // Only the coordinates are scaled, never the weight. They are already multiplied by it: at a
    // factor of 0.001 the point (2000, 0, 0, 2) becomes (2, 0, 0, 2), which lies at x = 1.
    for (int i = dropStart; i < dropStart + kept; ++i)
        for (int c = 0; c < dim; ++c)
            vertices.push_back(c < 3 ? points[i * dim + c] * factor : points[i * dim + c]);
    const double* first = vertices.data();
    const double* last = vertices.data() + static_cast<std::size_t>(kept - 1) * static_cast<std::size_t>(dim);
    bool closed = true;
    for (int c = 0; c < 3; ++c)
    {
        // The ends are compared as points, with the weight divided out, and each axis must agree
        // to 1e-8 on its own.
        const double a = dim == 4 ? first[c] / first[3] : first[c];
        const double b = dim == 4 ? last[c] / last[3] : last[c];
        closed = closed && std::fabs(a - b) <= 1e-8;
    }

    gk_bcurve_sf_t sf{};
    sf.degree = degree;
    sf.n_vertices = kept;
    sf.vertex_dim = dim;
    sf.is_rational = dim != 3;
    sf.vertices = vertices.data();
    sf.n_knots = k;
    sf.knot_mult = mults;
    sf.knots = values;
    sf.is_periodic = 0;
    sf.is_closed = closed ? 1 : 0;
    sf.self_intersecting = GK_BCURVE_SELF_INT_unknown;
    if (GK_BCURVE_create(&sf, &curve) != GK_OK)
    {
        curve = 0;
        return Result();
    }
    RemoveClampedEndKnots(sf, curve);

    int cls = 0;
    gk_interval_t interval{};
    double length = 0;
    GK_ENTITY_ask_class(curve, &cls);
    // A curve of practically no length is deleted again. As length starts at 0, a failed call that
    // leaves it unwritten ends the same way.
    if (GK_CURVE_ask_interval(curve, &interval) != GK_OK ||
        GK_CURVE_find_length(curve, interval, &length) == GK_ERR_curve_length || std::fabs(length) <= 1e-8)
    {
        GK_ENTITY_delete(curve);
        curve = 0;
    }
    return Result();
}

// The form must be the one the curve was made from, since its knot indices are used on the curve.
// For the distinct knots 0, 0.000001, 0.5 and 1 the knot at index 1 is asked to go, with its whole
// multiplicity.
void RYNReader::RemoveClampedEndKnots(const gk_bcurve_sf_t& form, int curve)
{
    const int k = form.n_knots;
    if (k < 2)
        return;
    const bool startClose = form.knots[1] - form.knots[0] < 1e-5;
    const bool endClose = k > 2 && form.knots[k - 1] - form.knots[k - 2] < 1e-5;
    // Only inner knots go, each once, the later first so that the earlier keeps its index.
    std::vector<int> remove;
    if (endClose && k - 2 >= 1)
        remove.push_back(k - 2);
    // With three distinct knots both ends can name index 1; the test keeps it from being removed
    // twice.
    if (startClose && 1 <= k - 2 && (remove.empty() || remove.back() != 1))
        remove.push_back(1);
    for (int index : remove)
    {
        int n = 0;
        int* mults = nullptr;
        double* knots = nullptr;
        // A knot that cannot go without changing the curve stays.
        GK_BCURVE_remove_knots(curve, index, form.knot_mult[index], &n, &mults, &knots);
        // What the call hands back is not read, only freed.
        GK_MEMORY_free(mults);
        GK_MEMORY_free(knots);
    }
}
} // namespace rynadapter
