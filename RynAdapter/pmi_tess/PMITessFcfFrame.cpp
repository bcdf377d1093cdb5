// The feature control frame as a whole: rows, outline, texts around it, placement and leaders.
#include "pmi_tess/PMITessFcfFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "pmi_tess/LeaderAxes.h"
#include "pmi_tess/LeaderCurve.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
bool IsFrameGeometry(const varnel60::ConstructionGeometry* geometry)
{
    return geometry && (geometry->GetName() == varnel_api::String("Frame_Geometry") ||
                        geometry->GetPurpose() == varnel60::eGeometryPurposeEnumOutline);
}

// StrokeFrameTexts raises the text above the frame by this many lines; items that are null or have
// no content add nothing.
std::size_t CountLineFeeds(const PMITessFrame::TextItems& items)
{
    std::size_t count = 0;
    for (const varnel60::Ann3DTextItem* item : items)
    {
        if (!item || !item->HasContent())
            continue;
        const varnel_api::String content = item->GetContentText();
        for (std::size_t i = 0; i < content.Length(); ++i)
            count += content[i] == u'\n' ? 1 : 0;
    }
    return count;
}
} // namespace

PMITessFcfFrame::PMITessFcfFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display,
                                 varnel60::GDE* composite, int compositeIndex)
    : PMITessFrame(annotation, display)
{
    // The count has to be set before the geometry is read, because ReadFrameGeometry asks IsMember
    // whether to store one row per curve or the bounds of a single frame. A composite with no
    // instances leaves it at 0, so the frame counts as standing alone.
    if (composite)
    {
        m_compositeCount = static_cast<int>(composite->NumberOfGdeInstanceURIs());
        m_compositeIndex = compositeIndex;
    }
    if (m_display)
        for (varnel60::ConstructionGeometry* geometry : m_display->GetGeometries())
            if (IsFrameGeometry(geometry))
            {
                m_drawsOwnOutline = 0;
                ReadFrameGeometry(geometry, m_textHeight, m_textWidth);
                m_frameGeometry = geometry;
                break;
            }

    if (const varnel60::FeatureControlFrame* fcf = Fcf())
    {
        if (const varnel60::Ann3DText* text = fcf->GetText())
            for (varnel60::Ann3DTextItem* item : text->GetItems())
            {
                varnel_api::String where;
                if (!item || !item->GetAttributeValue(varnel_api::String("justification"), where))
                    continue;
                if (where == varnel_api::String("above"))
                    m_above.items.Append(item);
                else if (where == varnel_api::String("below"))
                    m_below.items.Append(item);
                else if (where == varnel_api::String("before"))
                    m_before.items.Append(item);
                else if (where == varnel_api::String("after"))
                    m_after.items.Append(item);
            }
        for (const varnel60::Ann3DDimensionText* text : fcf->GetFCFTexts())
        {
            const varnel60::Ann3DText* body = text ? text->GetText() : nullptr;
            if (!body)
                continue;
            const varnel60::eAnn3DDimensionTextPosition position = text->GetPosition();
            // Each group by name: g++ -O3 takes a store through a chosen group pointer for a write past a vector.
            auto take = [body](TextGroup& group)
            {
                // When several texts share a position their items are joined in order, and the
                // justification of the last one applies to the whole group.
                group.justification = body->GetJustification();
                for (varnel60::Ann3DTextItem* item : body->GetItems())
                    group.items.Append(item);
            };
            if (position == varnel60::eAnn3DDimensionTextPositionAfter)
                take(m_after);
            else if (position == varnel60::eAnn3DDimensionTextPositionAbove)
                take(m_above);
            else if (position == varnel60::eAnn3DDimensionTextPositionBelow)
                take(m_below);
            else if (position == varnel60::eAnn3DDimensionTextPositionBefore)
                take(m_before);
        }
    }
    m_ownAnchor = m_before.items.IsEmpty() ? varnel60::eAnn3DOriginAnchorEnumMiddleLeft
                                           : varnel60::eAnn3DOriginAnchorEnum();
}

const varnel60::FeatureControlFrame* PMITessFcfFrame::Fcf() const
{
    return varnel60::FeatureControlFrame::Cast(m_annotation);
}

