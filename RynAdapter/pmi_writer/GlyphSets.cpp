// Text drawn as geometry: each character composition becomes a glyph of the glyph set of its font (once
// per set and export) and a visual text of the annotation that places it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkPMIGlyph.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// The lowest x and y over (x, y, ...) tuples of `step` values; false when a value is not finite.
bool Minima(const Array<double>& points, std::size_t step, double& minX, double& minY)
{
    // An incomplete tuple at the end is ignored. The minima are only lowered, so the caller sets
    // the start values and can run several point arrays through the same pair.
    for (std::size_t k = 0; k + step <= points.Count(); k += step)
    {
        if (!std::isfinite(points[k]) || !std::isfinite(points[k + 1]))
            return false;
        minX = std::fmin(minX, points[k]);
        minY = std::fmin(minY, points[k + 1]);
    }
    return true;
}

// A polyline that states no dimension is read as 2D, while ShapeOf requires triangle sets to state
// theirs.
int Dimension(const PolyLine* line)
{
    return line->HasDimension() ? line->GetDimension() : 2;
}

// The surfaces of a polygon character (flat triangle sets only) or the curves of an outline one (closed
// polylines only), with the lowest x and y of their points.
enum class Shape
{
    None,
    Polygon,
    Outline
};
// Surfaces take precedence: if there are any, the curves are not looked at. A single unsuitable
// member makes the whole character None, so MakeGlyph can cast the members without testing them
// again.
Shape ShapeOf(const GeometryComposition* composition, double& minX, double& minY)
{
    minX = minY = DBL_MAX;
    if (composition->HasSurfaces())
    {
        for (const Surface* surface : composition->GetSurfaces())
        {
            if (!surface || !surface->Is(varnelClassPolyTriangle))
                return Shape::None;
            const PolyTriangle* triangles = PolyTriangle::Cast(surface);
            if (!triangles->HasDimension() || triangles->GetDimension() != 2 ||
                !Minima(triangles->GetPoints(), 2, minX, minY))
                return Shape::None;
        }
        return Shape::Polygon;
    }
    if (!composition->HasCurves())
        return Shape::None;
    for (const Curve* curve : composition->GetCurves())
    {
        if (!curve || !curve->Is(varnelClassPolyLine))
            return Shape::None;
        const PolyLine* line = PolyLine::Cast(curve);
        const int d = Dimension(line);
        if (!line->HasClosed() || !line->GetClosed() || (d != 2 && d != 3) ||
            !Minima(line->GetPoints(), static_cast<std::size_t>(d), minX, minY))
            return Shape::None;
    }
    return Shape::Outline;
}

// Only the first surface or curve is asked, so a character gets one colour. The result is always
// four values, with missing ones left at 0, so the caller can index all four.
bool FirstColour(const Geometry* geometry, Array<double>& colour)
{
    if (!geometry || !geometry->HasColour())
        return false;
    colour = Array<double>{0, 0, 0, 0};
    const Array<double> read = geometry->GetColour();
    for (std::size_t k = 0; k < 4 && k < read.Count(); ++k)
        colour[k] = read[k];
    return true;
}

