// The wires of a toolkit B-rep as one kernel wire body, each edge with the identifier, colour and line
// style of the wire it was made from.
#include <cmath>
#include <vector>

#include "common/DrawStyleAttribute.h"
#include "common/StringConversions.h"
#include "gelmorite/gk.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

namespace
{
// One full turn of a conic's parameter. It folds a start at the seam back to 0, moves an end past
// its start and gives a closed conic its whole range.
const double kTwoPi = 6.283185307179586476925286766559;

// Plain value type for the vector arithmetic here. The pointer constructor reads exactly three
// doubles, and Kernel() copies the values into the kernel's own vector type.
struct Vec
{
    double x = 0, y = 0, z = 0;
    Vec() = default;
    Vec(double a, double b, double c) : x(a), y(b), z(c) {}
    explicit Vec(const double* p) : x(p[0]), y(p[1]), z(p[2]) {}
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double f) const { return {x * f, y * f, z * f}; }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    bool Finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    gk_vector_t Kernel() const { return gk_vector_t{{x, y, z}}; }
};

// Right-handed product: x cross y gives z, and swapping the operands flips the sign, so the
// operand order in Frame matters.
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector, or false for a zero one.
bool Unit(const Vec& v, Vec& out)
{
    // The finite test comes first, so NaN and infinite components are turned away before the
    // kernel sees them. On false, `out` keeps its old value.
    gk_vector_t unit{};
    if (!v.Finite() || GK_VECTOR_is_zero(v.Kernel()) || GK_VECTOR_normalise(v.Kernel(), &unit) != GK_OK)
        return false;
    out = Vec(unit.coord);
    return true;
}

// A null point gives false and leaves `out` as it was; callers use this to detect geometry that
// lacks a point.
bool PointOf(RynkPoint* point, Vec& out)
{
    if (!point)
        return false;
    double xyz[3];
    point->getCoordinates(xyz);
    out = Vec(xyz);
    return true;
}

// A conic's axis and reference direction at right angles, from the axis and a direction in its plane.
bool Frame(const Vec& axis, const Vec& inPlane, gk_axis_set_t& basis, const Vec& centre)
{
    // The reference need not be at right angles to the axis: two cross products drop its part
    // along the axis. Axis (0,0,1) with direction (1,0,1) gives t = (0,1,0), then rr = (1,0,0),
    // and aa is (0,0,1) again. Parallel inputs make the first cross product zero, so the result is
    // false and `basis` is untouched.
    Vec a, r, t, rr, aa;
    if (!Unit(axis, a) || !Unit(inPlane, r) || !Unit(Cross(a, r), t) || !Unit(Cross(t, a), rr) ||
        !Unit(Cross(rr, t), aa))
        return false;
    basis.location = centre.Kernel();
    basis.axis = aa.Kernel();
    basis.ref_direction = rr.Kernel();
    return true;
}

// The style code is the index into the table, so the order of the names matters and the bound 9
// must follow the table's length. Codes outside 0 to 8 read as "solid".
const char* DrawStyleName(int style)
{
    static const char* const names[] = {"solid",     "dashed",     "dotted",   "dashed_dotted", "phantom",
                                        "long_dashed", "centerline", "invisble", "center_dashed"};
    return style >= 0 && style < 9 ? names[style] : "solid";
}

// Weights 0 to 3 map to fixed widths; any other weight passes on the wire's own width, for which
// AttachEdgeAttributes starts from -1.
double DrawStyleWidth(int weight, float width)
{
    switch (weight)
    {
    case 0:
    case 3:
        return 2.0;
    case 1:
        return 3.0;
    case 2:
        return 1.0;
    default:
        return width;
    }
}

// The definitions an edge's attributes need, found (or made) once per B-rep.
struct EdgeDefinitions
{
    gk_tag_t id = 0, colour = 0, style = 0;
    EdgeDefinitions()
    {
        // The identifier definition is created when the find leaves it 0: one integer field,
        // allowed on faces and edges. The colour definition is only looked up, so while it is 0
        // edges get no colour.
        GK_ATTDEF_find("DOV_ENTITY_ID", &id);
        if (!id)
        {
            static const int owners[] = {GK_CLASS_face, GK_CLASS_edge};
            static const int fields[] = {GK_FIELD_TYPE_int};
            gk_attdef_sf_t sf{"DOV_ENTITY_ID", GK_ATTDEF_CLASS_common, 2, owners, 1, fields};
            GK_ATTDEF_create(&sf, &id);
        }
        GK_ATTDEF_find("KVR/VUDI_COLOUR", &colour);
        style = GetDrawStyleAttributeDefinition();
    }
};

