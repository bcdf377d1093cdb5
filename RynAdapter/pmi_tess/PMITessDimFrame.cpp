/*
 * Strokes a dimension's value with its tolerance, an optional dual value, the texts around both
 * and a frame. The constructor first turns user data into frame settings and sorts the dimension's
 * texts by position; BuildStrokes lays everything out in text cells and records the extents in
 * m_main and m_dual. PlaceStrokes converts those boxes to model units and moves them with the
 * strokes, and FitLeaders then routes the leaders around the placed boxes. The calls depend on
 * this order, because each one reads the boxes as the one before left them.
 */
#include "pmi_tess/PMITessDimFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/VectorHelpers.h"
#include "pmi_tess/LeaderCurve.h"
#include "pmi_tess/PMITessNoteFrame.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
using varnel_api::String;

const int kDiameterSign = 92;
const int kSlash = 15;
const int kOriginZero = 16;

// A text box whose numbers are all zero counts as no text box.
bool TextBoxOn(const varnel60::Ann3DDisplay* display)
{
    if (!display || !display->HasTextBox())
        return false;
    for (double v : display->GetTextBox())
        if (v != 0.0)
            return true;
    return false;
}
} // namespace

PMITessDimFrame::PMITessDimFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumUnset;
    m_leaderMode = 2;
    // Runs once per frame object and edits the annotation itself, as converted text frames are
    // deleted from it. The inspection flag and the outline it sets decide the result of Framed
    // later on.
    ConvertUserData();
    CollectDimensionTexts();
}

// "InspectionDimension" ends the scan; every "TextFrame" becomes the display's outline and is removed.
void PMITessDimFrame::ConvertUserData()
{
    auto* owner = varnel60::AttribOwner::Cast(m_annotation);
    if (!owner)
        return;
    const String inspection("InspectionDimension"), textFrame("TextFrame");
    // The index advances only in the branches that keep an attribute. After a deletion the next
    // attribute has moved into the same place, and stepping on would skip it.
    for (std::size_t i = 0; i < owner->NumberOfAttributes();)
    {
        auto* data = varnel60::UserData::Cast(owner->GetAttribute(i));
        const varnel60::UserValue* value =
            data && data->NumberOfUserValues() > 0 ? data->GetUserValue(0) : nullptr;
        if (!value)
        {
            ++i;
            continue;
        }
        if (value->GetTitle() == inspection)
        {
            // Only a value of "false" turns the inspection frame off; a missing value or other
            // text turns it on.
            m_inspection = value->HasValue() && value->GetValue() == String("false") ? 0 : 1;
            return;
        }
        if (data->GetType() != textFrame)
        {
            ++i;
            continue;
        }
        // A type of "NONE" gives the display no outline, but the user data is still deleted below.
        const String type = PMITessNoteFrame::OutlineTypeOfTextFrame(value->GetValue());
        if (type != String("NONE"))
        {
            // The outline belongs with the display; without an owner for it the user data stays.
            varnel_api::Object* keeper = m_display ? m_display->GetOwner() : nullptr;
            auto* outline = keeper ? new varnel60::AnnotationOutline(keeper) : nullptr;
            if (!outline)
            {
                ++i;
                continue;
            }
            outline->SetType(varnel60::eAnn3DOutlineEnum(type));
            m_display->SetOutlineURI(outline);
        }
        owner->DeleteAttribute(data);
    }
}

