/*
 * Runs the tessellation of one annotation and writes the finished strokes into its display. The
 * constructor takes text metrics and colour from the display; Tessellate then lets the derived
 * class build and place the strokes, fits the leaders, adds terminators and stores one polyline
 * per stroke. Three parallel arrays carry the data between these steps. The origin anchor switch
 * and the fonts path are static, so they are shared by all frames. A frame without a display keeps
 * the default metrics and writes nothing.
 */
#include "pmi_tess/PMITessFrame.h"

#include <cmath>

#include "common/StringConversions.h"
#include "ryntk/RynkString.h"

namespace rynadapter
{

// Tessellate reads this when it runs, so a change also affects frames that already exist.
int PMITessFrame::s_useOriginAnchor = 0;

PMITessFrameContext::PMITessFrameContext(varnel_api::Object* annotation_, varnel60::Ann3DDisplay* display_)
    : annotation(annotation_), display(display_), composite(nullptr), compositeIndex(-1)
{
}

PMITessFrameContext::PMITessFrameContext(varnel60::GDE* composite_, int compositeIndex_,
                                         varnel_api::Object* annotation_, varnel60::Ann3DDisplay* display_)
    : annotation(annotation_), display(display_), composite(composite_), compositeIndex(compositeIndex_)
{
}

PMITessFrame::PMITessFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : m_annotation(annotation), m_display(display)
{
    ReadTextMetrics(display);
    if (!display)
        return;
    if (display->HasTextColour())
    {
        varnel_api::Array<double> colour = display->GetTextColour();
        // Takes at most four components; a shorter colour leaves the rest at 0.
        for (std::size_t i = 0; i < 4 && i < colour.Count(); ++i)
            m_textColour[i] = colour[i];
    }
    // The flag stays 1 for a display with an outline or a text box, and for a feature control
    // frame without either.
    if (!display->HasOutlineURI() && !display->HasTextBox() &&
        !display->Is(varnelClassFeatureControlFrameDisplay))
        m_outlineFlag = 0;
}

PMITessFrame::~PMITessFrame() = default;

void PMITessFrame::SetUseOriginAnchor(int on)
{
    s_useOriginAnchor = on;
}

int PMITessFrame::GetUseOriginAnchor()
{
    return s_useOriginAnchor;
}

void PMITessFrame::SetFontsPath(const varnel_api::String& directory)
{
    s_fontsPath = directory;
}

const varnel_api::String& PMITessFrame::GetFontsPath()
{
    return s_fontsPath;
}

void PMITessFrame::ReadTextMetrics(const varnel60::Ann3DDisplay* display)
{
    if (!display)
        return;
    // The height comes first because the width is derived from it.
    m_textHeight = TextHeightOf(*display);
    // An aspect of 0, below 0 or not finite would give an infinite or negative width: it counts as absent.
    double aspect = display->HasTextAspect() ? display->GetTextAspect() : 0.0;
    // The aspect is height over width: height 3 with aspect 1.5 gives width 2. Without a usable
    // aspect the cell is square.
    m_textWidth = aspect > 0.0 && std::isfinite(aspect) ? m_textHeight / aspect : m_textHeight;
    m_spaceFactor = display->HasSpaceFactor() ? display->GetSpaceFactor() : 0.2;
    // The factor is added to the current spacing, so 0.5 turns the default 1.5 into 2.0. A second
    // call on the same frame would add it again.
    if (display->HasLineFactor())
        m_lineSpacing += display->GetLineFactor();
}

double PMITessFrame::TextHeightOf(const varnel60::Ann3DDisplay& display)
{
    // Without one every stroke would collapse onto the origin.
    const double height = display.HasTextHeight() ? display.GetTextHeight() : 0.0;
    return height > 0.0 && std::isfinite(height) ? height : 1.0;
}

int PMITessFrame::PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                               varnel_api::Array<float>& z)
{
    // This version has no box to track, so all four edges share one variable whose result is
    // dropped.
    double scratch = 0.0;
    PlaceInDisplay(breaks, points, z, 0.0, 0.0, &scratch, &scratch, &scratch, &scratch, nullptr);
    return 1;
}

