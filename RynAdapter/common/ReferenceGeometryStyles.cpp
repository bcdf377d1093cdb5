/*
 * Holds three constant tables that pair the varnel60 enum values for point style, line style and
 * line thickness with numeric codes. Within a table each style and each code stands once, so a
 * search can go either way, from style to code or back. None has a closing row: a reader must take
 * the length from the array.
 */
#include "common/ReferenceGeometryStyles.h"

namespace rynadapter
{
using namespace varnel60;

// Codes rise from 9 to 50 with no row for 13, so a code is not an index plus 9: code 12 sits at
// index 3 and code 14 at index 4.
const ReferenceStyleCode<ePointStyleEnum> kReferencePointStyles[] = {
    {ePointStyleEnumPoint, 9},
    {ePointStyleEnumDot, 10},
    {ePointStyleEnumAsterisk, 11},
    {ePointStyleEnumCircle, 12},
    {ePointStyleEnumCross, 14},
    {ePointStyleEnumGridPoint, 15},
    {ePointStyleEnumSquare, 16},
    {ePointStyleEnumTriangle, 17},
    {ePointStyleEnumDiamond, 18},
    {ePointStyleEnumCentreLine, 19},
    {ePointStyleEnumAnchor, 20},
    {ePointStyleEnumFilledCircle, 21},
    {ePointStyleEnumFilledSquare, 22},
    {ePointStyleEnumLargeFilledSquare, 23},
    {ePointStyleEnumCircleInCircle, 24},
    {ePointStyleEnumCircleInSquare, 25},
    {ePointStyleEnumSquareInSquare, 26},
    {ePointStyleEnumFilledLeftTriangle, 27},
    {ePointStyleEnumFilledRightTriangle, 28},
    {ePointStyleEnumFilledUpTriangle, 29},
    {ePointStyleEnumFilledDownTriangle, 30},
    {ePointStyleEnumFilledLeftTriangleInCircle, 31},
    {ePointStyleEnumFilledRightTriangleInCircle, 32},
    {ePointStyleEnumFilledUpTriangleInCircle, 33},
    {ePointStyleEnumFilledDownTriangleInCircle, 34},
    {ePointStyleEnumFilledLeftTriangleInSquare, 35},
    {ePointStyleEnumFilledRightTriangleInSquare, 36},
    {ePointStyleEnumFilledUpTriangleInSquare, 37},
    {ePointStyleEnumFilledDownTriangleInSquare, 38},
    {ePointStyleEnumRoundedCross, 39},
    {ePointStyleEnumFilledDiamond, 40},
    {ePointStyleEnumUpDownTriangles, 41},
    {ePointStyleEnumLeftRightTriangles, 42},
    {ePointStyleEnumSmallWheel, 43},
    {ePointStyleEnumLargeWheel, 44},
    {ePointStyleEnumHollowCircle, 45},
    {ePointStyleEnumArcEndPoint, 46},
    {ePointStyleEnumBigAsterisk, 47},
    {ePointStyleEnumLineInCircle, 48},
    {ePointStyleEnumPlusInCircle, 49},
    {ePointStyleEnumCentreOfRotation, 50},
};

// Here 0 is a real code, for solid, so a search cannot use it to mean that nothing was found.
const ReferenceStyleCode<eLineStyleEnum> kReferenceLineStyles[] = {
    {eLineStyleEnumSolid, 0},   {eLineStyleEnumDashed, 1},     {eLineStyleEnumDotted, 2},
    {eLineStyleEnumDotDash, 3}, {eLineStyleEnumPhantom, 4},    {eLineStyleEnumLongDashed, 5},
    {eLineStyleEnumCentreline, 6},
};
// The codes do not rise with the width: thin is 2, above normal at 0 and thick at 1.
const ReferenceStyleCode<eLineThicknessEnum> kReferenceLineThicknesses[] = {
    {eLineThicknessEnumNormal, 0}, {eLineThicknessEnumThick, 1}, {eLineThicknessEnumThin, 2}};

} // namespace rynadapter
