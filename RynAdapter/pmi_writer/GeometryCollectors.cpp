// Sorting of an annotation display's construction geometry into curves, points, triangle surfaces and
// drawn texts.
#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriter.h"
#include "ryntk/RynkString.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Array;
using namespace varnel60;

namespace
{
// Shared by ConstructionGeometry and GeometryComposition, which offer the same accessors. The
// count grows by accepted curves and by points, not by surfaces: two lines, three points and one
// triangle set add 5. Curves and surfaces of other classes are dropped silently.
template <typename Owner>
void File(const Owner* owner, Array<Curve*>& curves, Array<Point*>& points, Array<Surface*>& surfaces,
          std::uint32_t& count)
{
    for (Curve* curve : owner->GetCurves())
        if (curve && (curve->Is(varnelClassLine) || curve->Is(varnelClassPolyLine) || curve->Is(varnelClassCircle) ||
                      curve->Is(varnelClassEllipse) || curve->Is(varnelClassBSplineCurve)))
        {
            curves.Append(curve);
            ++count;
        }
    for (Point* point : owner->GetPoints())
        points.Append(point);
    count += static_cast<std::uint32_t>(owner->NumberOfPoints());
    for (Surface* surface : owner->GetSurfaces())
        if (surface && surface->Is(varnelClassPolyTriangle))
            surfaces.Append(surface);
}

// True for a composition that can pass as an outline character: no loose points, and nothing but
// closed polylines of which at least one is filled.
bool OnlyClosedCurves(const GeometryComposition* k)
{
    return !k->HasPoints() && k->HasCurves() && RYNPMIWriter::IsClosedFilledComposition(k);
}
} // namespace

void RYNPMIWriter::CollectCompositionGeometry(const GeometryComposition* composition, Array<Curve*>& curves,
                                              Array<Point*>& points, Array<Surface*>& surfaces,
                                              std::uint32_t& count)
{
    if (composition)
        File(composition, curves, points, surfaces, count);
}

// The output arrays and the count are appended to, never reset, so a caller can gather several
// geometries into them. Only one level of compositions is visited.
void RYNPMIWriter::CollectConstructionGeometry(const ConstructionGeometry* geometry, Array<Curve*>& curves,
                                               Array<Point*>& points, Array<Surface*>& surfaces,
                                               std::uint32_t& count, Array<GeometryComposition*>& texts)
{
    if (!geometry)
        return;
    File(geometry, curves, points, surfaces, count);
    // Without both a font and the text purpose no composition can become a text, and everything
    // goes to the plain geometry arrays.
    const bool text = geometry->HasFont() && geometry->GetPurpose() == eGeometryPurposeEnumText;
    // For an old target, a drawn text whose name cannot be stored marks that the texts are drawn as
    // geometry: then the closed outlines stay curves.
    bool found = false;
    // The search stops at the first such composition, and its answer then applies to all
    // compositions of this geometry, including earlier ones. That is why it runs before the
    // sorting loop.
    if (text && PreVersion10Target)
        for (std::size_t i = 0; i < geometry->NumberOfGeometryCompositions() && !found; ++i)
        {
            const GeometryComposition* k = geometry->GetGeometryComposition(i);
            RynkString scratch;
            found = k && !k->HasSurfaces() && OnlyClosedCurves(k) && !ToRynkPMIString(k->GetName(), scratch, nullptr);
        }
    for (std::size_t i = 0; i < geometry->NumberOfGeometryCompositions(); ++i)
    {
        GeometryComposition* k = geometry->GetGeometryComposition(i);
        if (!k)
            continue;
        // A named composition with surfaces stays a text even when found is set; only outline
        // characters are turned back into curves by it.
        if (text && k->HasName() && k->HasSurfaces())
            texts.Append(k);
        else if (text && k->HasName() && !found && OnlyClosedCurves(k))
            texts.Append(k);
        else
            CollectCompositionGeometry(k, curves, points, surfaces, count);
    }
}

} // namespace rynadapter