// Sorts the text items into lists by their position. The lists hold pointers to the annotation's
// items, and an item with another position than these four is dropped.
void PMITessDimFrame::CollectDimensionTexts()
{
    const varnel60::Dimension* dim = Dim();
    if (!dim)
        return;
    auto collect = [this](const varnel60::Ann3DDimensionText* text, TextItems& above, TextItems& below,
                          TextItems& before, TextItems& after, bool symbols)
    {
        const varnel60::Ann3DText* body = text ? text->GetText() : nullptr;
        if (!body || body->NumberOfItems() == 0)
            return;
        const String position = text->GetPosition().ToString();
        const std::size_t count = body->NumberOfItems();
        for (std::size_t i = 0; i < count; ++i)
        {
            varnel60::Ann3DTextItem* item = body->GetItem(i);
            if (!item)
                continue;
            if (position == String("after"))
                after.Append(item);
            else if (position == String("above"))
                above.Append(item);
            else if (position == String("below"))
                below.Append(item);
            else if (position == String("before"))
            {
                // Only the last item of a "before" text, and only one without content, can stand
                // for the value's prefix. It is then remembered as a flag or a letter and not
                // stroked as text, so BuildStrokes can draw it directly against the value. An
                // earlier symbol, or one with content, stays an ordinary item.
                if (symbols && i + 1 == count && !item->HasContent())
                {
                    const String symbol = item->GetSymbol();
                    if (symbol == String("phi") || symbol == String("diameter"))
                    {
                        m_diameter = 1;
                        continue;
                    }
                    if (symbol == String("radial"))
                    {
                        m_valuePrefix = String("R");
                        continue;
                    }
                }
                before.Append(item);
            }
        }
    };
    for (const varnel60::Ann3DDimensionText* text : dim->GetDimensionTexts())
        collect(text, m_above, m_below, m_before, m_after, true);
    // Passing false keeps a symbol in front of the dual value in its list, so it cannot change the
    // prefix of the main value.
    for (const varnel60::Ann3DDimensionText* text : dim->GetDualDimensionTexts())
        collect(text, m_dualAbove, m_dualBelow, m_dualBefore, m_dualAfter, false);
}

bool PMITessDimFrame::HasDual() const
{
    const varnel60::DimensionDisplay* display = DimDisplay();
    return display && (display->HasDualUnits() || display->HasDualUnitURI());
}

// Any of the three frames is enough. When several apply, BuildStrokes draws just one: the outline
// before the text box, and the text box before the inspection frame.
bool PMITessDimFrame::Framed() const
{
    return (m_display && m_display->HasOutlineURI()) || TextBoxOn(m_display) || m_inspection == 1;
}

