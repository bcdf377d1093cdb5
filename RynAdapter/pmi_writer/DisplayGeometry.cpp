// An annotation display's drawn form: the visual frame, the leaders, the curves and points of its
// construction geometry as visual polylines (grouped, with widths, styles and colours), its flat
// triangle surfaces as one polygon glyph, and the parallel-to-screen settings.
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkPMIGlyph.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// Older targets count polyline points in 16 bits.
const int kOldTargetPointLimit = 32767;

// The polyline style code of a leader's line type or a geometry's line style (the same codes for both).
template <typename E> struct StyleRow
{
    // Held by reference, so the constant is read at comparison time and not when the table is
    // built.
    const E& value;
    int code;
};
// Must agree code for code with kGeometryStyles, since both feed the one style array given to
// setVisualPolylines.
const StyleRow<eAnn3DLineType> kLeaderStyles[] = {
    {eAnn3DLineTypeSolid, 0},   {eAnn3DLineTypeDashed, 1},     {eAnn3DLineTypeDotted, 2},
    {eAnn3DLineTypeDottedDashed, 3}, {eAnn3DLineTypePhantom, 4}, {eAnn3DLineTypeLongDashed, 5},
    {eAnn3DLineTypeCentreline, 6}};
const StyleRow<eLineStyleEnum> kGeometryStyles[] = {
    {eLineStyleEnumSolid, 0},   {eLineStyleEnumDashed, 1},    {eLineStyleEnumDotted, 2},
    {eLineStyleEnumDotDash, 3}, {eLineStyleEnumPhantom, 4},   {eLineStyleEnumLongDashed, 5},
    {eLineStyleEnumCentreline, 6}};
// Without a matching row style keeps the caller's value, so an unknown line type stays solid or
// keeps the style found earlier.
template <typename E, std::size_t N> void PolylineStyle(const StyleRow<E> (&table)[N], const E& value, int& style)
{
    for (const StyleRow<E>& row : table)
        if (row.value == value)
            style = row.code;
}

// Pixels of a width reference, truncated; false (and a warning) for a number no int holds.
bool PixelWidth(Object* reference, int& width, Result& result)
{
    // A missing reference, another class or a width without pixels is no error: width keeps the
    // value the caller put in.
    if (!reference || !reference->Is(varnelClassLineWidth) || !LineWidth::Cast(reference)->HasPixels())
        return false;
    const double pixels = LineWidth::Cast(reference)->GetPixels();
    // The bounds are open and one beyond int's range because the cast truncates: 2147483647.5
    // still fits, 2147483648 does not. The negation also catches NaN.
    if (!(pixels > INT_MIN - 1.0 && pixels < INT_MAX + 1.0))
    {
        result.AddError(518, 1, String("A line width in pixels that does not fit an int is not written"));
        return false;
    }
    width = static_cast<int>(pixels);
    return true;
}

void AppendColour(Array<double>& colours, const Array<double>& colour)
{
    // Exactly four numbers are added per call, with 0 for missing ones, because the colour array
    // is later checked against four per polyline.
    for (std::size_t k = 0; k < 4; ++k)
        colours.Append(k < colour.Count() ? colour[k] : 0.0);
}

// Maps plane coordinates to model space. O is already scaled and the axes are not, so x, y and z
// must be scaled by the caller.
Vector Place(const Vector& O, const Vector& X, const Vector& Y, const Vector& Z, double x, double y, double z)
{
    return O + X * x + Y * y + Z * z;
}

// Toolkit arrays handed out by a glyph, freed when done.
struct GlyphInternals
{
    // Runs on every way out of the scope that holds the arrays, so they must not be used after it
    // or freed elsewhere.
    ~GlyphInternals()
    {
        for (void* block : {static_cast<void*>(runs), static_cast<void*>(offsets), static_cast<void*>(indices),
                            static_cast<void*>(vertices), static_cast<void*>(colours), static_cast<void*>(normals),
                            static_cast<void*>(texture)})
            RynkEntityFactory::deleteMemory(block);
    }
    // The pointers start as null so that the destructor reads defined values even when the glyph
    // fills in none of them.
    int dimension = 0, runCount = 0, offsetCount = 0, indexCount = 0;
    int *runs = nullptr, *offsets = nullptr, *indices = nullptr;
    float *vertices = nullptr, *colours = nullptr, *normals = nullptr, *texture = nullptr;
};
} // namespace