void AttachEdgeAttributes(const EdgeDefinitions& defs, gk_tag_t edge, RynkWire* wire, RynkPart* part)
{
    // -1 stands for "no identifier", both as the starting value and in the test below, so a wire
    // without one gets no identifier attribute.
    int id = -1;
    wire->getId(id);
    gk_tag_t attrib = 0;
    if (id != -1 && defs.id && GK_ATTRIB_create_empty(edge, defs.id, &attrib) == GK_OK && attrib)
        GK_ATTRIB_set_ints(attrib, 0, 1, &id);
    // The wire's own material comes first and the part's is asked only when the wire reports none.
    // With neither, the edge still gets a colour, the light grey 0.8, 0.8, 0.8.
    RynkMaterial* material = nullptr;
    if (wire->getMaterial(material) != 1 && part)
        part->getMaterial(material);
    double rgb[3] = {0.8, 0.8, 0.8};
    if (material)
        for (int i = 0; i < 3; ++i)
            rgb[i] = material->channel(RynkMaterial::Diffuse)[i];
    attrib = 0;
    if (defs.colour && GK_ATTRIB_create_empty(edge, defs.colour, &attrib) == GK_OK && attrib)
        GK_ATTRIB_set_doubles(attrib, 0, 3, rgb);
    int style = 0, weight = 0;
    float width = -1.0f;
    wire->getLineStyle(style, weight, width);
    attrib = 0;
    // Style 0 with weight 0 is the default look and gets no attribute. Otherwise field 0 takes the
    // name and field 1 the width: style 1 with weight 1 stores "dashed" and 3.0.
    if ((style != 0 || weight != 0) && defs.style && GK_ATTRIB_create_empty(edge, defs.style, &attrib) == GK_OK &&
        attrib)
    {
        GK_ATTRIB_set_string(attrib, 0, DrawStyleName(style));
        const double value = DrawStyleWidth(weight, width);
        GK_ATTRIB_set_doubles(attrib, 1, 1, &value);
    }
}

// A null node or a node without a name gives the empty text, so callers can put the result
// straight into a message.
String NameOf(RynkHierarchy* node)
{
    RynkString name;
    String text;
    if (node && node->getName(name) == 1)
        ToVARNELString(name, text);
    return text;
}
} // namespace