// Works in cells, x in text widths and y in text heights, and returns 1 without a frame and 0 with
// one. Prefix, value, surrounding texts, dual value and frame follow in that order, since each
// starts from the extents of those before it.
int PMITessDimFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    if (breaks.IsEmpty())
        breaks.Append(0);
    const varnel60::Dimension* dim = Dim();
    const varnel60::DimensionDisplay* display = DimDisplay();
    const float H = static_cast<float>(m_textHeight), W = static_cast<float>(m_textWidth);
    const double LS = m_lineSpacing;

    float shift = 0.0f, lift = 0.0f;
    if (dim && display)
    {
        const varnel60::eAnn3DDimensionStandardType standard = dim->GetStandard();
        const bool asme = standard == varnel60::eAnn3DDimensionStandardTypeASME2009 ||
                          standard == varnel60::eAnn3DDimensionStandardTypeASME2003 ||
                          standard == varnel60::eAnn3DDimensionStandardTypeASME;
        if (asme && display->GetToleranceDisplay().ToString().Find(String("limit2")) >= 0)
        {
            // Lowers the value for a tolerance shown as two limits. With a line spacing of 1.5 the
            // shift is 1.2, so the base line goes from 0.3 to -0.9. The lift applies only to the
            // prefix and the diameter sign.
            shift = static_cast<float>((LS + 0.3) * 2.0 / 3.0);
            lift = 0.35f;
        }
    }
    float pen = 0.0f, yo = 0.3f - shift;
    double dualGap = 0.0;
    // One call yields both the value's text height and the gap to the dual value.
    float vh = static_cast<float>(ValueTextHeight(m_display, &dualGap));

    if (display && display->GetStyle() == varnel60::eAnn3DDimensionStyleLimits)
    {
        StrokeLimitsAndFit(&pen, H, W, breaks, points, &yo);
        PlaceTextsAroundValue(pen, H, W, breaks, points, yo);
    }
    else
    {
        // The style supplies a prefix only when the collected texts gave none, so an explicit
        // radius or diameter symbol is not drawn twice.
        if (display && m_valuePrefix.IsEmpty() && !m_diameter)
        {
            const varnel60::eAnn3DDimensionStyle style = display->GetStyle();
            if (style == varnel60::eAnn3DDimensionStyleRadial)
                m_valuePrefix = String("R");
            else if (style == varnel60::eAnn3DDimensionStyleControlledRadial)
                m_valuePrefix = String("CR");
            else if (style == varnel60::eAnn3DDimensionStyleSphericalRadial)
                m_valuePrefix = String("SR");
            else if (style == varnel60::eAnn3DDimensionStyleDiametral)
                m_diameter = 1;
            else if (style == varnel60::eAnn3DDimensionStyleSphericalDiametral)
            {
                m_valuePrefix = String("S");
                m_diameter = 1;
            }
        }
        if (!m_valuePrefix.IsEmpty())
        {
            StrokeString(1, &pen, H, W, m_valuePrefix, breaks, points, yo + lift, 1.0f, 0.0f, 0.0f);
            // The gap after the prefix is left out when a diameter sign follows it.
            if (!m_diameter)
                pen += 0.4f;
        }
        if (m_diameter)
            StrokeBuiltinGlyph(kDiameterSign, 1, &pen, H, W, breaks, points, yo + lift, 1.0f, 0.0f, 0.0f);

        // Follows the lowest line used so far, so that the dual value can be put beneath it.
        float belowLine = 0.0f - shift;
        const bool dual = HasDual();
        const varnel60::eAnn3DDimensionDual dualType =
            display ? display->GetDualType() : varnel60::eAnn3DDimensionDual();
        varnel60::eAnn3DDimensionDualPlacement placement = varnel60::eAnn3DDimensionDualPlacementBelow;
        // Other dual types keep the default placement below.
        if (display && (dualType == varnel60::eAnn3DDimensionDualPositional ||
                        dualType == varnel60::eAnn3DDimensionDualLineSeparated))
            placement = display->GetDualPlacement();
        if (dual)
        {
            // Strokes into throwaway arrays just to learn how many lines the items take.
            auto measuredLines = [&](const TextItems& items)
            {
                varnel_api::Array<int> scratchBreaks;
                varnel_api::Array<float> scratchPoints;
                float at = 0.0f, widest = 0.0f;
                int lines = 0;
                StrokeTextItems(items, &at, H, W, &lines, &widest, scratchBreaks, scratchPoints, 0.0f, 1.0f,
                                nullptr, nullptr);
                return lines;
            };
            // With a line spacing of 1.5 and no shift, two lines below the value bring this to
            // -3.0, and one line above the dual value brings it on to -4.8.
            if (!m_below.IsEmpty())
                belowLine = static_cast<float>(belowLine - measuredLines(m_below) * LS);
            yo = static_cast<float>(yo - dualGap);
            if (!m_dualAbove.IsEmpty())
                belowLine = static_cast<float>(belowLine - (measuredLines(m_dualAbove) * LS + 0.3));
        }

        float bottom = 0.0f;
        StrokeValueAndTolerance(H, W, &pen, &yo, &bottom, &vh, breaks, points, 0);
        // Saved before the arc symbol can raise vh: the main box has to include the arc, but the
        // distance down to the dual value is measured from the plain text height.
        const float mainHeight = vh;
        if (dim && dim->GetType() == varnel60::eAnn3DDimensionCurveLength)
            StrokeArcLengthSymbol(0.0f, pen, bottom + yo, &vh, H, W, breaks, points, 1.0f, 0.0f, 0.0f);
        if (dim && dim->HasDirection())
            StrokeOriginSymbol(H, W, 0.0f, yo, breaks, points);
        // Set before the surrounding texts are placed, because PlaceTexts reads this box and grows
        // it.
        m_main.left = 0.0;
        m_main.right = pen;
        m_main.bottom = bottom + yo;
        m_main.top = vh + m_main.bottom;
        PlaceTextsAroundValue(pen, H, W, breaks, points, yo);

        if (dual)
        {
            float dx = 0.0f, db = 0.0f, dh = 0.0f;
            // With belowLine at 0, a height of 1 and a gap of 0.1 this gives -1.1, which is above
            // -1.3 and so becomes -1.2.
            float dy = static_cast<float>(belowLine - (mainHeight + dualGap));
            if (dy > -1.3f)
                dy = -1.2f;
            if (placement == varnel60::eAnn3DDimensionDualPlacementAfter)
            {
                // Placed after the main value, the dual one shares its base line. It starts from
                // the right edge of the main box, which by now includes the texts after the value,
                // with a slash between them.
                dy = yo;
                dx = static_cast<float>(m_main.right + 0.4000000059604645);
                StrokeBuiltinGlyph(kSlash, 1, &dx, H, W, breaks, points, yo, 1.0f, 0.0f, 0.0f);
                dx += 0.4f;
                // Makes room between the slash and the dual value for the texts that PlaceTexts
                // will later put to its left. Texts 2 cells wide move the value right by 2.5, the
                // extra 0.5 being the gap PlaceTexts uses.
                if (!m_dualBefore.IsEmpty())
                {
                    varnel_api::Array<int> scratchBreaks;
                    varnel_api::Array<float> scratchPoints;
                    float at = 0.0f, widest = 0.0f;
                    int lines = 0;
                    StrokeTextItems(m_dualBefore, &at, H, W, &lines, &widest, scratchBreaks, scratchPoints,
                                    yo, 1.0f, nullptr, nullptr);
                    dx = std::max(widest, at) + 0.5f + dx;
                }
            }
            else
            {
                varnel_api::Array<int> scratchBreaks;
                varnel_api::Array<float> scratchPoints;
                // A trial run into scratch arrays, from x = 0, gives the dual value's width so it
                // can be centred under the main one: with a pen at 6 and a dual width of 4 it
                // starts at 1.
                StrokeValueAndTolerance(H, W, &dx, &dy, &db, &dh, scratchBreaks, scratchPoints, 1);
                dx = (pen - dx) * 0.5f;
            }
            const float start = dx;
            StrokeValueAndTolerance(H, W, &dx, &dy, &db, &dh, breaks, points, 1);
            // Recorded before the dual texts are placed, which read this box and extend it.
            m_dual.left = start;
            m_dual.right = dx;
            m_dual.bottom = db + dy;
            m_dual.top = dh + m_dual.bottom;
            PlaceDualTextsAroundValue(dx, H, W, breaks, points, dy);
            if (dualType == varnel60::eAnn3DDimensionDualLineSeparated &&
                placement == varnel60::eAnn3DDimensionDualPlacementBelow && BreakFits(breaks, 2))
            {
                // One line across the wider extent of both boxes, 0.2 below the top of the dual
                // box after its texts have been added.
                const float x0 = static_cast<float>(std::min(m_main.left, m_dual.left));
                const float x1 = static_cast<float>(std::max(m_main.right, m_dual.right));
                const float y = static_cast<float>(m_dual.top - 0.2);
                breaks.Append(LastBreak(breaks) + 2);
                for (float v : {x0 * W, y * H, x1 * W, y * H})
                    points.Append(v);
            }
        }
    }

    if (!Framed())
        return 1;
    // A frame reaches at least one line spacing above zero, even around a low value.
    m_main.top = std::max(m_main.top, LS);
    if (m_display && m_display->HasOutlineURI())
    {
        const float left = static_cast<float>(m_main.left);
        float right = static_cast<float>(m_main.right);
        // Tops up the room on the right: a space factor of 0.1 adds 0.2, and one of 0.3 or more
        // adds nothing.
        if (0.3 > m_spaceFactor)
            right = static_cast<float>(0.3 - m_spaceFactor + right);
        // Leaves 0.3 under the text, and the frame's bottom is never above zero.
        m_main.bottom = std::min(m_main.bottom - 0.3, 0.0);
        const auto* outline = varnel60::AnnotationOutline::Cast(m_display->ResolveOutlineURI());
        if (outline)
        {
            const varnel60::eAnn3DOutlineEnum type = outline->GetType();
            auto strokeAround = [&](const Box& box, float from, float to)
            {
                const float low = static_cast<float>(box.bottom), high = static_cast<float>(box.top);
                const float tall = high - low, lowCopy = low;
                // Top mode 1 makes StrokeOutline take the height argument as the top edge itself,
                // so a box runs exactly from low to high.
                StrokeOutline(type, &to, H, W, 1, breaks, points, &low, &high, &tall, &lowCopy, 1, from);
            };
            strokeAround(m_main, left, right);
            if (HasDual())
            {
                m_dual.bottom -= 0.3;
                // Closes a gap between the two frames: with the main bottom at -0.5 and the dual
                // top at -0.8, the dual top rises to -0.5 and the frames share an edge.
                if (m_main.bottom > m_dual.top)
                    m_dual.top = m_main.bottom;
                strokeAround(m_dual, static_cast<float>(m_dual.left), static_cast<float>(m_dual.right));
            }
        }
    }
    else if (TextBoxOn(m_display))
        StrokeTextBoxFrame(H, W, breaks, points);
    else
        StrokeInspectionFrame(H, W, breaks, points);
    return 0;
}

