// The visual text of an annotation, drawn again as display geometry: characters of toolkit glyph sets
// as filled polygon glyphs, every other text stroked with the stroke fonts.
#include <algorithm>
#include <cmath>
#include <map>

#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "pmi_tess/PMITessFrame.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkPMIGlyph.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Glyph-set pen step, in text heights per UTF-16 unit.
constexpr double kGlyphSetPitch = 1.109091;

// The angle of the text direction from the x axis; false when the text runs along x or the direction has
// no length (nothing to rotate then).
bool TextAngle(RynkPMIAnnotation* annotation, bool planeFound, double& angle)
{
    double d[3] = {0.0, 0.0, 0.0};
    // Only exactly (1, 0, 0) takes this way out. A longer vector along x, such as (2, 0, 0), goes
    // on and yields angle 0, which rotates nothing.
    if (!planeFound || !annotation->getTextDirection(d) || (d[0] == 1.0 && d[1] == 0.0 && d[2] == 0.0))
        return false;
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negation so that a NaN length is refused together with zero.
    if (!(length > 0.0))
        return false;
    // Rounding can push the quotient slightly past 1, where acos would give NaN, hence the clamp.
    angle = std::acos(std::max(-1.0, std::min(1.0, d[0] / length)));
    // acos covers only 0 to pi, so the sign of y picks the side: (0, 1, 0) gives +90 degrees and
    // (0, -1, 0) gives -90.
    if (d[1] < 0.0)
        angle = -angle;
    return true;
}

// Rotates the (x, y) of each point (stride values apart) about (cx, cy).
template <typename T> void RotateAbout(Array<T>& points, std::size_t stride, double angle, double cx, double cy)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // The i + 1 test ends the loop before an incomplete last pair, and an empty array is left as
    // it is.
    for (std::size_t i = 0; i + 1 < points.Count(); i += stride)
    {
        // Both coordinates are saved first, because the second result still needs the old x after
        // points[i] is overwritten.
        const double x = points[i] - cx, y = points[i + 1] - cy;
        points[i] = static_cast<T>(x * c - y * s + cx);
        points[i + 1] = static_cast<T>(x * s + y * c + cy);
    }
}

// Releases the arrays a glyph set is read with, and the references to its glyphs.
void ReleaseGlyphSet(int count, int* codes, RynkPMIGlyph** glyphs)
{
    // The glyph references are dropped before the array that holds them is freed. A null array
    // skips the loop.
    for (int k = 0; glyphs && k < count; ++k)
        if (glyphs[k])
            glyphs[k]->unref();
    RynkEntityFactory::deleteMemory(codes);
    RynkEntityFactory::deleteMemory(glyphs);
}
} // namespace