// The glyph of a character; null when the toolkit gives none or a value does not fit its floats.
RynkPMIGlyph* MakeGlyph(const GeometryComposition* composition, Shape shape, double minX, double minY, double S,
                        double h)
{
    // Both kinds shift the points so that the lowest x and y become 0, but only outlines are
    // divided by the height. With S = 2, h = 10 and minX = 3, an x of 8 becomes 10 in a polygon
    // glyph and 1 in an outline glyph.
    const bool polygon = shape == Shape::Polygon;
    RynkPMIGlyph* glyph = RynkEntityFactory::createGlyph(
        polygon ? RynkPMIPolygonGlyph::classTypeID : RynkPMIOutlineGlyph::classTypeID, 2);
    if (!glyph)
        return nullptr;
    bool fits = true;
    if (polygon)
        for (const Surface* surface : composition->GetSurfaces())
        {
            const PolyTriangle* triangles = PolyTriangle::Cast(surface);
            // Triangle sets that are neither strip nor fan, or state no type, keep 0.
            int type = 0;
            if (triangles->HasType() && triangles->GetType() == ePolyTriangleEnumStrip)
                type = 1;
            else if (triangles->HasType() && triangles->GetType() == ePolyTriangleEnumFan)
                type = 2;
            const Array<double> points = triangles->GetPoints();
            std::vector<float> floats;
            for (std::size_t k = 0; k + 2 <= points.Count(); k += 2)
                for (double v : {(points[k] - minX) * S, (points[k + 1] - minY) * S})
                {
                    fits = fits && RYNPMIWriterNew::FitsFloat(v);
                    floats.push_back(static_cast<float>(v));
                }
            if (!floats.empty())
                static_cast<RynkPMIPolygonGlyph*>(glyph)->addPrimitive(type, static_cast<int>(floats.size() / 2),
                                                                       floats.data());
        }
    else
        for (const Curve* curve : composition->GetCurves())
        {
            const PolyLine* line = PolyLine::Cast(curve);
            const std::size_t d = static_cast<std::size_t>(Dimension(line));
            const Array<double> points = line->GetPoints();
            std::vector<double> loop;
            // The step is the dimension of the polyline; for 3D points the third value is skipped,
            // as glyphs are flat.
            for (std::size_t k = 0; k + d <= points.Count(); k += d)
                for (double v : {(points[k] - minX) * S / h, (points[k + 1] - minY) * S / h})
                {
                    fits = fits && std::isfinite(v);
                    loop.push_back(v);
                }
            const int flags[1] = {1}, starts[1] = {0};
            static_cast<RynkPMIOutlineGlyph*>(glyph)->addOutlineLoop(
                line->HasFilled() && line->GetFilled() ? 1 : 0, 1, flags, starts, static_cast<int>(loop.size() / 2),
                loop.data());
        }
    // A single bad value discards the whole glyph. The reference is released here because the
    // caller receives null and has nothing to release.
    if (fits)
        return glyph;
    glyph->unref();
    return nullptr;
}
} // namespace

// Each name is registered with the toolkit table once; later calls return the remembered id. The
// id comes from the table, and ConvertTextGeometry goes on only if the one for the main font is
// negative.
bool RYNPMIWriterNew::GetGlyphSetId(const String& name, int& id)
{
    id = 0;
    if (const int* known = GlyphSetNameMap.Find(name))
    {
        id = *known;
        return true;
    }
    RynkString text(name.Data());
    RynkPMIGlyphSetTable::addGlyphSet(text, 0, nullptr, nullptr, id, 0);
    GlyphSetNameMap.Add(name, id);
    return true;
}

bool RYNPMIWriterNew::GlyphSetHasCharacter(int id, int character) const
{
    const Array<int>* const* known = GlyphCodeMap.Find(id);
    if (!known || !*known)
        return false;
    for (std::size_t k = 0; k < (*known)->Count(); ++k)
        if ((**known)[k] == character)
            return true;
    return false;
}

// The code is recorded only after the table has accepted the glyph, so a refused character is
// offered again at its next occurrence. The caller keeps its own reference to the glyph and must
// release it.
int RYNPMIWriterNew::AddGlyphSetCharacter(int id, int character, RynkPMIGlyph* glyph)
{
    if (!RynkPMIGlyphSetTable::addGlyphSetCharacter(id, character, glyph, 0))
        return 0;
    Array<int>** known = GlyphCodeMap.Find(id);
    Array<int>* codes = known ? *known : GlyphCodeMap.Add(id, new Array<int>)->second;
    codes->Append(character);
    return 0;
}