// Strokes the four text lists around a value whose extents are already in box, and grows box to
// cover them. The side texts come first, so that the texts above and below are justified against
// the widened box. The pen is the value's right end, and aroundPen is where the justified texts
// begin.
void PMITessDimFrame::PlaceTexts(Box& box, const TextItems& above, const TextItems& below,
                                 const TextItems& before, const TextItems& after, float pen, float aroundPen,
                                 float H, float W, varnel_api::Array<int>& breaks,
                                 varnel_api::Array<float>& points, float yo, bool dual)
{
    const double LS = m_lineSpacing;
    int lines = 0;
    float widest = 0.0f;
    if (!after.IsEmpty())
    {
        float x = pen + 0.5f;
        StrokeTextItems(after, &x, H, W, &lines, &widest, breaks, points, yo, 1.0f, nullptr, nullptr);
        box.right = std::max(widest, x);
    }
    if (!before.IsEmpty())
    {
        // These texts end 0.5 before the value, so their width is measured in scratch arrays
        // before their start is known. A width of 3 starts them at -3.5 for the main value, which
        // begins at 0, and at 3.5 left of the box for the dual one.
        varnel_api::Array<int> scratchBreaks;
        varnel_api::Array<float> scratchPoints;
        float x = 0.0f;
        StrokeTextItems(before, &x, H, W, &lines, &widest, scratchBreaks, scratchPoints, yo, 1.0f, nullptr,
                        nullptr);
        const float w = std::max(widest, x);
        x = dual ? static_cast<float>(box.left - (w + 0.5)) : -w - 0.5f;
        box.left = x;
        StrokeTextItems(before, &x, H, W, &lines, &widest, breaks, points, yo, 1.0f, nullptr, nullptr);
    }
    // Justifies items across the present box, then widens the box if they stick out. The returned
    // line count tells the caller whether anything needs height.
    auto justified = [&](const TextItems& items, float y)
    {
        JustificationBox span{static_cast<float>(box.left), static_cast<float>(box.right), 1};
        float at = aroundPen, spanWidth = 0.0f;
        int count = 0;
        StrokeJustifiedTextItems(span, items, &at, H, W, &count, &spanWidth, breaks, points, y, 1.0f);
        box.left = std::min<double>(box.left, span.minX);
        box.right = std::max<double>(box.right, span.maxX);
        return count;
    };
    if (!above.IsEmpty())
    {
        // The first line starts 0.3 above the box, but at least 1.2 above the value's base line.
        // Line breaks in the content push the start up by one spacing each, so that later lines do
        // not run down into the value: a start of 1.5 with one break and a spacing of 1.5 becomes
        // 3.0.
        double y = std::max(box.top + 0.3, static_cast<double>(yo) + 1.2);
        for (const varnel60::Ann3DTextItem* item : above)
        {
            if (!item || !item->HasContent())
                continue;
            String content;
            item->GetContent(content);
            for (std::size_t i = 0; i < content.Length(); ++i)
                if (content[i] == u'\n')
                    y += LS;
        }
        if (justified(above, static_cast<float>(y)) > 0)
            box.top = LS < 1.3 ? y + 1.3 : y + LS;
    }
    if (!below.IsEmpty())
    {
        // Starts one spacing under the box. For two lines at a spacing of 1.2 and a bottom of 0,
        // the new bottom is -2.5: 2.4 for the lines and 0.1 to make up the 1.3.
        const int count = justified(below, static_cast<float>(box.bottom - LS));
        // Below a line spacing of 1.3 the bottom keeps the 1.3 that the texts above get.
        if (count > 0)
            box.bottom = box.bottom - count * LS - (LS < 1.3 ? 1.3 - LS : 0.0);
    }
}

