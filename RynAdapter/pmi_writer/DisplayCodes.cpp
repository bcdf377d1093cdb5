// Colour texts and the code mappers that the display conversions share.
#include <cmath>
#include <cstdio>

#include "common/StringConversions.h"
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using namespace varnel60;

namespace
{
// A component in 0..255; out-of-range values are clamped and NaN is 0, so the cast is always defined.
int Component(double c)
{
    // Written as a negated comparison because NaN fails every comparison: it lands here with zero
    // and the negatives.
    if (!(c > 0))
        return 0;
    if (c >= 1)
        return 255;
    // The small addend keeps a product that falls just under a whole number from losing a step:
    // 50.999999 becomes 51. It is too small to round otherwise, so 0.5 gives 127.5 and then 127.
    return static_cast<int>(c * 255 + 1e-5);
}

// Codes start at 1, so 0 is free to mean "nothing to write" in ConvertStyleParts. The visual
// polylines use another numbering for the same line types, in which solid is 0 and not 6, so the
// tables cannot be exchanged.
const CodeRow<eAnn3DLineType> kLineTypes[] = {
    {eAnn3DLineTypeLongDashed, 1}, {eAnn3DLineTypeDotted, 2}, {eAnn3DLineTypeDottedDashed, 3},
    {eAnn3DLineTypePhantom, 4},    {eAnn3DLineTypeDashed, 5}, {eAnn3DLineTypeSolid, 6},
    {eAnn3DLineTypeCentreline, 7},
};
// The codes run row by row over a three by three grid: row times 3 plus column, so middle right is
// 1 * 3 + 2 = 5.
const CodeRow<eAnn3DOriginAnchorEnum> kAnchors[] = {
    {eAnn3DOriginAnchorEnumTopLeft, 0},     {eAnn3DOriginAnchorEnumTopCentre, 1},
    {eAnn3DOriginAnchorEnumTopRight, 2},    {eAnn3DOriginAnchorEnumMiddleLeft, 3},
    {eAnn3DOriginAnchorEnumMiddleCentre, 4}, {eAnn3DOriginAnchorEnumMiddleRight, 5},
    {eAnn3DOriginAnchorEnumBottomLeft, 6},  {eAnn3DOriginAnchorEnumBottomCentre, 7},
    {eAnn3DOriginAnchorEnumBottomRight, 8},
};
// Box has code 0, which is why GetOutlineEnumCode needs a negative number for a type without a
// row.
const CodeRow<eAnn3DOutlineEnum> kOutlines[] = {
    {eAnn3DOutlineEnumBox, 0},          {eAnn3DOutlineEnumTriangle, 1},        {eAnn3DOutlineEnumCircle, 2},
    {eAnn3DOutlineEnumEllipse, 3},      {eAnn3DOutlineEnumUnderline, 4},       {eAnn3DOutlineEnumSquare, 5},
    {eAnn3DOutlineEnumScoredCircle, 6}, {eAnn3DOutlineEnumDiamond, 7},         {eAnn3DOutlineEnumFlagRight, 8},
    {eAnn3DOutlineEnumFlagLeft, 9},     {eAnn3DOutlineEnumFlagBoth, 10},       {eAnn3DOutlineEnumOblong, 11},
    {eAnn3DOutlineEnumOblongRight, 12}, {eAnn3DOutlineEnumOblongLeft, 13},     {eAnn3DOutlineEnumSticking, 14},
    {eAnn3DOutlineEnumSet, 15},         {eAnn3DOutlineEnumFixedSupport, 16},   {eAnn3DOutlineEnumNota, 17},
    {eAnn3DOutlineEnumSymmetricalPart, 18}, {eAnn3DOutlineEnumSymmetricalSet, 19},
    {eAnn3DOutlineEnumScoredRectangle, 20}, {eAnn3DOutlineEnumParallelogram, 21},
};
void ColourText(const Array<double>& values, char (&text)[RYNPMIWriterNew::kColourTextSize])
{
    // Missing components become 0 here, whereas the display's symbol and text colours fill them
    // with 1.
    RYNPMIWriterNew::FormatColour(values, 0.0, text);
}
} // namespace