// Sets the frame and attributes, gathers curves, points, surfaces and texts, samples the drawable
// ones into flat arrays in plane coordinates, measures the text, moves the points into model space
// and hands the polylines over in one call. Leader polylines must come first, because grouping,
// colours and the text extent all count from them. A null or non-annotation target gives an
// untouched result.
Result RYNPMIWriterNew::ConvertDisplay(Ann3DDisplay* display, RynkPMIEntity* target)
{
    Result result;
    if (!display || !target || !target->isOfSubType(RynkPMIAnnotation::classTypeID))
        return result;
    auto* entity = static_cast<RynkPMIAnnotation*>(target);
    const double S = UnitsFactor();

    // These defaults are the identity placement, so without a display plane the sampled points
    // pass through unchanged.
    Vector O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    if (const SurfacePosition* plane = display->GetDisplayPlane())
    {
        Vector read;
        result.Merge(plane->GetOrigin(read));
        // A failed read of the plane ends the conversion before anything is written to the entity,
        // since every later point depends on the frame.
        if (!result.Ok())
            return result;
        O = read * S;
        result.Merge(plane->GetXAxis(read));
        if (!result.Ok())
            return result;
        X = read;
        // A zero vector has no direction to normalise and is kept as it is.
        if (X.Length() != 0)
            X.Normalise();
        result.Merge(plane->GetZAxis(read));
        if (!result.Ok())
            return result;
        Z = read;
        if (Z.Length() != 0)
            Z.Normalise();
        // The cross product completes a right-handed frame: Z (0,0,1) and X (1,0,0) give Y
        // (0,1,0).
        Y = Z * X;
        // The frame is passed as three points and not as directions: with the origin at (10,0,0)
        // and X (1,0,0), the x point is (11,0,0).
        const Vector xEnd = O + X, yEnd = O + Y;
        const double origin[3] = {O.X(), O.Y(), O.Z()}, x[3] = {xEnd.X(), xEnd.Y(), xEnd.Z()},
                     y[3] = {yEnd.X(), yEnd.Y(), yEnd.Z()};
        entity->setVisualFrame(origin, x, y);
    }
    ConvertDisplayAttributes(display, entity);

    Array<Curve*> curves, otherCurves;
    Array<Point*> points, otherPoints;
    Array<Surface*> surfaces;
    Array<GeometryComposition*> texts;
    std::uint32_t leaderCount = 0, otherCount = 0;
    const std::size_t leaders = display->NumberOfLeaders();
    for (std::size_t i = 0; i < leaders; ++i)
    {
        Ann3DLeader* leader = display->GetLeader(i);
        // Just leaders with a curve give a polyline, but ConvertLeader is called for each leader,
        // since it carries more than its drawn line.
        if (leader && leader->GetCurve())
        {
            curves.Append(leader->GetCurve());
            ++leaderCount;
        }
        ConvertLeader(leader, entity);
    }
    for (std::size_t i = 0; i < display->NumberOfGeometries(); ++i)
    {
        const ConstructionGeometry* geometry = display->GetGeometry(i);
        // Leader geometry joins the leader curves and their count. Anything else is collected
        // apart and appended later, while surfaces and texts share one list whatever their
        // purpose.
        if (geometry && geometry->HasPurpose() && geometry->GetPurpose() == eGeometryPurposeEnumLeader)
            CollectConstructionGeometry(geometry, curves, points, surfaces, leaderCount, texts);
        else
            CollectConstructionGeometry(geometry, otherCurves, otherPoints, surfaces, otherCount, texts);
    }
    // Scaled like the sampled points, so ratios between the two are free of units. Zero means no
    // height is known and turns off both the point markers and the text size property.
    const double H = display->HasTextHeight() ? display->GetTextHeight() * S : 0.0;
    if (texts.Count() > 0)
        result.Merge(ConvertTextGeometry(texts, entity, S, H));
    // Appending the others after the leaders is what makes the test i < leaderCount below a valid
    // test for a leader curve.
    for (Curve* curve : otherCurves)
        curves.Append(curve);
    for (Point* point : otherPoints)
        points.Append(point);

    const Ann3DLeader* firstLeader = leaders > 0 ? display->GetLeader(0) : nullptr;
    const bool firstLeaderColour = leaderCount > 0 && firstLeader && firstLeader->HasColour();
    Array<double> values;
    // Holds the running point total after each polyline, with a leading 0, so it has one entry
    // more than there are polylines. {0, 2, 5} means points 0 to 1 and points 2 to 4.
    Array<int> ends{0};
    Array<int> widths, styles;
    Array<double> colours;
    Array<BSplineCurve*> deferred;
    bool coloured = false, styled = false, widened = false;
    int count = 0;
    RYNWriter& writer = *m_owner;
    for (std::size_t i = 0; i < curves.Count(); ++i)
    {
        Curve* curve = curves[i];
        // The samplers append their points to values and pass the running count and the end list
        // along, so these three must always grow together.
        if (curve->Is(varnelClassLine))
            result.Merge(writer.SampleLine(S, Line::Cast(curve), values, ends, count));
        else if (curve->Is(varnelClassPolyLine))
            result.Merge(writer.SamplePolyLine(S, PolyLine::Cast(curve), values, ends, count));
        else if (curve->Is(varnelClassCircle))
            result.Merge(writer.SampleCircle(S, Circle::Cast(curve), values, ends, count));
        else if (curve->Is(varnelClassEllipse))
            result.Merge(writer.SampleEllipse(S, Ellipse::Cast(curve), values, ends, count));
        else if (curve->Is(varnelClassBSplineCurve))
            deferred.Append(BSplineCurve::Cast(curve));

        const bool leaderCurve = i < leaderCount;
        // A leader curve with an index past the last leader comes from leader geometry and borrows
        // the attributes of the first leader.
        const Ann3DLeader* leader =
            leaderCurve && leaders > 0 ? display->GetLeader(i < leaders ? i : 0) : nullptr;
        // The curve's own colour wins, then its leader's, then the first leader's; other curves
        // fall back to the text colour. Just an own colour sets the coloured flag; the rest fill
        // the array so that it can match the polylines. A curve with no source adds nothing.
        if (curve->HasColour())
        {
            AppendColour(colours, curve->GetColour());
            coloured = true;
        }
        else if (leader && leader->HasColour())
            AppendColour(colours, leader->GetColour());
        else if (leader && firstLeaderColour)
            AppendColour(colours, firstLeader->GetColour());
        else if (!leaderCurve && display->HasTextColour())
            AppendColour(colours, display->GetTextColour());

        // The defaults are solid and 2 pixels, the values that count as nothing special when the
        // styled and widened flags are set.
        int style = 0, width = 2;
        const PropertyGroup* group = curve->GetPropertyGroup();
        // A property group on the curve, even one without a line display, shuts out the leader's
        // line type and width.
        if (!group && leader && leader->HasLineType() && !leader->GetLineType().IsUnset())
        {
            PolylineStyle(kLeaderStyles, leader->GetLineType(), style);
            PixelWidth(leader->HasWidthURI() ? leader->ResolveWidthURI() : nullptr, width, result);
        }
        // Each line display in the group is applied in turn, so a later one overrides the style or
        // width of an earlier one.
        for (std::size_t p = 0; group && p < group->NumberOfProperties(); ++p)
        {
            Property* property = group->GetProperty(p);
            if (!property || !property->Is(varnelClassLineDisplay))
                continue;
            const LineDisplay* line = LineDisplay::Cast(property);
            if (line->HasStyle())
                PolylineStyle(kGeometryStyles, line->GetStyle(), style);
            PixelWidth(line->HasWidthURI() ? line->ResolveWidthURI() : nullptr, width, result);
        }
        styled = styled || (style >= 1 && style <= 6);
        widened = widened || width != 2;
        widths.Append(width);
        styles.Append(style);
    }

    if (H != 0 && points.Count() > 0)
    {
        // The marker reaches a tenth of the text height to each side: a height of 5 gives a mark 1
        // wide and 1 high.
        const double d = H / 10;
        for (Point* point : points)
        {
            if (!point || !point->HasPosition())
                continue;
            const Vector p = point->GetPosition() * S;
            // Tested before any value is appended, so a rejected point leaves no partial polyline
            // in the arrays.
            if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z()))
            {
                result.AddError(518, 1, String("A point that is not finite is not drawn"));
                continue;
            }
            // One closed stroke of five points: a diagonal, the bottom edge, the other diagonal
            // and the top edge back to the start. It lies in the display plane at the point's own
            // z.
            const double marker[5][2] = {{-d, d}, {d, -d}, {-d, -d}, {d, d}, {-d, d}};
            for (const auto& m : marker)
                for (double v : {p.X() + m[0], p.Y() + m[1], p.Z()})
                    values.Append(v);
            count += 5;
            ends.Append(count);
        }
    }
    for (BSplineCurve* curve : deferred)
        result.Merge(writer.SampleBSplineCurve(S, curve, values, ends, count));

    // A flat triangle surface draws the text: everything then belongs with the leaders.
    for (const Surface* surface : surfaces)
        if (surface->Is(varnelClassPolyTriangle) && PolyTriangle::Cast(surface)->HasDimension() &&
            PolyTriangle::Cast(surface)->GetDimension() == 2)
        {
            // Moving the count over empties the second group, and it also moves the start of the
            // text extent behind these polylines.
            leaderCount += otherCount;
            otherCount = 0;
            break;
        }
    // Pairs of a bound, counted in entries of ends, and a code: 0 for the leader group and 8 for
    // the rest. Two leader and three other polylines give {3, 0, 6, 8}. An empty group is left
    // out, and preventing reorientation puts everything under code 0.
    Array<int> groups;
    if (m_preventTextReorientation)
        groups = Array<int>{static_cast<int>(ends.Count()) + 1, 0};
    else
    {
        if (leaderCount != 0)
            groups.Append(static_cast<int>(leaderCount) + 1), groups.Append(0);
        if (otherCount != 0)
            groups.Append(static_cast<int>(ends.Count())), groups.Append(8);
    }

    // The text's extent in the display plane, from the first point after the leader polylines.
    const std::size_t pointCount = values.Count() / 3;
    // The entry at leaderCount is the point total of the leaders: with ends {0, 2, 5} and one
    // leader the text starts at point 2. With no entry there, no point is measured.
    std::size_t first = 0;
    if (leaderCount > 0)
        first = leaderCount < ends.Count() ? static_cast<std::size_t>(ends[leaderCount]) : pointCount;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (std::size_t k = 0; k < pointCount; ++k)
    {
        const double x = values[3 * k], y = values[3 * k + 1], z = values[3 * k + 2];
        // The first text point sets all four limits, because starting from 0 would stretch the
        // extent to the plane's origin.
        if (k == first)
            minX = maxX = x, minY = maxY = y;
        else if (k > first)
            minX = std::fmin(minX, x), maxX = std::fmax(maxX, x), minY = std::fmin(minY, y), maxY = std::fmax(maxY, y);
        // The extent has to be taken from x and y before this step, as the plane coordinates are
        // overwritten in place.
        const Vector placed = Place(O, X, Y, Z, x, y, z);
        for (std::size_t c = 0; c < 3; ++c)
            values[3 * k + c] = placed[c];
    }

    std::size_t N = ends.Count();
    // The last entry is the total number of points, so one comparison tells whether anything has
    // to be cut.
    if (PreVersion10Target && ends[ends.Count() - 1] > kOldTargetPointLimit)
    {
        // Searches back for the last polyline that ends within the limit, so none is cut in the
        // middle. With ends {0, 20000, 30000, 40000}, N becomes 3: two polylines stay and one is
        // reported. The leading 0 guarantees that a place is found.
        for (std::size_t j = ends.Count() - 1; j-- > 0;)
            if (ends[j] <= kOldTargetPointLimit && ends[j + 1] > kOldTargetPointLimit)
            {
                N = j + 1;
                break;
            }
        if (N < ends.Count())
        {
            RynkString name;
            entity->getName(name);
            String host;
            ToVARNELString(name, host);
            result.AddError(518, 1,
                            String::Format("Annotation %s: %d polylines beyond the 32767 points an older target "
                                           "holds are left out",
                                           host.ToUTF8().c_str(), static_cast<int>(ends.Count() - N)));
        }
    }
    // N counts the leading 0 as well.
    const std::size_t polylines = N - 1;
    // Gives the call a valid address when there are no points, since an empty array has no first
    // element to point to.
    static const double kNoPoint = 0;
    // Widths, styles and colours go along just when one of them differs from the default and there
    // is exactly one entry for each polyline; otherwise null is passed. Point markers add
    // polylines without such entries, so a display with markers is written without them.
    entity->setVisualPolylines(
        3, static_cast<int>(N), static_cast<int>(groups.Count()), &ends[0], groups.Count() ? &groups[0] : nullptr,
        values.Count() ? &values[0] : &kNoPoint, widened && widths.Count() == polylines ? &widths[0] : nullptr,
        styled && styles.Count() == polylines ? &styles[0] : nullptr, 4,
        coloured && colours.Count() == 4 * polylines ? &colours[0] : nullptr);

    if (surfaces.Count() > 0)
        ConvertPolygonGlyph(surfaces, entity, S, O, X, Y, Z, result);

    if (display->HasParallelToScreen() && display->GetParallelToScreen())
    {
        if (H > 0)
        {
            // The extent is expressed in text heights and the larger side decides. 100 heights
            // wide gives 1000 / 100 = 10 and the text "10"; ratios outside 6 up to but not
            // including 12 write no property.
            const double w = std::fabs(maxX - minX) / H, h = std::fabs(maxY - minY) / H;
            const double r = w > h ? w : h;
            // An empty or single-point extent gives 0 here instead of a division by zero, and so
            // falls outside the range below.
            const double q = r > 0 ? 1000 / r : 0;
            if (std::isfinite(q) && q >= 6 && q < 12)
                entity->addAttrProperty(RynkString("PMITextSize"),
                                        RynkString(String::Format("%d", static_cast<int>(std::floor(q))).Data()), 1);
        }
        // The writer's setting picks one of two forms for the same fact, a text property or the
        // entity's own flag, never both.
        if (m_parallelToScreenAsProperty)
            entity->addAttrProperty(RynkString("PMITextInPlane"), RynkString("0"), 1);
        else
            entity->setShowFlatToScreenOnly(1);
    }
    return result;
}