void PMITessDimFrame::PlaceTextsAroundValue(float pen, float H, float W, varnel_api::Array<int>& breaks,
                                            varnel_api::Array<float>& points, float yo)
{
    PlaceTexts(m_main, m_above, m_below, m_before, m_after, pen, 0.0f, H, W, breaks, points, yo, false);
}

void PMITessDimFrame::PlaceDualTextsAroundValue(float pen, float H, float W, varnel_api::Array<int>& breaks,
                                                varnel_api::Array<float>& points, float yo)
{
    // The dual value may start anywhere, so its texts are placed from its own left edge instead of
    // from 0.
    PlaceTexts(m_dual, m_dualAbove, m_dualBelow, m_dualBefore, m_dualAfter, pen,
               static_cast<float>(m_dual.left), H, W, breaks, points, yo, true);
}

void PMITessDimFrame::StrokeTextBoxFrame(float H, float W, varnel_api::Array<int>& breaks,
                                         varnel_api::Array<float>& points)
{
    // Draws the sides as two separators, and the bottom and top as two separate lines of two
    // points each. If the breaks have no room for those four points, only the sides remain.
    auto frame = [&](const Box& box)
    {
        const float height = static_cast<float>(box.top - box.bottom),
                    bottom = static_cast<float>(box.bottom);
        float x = static_cast<float>(box.right);
        StrokeSeparator(&x, H, W, height, bottom, 1, breaks, points);
        x = static_cast<float>(box.left);
        StrokeSeparator(&x, H, W, height, bottom, 1, breaks, points);
        if (!BreakFits(breaks, 4))
            return;
        const int last = LastBreak(breaks);
        breaks.Append(last + 2);
        breaks.Append(last + 4);
        const float l = static_cast<float>(box.left) * W, r = static_cast<float>(box.right) * W;
        const float b = bottom * H, t = static_cast<float>(box.top) * H;
        for (float v : {l, b, r, b, l, t, r, t})
            points.Append(v);
    };
    m_main.bottom -= 0.3;
    frame(m_main);
    if (!HasDual())
        return;
    m_dual.bottom -= 0.3;
    if (m_main.bottom > m_dual.top)
        m_dual.top = m_main.bottom;
    frame(m_dual);
}