int PMITessFrame::FitLeaders()
{
    return 1;
}

int PMITessFrame::Tessellate()
{
    varnel_api::Array<int> breaks;
    varnel_api::Array<float> points;
    varnel_api::Array<float> z;
    BuildStrokes(breaks, points);
    // Placing must precede the leaders: a derived FitLeaders may compare them with the box this
    // step has moved.
    int result = PlaceStrokes(breaks, points, z);
    bool fit = true;
    // With the setting off the leaders are always fitted. With it on, a display anchored elsewhere
    // than the frame's own anchor keeps its leaders as they are, and the result is that of
    // PlaceStrokes.
    if (s_useOriginAnchor && m_display)
    {
        varnel60::eAnn3DOriginAnchorEnum anchor = m_display->GetOriginAnchor();
        fit = anchor == m_ownAnchor || anchor.IsUnset();
    }
    if (fit)
        result = FitLeaders();
    // In a composite only the last member draws them: with a count of 3, index 2. Terminators
    // replace the leaders' end points, so the leaders must have their final ends by now.
    if (m_compositeCount == 0 || m_compositeIndex == m_compositeCount - 1)
        DrawTerminators();
    WriteStrokeGeometry(breaks, points, z);
    return result;
}

void PMITessFrame::WriteStrokeGeometry(const varnel_api::Array<int>& breaks,
                                       const varnel_api::Array<float>& points,
                                       const varnel_api::Array<float>& z)
{
    if (!m_display)
        return;
    varnel60::ConstructionGeometry* geometry = m_display->AddGeometry();
    if (!geometry)
        return;
    geometry->SetName(varnel_api::String("Text_Stroking"));
    const bool threeD = !z.IsEmpty();
    const std::size_t pointCount = points.Count() / 2;
    int prev = 0;
    // Breaks 0, 5, 7 give two polylines, from points 0 to 4 and 5 to 6. Element 0 is only the
    // start, so the loop begins at 1.
    for (std::size_t i = 1; i < breaks.Count(); ++i)
    {
        const int end = breaks[i];
        // A break that runs backwards is skipped and leaves prev alone, so the next stroke still
        // starts at the last good end.
        if (end < prev)
            continue;
        varnel_api::Array<double> values;
        // Breaks count points, not floats, hence the doubled index below. The second bound keeps a
        // break beyond the stored points from reading past the array.
        for (long k = prev; k < end && static_cast<std::size_t>(k) < pointCount; ++k)
        {
            values.Append(points[2 * k]);
            values.Append(points[2 * k + 1]);
            // All points get a z once there is one at all, with 0 for those the array lacks, so
            // the values stay whole triples.
            if (threeD)
                values.Append(static_cast<std::size_t>(k) < z.Count() ? z[k] : 0.0f);
        }
        prev = end;
        auto* polyline = new varnel60::PolyLine();
        if (!polyline)
            return;
        polyline->SetPoints(values);
        polyline->SetDimension(threeD ? 3 : 2);
        // A curve the geometry refuses still belongs to this method and is deleted here; an
        // accepted one must not be.
        if (!geometry->AddCurve(polyline).Ok())
            delete polyline;
    }
}

double PMITessFrame::MetresToPartUnits(const varnel60::ePreferredPartUnitsType& units)
{
    if (units == varnel60::ePreferredPartUnitsTypeMillimetres)
        return 1000.0;
    if (units == varnel60::ePreferredPartUnitsTypeInches)
        return 39.37007874015748;
    return 1.0;
}

// With a null display the base metrics stay at their defaults. The given height and origin are
// only kept for the getters and do not enter the text metrics.
PMITessTextFrame::PMITessTextFrame(const RynkString& text, float height, float originX, float originY)
    : PMITessFrame(nullptr, nullptr), m_height(height), m_originX(originX), m_originY(originY)
{
    ToVARNELString(text, m_text);
    m_fixedPitch = 1;
}

int PMITessTextFrame::BuildStrokes(varnel_api::Array<int>&, varnel_api::Array<float>&)
{
    // Reports success with both arrays untouched, since the text is stroked by whoever uses this
    // frame.
    return 1;
}

} // namespace rynadapter