// Turns each wire into a kernel curve, has MakeWireBody join the curves, copies wire attributes to
// the edges and passes the body to ConvertDOVBody, which gets `main`. A wire that gives no usable
// geometry is reported in `out` and skipped, and the others go on. If no curve remains, `main` is
// left as it was.
Result RYNReaderInternal::ConvertWire(Result& out, RynkBrep* brep, varnel60::Representation*& main, RynkPart* part)
{
    try
    {
        // Positions and radii are multiplied by f as they enter the kernel; axes and reference
        // directions are not, since only their direction counts.
        double f = 1.0;
        Result units;
        GetUnitFactor(units, CurrentUnits, f);
        // Entry k of `curves` and `wireOfCurve` and the six doubles from points[6k] belong
        // together. If wire 1 of three is left out, wireOfCurve is {0, 2} and the points of wire 2
        // start at 6.
        std::vector<int> curves;
        std::vector<double> points;
        std::vector<int> wireOfCurve; // the wire each curve was made from
        std::vector<int> failed;
        const String partName = NameOf(part);
        // Only reports: the caller still has to continue the loop, and to add the index to
        // `failed` if the wire is to be removed. The number in the message is the zero-based
        // index, followed by the identifier when there is one.
        const auto leaveOut = [&](int i, RynkWire* wire, const char* why)
        {
            int id = -1;
            if (wire)
                wire->getId(id);
            out.AddError(1, 2,
                         String("Wire ") + String::Format("%d", i) +
                             (id != -1 ? String(" (id ") + String::Format("%d", id) + String(")") : String()) +
                             String(" of part \"") + partName + String("\" was left out: ") + String(why));
        };
        // The one place that fills the three arrays, which keeps them in step. The points must
        // already be scaled by f.
        const auto keep = [&](int i, int curve, const Vec& start, const Vec& end)
        {
            curves.push_back(curve);
            for (const Vec& p : {start, end})
                points.insert(points.end(), {p.x, p.y, p.z});
            wireOfCurve.push_back(i);
        };
        const int count = brep->numEntities(RynkTypeId::Wire);
        for (int i = 0; i < count; ++i)
        {
            RynkWire* wire = nullptr;
            if (brep->getWire(wire, i) != 1 || !wire)
            {
                leaveOut(i, nullptr, "there is no wire");
                continue;
            }
            RynkWireGeometry* geometry = nullptr;
            wire->getGeometry(geometry);
            Vec start, end, centre;
            // Missing geometry counts as not analytic and so goes to CreateKernelBCurve with the
            // remaining wire types.
            const bool analytic = geometry && (geometry->isOfType(RynkTypeId::Line) == 1 ||
                                               geometry->isOfType(RynkTypeId::Circle) == 1 ||
                                               geometry->isOfType(RynkTypeId::Ellipse) == 1);
            // Lines skip this test; their centre stays at the origin, which passes the finite test
            // further down.
            if (analytic && geometry->isOfType(RynkTypeId::Line) != 1 &&
                !PointOf(geometry->point(RynkWireGeometry::Centre), centre))
            {
                leaveOut(i, wire, "it has no centre");
                continue;
            }
            if (analytic && (!PointOf(geometry->point(RynkWireGeometry::Start), start) ||
                             !PointOf(geometry->point(RynkWireGeometry::End), end)))
            {
                leaveOut(i, wire, "an end point is missing");
                continue;
            }
            if (analytic && (!start.Finite() || !end.Finite() || !centre.Finite()))
            {
                leaveOut(i, wire, "its points are not finite");
                failed.push_back(i);
                continue;
            }
            gk_tag_t curve = 0;
            if (analytic && geometry->isOfType(RynkTypeId::Line) == 1)
            {
                Vec u;
                if (!Unit(end - start, u))
                {
                    leaveOut(i, wire, "its line has no length");
                    failed.push_back(i);
                    continue;
                }
                // The line is based at the scaled start and runs towards the end. How far it
                // extends is settled later, when MakeWireBody turns the two end points into
                // parameters.
                gk_line_sf_t sf{(start * f).Kernel(), u.Kernel()};
                if (GK_LINE_create(&sf, &curve) != GK_OK || !curve)
                {
                    leaveOut(i, wire, "the kernel refused its line");
                    failed.push_back(i);
                    continue;
                }
            }
            else if (analytic)
            {
                RynkPoint *s = nullptr, *e = nullptr, *c = nullptr;
                double axis[3] = {0, 0, 0}, ref[3] = {0, 0, 0}, r1 = 0, r2 = 0;
                const bool circle = geometry->isOfType(RynkTypeId::Circle) == 1;
                if (circle)
                    static_cast<RynkCircle*>(geometry)->getGeometry(s, e, c, axis);
                else
                    static_cast<RynkEllipse*>(geometry)->getGeometry(s, e, c, r1, r2, axis, ref);
                // A circle's radius is the distance from its centre to its start: start (5,0,0),
                // centre (2,0,0) and f = 0.001 give 0.003. An ellipse uses r1 and r2 instead.
                const double radius = (start - centre).Length() * f;
                // Written as a negated condition so that a NaN radius, for which every comparison
                // is false, is turned away too.
                if (!circle && !(r1 >= r2 && r2 >= 0))
                {
                    leaveOut(i, wire, "its radii are not major then minor");
                    continue;
                }
                gk_axis_set_t basis{};
                if ((circle ? !(radius > 0) : !(r2 > 0)) || !std::isfinite(circle ? radius : r1 * f))
                {
                    leaveOut(i, wire, "its radius is zero");
                    failed.push_back(i);
                    continue;
                }
                // A circle takes the direction from centre to start as its reference, an ellipse
                // the one it stores. Only the centre is scaled, because Frame normalises both
                // directions.
                if (!Frame(Vec(axis), circle ? start - centre : Vec(ref), basis, centre * f))
                {
                    leaveOut(i, wire, "its axis is zero or lies in the direction of its reference");
                    failed.push_back(i);
                    continue;
                }
                gk_code_t code = GK_OK;
                if (circle)
                {
                    const gk_circle_sf_t sf{basis, radius};
                    code = GK_CIRCLE_create(&sf, &curve);
                }
                else
                {
                    const gk_ellipse_sf_t sf{basis, r1 * f, r2 * f};
                    code = GK_ELLIPSE_create(&sf, &curve);
                }
                if (code != GK_OK || !curve)
                {
                    leaveOut(i, wire, "the kernel refused its conic");
                    continue;
                }
            }
            else
            {
                if (!out.Merge(CreateKernelBCurve(wire, curve)).Ok())
                    return out;
                if (!curve)
                {
                    leaveOut(i, wire, "its curve cannot be made");
                    failed.push_back(i);
                    continue;
                }
                // The zero points are placeholders that keep six doubles per curve. MakeWireBody
                // reads points only for lines, circles and ellipses and asks other curves for
                // their own interval.
                keep(i, curve, Vec(), Vec());
                continue;
            }
            keep(i, curve, start * f, end * f);
        }
        // Wires without a curve go from the B-rep only when this Read loaded it, and only once the edges
        // took what they need of the wires (removing shifts the wires' indices).
        struct RemoveFailed
        {
            RynkBrep* brep;
            const std::vector<int>& failed;
            bool own;
            // Runs on every way out from here on, after the return expression has been evaluated.
            // Indices were collected in ascending order and are removed from the highest down:
            // with {2, 5}, removing 2 first would turn wire 5 into wire 4.
            ~RemoveFailed()
            {
                if (own)
                    for (auto it = failed.rbegin(); it != failed.rend(); ++it)
                        brep->removeEntity(RynkTypeId::Wire, *it);
            }
        } removeFailed{brep, failed, OwnHierarchy != 0};
        if (curves.empty())
            return out;

        int body = 0, edgeCount = 0, code = 0;
        int* edgeCurveIndices = nullptr;
        int* edges = nullptr;
        MakeWireBody(static_cast<int>(curves.size()), curves.data(), points.data(), body, edgeCount,
                     edgeCurveIndices, edges, code);
        if (!body)
        {
            // Without a body the curves are still loose entities, so they are deleted here.
            for (int curve : curves)
                GK_ENTITY_delete(curve);
            GK_MEMORY_free(edges);
            GK_MEMORY_free(edgeCurveIndices);
            out.AddError(1, 2,
                         String("The kernel made no wire body of the wires of part \"") + partName +
                             String("\" (code ") + String::Format("%d", code) + String(")"));
            return out;
        }
        const EdgeDefinitions defs;
        for (int k = 0; k < edgeCount; ++k)
        {
            // Leads from edge to curve to wire: with edgeCurveIndices {1, 0} and wireOfCurve {0,
            // 2}, edge 0 comes from curve 1 and so from wire 2. Without the index array, edge k is
            // paired with curve k.
            const int index = edgeCurveIndices ? edgeCurveIndices[k] : k;
            if (index < 0 || static_cast<std::size_t>(index) >= wireOfCurve.size())
                continue;
            RynkWire* wire = nullptr;
            if (brep->getWire(wire, wireOfCurve[static_cast<std::size_t>(index)]) == 1 && wire && edges)
                AttachEdgeAttributes(defs, edges[k], wire, part);
        }
        GK_MEMORY_free(edges);
        GK_MEMORY_free(edgeCurveIndices);
        return ConvertDOVBody(out, body, main);
    }
    catch (const varnel_api::Exception& e)
    {
        out = Result(e.GetCode(), e.GetMessage());
        return ReportError(out, 1, "ConvertWire");
    }
}