// Draws one closed polyline with straight edges below and above the text and a half circle at each
// end. Its 39 points are 2 for the bottom edge, 17 for the right arc, 2 for the top edge, 17 for
// the left arc and 1 to close; the break appended at the end relies on that number.
void PMITessDimFrame::StrokeInspectionFrame(float H, float W, varnel_api::Array<int>& breaks,
                                            varnel_api::Array<float>& points)
{
    if (breaks.IsEmpty())
        breaks.Append(0);
    if (!BreakFits(breaks, 39))
        return;
    const double l = m_main.left, r = m_main.right, t = m_main.top, b = m_main.bottom;
    // The radius is half the box height plus 0.002, so that the arcs meet edges drawn 0.002
    // outside the box: a top of 1.5 and a bottom of -0.5 give 1.002.
    const double q = (t - b + 0.004) * 0.5, yb = b - 0.002;
    auto add = [&](double x, double y)
    {
        points.Append(static_cast<float>(x * W));
        points.Append(static_cast<float>(y * H));
    };
    add(l, yb);
    add(r, yb);
    // Climbs from the bottom edge to the top one. The arc's ends at 0 and 180 degrees are left out
    // because the edge points already supply them; the second loop descends on the left in the
    // same way.
    for (int a = 10; a <= 170; a += 10)
    {
        const double angle = a * 3.1415926535897 / 180.0;
        add(r + q * std::sin(angle), yb + q * (1 - std::cos(angle)));
    }
    add(r, t + 0.002);
    add(l, t + 0.002);
    for (int a = 10; a <= 170; a += 10)
    {
        const double angle = a * 3.1415926535897 / 180.0;
        add(l - q * std::sin(angle), yb + q * (std::cos(angle) + 1));
    }
    add(l, yb);
    breaks.Append(LastBreak(breaks) + 39);
}

