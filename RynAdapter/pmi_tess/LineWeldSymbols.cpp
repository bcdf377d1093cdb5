// The line weld frame's basic weld symbols: one row of figures per family of symbol values.
#include <algorithm>
#include <cmath>

#include "pmi_tess/LineWeldShapes.h"
#include "pmi_tess/PMITessLineWeldFrame.h"

namespace rynadapter
{
using namespace lineweld;
using Symbol = varnel60::eAnn3DLineWeldSymbol;

namespace
{
// A run of constant arc points, angles in degrees in steps of 15.
Outline A(float cx, float cy, double rx, double ry, int from, int to)
{
    Outline o;
    AddArc(o, cx, cy, rx, ry, from, to);
    return o;
}

// The same computed with the draw-time angle constant.
Outline K(float cx, float cy, double r, int from, int to)
{
    Outline o;
    AddArc(o, cx, cy, r, r, from, to, true);
    return o;
}

// Concatenates the parts into a single polyline, so the pen draws straight from the last point of
// one part to the first point of the next. The order and direction of the parts therefore matter:
// in the single flange row the arc around (1.3, 1) runs from 270 down to 180 degrees, ends at
// (0.3, 1) and goes straight on to (0.3, 1.9).
Outline Join(std::initializer_list<Outline> parts)
{
    Outline o;
    for (const Outline& p : parts)
        o.insert(o.end(), p.begin(), p.end());
    return o;
}

// About 0.919, the x and y offset of a point at 45 degrees on a circle of radius 1.3. The stud's
// two diagonals thus end exactly on its circle, the first running from (0.919, 2.219) to (-0.919,
// 0.381).
const float kStudCross = static_cast<float>(1.3 * std::cos(M_PI / 4.0));

// Selects both the text stroked inside the box and the way the pen moves afterwards, since a
// labelled row does not use its advance.
enum class Label
{
    None,
    MR, // permanent backing strip
    M,  // removable backing strip
};

// One table entry. Strokes are flat x, y lists in cell units around the pen, one polyline per
// Outline. The advance is multiplied by the draw scale before it moves the pen; rows with a label
// leave it at 0.0. An empty mirrored figure means the normal strokes serve both sides of the line.
struct WeldRow
{
    std::vector<const Symbol*> values;
    Figure figure;
    double advance;
    Label label = Label::None;
    // Figures that keep rising to the right below the line: drawn from these strokes with this mirror flag.
    Figure mirrored = {};
    // Handed to AppendShape in place of the caller's mirror value when the mirrored strokes are
    // used. The inclined joint's strokes already have negative y and pass 0, while the
    // intermittent ones have positive y and pass 1.
    int mirroredFlag = 0;
};

using namespace varnel60;

// Compared row by row; the first row holding the value draws it.
const std::vector<WeldRow>& WeldRows()
{
    static const float d = kStudCross;
    // Built on the first call and shared from then on, so pointers to its rows stay valid. A
    // closed figure has to repeat its first point: the fillet lists (-1, 0), (-1, 2), (1, 0) and
    // (-1, 0) again.
    static const std::vector<WeldRow> rows = {
        {{&eAnn3DLineWeldSymbolSquare, &eAnn3DLineWeldSymbolSquareGroove},
         {{-0.5f, 0, -0.5f, 2}, {0.5f, 0, 0.5f, 2}},
         2.1},
        {{&eAnn3DLineWeldSymbolPlug, &eAnn3DLineWeldSymbolPlugAndSlot}, {{-1.3f, 0, -1.3f, 1, 1.3f, 1, 1.3f, 0}}, 1.1},
        {{&eAnn3DLineWeldSymbolSeam},
         {{-1.8f, 1.5f, 1.8f, 1.5f}, {-1.8f, 1.1f, 1.8f, 1.1f}, K(0, 1.3f, 1.3, 0, 360)},
         2.7},
        {{&eAnn3DLineWeldSymbolSpot, &eAnn3DLineWeldSymbolSpotProjected}, {K(0, 1.3f, 1.3, 0, 360)}, 2.9},
        {{&eAnn3DLineWeldSymbolFoldJoint},
         {Join({{0.4f, 1.6f, -0.4f, 1.6f}, K(-0.4f, 0.8f, 0.8, 105, 270), {1.2f, 0}}),
          Join({{-1.2f, 2.4f, 0.4f, 2.4f}, K(0.4f, 1.6f, 0.8, 75, 0), K(0.4f, 1.6f, 0.8, 345, 270), {-0.4f, 0.8f}})},
         3.1},
        {{&eAnn3DLineWeldSymbolJisSpotFlatElectrode},
         {{-1, 2, 1, 0}, {-1, 0, 1, 2}, {1, 2.1f, -1, 2.1f}, {0, 2, 0, 0}},
         2.5},
        {{&eAnn3DLineWeldSymbolJisSpot}, {{-1, 2, 1, 0}, {-1, 0, 1, 2}, {0, 2, 0, 0}}, 2.5},
        {{&eAnn3DLineWeldSymbolJisSeam},
         {{-2, 2, 0, 0, 2, 2}, {-2, 0, 0, 2, 2, 0}, {-1, 2, -1, 0}, {1, 2, 1, 0}},
         2.5},
        {{&eAnn3DLineWeldSymbolFillet, &eAnn3DLineWeldSymbolJisFillet, &eAnn3DLineWeldSymbolJisStaggeredFillet1,
          &eAnn3DLineWeldSymbolJisStaggeredFillet2},
         {{-1, 0, -1, 2, 1, 0, -1, 0}},
         2.0},
        {{&eAnn3DLineWeldSymbolSingleBevel, &eAnn3DLineWeldSymbolSingleBevelGroove}, {{0, 2, 0, 0, 1.5f, 2}}, 2.1},
        {{&eAnn3DLineWeldSymbolSingleBevelBroadRootFace}, {{-0.5f, 0, -0.5f, 2}, {0.5f, 2, -0.5f, 1}}, 2.8},
        {{&eAnn3DLineWeldSymbolSingleVBroadRootFace}, {{-0.8f, 2, 0, 0.8f, 0, 0}, {0, 0.8f, 0.8f, 2}}, 2.8},
        {{&eAnn3DLineWeldSymbolSurfaceJoint}, {{-1.2f, 1.6f, 1.2f, 1.6f}, {-1.2f, 0.8f, 1.2f, 0.8f}}, 2.5},
        {{&eAnn3DLineWeldSymbolSolder},
         {{-0.4f, 0.6f, 0.4f, 0.6f}, {-1.2f, 1.2f, 1.2f, 1.2f}, {-0.4f, 1.8f, 0.4f, 1.8f}},
         2.5},
        {{&eAnn3DLineWeldSymbolOverlay}, {{-1.2f, 1.2f, 1.2f, 1.2f}}, 2.0},
        {{&eAnn3DLineWeldSymbolSingleV, &eAnn3DLineWeldSymbolSingleVGroove}, {{-1.8f, 2, 0, 0, 1.8f, 2}}, 2.0},
        {{&eAnn3DLineWeldSymbolSingleU, &eAnn3DLineWeldSymbolSingleUGroove},
         {A(0, 2.6f, 1.4, 1.6, 180, 360), {0, 0, 0, 1}},
         2.7},
        {{&eAnn3DLineWeldSymbolSingleJ, &eAnn3DLineWeldSymbolSingleJGroove},
         {A(0, 2.6f, 1.4, 1.6, 270, 360), {0, 0, 0, 2.6f}},
         2.7},
        {{&eAnn3DLineWeldSymbolEdgeFlange, &eAnn3DLineWeldSymbolDoubleFlange},
         {{-0.3f, 2, -0.3f, 0.7f},
          {0.3f, 2, 0.3f, 0.7f},
          A(-1.05f, 0.75f, 0.75, 0.75, 270, 360),
          A(1.05f, 0.75f, 0.75, 0.75, 270, 180)},
         2.0},
        {{&eAnn3DLineWeldSymbolFlareSingleVGroove}, {A(-1.4f, 0, 1.2, 1.6, 0, 90), A(1.4f, 0, 1.2, 1.6, 180, 90)}, 1.6},
        {{&eAnn3DLineWeldSymbolFlareSingleBevelGroove},
         {A(1.45f, 0, 1.2, 1.6, 90, 180), {-0.25f, 0, -0.25f, 1.6f}},
         3.1},
        {{&eAnn3DLineWeldSymbolSteepFlankedSingleV}, {{-1.8f, 2, -0.3f, 0}, {0.3f, 0, 1.8f, 2}}, 2.0},
        {{&eAnn3DLineWeldSymbolSteepFlankedSingleBevel}, {{-0.3f, 2, -0.3f, 0}, {0.3f, 0, 1.8f, 2}}, 2.0},
        {{&eAnn3DLineWeldSymbolBacking, &eAnn3DLineWeldSymbolBead}, {A(0, 0, 1.2, 0.75, 0, 180)}, 1.1},
        {{&eAnn3DLineWeldSymbolSurface}, {A(-0.6f, 0, 0.6, 0.4, 0, 180), A(0.6f, 0, 0.6, 0.4, 0, 180)}, 0.5},
        {{&eAnn3DLineWeldSymbolPermanentBackingStrip}, {{-1.3f, 0, -1.3f, 1.8f, 1.3f, 1.8f, 1.3f, 0}}, 0.0, Label::MR},
        {{&eAnn3DLineWeldSymbolBackingPlate}, {{-0.6f, 0, -0.6f, 0.8f, 0.6f, 0.8f, 0.6f, 0}}, 1.0},
        {{&eAnn3DLineWeldSymbolRemovableBackingStrip}, {{-1, 0, -1, 1.8f, 1, 1.8f, 1, 0}}, 0.0, Label::M},
        {{&eAnn3DLineWeldSymbolInclinedJoint},
         {{0, 0, 1.6f, 1.9f}, {0.3f, 0, 1.9f, 1.9f}},
         1.9,
         Label::None,
         {{0, 0, -1.6f, -1.9f}, {0.3f, 0, -1.3f, -1.9f}},
         0},
        {{&eAnn3DLineWeldSymbolStud},
         {K(0, 1.3f, 1.3, 0, 360), {d, 1.3f + d, -d, 1.3f - d}, {d, 1.3f - d, -d, 1.3f + d}},
         2.7},
        {{&eAnn3DLineWeldSymbolEdge}, {{-1, 0, -1, 1.8f, 0, 1.8f, 0, 0, 0, 1.8f, 1, 1.8f, 1, 0}}, 1.9},
        {{&eAnn3DLineWeldSymbolMeltThrough}, {MeltThrough(false)}, 1.1},
        {{&eAnn3DLineWeldSymbolSingleFlange},
         {Join({A(1.3f, 1, 1, 1, 270, 180), {0.3f, 1.9f}}), {-0.3f, 0, -0.3f, 1.9f}},
         2.0},
        {{&eAnn3DLineWeldSymbolKGroove}, {{-1, 0, -1, 2, 1, 2, -1, 0}}, 2.2},
        {{&eAnn3DLineWeldSymbolKeyHole, &eAnn3DLineWeldSymbolStake}, {{0, 0, -0.8f, 2, 0.8f, 2, 0, 0}}, 2.2},
        {{&eAnn3DLineWeldSymbolIntermittent}, {{-1, 0, 1, 2}}, 2.2, Label::None, {{-1, 2, 1, 0}}, 1},
    };
    return rows;
}

// Returns null for a value that no row lists, which the caller has to handle.
const WeldRow* FindWeldRow(const Symbol& symbol)
{
    for (const WeldRow& row : WeldRows())
        for (const Symbol* value : row.values)
            if (*value == symbol)
                return &row;
    return nullptr;
}
} // namespace

// Appends the symbol's strokes at the pen and then moves penY past them; penX is only read. An
// unset symbol leaves the pen and both arrays as they were.
void PMITessLineWeldFrame::DrawWeldSymbol(Symbol symbol, int mirror, float* penX, float cellHeight,
                                          float cellWidth, float scale, float* penY, varnel_api::Array<int>& breaks,
                                          varnel_api::Array<float>& points)
{
    if (symbol.IsUnset())
        return;
    // Makes the pen move down instead of up when the symbol is mirrored.
    const float sigma = mirror ? -1.0f : 1.0f;
    const WeldRow* row = FindWeldRow(symbol);
    // A value without a row draws nothing but still moves the pen by one unit, which does not
    // depend on scale.
    if (!row)
    {
        *penY = *penY + sigma * 1.0f;
        return;
    }
    // True only for a mirrored symbol whose row has strokes of its own for that side.
    const bool exception = mirror && !row->mirrored.empty();
    const Figure& figure = exception ? row->mirrored : row->figure;
    const int flag = exception ? row->mirroredFlag : mirror;
    // Strokes share one pen position, so penY may change only after the last of them.
    for (const Outline& stroke : figure)
        AppendShape(Count(stroke), stroke.data(), flag, *penX, cellHeight, cellWidth, scale, *penY, breaks, points);
    // For a fillet at scale 0.5 the pen moves by 1.0, or by -1.0 when mirrored.
    if (row->label == Label::None)
    {
        *penY = *penY + sigma * static_cast<float>(scale * row->advance);
        return;
    }

    // The label inside the strip's box, one polyline per stroke, upright on either side of the line.
    const float size = cellHeight > cellWidth ? cellWidth : cellHeight;
    const bool mr = row->label == Label::MR;
    varnel_api::Array<int> labelBreaks;
    varnel_api::Array<float> labelPoints;
    float advance = 0.0f;
    // The label goes into arrays of its own because its advance and height are needed before it
    // can be positioned.
    StrokeString(1, &advance, 1.0f, 1.0f, varnel_api::String(mr ? "MR" : "M"), labelBreaks, labelPoints, 0.0f, scale,
                 0.0f, 0.0f);
    // The letter size in cell widths: 1 when the width is the smaller side, 0.5 for a cell 10 wide
    // and 5 high.
    const float cells = size / cellWidth;
    // A single M is centred by half its measured advance; MR moves left by one fixed letter size.
    const double shift = mr ? static_cast<double>(cells) : 0.5 * advance * cells;
    const float labelPenX = static_cast<float>(*penX - shift);
    const float q = static_cast<float>(*penY + sigma * 0.25);
    // Below the line the label takes the band its mirror image would, its top towards the line.
    float top = 0.0f;
    // The odd entries are the y values.
    for (std::size_t i = 1; i < labelPoints.Count(); i += 2)
        top = std::max(top, labelPoints[i]);
    // With a top of 1, letters spanning 0 to 1 are lowered to span -1 to 0, without being flipped.
    const double lift = mirror ? top : 0.0;
    // Zero at full scale; at scale 0.5 it takes 0.25 off both coordinates.
    const double c = (1.0 - scale) * 0.5;
    for (std::size_t i = 0; i + 1 < labelPoints.Count(); i += 2)
    {
        points.Append(static_cast<float>((static_cast<double>(scale * labelPoints[i]) - c) * size +
                                         cellWidth * labelPenX));
        points.Append(static_cast<float>(((labelPoints[i + 1] - lift) * scale - c) * size + cellHeight * q));
    }
    // The label's breaks count from its own first point, so each is raised by the points already
    // present: with a base of 12, an end at 5 becomes 17. The base is read once, before the loop
    // appends further breaks.
    const int base = LastBreak(breaks);
    for (int end : labelBreaks)
        breaks.Append(base + end);
    *penY = mr ? q + sigma * (scale * 2.0f) : q + sigma * static_cast<float>(scale * 1.9);
}

} // namespace rynadapter