// Finds the parameter interval of each curve and joins the curves into one body. `points` holds
// start and end, six doubles per curve, in the kernel's scale. A `body` of 0 means failure, with
// the kernel's code in `code`; the caller frees `edges` and `edgeCurveIndices`.
void RYNReaderInternal::MakeWireBody(int count, int curves[], double points[], int& body, int& edgeCount,
                                     int*& edgeCurveIndices, int*& edges, int& code)
{
    body = 0;
    code = 0;
    edgeCount = 0;
    edgeCurveIndices = nullptr;
    edges = nullptr;
    std::vector<gk_interval_t> intervals(static_cast<std::size_t>(count), gk_interval_t{{0, 0}});
    for (int i = 0; i < count; ++i)
    {
        int cls = 0;
        GK_ENTITY_ask_class(curves[i], &cls);
        gk_interval_t& pair = intervals[static_cast<std::size_t>(i)];
        if (cls != GK_CLASS_line && cls != GK_CLASS_circle && cls != GK_CLASS_ellipse)
        {
            GK_CURVE_ask_interval(curves[i], &pair);
            continue;
        }
        const bool conic = cls != GK_CLASS_line;
        // The start must be done before the end, because FindConicParameter compares the end with
        // the start already stored in pair.value[0].
        for (int j = 0; j < 2; ++j)
        {
            // Six doubles per curve and three per point: the end of curve 2 begins at 6 * 2 + 3 =
            // 15.
            const double* point = points + 6 * i + 3 * j;
            double t = 0;
            code = GK_CURVE_parameterise_vector(curves[i], gk_vector_t{{point[0], point[1], point[2]}}, &t);
            if (code != 0 && conic)
                code = FindConicParameter(curves[i], cls, point, pair.value, j == 1, t);
            // A start on the seam may come back as a full turn instead of 0; taking it as 0 leaves
            // the turn ahead of it for the end.
            if (conic && j == 0 && std::fabs(t - kTwoPi) <= 1e-11)
                t = 0;
            pair.value[j] = t;
        }
        if (pair.value[1] < pair.value[0])
            std::swap(pair.value[0], pair.value[1]);
        // Equal parameters would leave an empty interval. On a conic they mean that start and end
        // coincide, so it becomes a whole turn, such as 0 to 6.283.
        if (pair.value[1] == pair.value[0])
            pair.value[1] = pair.value[0] + (conic ? kTwoPi : 0.1);
    }
    gk_curve_make_wire_body_o_t options{};
    options.version = 3;
    options.tolerance = 1.0e-6;
    options.allow_disjoint = 1;
    options.simplify = 0;
    options.check = 0;
    // ConvertWire needs both arrays: the edges to attach attributes to, and the indices to find
    // the wire behind each edge.
    options.want_edges = 1;
    options.want_indices = 1;
    options.update = 23460;
    code = GK_CURVE_make_wire_body_2(count, curves, intervals.data(), &options, &body, &edgeCount, &edges,
                                     &edgeCurveIndices);
}