// Draws a shallow arc over the value and raises valueHeight to include it with a margin of 0.3.
// The height is measured from base, so the caller can add its bottom to get the box's top. If the
// points do not fit, the height stays as it was.
void PMITessDimFrame::StrokeArcLengthSymbol(float left, float right, float base, float* valueHeight, float H,
                                            float W, varnel_api::Array<int>& breaks,
                                            varnel_api::Array<float>& points, float scale, float originX,
                                            float originY)
{
    if (breaks.IsEmpty())
        breaks.Append(0);
    if (!BreakFits(breaks, 5))
        return;
    const float spacing = static_cast<float>(m_lineSpacing);
    // The arc stops growing once the value is wider than 4 cells.
    const float w = std::min(right - left, 4.0f);
    const float cx = (right + left) * 0.5f, q = w * spacing;
    const float gap = *valueHeight < 2.0f ? 0.2f : 0.1f;
    // Sets the centre so that the two ends of the arc, its lowest points, lie the gap above the
    // value's top; the factor is the sine of 70 degrees, as in the first and last rows of the
    // table.
    const float cy = static_cast<float>(*valueHeight + base + gap - q * 0.9396926207859084);
    const float off = (1.0f - scale) * 0.5f;
    // Cosine and sine from 70 to 110 degrees in steps of 10.
    static const float kArc[5][2] = {{0.3420202f, 0.9396926f},
                                     {0.1736482f, 0.9848077f},
                                     {0.0f, 1.0f},
                                     {-0.1736482f, 0.9848077f},
                                     {-0.3420202f, 0.9396926f}};
    for (const auto& sc : kArc)
    {
        points.Append((q * sc[0] * scale - off + cx) * W + originX);
        points.Append((q * sc[1] * scale - off + cy) * H + originY);
    }
    breaks.Append(LastBreak(breaks) + 5);
    *valueHeight = cy + q - base + 0.3f;
}

// Places the origin symbol from two points of the dimension's leaders and the direction between
// them. Nothing is drawn when the origin is unset, the points cannot be found or they coincide.
void PMITessDimFrame::StrokeOriginSymbol(float H, float W, float x, float yo, varnel_api::Array<int>& breaks,
                                         varnel_api::Array<float>& points)
{
    const varnel60::Dimension* dim = Dim();
    if (!dim || !m_display || dim->GetOrigin().IsUnset())
        return;
    const std::size_t leaderCount = m_display->NumberOfLeaders();
    double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
    bool byTerminator = false;
    // With the setting on and at least three leaders, the first two terminators give the points;
    // fewer than two found falls back to the arrows.
    if (s_originPositionedByTerminator == 1 && leaderCount >= 3)
    {
        int counted = 0;
        for (std::size_t i = 0; i < leaderCount && counted < 2; ++i)
        {
            const varnel60::Ann3DLeader* leader = m_display->GetLeader(i);
            if (!leader || !leader->HasTerminator())
                continue;
            ++counted;
            const varnel_api::Vector t = leader->GetTerminator();
            varnel_api::Array<double> point{t.X(), t.Y(), t.Z()};
            SurfacePositionToPoints(point, m_display->GetDisplayPlane());
            double* target = counted == 1 ? p1 : p2;
            for (int k = 0; k < 3; ++k)
                target[k] = point[k];
        }
        byTerminator = counted == 2;
    }
    if (!byTerminator)
    {
        // Two leaders with arrows give their first points, and a single one gives both its ends.
        // Any other number draws nothing.
        std::vector<const varnel60::Ann3DLeader*> arrowed;
        for (std::size_t i = 0; i < leaderCount; ++i)
        {
            const varnel60::Ann3DLeader* leader = m_display->GetLeader(i);
            if (!leader)
                continue;
            const varnel60::eAnn3DArrow arrow = leader->GetArrowType();
            if (!arrow.IsUnset() && arrow != varnel60::eAnn3DArrowNone)
                arrowed.push_back(leader);
        }
        auto pointOf = [](const varnel60::Ann3DLeader* leader, bool last, double* out)
        {
            LeaderCurve curve;
            // A curve that cannot be read leaves its point at zero.
            if (!curve.Read(leader) || curve.Count() == 0)
                return;
            const double* p = curve.Point(last ? curve.Count() - 1 : 0);
            std::copy(p, p + 3, out);
        };
        if (arrowed.size() == 2)
        {
            pointOf(arrowed[0], false, p1);
            pointOf(arrowed[1], false, p2);
        }
        else if (arrowed.size() == 1)
        {
            pointOf(arrowed[0], false, p1);
            pointOf(arrowed[0], true, p2);
        }
        else
            return;
    }
    const bool first = dim->GetOrigin() == varnel60::eAnn3DDimensionOriginFirst;
    double d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = first ? p2[k] - p1[k] : p1[k] - p2[k];
    const double* from = first ? p2 : p1;
    const double m =
        byTerminator ? -std::sqrt(from[0] * from[0] + from[1] * from[1] + from[2] * from[2]) : 0.0;
    const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Guards the division below, as coinciding points have no direction.
    if (L == 0.0 || !std::isfinite(L))
        return;
    const double ux = d[0] / L, uy = d[1] / L;
    // L is in model units, so it is divided by the text size to reach the cells in which the pen
    // works.
    double px = x + (L / W) * ux;
    double py = yo - ((L / H) * uy + 0.5);
    if (byTerminator && m != 0.0)
    {
        px = px - (m / W + 1.0) * uy;
        py = py - (m / H + 1.0) * ux;
    }
    // A text of no height or width would place the symbol at no finite point.
    if (!std::isfinite(px) || !std::isfinite(py))
        return;
    float pen = static_cast<float>(px);
    StrokeBuiltinGlyph(kOriginZero, 1, &pen, H, W, breaks, points, static_cast<float>(py), 1.0f, 0.0f, 0.0f);
}

