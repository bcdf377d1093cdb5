// Filled polygon data of the toolkit (an annotation's drawn form, polygon glyphs) and stroked text as
// display geometry.
#include <cmath>

#include "reader/RYNReader.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

// Cuts the index array into primitives at the offsets: primitive k takes the indices from
// Offsets[k] up to, but not including, Offsets[k + 1]. Kind 3 becomes a filled polyline and the
// other kinds become triangle surfaces, all in one composition.
Result RYNReader::ConvertGlyphGeometry(varnel60::ConstructionGeometry* geometry, unsigned short code,
                                       const PolygonData& data, const Array<double>& points, int textFlag,
                                       const Array<double>* colour)
{
    Result out;
    const int d = data.Dimension;
    if (!geometry || data.OffsetCount - 1 < 1 || !data.Offsets || (d != 2 && d != 3))
        return out;
    varnel60::GeometryComposition* composition = nullptr;
    // These start values make the first primitive load the first run, at Runs[0] and Runs[1].
    int pair = -2, runEnd = -1, kind = -1;
    for (int k = 0; k + 1 < data.OffsetCount; ++k)
    {
        // A run is a pair of end primitive, exclusive, and kind. Runs {2, 0, 5, 3} give primitives
        // 0 and 1 kind 0, and primitives 2 to 4 kind 3. Past the last run its kind stays in force.
        if (k >= runEnd && pair + 3 < data.RunCount && data.Runs)
        {
            pair += 2;
            runEnd = data.Runs[pair];
            kind = data.Runs[pair + 1];
        }
        const int first = data.Offsets[k], last = data.Offsets[k + 1];
        // This comes after the run step, so an empty primitive still counts towards its run.
        if (last - first < 1)
            continue;
        // Every index and vertex the primitive names must lie inside the arrays.
        bool inside = first >= 0 && last <= data.IndexCount && data.Indices;
        for (int p = first; inside && p < last; ++p)
        {
            // The wide type keeps the products below from overflowing. In three dimensions vertex
            // 4 needs 15 coordinates and, where colours are given, 15 colour values.
            const long long vertex = data.Indices[p];
            inside = vertex >= 0 && (vertex + 1) * d <= static_cast<long long>(points.Count()) &&
                     (!data.Colours || (vertex + 1) * 3 <= data.ColourCount);
        }
        if (!inside)
        {
            out.AddError(2, 1, String::Format("Polygon primitive %d reads outside its arrays and is skipped", k));
            continue;
        }
        // Made only for the first primitive that passes the checks, so a glyph without one adds
        // nothing to the geometry.
        if (!composition)
        {
            composition = geometry->AddGeometryComposition();
            // Codes up to the space are named by their hexadecimal value: 32 gives "U20", while 65
            // gives "A".
            if (textFlag)
                composition->SetName(code <= 32 ? String::Format("U%X", static_cast<unsigned>(code))
                                                : String(std::u16string(1, static_cast<char16_t>(code))));
        }
        Array<double> collected;
        for (int p = first; p < last; ++p)
        {
            const long long v = data.Indices[p];
            for (int c = 0; c < d; ++c)
                collected.Append(points[static_cast<std::size_t>(v * d + c)]);
        }
        // Neither the text colour nor the vertex colours are applied to a filled polyline.
        if (kind == 3)
        {
            auto* polyline = new varnel60::PolyLine();
            polyline->SetFilled(true);
            polyline->SetDimension(d);
            polyline->SetPoints(collected);
            composition->AddCurve(polyline);
            continue;
        }
        auto* triangles = new varnel60::PolyTriangle();
        triangles->SetDimension(d);
        // With any other kind, such as the -1 that stays when there are no runs, no type is set.
        if (kind == 0)
            triangles->SetType(varnel60::ePolyTriangleEnumTriangle);
        else if (kind == 1)
            triangles->SetType(varnel60::ePolyTriangleEnumStrip);
        else if (kind == 2)
            triangles->SetType(varnel60::ePolyTriangleEnumFan);
        triangles->SetPoints(collected);
        // The surface takes one colour, so the vertex colours count only if all match the first
        // within the tolerance.
        bool uniform = data.Colours != nullptr;
        const float* base = uniform ? data.Colours + 3 * data.Indices[first] : nullptr;
        for (int p = first + 1; uniform && p < last; ++p)
        {
            const float* other = data.Colours + 3 * data.Indices[p];
            for (int c = 0; c < 3; ++c)
                uniform = uniform && std::fabs(static_cast<double>(other[c]) - base[c]) <= 1e-7;
        }
        // For text the caller's colour wins over the vertex colours, which are otherwise written
        // as opaque.
        if (textFlag && colour)
            triangles->SetColour(*colour);
        else if (uniform)
            triangles->SetColour(Array<double>{base[0], base[1], base[2], 1.0});
        composition->AddSurface(triangles);
    }
    return out;
}

// Each break is the point index at which a stroke ends, exclusive. Breaks {0, 3, 5} give one
// polyline of points 0 to 2 and another of points 3 and 4. The first stroke starts at point 0.
void RYNReader::AddStrokePolylines(const Array<int>& breaks, const Array<float>& points,
                                   varnel60::ConstructionGeometry* geometry)
{
    if (!geometry || breaks.Count() < 2)
        return;
    const long long pointCount = static_cast<long long>(points.Count() / 2);
    int prev = 0;
    for (std::size_t k = 1; k < breaks.Count(); ++k)
    {
        const int end = breaks[k];
        // A break that runs backwards is passed over, and the next stroke still starts at the last
        // accepted end.
        if (end < prev)
            continue;
        Array<double> values;
        // A break beyond the point array shortens the stroke instead of reading past the end.
        for (long long j = prev; j < end && j < pointCount; ++j)
        {
            values.Append(points[static_cast<std::size_t>(2 * j)]);
            values.Append(points[static_cast<std::size_t>(2 * j + 1)]);
        }
        auto* polyline = new varnel60::PolyLine();
        polyline->SetPoints(values);
        polyline->SetDimension(2);
        geometry->AddCurve(polyline);
        prev = end;
    }
}

} // namespace rynadapter
