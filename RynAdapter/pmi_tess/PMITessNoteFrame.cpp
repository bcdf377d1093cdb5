/*
 * Strokes a note's texts, draws the frame around them and fits the leaders to it. The constructor
 * looks for a frame already kept in the display and turns text frame user data into an outline, so
 * that BuildStrokes finds both settled. BuildStrokes lays out the text, then draws a balloon, box
 * or outline unless a kept frame still serves, and records the extents and possibly an attach
 * point. PlaceStrokes passes those through the display placement and FitLeaders uses the results,
 * so the three have to run in that order.
 */
#include "pmi_tess/PMITessNoteFrame.h"

#include <algorithm>
#include <cmath>

#include "common/PMIClassNames.h"
#include "pmi_tess/LeaderCurve.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
bool HasFrameFigure(const varnel60::Ann3DDisplay* display)
{
    return display && (display->HasTextBox() || display->HasOutlineURI());
}
} // namespace

PMITessNoteFrame::PMITessNoteFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumTopLeft;
    FindKeptFrame();
    ConvertTextFrameUserData();
}

varnel_api::String PMITessNoteFrame::OutlineTypeOfTextFrame(const varnel_api::String& value)
{
    const char* shape = RynkShapeOf(value);
    return shape ? varnel_api::String(shape) : value;
}

void PMITessNoteFrame::FindKeptFrame()
{
    if (!m_display)
        return;
    const varnel_api::String name("Frame_Geometry");
    for (varnel60::ConstructionGeometry* geometry : m_display->GetGeometries())
    {
        if (!geometry || geometry->GetName() != name)
            continue;
        m_frameGeometry = geometry;
        m_keptFrame = 1;
        for (varnel60::Curve* curve : geometry->GetCurves())
        {
            const varnel60::PolyLine* line = varnel60::PolyLine::Cast(curve);
            const int dimension = line ? line->GetDimension() : 0;
            if (dimension < 1)
                continue;
            const varnel_api::Array<double> values = line->GetPoints();
            // Steps from point to point and reads the first coordinate of each: for dimension 3
            // the indices are 0, 3, 6 and so on. The largest x serves as the frame's width,
            // measured from x = 0.
            for (std::size_t i = 0; i < values.Count(); i += dimension)
                m_keptFrameWidth = std::max(m_keptFrameWidth, values[i]);
        }
    }
}

void PMITessNoteFrame::ConvertTextFrameUserData()
{
    auto* owner = varnel60::AttribOwner::Cast(m_annotation);
    if (!owner)
        return;
    const varnel_api::String textFrame("TextFrame");
    for (varnel60::Attribute* attribute : owner->GetAttributes())
    {
        auto* data = varnel60::UserData::Cast(attribute);
        if (!data || data->GetType() != textFrame || data->NumberOfUserValues() == 0 || !data->GetUserValue(0))
            continue;
        const varnel_api::String type = OutlineTypeOfTextFrame(data->GetUserValue(0)->GetValue());
        // NONE makes no outline, but the user data is still deleted below.
        if (type != varnel_api::String("NONE"))
        {
            // The outline belongs with the display; without an owner for it the user data stays.
            varnel_api::Object* keeper = m_display ? m_display->GetOwner() : nullptr;
            auto* outline = keeper ? new varnel60::AnnotationOutline(keeper) : nullptr;
            if (!outline)
                return;
            outline->SetType(varnel60::eAnn3DOutlineEnum(type));
            m_display->SetOutlineURI(outline);
        }
        owner->DeleteAttribute(data);
        // Stops at the first match, which also keeps the loop from going on after an attribute has
        // been deleted.
        return;
    }
}

int PMITessNoteFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    varnel_api::Array<varnel60::Ann3DTextItem*> items;
    if (const varnel60::Note* note = varnel60::Note::Cast(m_annotation))
        for (const varnel60::Ann3DText* text : note->GetTexts())
            if (text)
                for (varnel60::Ann3DTextItem* item : text->GetItems())
                    items.Append(item);
    const float height = static_cast<float>(m_textHeight), width = static_cast<float>(m_textWidth);
    float pen = 0.2f, widest = 0.0f;
    int lines = 0;
    StrokeTextItems(items, &pen, height, width, &lines, &widest, breaks, points, -1.0f, 1.0f, nullptr, nullptr);

    m_rightX = widest * m_textWidth;
    m_topY = 0.0;
    // Without a figure a line counts 1.3 text heights: 2 lines at height 3 reach down to -7.8.
    m_bottomY = -static_cast<double>(1.3f * lines) * m_textHeight;
    // The kept width is turned into text widths, and the text needs half a width to spare. With a
    // kept width of 20 and a text width of 2 the limit is 10: a widest line of 9.4 fits, 9.6 does
    // not. A display without a box or outline keeps the old frame whatever the width.
    if (m_keptFrame && widest + 0.5 > m_keptFrameWidth / m_textWidth && HasFrameFigure(m_display))
    {
        // Outgrown: the frame is drawn anew, the old one goes.
        m_display->DeleteGeometry(m_frameGeometry);
        // Clearing the pointer also lets FitLeaders work again, as it leaves the leaders alone
        // while a kept frame exists.
        m_frameGeometry = nullptr;
        m_keptFrame = 0;
    }
    if (!m_keptFrame)
    {
        pen = widest;
        if (m_annotation && m_annotation->Is(varnelClassBalloon) && varnel60::BalloonDisplay::Cast(m_display))
            StrokeBalloon(&pen, height, width, lines, breaks, points);
        else if (HasFrameFigure(m_display))
        {
            const float spaced = lines * static_cast<float>(m_lineSpacing);
            m_topY = static_cast<double>((spaced + 0.5f) + -spaced) * m_textHeight;
            m_bottomY = -static_cast<double>(spaced) * m_textHeight;
            StrokeTextBox(&pen, height, width, lines, breaks, points);
        }
    }
    m_frameWidth = m_rightX;
    m_frameHeight = m_topY - m_bottomY;
    return 1;
}

int PMITessNoteFrame::StrokeBalloon(float* pen, float height, float width, int lineCount,
                                    varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const varnel60::BalloonDisplay* balloon = varnel60::BalloonDisplay::Cast(m_display);
    const float spaced = lineCount * static_cast<float>(m_lineSpacing);
    const float cx = *pen * 0.5f * width;
    // Halfway between the top at 0.5 and the bottom: with 2 lines spaced 1.5 that is 3.5 * 0.5 - 3
    // = -1.25 text heights.
    const float cy = ((spaced + 0.5f) * 0.5f - spaced) * height;
    const double radius = (balloon ? balloon->GetRadius() : 0.0) * std::max(height, width);
    if (breaks.IsEmpty())
        breaks.Append(0);
    // One point every 10 degrees from 0 to 360 makes 37, the last closing the circle on the first.
    // When BreakFits refuses, nothing is drawn and no attach point is set.
    if (!BreakFits(breaks, 37))
        return 1;
    for (int degrees = 0; degrees <= 360; degrees += 10)
    {
        const double a = degrees * 3.141592653589793 / 180.0;
        points.Append(static_cast<float>(cx + radius * std::cos(a)));
        points.Append(static_cast<float>(cy + radius * std::sin(a)));
    }
    breaks.Append(LastBreak(breaks) + 37);
    m_rightX = cx + radius;
    m_attachX = cx - radius;
    m_attachY = cy;
    m_attach = 1;
    return 1;
}

