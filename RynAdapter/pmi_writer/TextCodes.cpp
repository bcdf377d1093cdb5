// Codes of the toolkit's text and weld enumerations, and the characters that stand for text symbols.
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using namespace varnel60;

namespace
{
// The numbers are the toolkit's own and run from 0 to 63 without a gap. They are stored in what is
// written, so a row must not be renumbered to suit a new order. A character in a text gets here in
// two steps: U+2300 is first turned into the Phi symbol, which then has code 8.
const CodeRow<eAnn3DTextSymbol> kTextSymbols[] = {
    {eAnn3DTextSymbolCentreline, 0}, {eAnn3DTextSymbolPartingline, 1}, {eAnn3DTextSymbolDepth, 2},
    {eAnn3DTextSymbolCountersink, 3}, {eAnn3DTextSymbolConicalTaper, 4}, {eAnn3DTextSymbolSlope, 5},
    {eAnn3DTextSymbolCounterbore, 6}, {eAnn3DTextSymbolSquare, 7}, {eAnn3DTextSymbolPhi, 8},
    {eAnn3DTextSymbolPlusMinus, 9}, {eAnn3DTextSymbolDegrees, 10}, {eAnn3DTextSymbolBetween, 11},
    {eAnn3DTextSymbolArcLength, 12}, {eAnn3DTextSymbolLeftParenthesis, 13}, {eAnn3DTextSymbolRightParenthesis, 14},
    {eAnn3DTextSymbolProjectedTolerance, 15}, {eAnn3DTextSymbolMmc, 16}, {eAnn3DTextSymbolLmc, 17},
    {eAnn3DTextSymbolFreeState, 18}, {eAnn3DTextSymbolOhm, 19}, {eAnn3DTextSymbolCircularRunout, 20},
    {eAnn3DTextSymbolTotalRunout, 21}, {eAnn3DTextSymbolProfileOfASurface, 22},
    {eAnn3DTextSymbolProfileOfALine, 23}, {eAnn3DTextSymbolFlatness, 24}, {eAnn3DTextSymbolStraightness, 25},
    {eAnn3DTextSymbolSymmetry, 26}, {eAnn3DTextSymbolPerpendicularity, 27}, {eAnn3DTextSymbolParallelism, 28},
    {eAnn3DTextSymbolCylindricity, 29}, {eAnn3DTextSymbolConcentricity, 30}, {eAnn3DTextSymbolCircularity, 31},
    {eAnn3DTextSymbolAngularity, 32}, {eAnn3DTextSymbolMicro, 33}, {eAnn3DTextSymbolPosition, 34},
    {eAnn3DTextSymbolEnvelope, 35}, {eAnn3DTextSymbolRfs, 36}, {eAnn3DTextSymbolTangentPlane, 37},
    {eAnn3DTextSymbolLessThanOrEqual, 38}, {eAnn3DTextSymbolGreaterThanOrEqual, 39},
    {eAnn3DTextSymbolThreadPrefix, 40}, {eAnn3DTextSymbolTriangle, 41}, {eAnn3DTextSymbolStatistical, 42},
    {eAnn3DTextSymbolRadius, 43}, {eAnn3DTextSymbolCircleU, 44}, {eAnn3DTextSymbolFitFunction, 45},
    {eAnn3DTextSymbolSafetyCompliance, 46}, {eAnn3DTextSymbolQuantity, 47}, {eAnn3DTextSymbolIndependency, 48},
    {eAnn3DTextSymbolContinuousFeature, 49}, {eAnn3DTextSymbolSpotFace, 50}, {eAnn3DTextSymbolSPhi, 51},
    {eAnn3DTextSymbolSphere, 52}, {eAnn3DTextSymbolLeftTaper, 53}, {eAnn3DTextSymbolRightTaper, 54},
    {eAnn3DTextSymbolLeftPitch, 55}, {eAnn3DTextSymbolRightPitch, 56}, {eAnn3DTextSymbolApproximateDimension, 57},
    {eAnn3DTextSymbolAxisIntersection, 58}, {eAnn3DTextSymbolEskdPerpendicular, 59},
    {eAnn3DTextSymbolEskdParallel, 60}, {eAnn3DTextSymbolEskdCross, 61},
    {eAnn3DTextSymbolOrientationConstraint, 62}, {eAnn3DTextSymbolDatumTranslation, 63},
};
// The order of the sides changes from group to group: the plain ones run right, centre, left,
// while the top and bottom ones run left, right, centre. A code therefore cannot be computed from
// a row and a side, and has to be looked up.
const CodeRow<eTextJustificationType> kJustifications[] = {
    {eTextJustificationTypeRight, 0}, {eTextJustificationTypeCentre, 1}, {eTextJustificationTypeLeft, 2},
    {eTextJustificationTypeTopLeft, 3}, {eTextJustificationTypeTopRight, 4}, {eTextJustificationTypeTopCentre, 5},
    {eTextJustificationTypeBottomLeft, 6}, {eTextJustificationTypeBottomRight, 7},
    {eTextJustificationTypeBottomCentre, 8},
};
// Removable before permanent here, the other way round among the supplemental symbols.
const CodeRow<eAnn3DLineWeldSymbol> kWeldSymbols[] = {
    {eAnn3DLineWeldSymbolJisSeam, 1}, {eAnn3DLineWeldSymbolSingleBevelGroove, 2},
    {eAnn3DLineWeldSymbolSingleUGroove, 3}, {eAnn3DLineWeldSymbolEdgeFlange, 4}, {eAnn3DLineWeldSymbolSurface, 5},
    {eAnn3DLineWeldSymbolSteepFlankedSingleBevel, 6}, {eAnn3DLineWeldSymbolFlareSingleVGroove, 7},
    {eAnn3DLineWeldSymbolSurfaceJoint, 8}, {eAnn3DLineWeldSymbolSingleVGroove, 9},
    {eAnn3DLineWeldSymbolInclinedJoint, 10}, {eAnn3DLineWeldSymbolPlug, 11}, {eAnn3DLineWeldSymbolFillet, 12},
    {eAnn3DLineWeldSymbolSquareGroove, 13}, {eAnn3DLineWeldSymbolSpot, 14}, {eAnn3DLineWeldSymbolSingleJ, 15},
    {eAnn3DLineWeldSymbolSquare, 16}, {eAnn3DLineWeldSymbolOverlay, 17}, {eAnn3DLineWeldSymbolSingleU, 18},
    {eAnn3DLineWeldSymbolSingleJGroove, 19}, {eAnn3DLineWeldSymbolDoubleFlange, 20},
    {eAnn3DLineWeldSymbolSingleFlange, 21}, {eAnn3DLineWeldSymbolSpotProjected, 22},
    {eAnn3DLineWeldSymbolPlugAndSlot, 23}, {eAnn3DLineWeldSymbolSingleBevelBroadRootFace, 24},
    {eAnn3DLineWeldSymbolEdge, 25}, {eAnn3DLineWeldSymbolJisStaggeredFillet1, 26},
    {eAnn3DLineWeldSymbolSingleV, 27}, {eAnn3DLineWeldSymbolFlareSingleBevelGroove, 28},
    {eAnn3DLineWeldSymbolSingleVBroadRootFace, 29}, {eAnn3DLineWeldSymbolSteepFlankedSingleV, 30},
    {eAnn3DLineWeldSymbolRemovableBackingStrip, 31}, {eAnn3DLineWeldSymbolPermanentBackingStrip, 32},
    {eAnn3DLineWeldSymbolJisFillet, 33}, {eAnn3DLineWeldSymbolSingleBevel, 34}, {eAnn3DLineWeldSymbolBacking, 35},
    {eAnn3DLineWeldSymbolFoldJoint, 36}, {eAnn3DLineWeldSymbolJisStaggeredFillet2, 37},
    {eAnn3DLineWeldSymbolSeam, 38}, {eAnn3DLineWeldSymbolBead, 39}, {eAnn3DLineWeldSymbolStud, 40},
    {eAnn3DLineWeldSymbolIntermittent, 41}, {eAnn3DLineWeldSymbolBackingPlate, 42},
    {eAnn3DLineWeldSymbolMeltThrough, 43}, {eAnn3DLineWeldSymbolSolder, 44}, {eAnn3DLineWeldSymbolKGroove, 45},
    {eAnn3DLineWeldSymbolStake, 46}, {eAnn3DLineWeldSymbolKeyHole, 47}, {eAnn3DLineWeldSymbolJisSpot, 48},
    {eAnn3DLineWeldSymbolJisSpotFlatElectrode, 49}, {eAnn3DLineWeldSymbolEskdHeat, 50},
    {eAnn3DLineWeldSymbolEskdSmooth, 51}, {eAnn3DLineWeldSymbolEskdStaggerChain, 52},
    {eAnn3DLineWeldSymbolEskdStaggerCheck, 53}, {eAnn3DLineWeldSymbolEskdNotAllAround, 54},
    {eAnn3DLineWeldSymbolEskdDiameter, 55}, {eAnn3DLineWeldSymbolEskdNumber, 56},
    {eAnn3DLineWeldSymbolIsoEdge, 57},
};
// Several names also occur among the weld symbols under other numbers: stud is 7 here and 40
// there, intermittent 8 and 41, backing 9 and 35, melt-through 21 and 43. The two tables must not
// be used for one another. The surface finish rows come in pairs, the plain form directly before
// its complete form, as with 15 and 16 for the basic one.
const CodeRow<eAnn3DLineWeldSupplementalSymbol> kSupplementalSymbols[] = {
    {eAnn3DLineWeldSupplementalSymbolConvex, 1}, {eAnn3DLineWeldSupplementalSymbolToesBlended, 2},
    {eAnn3DLineWeldSupplementalSymbolConcave, 3}, {eAnn3DLineWeldSupplementalSymbolFlush, 4},
    {eAnn3DLineWeldSupplementalSymbolPermanentBackingStrip, 5},
    {eAnn3DLineWeldSupplementalSymbolRemovableBackingStrip, 6}, {eAnn3DLineWeldSupplementalSymbolStud, 7},
    {eAnn3DLineWeldSupplementalSymbolIntermittent, 8}, {eAnn3DLineWeldSupplementalSymbolBacking, 9},
    {eAnn3DLineWeldSupplementalSymbolBackingRemoveAfterWeld, 10}, {eAnn3DLineWeldSupplementalSymbolSpacer, 11},
    {eAnn3DLineWeldSupplementalSymbolConsumableInsert, 12}, {eAnn3DLineWeldSupplementalSymbolFlushEskd, 13},
    {eAnn3DLineWeldSupplementalSymbolMachiningGradedJunction, 14},
    {eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasic, 15},
    {eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasicComplete, 16},
    {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRR, 17},
    {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRRComplete, 18},
    {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRP, 19},
    {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRPComplete, 20},
    {eAnn3DLineWeldSupplementalSymbolMeltThrough, 21},
};
// Codes start at 1. Unspecified and None are different entries, 1 and 5, so neither can stand in
// for the other or for a finish that is simply absent.
const CodeRow<eAnn3DLineWeldFinishSymbol> kFinishSymbols[] = {
    {eAnn3DLineWeldFinishSymbolUnspecified, 1}, {eAnn3DLineWeldFinishSymbolMachining, 2},
    {eAnn3DLineWeldFinishSymbolGrinding, 3}, {eAnn3DLineWeldFinishSymbolChipping, 4},
    {eAnn3DLineWeldFinishSymbolNone, 5}, {eAnn3DLineWeldFinishSymbolHammering, 6},
    {eAnn3DLineWeldFinishSymbolPeening, 7}, {eAnn3DLineWeldFinishSymbolRolling, 8},
};
// Serves both the type of a table value and the type of the items in its list. Integers, reals and
// booleans have a single and a plural row next to each other, such as 0 and 1 for integers, but
// strings have one row only. None has a code of its own, 11, so a value typed that way is still
// written with a type.
const CodeRow<eUserValueDataType> kUserValueTypes[] = {
    {eUserValueDataTypeInt, 0}, {eUserValueDataTypeInts, 1}, {eUserValueDataTypeReal, 2},
    {eUserValueDataTypeReals, 3}, {eUserValueDataTypeBoolean, 4}, {eUserValueDataTypeBooleans, 5},
    {eUserValueDataTypeString, 6}, {eUserValueDataTypeReference, 7}, {eUserValueDataTypeEnum, 8},
    {eUserValueDataTypeList, 9}, {eUserValueDataTypeDateTime, 10}, {eUserValueDataTypeNone, 11},
};

// Pairs a character with the symbol it stands for. The table built from it is read in one
// direction only, from character to symbol, which is why two characters may share a symbol.
struct CharacterRow
{
    // One UTF-16 unit, so a character above U+FFFF, which takes two units, cannot have a row.
    char16_t character;
    // A reference and not a copy: the symbol's value is read when a lookup returns it, not while
    // this table is being set up, so the row does not depend on the constant having been
    // initialised first. The constant must outlive the table.
    const eAnn3DTextSymbol& symbol;
};
// Both U+03A6 and U+2300 are written as the diameter sign.
const CharacterRow kCharacters[] = {
    {0x00B1, eAnn3DTextSymbolPlusMinus}, {0x00B5, eAnn3DTextSymbolMicro}, {0x03A6, eAnn3DTextSymbolPhi},
    {0x2104, eAnn3DTextSymbolCentreline}, {0x2126, eAnn3DTextSymbolOhm}, {0x2194, eAnn3DTextSymbolBetween},
    {0x2197, eAnn3DTextSymbolCircularRunout}, {0x21A7, eAnn3DTextSymbolDepth},
    {0x2225, eAnn3DTextSymbolParallelism}, {0x2264, eAnn3DTextSymbolLessThanOrEqual},
    {0x2265, eAnn3DTextSymbolGreaterThanOrEqual}, {0x22A5, eAnn3DTextSymbolPerpendicularity},
    {0x2300, eAnn3DTextSymbolPhi}, {0x2312, eAnn3DTextSymbolProfileOfALine},
    {0x2313, eAnn3DTextSymbolProfileOfASurface}, {0x2316, eAnn3DTextSymbolPosition},
    {0x232D, eAnn3DTextSymbolCylindricity}, {0x232F, eAnn3DTextSymbolSymmetry},
    {0x2330, eAnn3DTextSymbolTotalRunout}, {0x2332, eAnn3DTextSymbolConicalTaper}, {0x2333, eAnn3DTextSymbolSlope},
    {0x2334, eAnn3DTextSymbolCounterbore}, {0x2335, eAnn3DTextSymbolCountersink},
    {0x233E, eAnn3DTextSymbolConcentricity}, {0x2500, eAnn3DTextSymbolStraightness},
    {0x25A1, eAnn3DTextSymbolSquare}, {0x25B1, eAnn3DTextSymbolFlatness}, {0x25B3, eAnn3DTextSymbolTriangle},
    {0x25EF, eAnn3DTextSymbolCircularity},
};
} // namespace

