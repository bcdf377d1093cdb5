// Colour texts and the code mappers that the display conversions share.
#include <cmath>
#include <cstdio>

#include "pmi_writer/RYNPMIWriterNew.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using namespace varnel60;

namespace
{
// A component in 0..255; out-of-range values are clamped and NaN is 0, so the cast is always defined.
int Component(double c)
{
    if (!(c > 0))
        return 0;
    if (c >= 1)
        return 255;
    return static_cast<int>(c * 255 + 1e-5);
}

template <typename E> struct CodeRow
{
    const E& value;
    int code;
};
template <typename E, std::size_t N> bool FindCode(const CodeRow<E> (&table)[N], const E& value, int& code)
{
    for (const CodeRow<E>& row : table)
        if (row.value == value)
        {
            code = row.code;
            return true;
        }
    return false;
}

const CodeRow<eAnn3DLineType> kLineTypes[] = {
    {eAnn3DLineTypeLongDashed, 1}, {eAnn3DLineTypeDotted, 2}, {eAnn3DLineTypeDottedDashed, 3},
    {eAnn3DLineTypePhantom, 4},    {eAnn3DLineTypeDashed, 5}, {eAnn3DLineTypeSolid, 6},
    {eAnn3DLineTypeCentreline, 7},
};
const CodeRow<eAnn3DOriginAnchorEnum> kAnchors[] = {
    {eAnn3DOriginAnchorEnumTopLeft, 0},     {eAnn3DOriginAnchorEnumTopCentre, 1},
    {eAnn3DOriginAnchorEnumTopRight, 2},    {eAnn3DOriginAnchorEnumMiddleLeft, 3},
    {eAnn3DOriginAnchorEnumMiddleCentre, 4}, {eAnn3DOriginAnchorEnumMiddleRight, 5},
    {eAnn3DOriginAnchorEnumBottomLeft, 6},  {eAnn3DOriginAnchorEnumBottomCentre, 7},
    {eAnn3DOriginAnchorEnumBottomRight, 8},
};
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
} // namespace

void RYNPMIWriterNew::FormatColour(const double colour[4], char (&text)[kColourTextSize])
{
    std::snprintf(text, sizeof text, "0x00%02x%02x%02x", Component(colour[2]), Component(colour[1]),
                  Component(colour[0]));
}

bool RYNPMIWriterNew::GetLineTypeCode(eAnn3DLineType type, int& code)
{
    return FindCode(kLineTypes, type, code);
}

void RYNPMIWriterNew::GetOriginAnchorCode(eAnn3DOriginAnchorEnum anchor, int& code)
{
    FindCode(kAnchors, anchor, code);
}

int RYNPMIWriterNew::GetOutlineEnumCode(eAnn3DOutlineEnum outline)
{
    int code = -1;
    FindCode(kOutlines, outline, code);
    return code;
}

} // namespace rynadapter