// Gathers all triangle surfaces into one temporary glyph, reads its arrays back and copies them to
// the entity. O must already be scaled by S, while the surfaces' points are scaled here. Other
// surface classes are skipped.
void RYNPMIWriterNew::ConvertPolygonGlyph(const Array<Surface*>& surfaces, RynkPMIAnnotation* entity, double S,
                                          const Vector& O, const Vector& X, const Vector& Y, const Vector& Z,
                                          Result& result)
{
    RynkPMIGlyph* made = RynkEntityFactory::createGlyph(RynkPMIPolygonGlyph::classTypeID, 3);
    if (!made)
        return;
    auto* glyph = static_cast<RynkPMIPolygonGlyph*>(made);
    for (const Surface* surface : surfaces)
    {
        if (!surface->Is(varnelClassPolyTriangle))
            continue;
        const PolyTriangle* triangles = PolyTriangle::Cast(surface);
        const Array<double> points = triangles->GetPoints();
        // Type 0 covers surfaces without a type and those that are neither strip nor fan.
        int type = 0;
        if (triangles->HasType() && triangles->GetType() == ePolyTriangleEnumStrip)
            type = 1;
        else if (triangles->HasType() && triangles->GetType() == ePolyTriangleEnumFan)
            type = 2;
        // A missing dimension becomes 0 and is skipped with anything but 2 and 3, as the point
        // loop steps by this number and would not advance on 0.
        const int D = triangles->HasDimension() ? triangles->GetDimension() : 0;
        if (D != 2 && D != 3)
            continue;
        std::vector<float> floats;
        bool fits = true;
        // The bound admits complete points alone: seven numbers in two dimensions give three
        // points and the last number is ignored. The loop also stops once a coordinate does not
        // fit.
        for (std::size_t k = 0; k + D <= points.Count() && fits; k += static_cast<std::size_t>(D))
        {
            // The scaled point is rounded to float before it is placed, as the toolkit's glyphs hold it.
            double scaled[3] = {points[k] * S, points[k + 1] * S, D == 3 ? points[k + 2] * S : 0};
            for (double& c : scaled)
            {
                fits = fits && FitsFloat(c);
                // After a misfit the coordinate is set to 0, because casting a double outside
                // float's range is undefined.
                c = fits ? static_cast<float>(c) : 0;
            }
            const Vector placed = Place(O, X, Y, Z, scaled[0], scaled[1], scaled[2]);
            for (std::size_t c = 0; c < 3; ++c)
                fits = fits && FitsFloat(placed[c]);
            floats.insert(floats.end(), {static_cast<float>(placed[0]), static_cast<float>(placed[1]),
                                         static_cast<float>(placed[2])});
        }
        // A surface is written whole or not at all, and a rejected one does not stop the surfaces
        // after it.
        if (!fits)
            result.AddError(518, 1, String("A triangle surface with a point no float holds is not written"));
        else if (!floats.empty())
            glyph->addPrimitive(type, static_cast<int>(floats.size() / 3), floats.data());
    }
    // Declared before the call so that the arrays live until the entity has been given them and
    // are freed when the method ends.
    GlyphInternals data;
    // The three flags tell the entity which optional arrays are present. If the glyph gives
    // nothing back, the entity stays without polygon data.
    if (glyph->getInternals(data.dimension, data.runCount, data.offsetCount, data.indexCount, data.runs, data.offsets,
                            data.indices, data.vertices, data.colours, data.normals, data.texture))
        entity->setVisualPolygonData(3, data.runCount, data.offsetCount, data.indexCount, data.runs, data.offsets,
                                     data.indices, data.colours != nullptr, data.normals != nullptr,
                                     data.texture != nullptr, data.vertices, data.colours, data.normals,
                                     data.texture);
    // Drops the reference held since createGlyph. There is no return between the two calls once
    // the glyph exists, and any return added there would have to release it too.
    made->unref();
}

} // namespace rynadapter