// Takes the texts one by one. Both kinds are laid out along x in the annotation's plane, moved by
// the text offset and then turned about the text origin. Glyph-set characters go to
// ConvertGlyphGeometry, strokes to AddStrokePolylines, and the text height is filled in last.
Result RYNReader::ConvertVisualText(RynkPMIEntity* entity, varnel60::Ann3DDisplay* display)
{
    Result out;
    if (!display || !entity || !entity->isOfSubType(RynkPMIAnnotation::classTypeID))
        return out;
    auto* annotation = static_cast<RynkPMIAnnotation*>(entity);
    RynkString name;
    entity->getName(name);
    int count = 0;
    // Leaves before any geometry is added, so an annotation without visual text does not change
    // the display.
    if (!annotation->numVisualTextData(count) || count < 1)
        return out;
    double f = 1.0;
    Result ignored;
    GetUnitFactor(ignored, CurrentUnits, f);
    varnel60::ConstructionGeometry* geometry = display->GetGeometry(0);
    // Reuses the display's first geometry and adds one only if there is none.
    geometry = geometry ? geometry : display->AddGeometry();
    // Glyph sets have negative font numbers, so 0 matches none of them and the first glyph-set
    // text is always looked up.
    int lastGlyphSet = 0;
    // Keyed by set name, so texts that switch from one set to another and back return to the same
    // geometry, and two font numbers with one name share it.
    std::map<std::u16string, varnel60::ConstructionGeometry*> glyphSetGeometries;
    double hmin = 0.0;
    Vector origin(0.0, 0.0, 0.0), x(1.0, 0.0, 0.0), y(0.0, 1.0, 0.0), z(0.0, 0.0, 1.0);
    bool planeFound = false;
    ComputeAnnotationFrame(annotation, origin, x, y, z, f, planeFound);
    // Without a text origin of its own the text starts at the frame origin, which makes the offset
    // zero.
    Vector textOrigin = origin;
    double v[3] = {0.0, 0.0, 0.0};
    if (annotation->getTextOrigin(v))
        textOrigin = Vector(v[0], v[1], v[2]) * f;
    const Vector offset = textOrigin - origin;
    // The offset expressed along the frame's x and y axes. This point is also the centre of every
    // rotation below.
    const double dx = offset % x, dy = offset % y;
    double angle = 0.0;
    const bool rotated = TextAngle(annotation, planeFound, angle);
    ConfigOption* fontsPath = GetOptions() ? GetOptions()->Find(String("adapters/RYN/general/WenxPMIFontsPath"))
                                           : nullptr;

    for (int i = 0; i < count; ++i)
    {
        RynkString text;
        double box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, colour[4] = {0.0, 0.0, 0.0, 0.0}, scale = 0.0;
        int font = 0, flag = 0, hasColour = 0;
        annotation->getVisualText(i, text);
        annotation->getVisualTextGlyphData(i, box, font, scale, flag, hasColour, colour);
        // Scaled before anything is derived from the box, so height, positions and hmin are all in
        // target units.
        for (double& value : box)
            value *= f;
        const double height = box[5] - box[1];
        // Updated ahead of the skip below, so empty texts and those that repeat the entity's name
        // count towards the smallest height as well.
        hmin = i == 0 ? height : std::min(hmin, height);
        if (text.isEmpty() || text == name)
            continue;
        if (font < 0 && PMIIncludeTessellation)
        {
            if (font != lastGlyphSet)
            {
                lastGlyphSet = font;
                RynkString setName;
                int glyphCount = 0;
                int* codes = nullptr;
                RynkPMIGlyph** glyphs = nullptr;
                // Only the set's name is wanted, but the call also hands out the code and glyph
                // arrays, so they are released straight away.
                RynkPMIGlyphSetTable::getGlyphSet(font, setName, glyphCount, codes, glyphs);
                ReleaseGlyphSet(glyphCount, codes, glyphs);
                // A reference into the map: a new name starts as null, and the assignment below
                // stores the geometry for later texts.
                varnel60::ConstructionGeometry*& own = glyphSetGeometries[setName.units()];
                if (!own)
                {
                    String fontName;
                    ToVARNELString(setName, fontName);
                    own = display->AddGeometry();
                    own->SetFont(fontName);
                    own->SetPurpose(varnel60::eGeometryPurposeEnumText);
                }
                geometry = own;
            }
            const Array<double> itemColour{colour[0], colour[1], colour[2], colour[3]};
            const double x0 = box[0] + dx, y0 = box[1] + dy;
            double pen = 0.0;
            for (const char16_t unit : text.units())
            {
                RynkPMIGlyph* glyph = nullptr;
                PolygonData data;
                // All start as null because the release below also runs for characters whose
                // lookup failed.
                int *runs = nullptr, *offsets = nullptr, *indices = nullptr;
                float *vertices = nullptr, *colours = nullptr, *normals = nullptr, *texture = nullptr;
                // The order matters: the type is confirmed before the cast, and the arrays are
                // filled only by getInternals.
                if (RynkPMIGlyphSetTable::getGlyphSetCharacter(font, unit, glyph) == 1 && glyph &&
                    glyph->isOfType(RynkPMIPolygonGlyph::classTypeID) &&
                    static_cast<RynkPMIPolygonGlyph*>(glyph)->getInternals(
                        data.Dimension, data.RunCount, data.OffsetCount, data.IndexCount, runs, offsets, indices,
                        vertices, colours, normals, texture))
                {
                    // One vertex per index position.
                    const int d = data.Dimension;
                    Array<double> points;
                    for (long long k = 0; vertices && (d == 2 || d == 3) && k < data.IndexCount; ++k)
                    {
                        const float* vertex = vertices + k * d;
                        // Vertices are in text heights. With hmin 2 and x0 10, x = 0.5 in the
                        // second character becomes (0.5 + 1.109091) * 2 + 10 = 13.218182.
                        points.Append((vertex[0] + pen) * hmin + x0);
                        points.Append(vertex[1] * hmin + y0);
                        if (d == 3)
                            points.Append(vertex[2]);
                    }
                    if (d == 2 && rotated)
                        RotateAbout(points, 2, angle, dx, dy);
                    // The data only borrows the toolkit's arrays, so they must not be freed until
                    // ConvertGlyphGeometry has returned.
                    data.Runs = runs;
                    data.Offsets = offsets;
                    data.Indices = indices;
                    data.Colours = colours;
                    data.ColourCount = colours ? 3 * data.IndexCount : 0;
                    out.Merge(ConvertGlyphGeometry(geometry, unit, data, points, 1, hasColour ? &itemColour : nullptr));
                }
                // Runs for every character, drawn or not, since the arrays belong to this loop
                // once getInternals has handed them out.
                for (void* block : {static_cast<void*>(runs), static_cast<void*>(offsets),
                                    static_cast<void*>(indices), static_cast<void*>(vertices),
                                    static_cast<void*>(colours), static_cast<void*>(normals),
                                    static_cast<void*>(texture)})
                    RynkEntityFactory::deleteMemory(block);
                if (glyph)
                    glyph->unref();
                // Moves on even when no glyph was drawn, so a missing character leaves a gap and
                // the following ones keep their places.
                pen += kGlyphSetPitch;
            }
            // Keeps a text drawn with glyphs from being stroked as well.
            continue;
        }
        // Without a fonts directory the stroke fonts cannot be reached: the text is not stroked.
        if (!fontsPath)
            continue;
        const float h = static_cast<float>(height);
        const float originX = static_cast<float>(box[0] + dx), originY = static_cast<float>(box[1] + dy);
        PMITessTextFrame frame(text, h, originX, originY);
        // Set ahead of reading the metrics and stroking, the steps that work with the font.
        PMITessFrame::SetFontsPath(fontsPath->GetStringValue());
        // A temporary display that only carries aspect and height to the frame, so the caller's
        // display is not changed by it. The height is this text's own, not hmin.
        varnel60::Ann3DDisplay metrics;
        metrics.SetTextAspect(1.0);
        metrics.SetTextHeight(height);
        frame.ReadTextMetrics(&metrics);
        Array<int> breaks{0};
        Array<float> points;
        float pen = 0.0f;
        frame.StrokeString(font, &pen, h, h, frame.GetText(), breaks, points, 0.0f, 1.0f, originX, originY);
        // The strokes run along x until here; points holds x, y pairs, hence the stride of 2.
        if (rotated && breaks.Count() > 0 && points.Count() > 0)
            RotateAbout(points, 2, angle, dx, dy);
        AddStrokePolylines(breaks, points, geometry);
    }

    // The toolkit keeps the visual text height as a float.
    double stored = 0.0;
    // The cast repeats the float rounding, so 0.1 becomes about 0.10000000149 before scaling. If
    // the toolkit has no height, the smallest box height takes its place.
    const double textHeight =
        annotation->getVisualTextHeight(stored) ? static_cast<double>(static_cast<float>(stored)) * f : hmin;
    // A height that was already set on the display takes precedence.
    if (!display->HasTextHeight())
        display->SetTextHeight(textHeight);
    return out;
}

} // namespace rynadapter