// Turns the outline's polylines into bounds in layout units, dividing x by the text width and y by
// the text height. A composite member gets one stored row per curve. A standalone frame takes its
// upper row from the curve named "main" and its lower row from a curve of another name; with
// several of those, the last one sets the bottom and the right edge.
void PMITessFcfFrame::ReadFrameGeometry(varnel60::ConstructionGeometry* geometry, double height, double width)
{
    m_drawsOwnOutline = 0;
    m_rowDivider = 0;
    std::size_t curves = 0;
    for (varnel60::Curve* curve : geometry->GetCurves())
    {
        ++curves;
        varnel60::PolyLine* line = varnel60::PolyLine::Cast(curve);
        const int d = line ? LeaderCurve::DimensionOf(*line) : 0;
        const varnel_api::Array<double> values = line ? line->GetPoints() : varnel_api::Array<double>();
        if (d == 0 || values.Count() < 2)
        {
            // Keeps the member rows in step with the curves; such a row is never used.
            if (IsMember())
                m_memberRows.push_back({0, 0, 0, 0, nullptr});
            continue;
        }
        double minX = values[0], maxX = values[0], minY = values[1], maxY = values[1];
        // Steps by whole points and reads x and y: the 3D values 0, 0, 0, 8, 2, 0 give x 0 to 8
        // and y 0 to 2.
        for (std::size_t k = 0; k + 1 < values.Count(); k += d)
        {
            minX = std::min(minX, values[k]);
            maxX = std::max(maxX, values[k]);
            minY = std::min(minY, values[k + 1]);
            maxY = std::max(maxY, values[k + 1]);
        }
        if (IsMember())
        {
            m_memberRows.push_back({minX / width, maxX / width, minY / height, maxY / height, line});
            continue;
        }
        std::string name = curve->GetName().ToUTF8();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "main")
        {
            m_rowBottom = minY / height;
            m_top = maxY / height;
            m_left = minX / width;
            m_topRowRight = maxX / width;
        }
        else
        {
            m_frameBottom = minY / height;
            m_left = std::min(m_left, minX / width);
            m_bottomRowRight = maxX / width;
        }
    }
    const varnel60::FeatureControlFrame* fcf = Fcf();
    const std::size_t compartments = fcf ? fcf->NumberOfToleranceCompartments() : 0;
    // With two compartments and one curve from y 0 to 4, the middle is 2: the upper row becomes 2
    // to 4 and the lower 0 to 2. m_rowDivider then tells CloseTwoRowFrame to stroke the line
    // between them.
    if (!IsMember() && compartments > 0 && curves < compartments)
    {
        // One outline around both rows: split at half height.
        const double mid = (m_top - m_rowBottom) * 0.5 + m_rowBottom;
        m_frameBottom = m_rowBottom;
        m_rowBottom = mid;
        m_rowDivider = 1;
        // The one outline is as wide in the lower row as in the upper.
        m_bottomRowRight = std::max(m_bottomRowRight, m_topRowRight);
    }
}

// Rows stored without a polyline also give null, since they have no bounds. The pointer refers
// into m_memberRows, so do not keep it across a change to that vector.
const PMITessFcfFrame::MemberRow* PMITessFcfFrame::MemberRowInUse() const
{
    if (!GeometryInUse() || !IsMember() || m_compositeIndex < 0 ||
        static_cast<std::size_t>(m_compositeIndex) >= m_memberRows.size())
        return nullptr;
    const MemberRow& row = m_memberRows[static_cast<std::size_t>(m_compositeIndex)];
    return row.line ? &row : nullptr;
}

// Changes the display itself, not just this object. GeometryInUse is false afterwards, so a caller
// that tests it again goes on to draw the boxes.
void PMITessFcfFrame::DropGeometry()
{
    if (m_display && m_frameGeometry)
        m_display->DeleteGeometry(m_frameGeometry);
    m_frameGeometry = nullptr;
    m_drawsOwnOutline = 1;
}

// Takes x, y pairs, so the list needs an even length. If the breaks cannot take n more points
// nothing is appended, which keeps both arrays in step. With height 2 and width 1.5, {0, -1, 5,
// -1} adds 2 to the last break and appends the points 0, -2, 7.5, -2.
void PMITessFcfFrame::AppendPolyline(std::initializer_list<float> xy, float height, float width,
                                     varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const int n = static_cast<int>(xy.size() / 2);
    if (!BreakFits(breaks, n))
        return;
    breaks.Append(LastBreak(breaks) + n);
    bool isX = true;
    for (float v : xy)
    {
        points.Append(v * (isX ? width : height));
        isX = !isX;
    }
}

int PMITessFcfFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const varnel60::FeatureControlFrame* fcf = Fcf();
    const int result = fcf && fcf->NumberOfToleranceCompartments() > 1 ? BuildTwoRowFrame(breaks, points)
                                                                       : BuildSingleRowFrame(breaks, points);
    // This rewrites the leader in the display and leaves the stroke arrays as they are.
    if (fcf && fcf->HasAllAround() && fcf->GetAllAround())
        AddAllAroundSymbol(static_cast<float>(m_textHeight));
    return result;
}

// Lays the row out with one pen from left to right and lets DrawFrameBox close it. A standalone
// frame takes its bounds from the outline in use, or else -1 to 1; a member takes them from its
// stored row, or else from its slot in the stack.
int PMITessFcfFrame::BuildSingleRowFrame(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const float H = static_cast<float>(m_textHeight), W = static_cast<float>(m_textWidth);
    float bottom = -1.0f, height = 2.0f, pen = 0.3f;
    if (GeometryInUse())
    {
        bottom = static_cast<float>(m_rowBottom);
        height = static_cast<float>(m_top - m_rowBottom);
        pen = static_cast<float>(m_left + 0.3);
    }
    if (IsMember())
    {
        if (GeometryInUse() && !MemberRowInUse())
        {
            // The shared geometry has no row for this member: it gets a box of its own, and the geometry
            // stays for the others.
            m_frameGeometry = nullptr;
            m_drawsOwnOutline = 1;
        }
        if (const MemberRow* row = MemberRowInUse())
        {
            bottom = static_cast<float>(row->bottom);
            pen = static_cast<float>(row->left + 0.3);
            height = static_cast<float>(row->top - row->bottom);
            // DrawFrameBox compares the pen with this edge, so for a member it has to be the right
            // edge of the member's own row.
            m_topRowRight = row->right;
        }
        else
        {
            height = 2.0f;
            pen = 0.3f;
            // Stacks rows of height 2 downwards around y 0: with three members, the bottoms for
            // index 0, 1 and 2 are 1, -1 and -3.
            bottom = static_cast<float>(m_compositeCount * 2 * 0.5 - (m_compositeIndex + 1) * 2);
        }
        m_rowBottom = bottom;
        m_top = bottom + height;
    }
    if (breaks.IsEmpty())
        breaks.Append(0);
    StrokeCharacteristics(bottom, 0.0f, &pen, H, W, breaks, points);
    const varnel60::FeatureControlFrame* fcf = Fcf();
    if (const varnel60::Ann3DFCFToleranceCompartment* first =
            fcf && fcf->NumberOfToleranceCompartments() > 0 ? fcf->GetToleranceCompartment(0) : nullptr)
    {
        StrokeSeparator(&pen, H, W, height, bottom, 0, breaks, points);
        StrokeToleranceCompartment(first, &pen, bottom, height, H, W, breaks, points);
    }
    // Set before DrawFrameBox, since the texts drawn at its end replace or enlarge these sizes.
    m_frameWidth = (pen + 0.5) * W;
    m_frameHeight = height * H;
    DrawFrameBox(&pen, H, W, bottom, breaks, points, height);
    return 1;
}