// Compares the exact code unit, with no folding of similar characters. U+00B5 gives the micro
// symbol, whereas the Greek small mu, U+03BC, has no row and gives an unset symbol. The caller
// gets a symbol and not a toolkit code; GetTextSymbolCode supplies that.
eAnn3DTextSymbol GetTextSymbolForCharacter(char16_t character)
{
    // A plain scan that stops at the first match. Each character occurs once, so the order of the
    // rows does not affect the answer; a duplicate added later would be hidden by the earlier row.
    for (const CharacterRow& row : kCharacters)
        if (row.character == character)
            return row.symbol;
    // A default-made symbol says that the character stands for none, which is the usual case for
    // ordinary letters and digits. Callers have to test for it before treating the character as a
    // symbol.
    return eAnn3DTextSymbol();
}

// Like the lookups below, it reports through its return value whether the symbol has a code. The
// code may be used only after true.
bool RYNPMIWriterNew::GetTextSymbolCode(eAnn3DTextSymbol symbol, int& code)
{
    return FindCode(kTextSymbols, symbol, code);
}

// The answer is a single code for both directions of alignment: top left gives 3 and bottom centre
// gives 8.
bool RYNPMIWriterNew::GetJustificationCode(eTextJustificationType justification, int& code)
{
    return FindCode(kJustifications, justification, code);
}