// Shared by whole outlines and their single sides, since an outline can be passed as an outline
// style. Both pointers must be non-null; the two callers check them. Each part is written just
// when the source has it.
void RYNPMIWriterNew::ConvertStyleParts(Ann3DOutlineStyle* from, RynkPMIAnnotationOutlineStyle* to)
{
    char text[kColourTextSize];
    if (from->HasColour())
    {
        ColourText(from->GetColour(), text);
        to->setColour(RynkString(text));
    }
    int code = 0;
    // The tests run in order: the style must exist, be set, and have a code other than 0 before it
    // is written.
    if (from->HasStyle() && !from->GetStyle().IsUnset() && GetLineTypeCode(from->GetStyle(), code) && code != 0)
        to->setStyle(code);
    if (from->HasThickness())
        to->setThickness(ThicknessCode(from->GetThickness()));
    // A missing or wrongly typed width object ends the method, so the width must stay the last
    // part handled: anything added below would be skipped as well.
    Object* resolved = from->HasWidthURI() ? from->ResolveWidthURI() : nullptr;
    if (!resolved || !resolved->Is(varnelClassLineWidth))
        return;
    const LineWidth* width = LineWidth::Cast(resolved);
    // The first argument tells the unit of the number, 1 for pixels and 0 for metres. A width that
    // has both makes both calls, metres second.
    if (width->HasPixels())
        to->setWidth(1, width->GetPixels());
    if (width->HasMeters())
        to->setWidth(0, width->GetMeters());
    RynkString name;
    // The name is written just when its conversion succeeds, next to any numeric width already
    // set.
    if (width->HasName() && ToRynkPMIString(width->GetName(), name, m_owner))
        to->setWidth(name);
}

Result RYNPMIWriterNew::ConvertOutlineStyle(Ann3DOutlineStyle* from, RynkPMIAnnotationOutlineStyle* to)
{
    // Null on either side is accepted and does nothing, so ConvertOutline can hand over the result
    // of an add call without testing it.
    if (from && to)
        ConvertStyleParts(from, to);
    return Result();
}

// Converts the outline's own type, style and fill first, then its four sides, each through
// ConvertOutlineStyle. The returned result carries no error from any of these steps.
Result RYNPMIWriterNew::ConvertOutline(AnnotationOutline* from, RynkPMIAnnotationOutline* to)
{
    if (!from || !to)
        return Result();
    if (from->HasType() && !from->GetType().IsUnset())
        to->setType(GetOutlineEnumCode(from->GetType()));
    ConvertStyleParts(from, to);
    // An offset within 1e-10 of zero counts as none; a negative offset beyond that is kept.
    if (from->HasDoubleOffset() && std::fabs(from->GetDoubleOffset()) > 1e-10)
        to->setDoubleOffset(from->GetDoubleOffset());
    // Visible is written just when false and filled just when true, so an outline that states
    // neither gets no call.
    if (from->HasVisible() && !from->GetVisible())
        to->setVisible(0);
    if (from->HasFilled() && from->GetFilled())
        to->setFilled(1);
    if (from->HasFillColour())
    {
        char text[kColourTextSize];
        ColourText(from->GetFillColour(), text);
        to->setFillColour(RynkString(text));
    }
    // Pairs each source side with the member function that creates its counterpart, so one loop
    // serves all four.
    const struct
    {
        Ann3DOutlineStyle* side;
        RynkPMIAnnotationOutlineStyle* (RynkPMIAnnotationOutline::*add)();
    } sides[] = {{from->GetTop(), &RynkPMIAnnotationOutline::addTop},
                 {from->GetBottom(), &RynkPMIAnnotationOutline::addBottom},
                 {from->GetRight(), &RynkPMIAnnotationOutline::addRight},
                 {from->GetLeft(), &RynkPMIAnnotationOutline::addLeft}};
    // The add function runs only for a side that exists, because calling it already creates the
    // side on the outline.
    for (const auto& s : sides)
        if (s.side)
            ConvertOutlineStyle(s.side, (to->*s.add)());
    return Result();
}

void RYNPMIWriterNew::FormatColour(const double colour[4], char (&text)[kColourTextSize])
{
    // The order is blue, green, red after a fixed 00 byte, and the fourth value is not used. Red
    // 1, green 0.5, blue 0 gives "0x00007fff": ten characters and the terminator.
    std::snprintf(text, sizeof text, "0x00%02x%02x%02x", Component(colour[2]), Component(colour[1]),
                  Component(colour[0]));
}

void RYNPMIWriterNew::FormatColour(const Array<double>& values, double fill, char (&text)[kColourTextSize])
{
    // All four places are filled first, so an array of any length works: short ones keep the fill
    // value and entries past the fourth are ignored.
    double colour[4] = {fill, fill, fill, fill};
    for (std::size_t k = 0; k < 4 && k < values.Count(); ++k)
        colour[k] = values[k];
    FormatColour(colour, text);
}

bool RYNPMIWriterNew::GetLineTypeCode(eAnn3DLineType type, int& code)
{
    return FindCode(kLineTypes, type, code);
}

void RYNPMIWriterNew::GetOriginAnchorCode(eAnn3DOriginAnchorEnum anchor, int& code)
{
    // The lookup's success is not passed on, so a caller must give code a usable value before the
    // call.
    FindCode(kAnchors, anchor, code);
}

int RYNPMIWriterNew::GetOutlineEnumCode(eAnn3DOutlineEnum outline)
{
    // The starting value is what an outline type without a row returns, as long as the lookup
    // stores nothing on a miss.
    int code = -1;
    FindCode(kOutlines, outline, code);
    return code;
}

} // namespace rynadapter