// Needs a frame with at least two compartments; BuildStrokes has checked that, and the pointer is
// used here without a test.
int PMITessFcfFrame::BuildTwoRowFrame(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const float H = static_cast<float>(m_textHeight), W = static_cast<float>(m_textWidth);
    float bottom = -2.0f, height = 4.0f, rowHeight = 2.0f, pen = 0.3f;
    if (GeometryInUse())
    {
        bottom = static_cast<float>(m_frameBottom);
        height = static_cast<float>(m_top - m_frameBottom);
        pen = static_cast<float>(m_left + 0.3);
        rowHeight = height * 0.5f;
    }
    if (breaks.IsEmpty())
        breaks.Append(0);
    const int characteristics = StrokeCharacteristics(bottom, rowHeight, &pen, H, W, breaks, points);
    StrokeSeparator(&pen, H, W, height, bottom, 0, breaks, points);
    // Both rows start at p0. e0 keeps the end of the upper row while the pen goes back for the
    // lower one.
    const float p0 = pen;
    const varnel60::FeatureControlFrame* fcf = Fcf();
    StrokeToleranceCompartment(fcf->GetToleranceCompartment(0), &pen, bottom + rowHeight, rowHeight, H, W,
                               breaks, points);
    const float e0 = pen;
    pen = p0;
    StrokeToleranceCompartment(fcf->GetToleranceCompartment(1), &pen, bottom, rowHeight, H, W, breaks,
                               points);
    // With more than one characteristic the line between the rows starts at the left edge of the
    // frame. A single symbol must not be crossed, so the line then starts half a unit before the
    // compartments.
    const float dividerStart = characteristics > 1 ? 0.0f : p0 - 0.5f;
    m_frameWidth = std::max(pen, e0) * W;
    m_frameHeight = height * H;
    const varnel60::Ann3DFCFDatumGroup* groups[] = {fcf->GetPrimary(), fcf->GetSecondary(),
                                                    fcf->GetTertiary()};
    // Without datum groups the rows may end at different x, so they are closed separately instead
    // of by the single box of DrawFrameBox.
    if (!groups[0] && !groups[1] && !groups[2])
    {
        CloseTwoRowFrame(e0, &pen, H, W, dividerStart, breaks, points);
        return 1;
    }
    // Datum compartments of the frame span both rows.
    pen = std::max(pen, e0);
    // With the default bounds of -2 to 2, the middle is 0 and the datum text line is 1 - 2 + 0.4 =
    // -0.6. The divider is drawn before the pen moves on, so it stops where the datum compartments
    // begin.
    const float mid = height * 0.5f + bottom;
    const float textLine = static_cast<float>(rowHeight * 0.5f + bottom + 0.4);
    AppendPolyline({dividerStart, mid, pen + 0.5f, mid}, H, W, breaks, points);
    for (const varnel60::Ann3DFCFDatumGroup* group : groups)
        StrokeDatumGroup(group, &pen, H, W, breaks, points, textLine, height, bottom, true);
    m_frameWidth = pen * W;
    DrawFrameBox(&pen, H, W, bottom, breaks, points, height);
    return 1;
}

// Expects the pen behind the last compartment and moves it to the right edge, from which the texts
// after the frame are placed. The two row ends in m_box stay at -1 here, so FitLeaders treats the
// frame as one box.
void PMITessFcfFrame::DrawFrameBox(float* pen, float H, float W, float bottom, varnel_api::Array<int>& breaks,
                                   varnel_api::Array<float>& points, float height)
{
    // Once the text has outgrown the outline, a standalone frame gives it up and draws its own
    // boxes below. A member keeps it, because other members share the geometry.
    if (GeometryInUse() && *pen > m_topRowRight)
    {
        if (!IsMember())
            DropGeometry();
        else if (const MemberRow* row = MemberRowInUse())
        {
            // The shared outline is stretched to the member's text.
            varnel_api::Array<double> values = row->line->GetPoints();
            // A stored row has a line only if its dimension was not 0, so the loop below is sure
            // to advance.
            const int d = LeaderCurve::DimensionOf(*row->line);
            // Moves the vertices on the row's right edge out to the pen: with W 2, the edge at 5
            // and the pen at 6, an x of 10 becomes 12. The tolerance absorbs the rounding of the
            // division.
            for (std::size_t k = 0; k < values.Count(); k += d)
                if (std::fabs(values[k] / W - m_topRowRight) <= 1e-6)
                    values[k] = W * *pen;
            row->line->SetPoints(values);
        }
    }
    if (GeometryInUse())
    {
        bottom = static_cast<float>(m_rowBottom);
        height = static_cast<float>(m_top - m_rowBottom);
        *pen += 0.5f;
    }
    else
    {
        // The right separator comes first because the horizontal lines run to where it leaves the
        // pen. The left one gets a pen of its own, so the right edge is not lost.
        StrokeSeparator(pen, H, W, height, bottom, 2, breaks, points);
        float left = 0.0f;
        StrokeSeparator(&left, H, W, height, bottom, 1, breaks, points);
        AppendPolyline({0.0f, bottom, *pen, bottom}, H, W, breaks, points);
        AppendPolyline({0.0f, bottom + height, *pen, bottom + height}, H, W, breaks, points);
    }
    m_box.right = *pen;
    m_box.height = height;
    m_box.top = bottom + height;
    m_box.bottom = bottom;
    StrokeFrameTexts(*pen, H, W, height, breaks, points, bottom + 0.5f);
}