int PMITessDimFrame::PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                  varnel_api::Array<float>& z)
{
    const double W = m_textWidth, H = m_textHeight;
    // Scales the boxes in place, from cells to model units, so this may run only once for each
    // BuildStrokes.
    for (Box* box : {&m_main, &m_dual})
    {
        box->left *= W;
        box->right *= W;
        box->top *= H;
        box->bottom *= H;
    }
    const bool dual = HasDual();
    const double left = dual ? std::min(m_main.left, m_dual.left) : m_main.left;
    const double right = dual ? std::max(m_main.right, m_dual.right) : m_main.right;
    // With a dual value the frame runs from the top of the main box to the bottom of the dual one.
    const double bottom = dual ? m_dual.bottom : m_main.bottom;
    const double top = m_main.top;
    m_frameWidth = right - left;
    m_frameHeight = top - bottom;
    // Kept because PlaceInDisplay overwrites the main box, and the difference is the move that the
    // dual box still needs. If the left edge goes from 0 to 10, the dual box also moves 10 to the
    // right.
    const double mainLeft = m_main.left, mainBottom = m_main.bottom;
    PlaceInDisplay(breaks, points, z, left, top, &m_main.left, &m_main.right, &m_main.top, &m_main.bottom,
                   nullptr);
    // The dual box moves with the main one, so the leaders are fitted to where both were placed.
    const double dx = m_main.left - mainLeft, dy = m_main.bottom - mainBottom;
    m_dual.left += dx;
    m_dual.right += dx;
    m_dual.top += dy;
    m_dual.bottom += dy;
    return 1;
}

int PMITessDimFrame::FitLeaders()
{
    if (!m_display)
        return 1;
    double t = m_main.top, b = m_main.bottom, l = m_main.left, r = m_main.right;
    if (HasDual())
    {
        b = m_dual.bottom;
        l = std::min(m_main.left, m_dual.left);
        r = std::max(m_main.right, m_dual.right);
    }
    // Unframed text gets a margin of 0.3 text heights above and below, to keep leaders off the
    // characters.
    if (!Framed())
    {
        t += 0.3 * m_textHeight;
        b -= 0.3 * m_textHeight;
    }
    // Counts arrow types and terminators, not leaders: one leader that has both counts twice and
    // is enough for mode 1. An arrow type of none also counts, since only an unset one is passed
    // over.
    int count = 0;
    for (std::size_t i = 0; i < m_display->NumberOfLeaders(); ++i)
    {
        const varnel60::Ann3DLeader* leader = m_display->GetLeader(i);
        if (!leader)
            continue;
        if (!leader->GetArrowType().IsUnset())
            ++count;
        if (leader->HasTerminator())
            ++count;
    }
    if (count > 1)
        m_leaderMode = 1;
    const varnel60::Dimension* dim = Dim();
    // Angular dimensions keep their leaders as they are while this setting is 0, though the leader
    // mode has already been updated.
    if (s_clipAngularDimensions == 0 && dim && dim->GetType() == varnel60::eAnn3DDimensionAngular)
        return 1;
    // Passes the main box's own top and bottom as well as the outer ones, which can differ by the
    // margin or by the dual box.
    RerouteLeaders(static_cast<float>(l), static_cast<float>(r), static_cast<float>(m_main.top),
                   static_cast<float>(m_main.bottom), static_cast<float>(t), static_cast<float>(b));
    return 1;
}

} // namespace rynadapter