// Fallback for a point the kernel could not parameterise on the conic. It intersects the conic
// with the line from its centre through the point and takes the hit nearest the point. For an
// ellipse that is the hit in the point's direction, not necessarily the closest point of the
// curve. `t` stays 0 when there is no hit.
int RYNReaderInternal::FindConicParameter(int curve, int curveClass, const double point[3], const double interval[2],
                                          bool endPoint, double& t)
{
    t = 0;
    gk_vector_t centre{};
    if (curveClass == GK_CLASS_circle)
    {
        gk_circle_sf_t sf{};
        GK_CIRCLE_ask(curve, &sf);
        centre = sf.basis.location;
    }
    else if (curveClass == GK_CLASS_ellipse)
    {
        gk_ellipse_sf_t sf{};
        GK_ELLIPSE_ask(curve, &sf);
        centre = sf.basis.location;
    }
    else
        return 0;
    const Vec c(centre.coord), p(point);
    gk_vector_t direction{};
    // A point for which no direction from the centre can be formed ends here with the kernel's
    // code.
    gk_code_t code = GK_VECTOR_normalise((p - c).Kernel(), &direction);
    if (code != GK_OK)
        return code;
    gk_line_sf_t lsf{centre, direction};
    gk_tag_t line = 0;
    if ((code = GK_LINE_create(&lsf, &line)) != GK_OK)
        return code;
    gk_interval_t curveInterval{}, lineInterval{};
    GK_CURVE_ask_interval(curve, &curveInterval);
    GK_CURVE_ask_interval(line, &lineInterval);
    const gk_curve_intersect_o_t options{1, {0, 0, 0}};
    int n = 0;
    gk_vector_t* found = nullptr;
    double *onCurve = nullptr, *onLine = nullptr;
    code = GK_CURVE_intersect_curve(curve, curveInterval, line, lineInterval, &options, &n, &found, &onCurve, &onLine);
    // The line serves only this intersection and is deleted whether or not it succeeded.
    GK_ENTITY_delete(line);
    if (n > 0 && found && onCurve)
    {
        // A line through the centre can cut the conic on both sides. For radius 2 at the origin
        // and point (2.1,0,0), the hits (2,0,0) and (-2,0,0) lie 0.1 and 4.1 away, so the first is
        // taken.
        int nearest = 0;
        double best = INFINITY;
        for (int i = 0; i < n; ++i)
        {
            const double d = (Vec(found[i].coord) - p).Length();
            if (d < best)
            {
                best = d;
                nearest = i;
            }
        }
        t = onCurve[nearest];
        // An end that falls before the start is moved on by one turn, so the arc runs across the
        // seam: start 5.0 and hit 1.0 give 7.283.
        if (endPoint && interval[0] > t)
            t += kTwoPi;
    }
    GK_MEMORY_free(found);
    GK_MEMORY_free(onCurve);
    GK_MEMORY_free(onLine);
    return code;
}
} // namespace rynadapter