// Closes two rows that may differ in length: e0 is the end of the upper row, *pen that of the
// lower. e0 is a copy, so its final value reaches FitLeaders through m_box.
void PMITessFcfFrame::CloseTwoRowFrame(float e0, float* pen, float H, float W, float dividerStart,
                                       varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    float bottom = -2.0f, height = 4.0f;
    // One row past its edge is enough to drop the outline. The test has to precede the next one,
    // so that the same call goes on to draw the boxes.
    if (GeometryInUse() && (e0 > m_topRowRight || *pen > m_bottomRowRight))
        DropGeometry();
    if (GeometryInUse())
    {
        // Two separate curves already bound the rows; a single outline split by ReadFrameGeometry
        // lacks the line between them.
        if (m_rowDivider == 1)
            AppendPolyline(
                {dividerStart, 0.0f, static_cast<float>(std::max(m_topRowRight, m_bottomRowRight)), 0.0f}, H,
                W, breaks, points);
        bottom = static_cast<float>(m_frameBottom);
        height = static_cast<float>(m_top - m_frameBottom);
        *pen += 0.5f;
    }
    else
    {
        StrokeSeparator(pen, H, W, 2.0f, -2.0f, 2, breaks, points);
        StrokeSeparator(&e0, H, W, 2.0f, 0.0f, 2, breaks, points);
        float left = 0.0f;
        StrokeSeparator(&left, H, W, 4.0f, -2.0f, 1, breaks, points);
        AppendPolyline({0.0f, -2.0f, *pen, -2.0f}, H, W, breaks, points);
        AppendPolyline({dividerStart, 0.0f, std::max(*pen, e0), 0.0f}, H, W, breaks, points);
        AppendPolyline({0.0f, 2.0f, e0, 2.0f}, H, W, breaks, points);
    }
    m_box.height = height;
    m_box.right = std::max(*pen, e0);
    m_box.bottom = bottom;
    m_box.top = bottom + height;
    m_box.topRowEnd = e0;
    m_box.bottomRowEnd = *pen;
    *pen = std::max(*pen, e0);
    StrokeFrameTexts(*pen, H, W, m_box.top, breaks, points, bottom + 2.5f);
}