// Distinguishes variants that look alike by name: an ordinary fillet gives 12 and the JIS fillet
// 33, a single V 27 and a single V groove 9.
bool RYNPMIWriterNew::GetLineWeldSymbolCode(eAnn3DLineWeldSymbol symbol, int& code)
{
    return FindCode(kWeldSymbols, symbol, code);
}

// Has its own method because its numbers overlap those of the main weld symbols; code 5 means a
// permanent backing strip here but a surface weld there.
bool RYNPMIWriterNew::GetLineWeldSupplementalSymbolCode(eAnn3DLineWeldSupplementalSymbol symbol, int& code)
{
    return FindCode(kSupplementalSymbols, symbol, code);
}

// An explicit None succeeds with 5, so false is not the way to recognise a weld without a finish.
bool RYNPMIWriterNew::GetLineWeldFinishSymbolCode(eAnn3DLineWeldFinishSymbol symbol, int& code)
{
    return FindCode(kFinishSymbols, symbol, code);
}

// ConvertTableValue calls this once for the value and once for its list, and leaves the type unset
// when the answer is false.
bool RYNPMIWriterNew::GetUserValueDataTypeCode(eUserValueDataType type, int& code)
{
    return FindCode(kUserValueTypes, type, code);
}

} // namespace rynadapter