int PMITessNoteFrame::StrokeTextBox(float* pen, float height, float width, int lineCount,
                                    varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const float spacing = static_cast<float>(m_lineSpacing);
    float boxHeight = lineCount * spacing + 0.5f, bottom = -(lineCount * spacing);
    // Below a spacing of 1.3 the bottom is lowered and the height grows by the same amount, so the
    // top stays at 0.5. With 2 lines spaced 1.0 the bottom goes from -2 to -2.3 and the height
    // from 2.5 to 2.8.
    if (spacing < 1.3f)
    {
        bottom = bottom - (1.3f - spacing);
        boxHeight = boxHeight + (1.3f - spacing);
    }
    if (!m_display->HasOutlineURI())
    {
        StrokeSeparator(pen, height, width, boxHeight, bottom, 2, breaks, points);
        float left = 0.0f;
        StrokeSeparator(&left, height, width, boxHeight, bottom, 1, breaks, points);
        const float right = *pen * width, low = bottom * height, high = (bottom + boxHeight) * height;
        if (BreakFits(breaks, 4))
        {
            const int last = LastBreak(breaks);
            breaks.Append(last + 2);
            breaks.Append(last + 4);
            for (float v : {0.0f, low, right, low, 0.0f, high, right, high})
                points.Append(v);
        }
        m_rightX = right;
        m_topY = high;
        m_bottomY = low;
        return 1;
    }
    const auto* outline = varnel60::AnnotationOutline::Cast(m_display->ResolveOutlineURI());
    if (!outline)
        return 1;
    const varnel60::eAnn3DOutlineEnum type = outline->GetType();
    // StrokeOutline gets copies, because it takes these by address and the extents below are
    // worked out from the unchanged pen, bottom and height.
    float right = *pen, firstBottom = bottom, frameHeight = boxHeight, unused = 0.0f, lowest = bottom;
    StrokeOutline(type, &right, height, width, 0, breaks, points, &firstBottom, &frameHeight, &unused, &lowest, 0,
                  0.0f);
    const double w = width, h = height, larger = std::max(height, width);
    const double wide = *pen, low = bottom, tall = boxHeight;
    // Types not listed here keep the extents BuildStrokes has set and get no attach point, so
    // FitLeaders clips their leaders to the rectangle unless the type is underline.
    if (type == varnel60::eAnn3DOutlineEnumBox)
    {
        m_rightX = wide * w;
        m_topY = spacing * h;
        m_bottomY = low * h;
    }
    else if (type == varnel60::eAnn3DOutlineEnumFlagRight)
    {
        const double middle = low + tall / 2;
        m_rightX = wide * w;
        m_topY = (low + tall) * h;
        m_bottomY = low * h;
        m_attachX = (std::fabs(middle) + wide) * w;
        m_attachY = middle * h;
        m_attach = 1;
    }
    else if (type == varnel60::eAnn3DOutlineEnumCircle)
    {
        const double centre = wide / 2, radius = (centre + 0.5) * larger;
        m_rightX = centre * w + radius;
        m_attachX = centre * w - radius;
        m_attachY = -0.5 * h;
        m_attach = 1;
    }
    else if (type == varnel60::eAnn3DOutlineEnumOblong)
    {
        // Half the height is the overhang at either end: with a height of 2 and a larger text size
        // of 3 the outline reaches 3 left of x = 0 and 3 past the text.
        const double q = tall / 2 * larger;
        m_rightX = wide * w + q;
        m_topY = (low + spacing) * larger;
        m_bottomY = low * larger;
        m_attachX = -q;
        m_attachY = (tall / 2 + low) * larger;
        m_attach = 1;
    }
    return 1;
}

// The extents and the attach point go in by address, and what comes back is what FitLeaders reads.
// With an attach point its y, not the top, is handed over as the reference height.
int PMITessNoteFrame::PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                   varnel_api::Array<float>& z)
{
    if (!m_attach)
    {
        PlaceInDisplay(breaks, points, z, m_leftX, m_topY, &m_leftX, &m_rightX, &m_topY, &m_bottomY, nullptr);
        return 1;
    }
    double point[2] = {m_attachX, m_attachY};
    PlaceInDisplay(breaks, points, z, m_leftX, m_attachY, &m_leftX, &m_rightX, &m_topY, &m_bottomY, point);
    m_attachX = point[0];
    m_attachY = point[1];
    return 1;
}

varnel60::eAnn3DOutlineEnum PMITessNoteFrame::OutlineType() const
{
    const auto* outline = m_display ? varnel60::AnnotationOutline::Cast(m_display->ResolveOutlineURI()) : nullptr;
    return outline ? outline->GetType() : varnel60::eAnn3DOutlineEnumUnset;
}