// Sets the four text groups around the finished box, so m_box must already hold its right and
// bottom edges. The text after the frame assigns the frame width and the text before it adds to
// that width; in the opposite order the addition would be lost.
void PMITessFcfFrame::StrokeFrameTexts(float pen, float H, float W, float boxHeight,
                                       varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                       float textLine)
{
    const float spacing = static_cast<float>(m_lineSpacing);
    // The lines and the widest of a group laid out from the pen, into scratch arrays.
    auto measure = [&](const TextItems& items, float from, int* lines, varnel_api::Array<float>* widths)
    {
        varnel_api::Array<int> scratchBreaks{0};
        varnel_api::Array<float> scratchPoints;
        float scratchPen = from, widest = 0.0f;
        StrokeTextItems(items, &scratchPen, H, W, lines, &widest, scratchBreaks, scratchPoints, textLine,
                        1.0f, widths, nullptr);
        return widest;
    };
    if (!m_after.items.IsEmpty())
    {
        const float x = pen + 0.5f;
        varnel_api::Array<float> widths;
        int lines = 0;
        // Justifying needs both edges of the block, and the right one is unknown until the text
        // has been laid out once.
        const float right = measure(m_after.items, x, &lines, &widths);
        m_box.afterRight = right;
        m_box.afterLines = lines;
        StrokeTextBlock(m_after.justification, m_after.items, x, right, H, W, breaks, points, textLine,
                        &lines);
        m_frameWidth = right * W;
    }
    if (!m_above.items.IsEmpty())
    {
        // Lines run downwards, so the first one is raised by one spacing per line feed to keep the
        // last clear of the frame. With box height 2, text line -0.5, spacing 1.5 and one line
        // feed, the block starts at 3 and its last line lands at 1.5.
        const float y = boxHeight + textLine + spacing * static_cast<float>(CountLineFeeds(m_above.items));
        m_box.aboveTop = y + spacing;
        StrokeTextBlock(m_above.justification, m_above.items, 0.0f, m_box.right, H, W, breaks, points, y,
                        &m_box.aboveLines);
    }
    if (!m_below.items.IsEmpty())
    {
        int lines = 0;
        StrokeTextBlock(m_below.justification, m_below.items, 0.0f, m_box.right, H, W, breaks, points,
                        m_box.bottom - spacing, &lines);
        // Two lines at spacing 1.5 under a box that ends at -1 reach down to -4.
        m_box.belowBottom = m_box.bottom - lines * spacing;
        m_box.belowLines = lines;
    }
    if (!m_before.items.IsEmpty())
    {
        int lines = 0;
        // Measured from 0, the right edge equals the width of the block. A width of 3 puts it
        // between -3.5 and -0.5, half a unit clear of the frame, and widens the frame by 3.5 text
        // widths.
        const float right = measure(m_before.items, 0.0f, &lines, nullptr);
        const float x = -right - 0.5f;
        m_box.beforeLeft = x;
        m_box.beforeLines = lines;
        StrokeTextBlock(m_before.justification, m_before.items, x, -0.5f, H, W, breaks, points, textLine,
                        &lines);
        m_frameWidth -= x * W;
    }
    else
        m_box.beforeLeft = m_box.left;

    const bool middle = GetUseOriginAnchor() && m_ownAnchor.IsUnset() && m_display &&
                        m_display->GetOriginAnchor().ToString().ToUTF8().find("middle") != std::string::npos;
    if (middle)
        m_frameHeight = m_box.aboveTop * H * 2;
    else
    {
        if (m_box.aboveLines != 0)
            m_frameHeight += (m_box.aboveLines * spacing + textLine) * H;
        if (m_box.belowLines != 0)
            m_frameHeight += m_box.belowLines * spacing * H;
    }
}

void PMITessFcfFrame::StrokeTextBlock(const varnel60::eTextJustificationType& justification,
                                      const TextItems& items, float left, float right, float H, float W,
                                      varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                      float y, int* lineCount)
{
    // A justification that matches neither centre nor right counts as left.
    const int mode = justification == varnel60::eTextJustificationTypeCentre  ? 1
                     : justification == varnel60::eTextJustificationTypeRight ? 2
                                                                              : 0;
    JustificationBox box{left, right, mode};
    float pen = 0.0f, width = 0.0f;
    *lineCount = 0;
    StrokeJustifiedTextItems(box, items, &pen, H, W, lineCount, &width, breaks, points, y, 1.0f);
}

// Has to run after BuildStrokes, which fills m_box, and before FitLeaders, which shifts its boxes
// by the origin kept here.
int PMITessFcfFrame::PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                  varnel_api::Array<float>& z)
{
    const double left = (m_box.beforeLines > 0 ? m_box.beforeLeft : m_box.left) * m_textWidth;
    const double top = (m_box.aboveLines > 0 ? m_box.aboveTop : m_box.top) * m_textHeight;
    // The corners come back placed but are not needed; where the frame's origin went is, for the leaders.
    double cornerLeft = left, cornerTop = top, scratch = 0.0;
    double origin[2] = {0.0, 0.0};
    PlaceInDisplay(breaks, points, z, left, top, &cornerLeft, &scratch, &cornerTop, &scratch, origin);
    m_placedX = origin[0];
    m_placedY = origin[1];
    return 1;
}