Result RYNPMIWriterNew::ConvertTextGeometry(const Array<GeometryComposition*>& compositions, RynkPMIAnnotation* entity,
                                            double S, double H)
{
    Result result;
    if (compositions.Count() == 0 || !entity)
        return result;
    // The main font is not passed in but read from the construction geometry that owns the first
    // composition; the compositions are expected to share that owner.
    const Object* owner = compositions[0]->GetOwner();
    const ConstructionGeometry* geometry =
        owner && owner->Is(varnelClassConstructionGeometry) ? ConstructionGeometry::Cast(owner) : nullptr;
    const String font = geometry && geometry->HasFont() ? geometry->GetFont() : String();
    int G = 0;
    GetGlyphSetId(font, G);
    if (G >= 0)
        return result;
    // The import places glyph texts from the text origin, so their boxes are written from it too.
    double o[3] = {0, 0, 0}, xEnd[3] = {1, 0, 0}, yEnd[3] = {0, 1, 0}, t[3] = {0, 0, 0};
    // The defaults above hold if the annotation has no frame to give. Without a text origin the
    // frame origin is used, which makes both offsets below 0.
    entity->getVisualFrame(o, xEnd, yEnd);
    if (!entity->getTextOrigin(t))
        std::copy(o, o + 3, t);
    double dx = 0, dy = 0;
    // Projects the step from frame origin to text origin onto the two frame axes, whose end points
    // are taken to lie one unit from the origin. With the origin at 0, the default axes and a text
    // origin of (5, 2, 0), dx is 5 and dy is 2.
    for (int k = 0; k < 3; ++k)
    {
        dx += (t[k] - o[k]) * (xEnd[k] - o[k]);
        dy += (t[k] - o[k]) * (yEnd[k] - o[k]);
    }
    double h = H;
    for (const GeometryComposition* composition : compositions)
    {
        // A composition with a font of its own goes to that font's glyph set; the others use the
        // main one.
        int set = G;
        if (composition->HasFont() && composition->GetFont() != font)
            GetGlyphSetId(composition->GetFont(), set);
        const String name = composition->HasName() ? composition->GetName() : String();
        // The name holds the character itself, so anything but exactly one non-zero character
        // cannot be a glyph and is passed over without a message.
        if (name.Length() != 1 || name[0] == 0)
            continue;
        const int character = name[0];
        if (composition->HasTextHeight())
            h = composition->GetTextHeight() * S;
        // Polygon glyphs keep their scaled size and are not divided by a height, so 1 stands in
        // for the text height.
        if (composition->HasSurfaces())
            h = 1.0;
        double minX = 0, minY = 0;
        const Shape shape = ShapeOf(composition, minX, minY);
        if (shape == Shape::None)
            continue;
        // Must come before MakeGlyph, which divides outline points by h. The failure costs this
        // character only; the rest of the text is still written.
        if (!std::isfinite(h) || h == 0 || !FitsFloat(S * minX) || !FitsFloat(S * minY + h))
        {
            result.AddError(518, 1, String("A drawn character whose size or place no float holds is not written"));
            continue;
        }
        Array<double> colour;
        const bool coloured =
            shape == Shape::Polygon ? FirstColour(composition->GetSurface(0), colour) : FirstColour(composition->GetCurve(0), colour);
        // The glyph is defined at the first use of a character in a set, and later uses only place
        // it: a drawn "ANNA" gives two glyphs and four visual texts.
        if (set < 0 && !GlyphSetHasCharacter(set, character))
        {
            RynkPMIGlyph* glyph = MakeGlyph(composition, shape, minX, minY, S, h);
            if (!glyph)
            {
                result.AddError(518, 1, String("A drawn character with a point no float holds is not written"));
                continue;
            }
            AddGlyphSetCharacter(set, character, glyph);
            glyph->unref();
        }
        // The place lost when the glyph was shifted to 0 returns here, measured from the text
        // origin. With S = 1, minX = 7 and dx = 5 the box starts at 2, and its last value lies h
        // above the lowest y.
        const double box[6] = {S * minX - dx, S * minY - dy, 0, 0, 0, S * minY - dy + h};
        const RynkString text(name.Data());
        // The fourth colour value is passed inverted: 1 is written as 0 and 0.25 as 0.75.
        if (coloured)
            entity->addVisualTextData(text, box, set, 0.0, 0, colour[0], colour[1], colour[2], 1 - colour[3]);
        else
            entity->addVisualTextData(text, box, set, 0.0, 0);
    }
    return result;
}

} // namespace rynadapter