int PMITessNoteFrame::FitLeaders()
{
    const varnel60::Note* note = varnel60::Note::Cast(m_annotation);
    if (!m_display || !note || note->NumberOfTexts() == 0 || m_frameGeometry)
        return 1;
    const varnel60::eAnn3DOutlineEnum outline = OutlineType();
    if (outline == varnel60::eAnn3DOutlineEnumUnderline)
        RunLeaderAlongBottom();
    else if (!m_attach)
        ClipLeadersToFrame(static_cast<float>(m_leftX), static_cast<float>(m_rightX), static_cast<float>(m_topY),
                           static_cast<float>(m_bottomY));
    else
        EndLeadersAtAttachPoint(outline);
    return 1;
}

// The first leader's last segment runs along the bottom edge of the text.
void PMITessNoteFrame::RunLeaderAlongBottom()
{
    LeaderCurve curve;
    if (m_display->NumberOfLeaders() == 0 || !curve.Read(m_display->GetLeader(0)) || curve.Count() < 2)
        return;
    varnel_api::Array<double> values = curve.Values();
    const std::size_t last = 3 * (curve.Count() - 1), before = last - 3;
    const double oldX = values[last], beforeZ = values[before + 2];
    // A leader coming from the right meets the right end first and runs back to its old x; one
    // from the left keeps its x and runs on to the right end. With the right edge at 10 and an old
    // end at 0, the first case finishes at x = 10, then 0.
    if (values[before] >= (m_leftX + m_rightX) / 2)
    {
        values[last] = m_rightX;
        values[last + 1] = m_bottomY;
        for (double v : {oldX, m_bottomY, beforeZ})
            values.Append(v);
    }
    else
    {
        values[last + 1] = m_bottomY;
        for (double v : {m_rightX, m_bottomY, beforeZ})
            values.Append(v);
    }
    curve.Write(values);
}

void PMITessNoteFrame::EndLeadersAtAttachPoint(const varnel60::eAnn3DOutlineEnum& outline)
{
    const bool flag = outline == varnel60::eAnn3DOutlineEnumFlagRight;
    if (!flag && outline != varnel60::eAnn3DOutlineEnumCircle && outline != varnel60::eAnn3DOutlineEnumOblong)
        return;
    const std::size_t count = m_display->NumberOfLeaders();
    for (std::size_t l = 0; l < count; ++l)
    {
        const varnel60::Ann3DLeader* leader = m_display->GetLeader(l);
        LeaderCurve curve;
        if (!curve.Read(leader) || curve.Count() < 2)
            continue;
        varnel_api::Array<double> values = curve.Values();
        const std::size_t last = 3 * (curve.Count() - 1);
        // The point before the last tells which side the leader comes from, which is why a curve
        // of fewer than two points is skipped.
        const bool fromRight = values[last - 3] >= (m_leftX + m_rightX) / 2;
        const bool stubbed = leader->HasStubLength();
        const double stub = stubbed ? leader->GetStubLength() : 0.75 * m_textWidth;
        double endX = 0.0, stubX = 0.0;
        // For a flag the attach point is on the right, for circle and oblong on the left, so the
        // opposite end comes from the placed extents.
        if (fromRight)
        {
            endX = flag ? m_attachX : m_rightX;
            stubX = endX + stub;
        }
        else
        {
            endX = flag ? m_leftX : m_attachX;
            stubX = endX - stub;
        }
        values[last] = endX;
        values[last + 1] = m_attachY;
        // An explicit stub of zero adds no point, as it would fall on the end itself.
        if (!stubbed || std::fabs(stub) > 1e-10)
        {
            const double endZ = values[last + 2];
            // Inserting z, y and x at the same index leaves them in x, y, z order before the end
            // point. A leader from the right ending at (10, 5, 0) with a stub of 2 closes with
            // (12, 5, 0), (10, 5, 0).
            values.InsertAt(last, endZ);
            values.InsertAt(last, m_attachY);
            values.InsertAt(last, stubX);
        }
        curve.Write(values);
    }
}

} // namespace rynadapter