int PMITessFcfFrame::FitLeaders()
{
    // While a geometry is held, the display's outline stands for the frame and the leaders are
    // left alone. DropGeometry and BuildSingleRowFrame clear the pointer when the frame turns to
    // boxes of its own.
    if (m_frameGeometry || !m_display || m_display->NumberOfLeaders() == 0)
        return 1;
    const float W = static_cast<float>(m_textWidth), H = static_cast<float>(m_textHeight);
    const float spacing = static_cast<float>(m_lineSpacing);
    const float left = m_box.left * W, top = m_box.top * H, bottom = m_box.bottom * H;
    // The leaders lie in the display: the boxes go where the strokes went.
    const float dx = static_cast<float>(m_placedX), dy = static_cast<float>(m_placedY);
    auto fit = [this, dx, dy](float l, float r, float t, float b)
    { ClipLeadersToFrame(l + dx, r + dx, t + dy, b + dy); };
    // Both ends are positive only after CloseTwoRowFrame. Rows of unequal length form a step,
    // which takes two boxes: with ends 8 and 6, the leaders are clipped to x 0 to 6 over both
    // rows, then to x 0 to 8 over the upper row.
    if (m_box.topRowEnd > 0 && m_box.bottomRowEnd > 0)
    {
        fit(left, std::min(m_box.topRowEnd, m_box.bottomRowEnd) * W, top, bottom);
        const float mid = (m_box.top - m_box.bottom) * 0.5f + m_box.bottom;
        if (m_box.bottomRowEnd <= m_box.topRowEnd)
            fit(left, m_box.topRowEnd * W, top, mid * H);
        else
            fit(left, m_box.bottomRowEnd * W, mid * H, bottom);
    }
    else
        fit(left, m_box.right * W, top, bottom);

    // The texts beside the frame, on the side the leader's stub points to.
    const varnel60::eAnn3DDimensionStubDirection stub = m_display->GetLeader(0)->GetStubDirection();
    // The boxes for these texts hang from the top of the frame, one line spacing deep for each
    // line.
    const float boxTop = m_box.top;
    if (stub == varnel60::eAnn3DDimensionStubDirectionLeft)
    {
        if (m_box.beforeLines >= 1)
            fit(m_box.beforeLeft * W, m_box.right * W, boxTop * H,
                (boxTop - m_box.beforeLines * spacing) * H);
    }
    else if (stub == varnel60::eAnn3DDimensionStubDirectionRight)
    {
        if (m_box.afterLines >= 1)
            fit(m_box.left * W, m_box.afterRight * W, boxTop * H, (boxTop - m_box.afterLines * spacing) * H);
    }
    else
    {
        // Without lines on both sides there is no such box.
        const int lines = std::min(m_box.beforeLines, m_box.afterLines);
        if (lines >= 1)
            fit(m_box.beforeLeft * W, m_box.afterRight * W, boxTop * H, (boxTop - lines * spacing) * H);
    }
    return 1;
}

// Rebuilds the first leader with a circle around its bend Q, the last point but one; P is the
// point before Q. A leader of fewer than three points has no such bend and stays unchanged.
void PMITessFcfFrame::AddAllAroundSymbol(float height)
{
    const double r = height * 0.5;
    LeaderCurve curve;
    if (!m_display || m_display->NumberOfLeaders() == 0 || !curve.Read(m_display->GetLeader(0)))
        return;
    const std::size_t m = curve.Count();
    if (m <= 2)
        return;
    varnel_api::Array<double> values;
    // The new leader has m - 2 points before the bend, 25 on the circle, the bend and the end,
    // which makes m + 25.
    values.Reserve(3 * (m + 25));
    for (std::size_t i = 0; i + 2 < m; ++i)
        for (int c = 0; c < 3; ++c)
            values.Append(curve.Point(i)[c]);
    const double* p = curve.Point(m - 3);
    const double* q = curve.Point(m - 2);
    varnel_api::Vector u, v;
    LeaderAxes(p, q, r, r, u, v);
    // One turn from the side of P, back to the bend Q.
    for (int k = 12; k <= 36; ++k)
    {
        // The table steps by 15 degrees, so k from 12 to 36 runs from 180 degrees through a full
        // turn, with the modulo wrapping the index after 23. The first and last points coincide
        // and close the circle.
        const double c = kUnitCircle15[k % 24][0], s = kUnitCircle15[k % 24][1];
        values.Append(c * u[0] + s * v[0] + q[0]);
        values.Append(c * u[1] + s * v[1] + q[1]);
        values.Append(q[2]);
    }
    for (int c = 0; c < 3; ++c)
        values.Append(q[c]);
    for (int c = 0; c < 3; ++c)
        values.Append(curve.Point(m - 1)[c]);
    curve.Write(values);
}

} // namespace rynadapter
