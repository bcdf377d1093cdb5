// The fixed tables from toolkit enumeration codes to host enumerations, and the symbol tokens of texts
// kept in attributes. A code outside its table gives the host's Unset.
#include <cstddef>

#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"

namespace rynadapter
{
using varnel_api::String;

namespace
{
// The row of `code` counted from `first`, or Unset.
template <typename E, std::size_t N> E Row(long long code, long long first, const E* const (&rows)[N])
{
    // The arithmetic is done in long long, so neither an int nor an unsigned code can overflow in
    // the subtraction. With `first` at 1, code 1 becomes row 0 and code 0 becomes -1, which the
    // range test below turns away.
    const long long at = code - first;
    // N is deduced from the table itself, so a row added at the end widens the accepted range with
    // no other change. Both bounds are tested before the row is read. The tables hold addresses
    // and the host value is read only here, at the call, so building a table does not depend on
    // the host's enumeration objects being set up first.
    return at >= 0 && at < static_cast<long long>(N) ? *rows[at] : E();
}

// A row is found by its position alone: nine rows serve codes 0 to 8, so 2 gives ISO and 9 gives
// Unset. Moving or removing a row would shift the meaning of every code after it. The ASME
// editions are not neighbours: they stand at 0, 5 and 8.
const varnel60::eAnn3DDimensionStandardType* const kStandards[] = {
    &varnel60::eAnn3DDimensionStandardTypeASME,    &varnel60::eAnn3DDimensionStandardTypeJIS,
    &varnel60::eAnn3DDimensionStandardTypeISO,     &varnel60::eAnn3DDimensionStandardTypeBS,
    &varnel60::eAnn3DDimensionStandardTypeANSI,    &varnel60::eAnn3DDimensionStandardTypeASME2003,
    &varnel60::eAnn3DDimensionStandardTypeDIN,     &varnel60::eAnn3DDimensionStandardTypeGMAddendum,
    &varnel60::eAnn3DDimensionStandardTypeASME2009};
// Codes 0 to 7. The two limit pairs run in opposite directions: LowerLimit1 is 0 and UpperLimit1
// is 2, but UpperLimit2 is 3 and LowerLimit2 is 5. Sorting the rows by name or by pair would
// therefore give wrong displays without any compile error.
const varnel60::eAnn3DDimensionTolerance* const kToleranceDisplays[] = {
    &varnel60::eAnn3DDimensionToleranceLowerLimit1,     &varnel60::eAnn3DDimensionToleranceBilateral,
    &varnel60::eAnn3DDimensionToleranceUpperLimit1,     &varnel60::eAnn3DDimensionToleranceUpperLimit2,
    &varnel60::eAnn3DDimensionToleranceEqualBilateral,  &varnel60::eAnn3DDimensionToleranceLowerLimit2,
    &varnel60::eAnn3DDimensionToleranceUpperUnilateral, &varnel60::eAnn3DDimensionToleranceLowerUnilateral};
// From 1; 0 is no style.
const varnel60::eAnn3DLineType* const kLineStyles[] = {
    &varnel60::eAnn3DLineTypeLongDashed,   &varnel60::eAnn3DLineTypeDotted,
    &varnel60::eAnn3DLineTypeDottedDashed, &varnel60::eAnn3DLineTypePhantom,
    &varnel60::eAnn3DLineTypeDashed,       &varnel60::eAnn3DLineTypeSolid,
    &varnel60::eAnn3DLineTypeCentreline};
// Codes 0 to 2, not in order of thickness: Normal is 0, Thick is 1 and Thin is 2, so codes must
// not be compared to find the thicker line. Zero is a real value here, unlike in the line styles.
const varnel60::eTextLineThicknessType* const kThicknesses[] = {&varnel60::eTextLineThicknessTypeNormal,
                                                                &varnel60::eTextLineThicknessTypeThick,
                                                                &varnel60::eTextLineThicknessTypeThin};
// Codes 0 to 2. Inferred, at 2, is a direction value of its own and differs from the Unset that 3
// or -1 gives.
const varnel60::eAnn3DDimensionStubDirection* const kStubDirections[] = {
    &varnel60::eAnn3DDimensionStubDirectionLeft, &varnel60::eAnn3DDimensionStubDirectionRight,
    &varnel60::eAnn3DDimensionStubDirectionInferred};
// Sixty-four rows for codes 0 to 63, with no gaps. For checking after an edit: 0 is Centreline, 8
// is Phi, 16 is Mmc, 32 is Angularity, 48 is Independency and 63 is DatumTranslation. Since 0 is a
// real symbol, a caller cannot use a zero code to mean that there is none.
const varnel60::eAnn3DTextSymbol* const kTextSymbols[] = {&varnel60::eAnn3DTextSymbolCentreline,
                                                          &varnel60::eAnn3DTextSymbolPartingline,
                                                          &varnel60::eAnn3DTextSymbolDepth,
                                                          &varnel60::eAnn3DTextSymbolCountersink,
                                                          &varnel60::eAnn3DTextSymbolConicalTaper,
                                                          &varnel60::eAnn3DTextSymbolSlope,
                                                          &varnel60::eAnn3DTextSymbolCounterbore,
                                                          &varnel60::eAnn3DTextSymbolSquare,
                                                          &varnel60::eAnn3DTextSymbolPhi,
                                                          &varnel60::eAnn3DTextSymbolPlusMinus,
                                                          &varnel60::eAnn3DTextSymbolDegrees,
                                                          &varnel60::eAnn3DTextSymbolBetween,
                                                          &varnel60::eAnn3DTextSymbolArcLength,
                                                          &varnel60::eAnn3DTextSymbolLeftParenthesis,
                                                          &varnel60::eAnn3DTextSymbolRightParenthesis,
                                                          &varnel60::eAnn3DTextSymbolProjectedTolerance,
                                                          &varnel60::eAnn3DTextSymbolMmc,
                                                          &varnel60::eAnn3DTextSymbolLmc,
                                                          &varnel60::eAnn3DTextSymbolFreeState,
                                                          &varnel60::eAnn3DTextSymbolOhm,
                                                          &varnel60::eAnn3DTextSymbolCircularRunout,
                                                          &varnel60::eAnn3DTextSymbolTotalRunout,
                                                          &varnel60::eAnn3DTextSymbolProfileOfASurface,
                                                          &varnel60::eAnn3DTextSymbolProfileOfALine,
                                                          &varnel60::eAnn3DTextSymbolFlatness,
                                                          &varnel60::eAnn3DTextSymbolStraightness,
                                                          &varnel60::eAnn3DTextSymbolSymmetry,
                                                          &varnel60::eAnn3DTextSymbolPerpendicularity,
                                                          &varnel60::eAnn3DTextSymbolParallelism,
                                                          &varnel60::eAnn3DTextSymbolCylindricity,
                                                          &varnel60::eAnn3DTextSymbolConcentricity,
                                                          &varnel60::eAnn3DTextSymbolCircularity,
                                                          &varnel60::eAnn3DTextSymbolAngularity,
                                                          &varnel60::eAnn3DTextSymbolMicro,
                                                          &varnel60::eAnn3DTextSymbolPosition,
                                                          &varnel60::eAnn3DTextSymbolEnvelope,
                                                          &varnel60::eAnn3DTextSymbolRfs,
                                                          &varnel60::eAnn3DTextSymbolTangentPlane,
                                                          &varnel60::eAnn3DTextSymbolLessThanOrEqual,
                                                          &varnel60::eAnn3DTextSymbolGreaterThanOrEqual,
                                                          &varnel60::eAnn3DTextSymbolThreadPrefix,
                                                          &varnel60::eAnn3DTextSymbolTriangle,
                                                          &varnel60::eAnn3DTextSymbolStatistical,
                                                          &varnel60::eAnn3DTextSymbolRadius,
                                                          &varnel60::eAnn3DTextSymbolCircleU,
                                                          &varnel60::eAnn3DTextSymbolFitFunction,
                                                          &varnel60::eAnn3DTextSymbolSafetyCompliance,
                                                          &varnel60::eAnn3DTextSymbolQuantity,
                                                          &varnel60::eAnn3DTextSymbolIndependency,
                                                          &varnel60::eAnn3DTextSymbolContinuousFeature,
                                                          &varnel60::eAnn3DTextSymbolSpotFace,
                                                          &varnel60::eAnn3DTextSymbolSPhi,
                                                          &varnel60::eAnn3DTextSymbolSphere,
                                                          &varnel60::eAnn3DTextSymbolLeftTaper,
                                                          &varnel60::eAnn3DTextSymbolRightTaper,
                                                          &varnel60::eAnn3DTextSymbolLeftPitch,
                                                          &varnel60::eAnn3DTextSymbolRightPitch,
                                                          &varnel60::eAnn3DTextSymbolApproximateDimension,
                                                          &varnel60::eAnn3DTextSymbolAxisIntersection,
                                                          &varnel60::eAnn3DTextSymbolEskdPerpendicular,
                                                          &varnel60::eAnn3DTextSymbolEskdParallel,
                                                          &varnel60::eAnn3DTextSymbolEskdCross,
                                                          &varnel60::eAnn3DTextSymbolOrientationConstraint,
                                                          &varnel60::eAnn3DTextSymbolDatumTranslation};
// From 1.
const varnel60::eAnn3DLineWeldSymbol* const kLineWeldSymbols[] = {
    &varnel60::eAnn3DLineWeldSymbolJisSeam,
    &varnel60::eAnn3DLineWeldSymbolSingleBevelGroove,
    &varnel60::eAnn3DLineWeldSymbolSingleUGroove,
    &varnel60::eAnn3DLineWeldSymbolEdgeFlange,
    &varnel60::eAnn3DLineWeldSymbolSurface,
    &varnel60::eAnn3DLineWeldSymbolSteepFlankedSingleBevel,
    &varnel60::eAnn3DLineWeldSymbolFlareSingleVGroove,
    &varnel60::eAnn3DLineWeldSymbolSurfaceJoint,
    &varnel60::eAnn3DLineWeldSymbolSingleVGroove,
    &varnel60::eAnn3DLineWeldSymbolInclinedJoint,
    &varnel60::eAnn3DLineWeldSymbolPlug,
    &varnel60::eAnn3DLineWeldSymbolFillet,
    &varnel60::eAnn3DLineWeldSymbolSquareGroove,
    &varnel60::eAnn3DLineWeldSymbolSpot,
    &varnel60::eAnn3DLineWeldSymbolSingleJ,
    &varnel60::eAnn3DLineWeldSymbolSquare,
    &varnel60::eAnn3DLineWeldSymbolOverlay,
    &varnel60::eAnn3DLineWeldSymbolSingleU,
    &varnel60::eAnn3DLineWeldSymbolSingleJGroove,
    &varnel60::eAnn3DLineWeldSymbolDoubleFlange,
    &varnel60::eAnn3DLineWeldSymbolSingleFlange,
    &varnel60::eAnn3DLineWeldSymbolSpotProjected,
    &varnel60::eAnn3DLineWeldSymbolPlugAndSlot,
    &varnel60::eAnn3DLineWeldSymbolSingleBevelBroadRootFace,
    &varnel60::eAnn3DLineWeldSymbolEdge,
    &varnel60::eAnn3DLineWeldSymbolJisStaggeredFillet1,
    &varnel60::eAnn3DLineWeldSymbolSingleV,
    &varnel60::eAnn3DLineWeldSymbolFlareSingleBevelGroove,
    &varnel60::eAnn3DLineWeldSymbolSingleVBroadRootFace,
    &varnel60::eAnn3DLineWeldSymbolSteepFlankedSingleV,
    &varnel60::eAnn3DLineWeldSymbolRemovableBackingStrip,
    &varnel60::eAnn3DLineWeldSymbolPermanentBackingStrip,
    &varnel60::eAnn3DLineWeldSymbolJisFillet,
    &varnel60::eAnn3DLineWeldSymbolSingleBevel,
    &varnel60::eAnn3DLineWeldSymbolBacking,
    &varnel60::eAnn3DLineWeldSymbolFoldJoint,
    &varnel60::eAnn3DLineWeldSymbolJisStaggeredFillet2,
    &varnel60::eAnn3DLineWeldSymbolSeam,
    &varnel60::eAnn3DLineWeldSymbolBead,
    &varnel60::eAnn3DLineWeldSymbolStud,
    &varnel60::eAnn3DLineWeldSymbolIntermittent,
    &varnel60::eAnn3DLineWeldSymbolBackingPlate,
    &varnel60::eAnn3DLineWeldSymbolMeltThrough,
    &varnel60::eAnn3DLineWeldSymbolSolder,
    &varnel60::eAnn3DLineWeldSymbolKGroove,
    &varnel60::eAnn3DLineWeldSymbolStake,
    &varnel60::eAnn3DLineWeldSymbolKeyHole,
    &varnel60::eAnn3DLineWeldSymbolJisSpot,
    &varnel60::eAnn3DLineWeldSymbolJisSpotFlatElectrode,
    &varnel60::eAnn3DLineWeldSymbolEskdHeat,
    &varnel60::eAnn3DLineWeldSymbolEskdSmooth,
    &varnel60::eAnn3DLineWeldSymbolEskdStaggerChain,
    &varnel60::eAnn3DLineWeldSymbolEskdStaggerCheck,
    &varnel60::eAnn3DLineWeldSymbolEskdNotAllAround,
    &varnel60::eAnn3DLineWeldSymbolEskdDiameter,
    &varnel60::eAnn3DLineWeldSymbolEskdNumber,
    &varnel60::eAnn3DLineWeldSymbolIsoEdge};
// From 1.
const varnel60::eAnn3DLineWeldSupplementalSymbol* const kSupplementalSymbols[] = {
    &varnel60::eAnn3DLineWeldSupplementalSymbolConvex,
    &varnel60::eAnn3DLineWeldSupplementalSymbolToesBlended,
    &varnel60::eAnn3DLineWeldSupplementalSymbolConcave,
    &varnel60::eAnn3DLineWeldSupplementalSymbolFlush,
    &varnel60::eAnn3DLineWeldSupplementalSymbolPermanentBackingStrip,
    &varnel60::eAnn3DLineWeldSupplementalSymbolRemovableBackingStrip,
    &varnel60::eAnn3DLineWeldSupplementalSymbolStud,
    &varnel60::eAnn3DLineWeldSupplementalSymbolIntermittent,
    &varnel60::eAnn3DLineWeldSupplementalSymbolBacking,
    &varnel60::eAnn3DLineWeldSupplementalSymbolBackingRemoveAfterWeld,
    &varnel60::eAnn3DLineWeldSupplementalSymbolSpacer,
    &varnel60::eAnn3DLineWeldSupplementalSymbolConsumableInsert,
    &varnel60::eAnn3DLineWeldSupplementalSymbolFlushEskd,
    &varnel60::eAnn3DLineWeldSupplementalSymbolMachiningGradedJunction,
    &varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasic,
    &varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasicComplete,
    &varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRR,
    &varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRRComplete,
    &varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRP,
    &varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRPComplete,
    &varnel60::eAnn3DLineWeldSupplementalSymbolMeltThrough};
// Codes 0 to 11. The first six alternate between a single value and its list form: Int 0, Ints 1,
// Real 2, Reals 3, Boolean 4, Booleans 5. The pattern stops at String, which is 6 and is followed
// by Reference. None, at 11, is a row like the others and is not the Unset of an unknown code.
const varnel60::eUserValueDataType* const kItemFormats[] = {
    &varnel60::eUserValueDataTypeInt,      &varnel60::eUserValueDataTypeInts,
    &varnel60::eUserValueDataTypeReal,     &varnel60::eUserValueDataTypeReals,
    &varnel60::eUserValueDataTypeBoolean,  &varnel60::eUserValueDataTypeBooleans,
    &varnel60::eUserValueDataTypeString,   &varnel60::eUserValueDataTypeReference,
    &varnel60::eUserValueDataTypeEnum,     &varnel60::eUserValueDataTypeList,
    &varnel60::eUserValueDataTypeDateTime, &varnel60::eUserValueDataTypeNone};
// Twenty-two rows for codes 0 to 21. Shapes that look alike are far apart: Box is 0, Square is 5
// and ScoredRectangle is 20; Circle is 2 and ScoredCircle is 6.
const varnel60::eAnn3DOutlineEnum* const kOutlineTypes[] = {&varnel60::eAnn3DOutlineEnumBox,
                                                            &varnel60::eAnn3DOutlineEnumTriangle,
                                                            &varnel60::eAnn3DOutlineEnumCircle,
                                                            &varnel60::eAnn3DOutlineEnumEllipse,
                                                            &varnel60::eAnn3DOutlineEnumUnderline,
                                                            &varnel60::eAnn3DOutlineEnumSquare,
                                                            &varnel60::eAnn3DOutlineEnumScoredCircle,
                                                            &varnel60::eAnn3DOutlineEnumDiamond,
                                                            &varnel60::eAnn3DOutlineEnumFlagRight,
                                                            &varnel60::eAnn3DOutlineEnumFlagLeft,
                                                            &varnel60::eAnn3DOutlineEnumFlagBoth,
                                                            &varnel60::eAnn3DOutlineEnumOblong,
                                                            &varnel60::eAnn3DOutlineEnumOblongRight,
                                                            &varnel60::eAnn3DOutlineEnumOblongLeft,
                                                            &varnel60::eAnn3DOutlineEnumSticking,
                                                            &varnel60::eAnn3DOutlineEnumSet,
                                                            &varnel60::eAnn3DOutlineEnumFixedSupport,
                                                            &varnel60::eAnn3DOutlineEnumNota,
                                                            &varnel60::eAnn3DOutlineEnumSymmetricalPart,
                                                            &varnel60::eAnn3DOutlineEnumSymmetricalSet,
                                                            &varnel60::eAnn3DOutlineEnumScoredRectangle,
                                                            &varnel60::eAnn3DOutlineEnumParallelogram};
// Codes 0 to 8. The first three name only a horizontal side, and the next six add top or bottom.
// The horizontal order changes between them (Right, Centre, Left, then Left, Right, Centre), so a
// code cannot be split into row and column by division: 1 is Centre, but 4 is TopRight.
const varnel60::eTextJustificationType* const kJustifications[] = {
    &varnel60::eTextJustificationTypeRight,       &varnel60::eTextJustificationTypeCentre,
    &varnel60::eTextJustificationTypeLeft,        &varnel60::eTextJustificationTypeTopLeft,
    &varnel60::eTextJustificationTypeTopRight,    &varnel60::eTextJustificationTypeTopCentre,
    &varnel60::eTextJustificationTypeBottomLeft,  &varnel60::eTextJustificationTypeBottomRight,
    &varnel60::eTextJustificationTypeBottomCentre};

// Symbol tokens in the order they are tried; a row without a symbol gives its word.
struct SymbolToken
{
    // Compared as a whole with the text, so the parentheses are part of the token: "(phi)" is
    // found and "phi" is not.
    const char* token;
    // A pointer to the common base, because the rows draw on two enumerations: the LMC, MMC and
    // RFS tokens take FCF modifiers and the others take text symbols. Null means that the word is
    // used.
    const varnel_api::EnumBase* symbol;
    // Must be set in a row whose symbol is null, since the lookup then builds its result from this
    // pointer. It is not read when there is a symbol.
    const char* word;
};
// The 23 tokens all differ, so the order does not change which row is found, only how many
// comparisons it takes. A second row with the same token would never be reached. These rows are
// independent of the numeric symbol codes: "(statistical)" gives a plain word here, while code 42
// gives a host symbol.
const SymbolToken kSymbolTokens[] = {
    {"(phi)", &varnel60::eAnn3DTextSymbolPhi, nullptr},
    {"(conicalTaper)", &varnel60::eAnn3DTextSymbolConicalTaper, nullptr},
    {"(centreline)", &varnel60::eAnn3DTextSymbolCentreline, nullptr},
    {"(counterbore)", &varnel60::eAnn3DTextSymbolCounterbore, nullptr},
    {"(partingline)", &varnel60::eAnn3DTextSymbolPartingline, nullptr},
    {"(slope)", &varnel60::eAnn3DTextSymbolSlope, nullptr},
    {"(arcLength)", &varnel60::eAnn3DTextSymbolArcLength, nullptr},
    {"(between)", &varnel60::eAnn3DTextSymbolBetween, nullptr},
    {"(leftParenthesis)", &varnel60::eAnn3DTextSymbolLeftParenthesis, nullptr},
    {"(plus-minus)", &varnel60::eAnn3DTextSymbolPlusMinus, nullptr},
    {"(square)", &varnel60::eAnn3DTextSymbolSquare, nullptr},
    {"(rightParenthesis)", &varnel60::eAnn3DTextSymbolRightParenthesis, nullptr},
    {"(degrees)", &varnel60::eAnn3DTextSymbolDegrees, nullptr},
    {"(depth)", &varnel60::eAnn3DTextSymbolDepth, nullptr},
    {"(countersink)", &varnel60::eAnn3DTextSymbolCountersink, nullptr},
    {"(envelope)", &varnel60::eAnn3DTextSymbolEnvelope, nullptr},
    {"(freeState)", nullptr, "freeState"},
    {"(LMC)", &varnel60::eAnn3DFCFModifierLMC, nullptr},
    {"(MMC)", &varnel60::eAnn3DFCFModifierMMC, nullptr},
    {"(RFS)", &varnel60::eAnn3DFCFModifierRFS, nullptr},
    {"(projectedZone)", nullptr, "projectedZone"},
    {"(tangent)", nullptr, "tangent"},
    {"(statistical)", nullptr, "statistical"},
};
} // namespace

// An unknown code is not reported as an error. The caller learns of it only by the Unset value,
// for example for -1 or 9.
varnel60::eAnn3DDimensionStandardType RYNReader::MapDimensionStandard(int value)
{
    return Row(value, 0, kStandards);
}

// The cast turns -1 into 4294967295, far beyond the last code 7, so the result is Unset. Codes 0
// to 7 pass through it unchanged, and 4 gives EqualBilateral.
varnel60::eAnn3DDimensionTolerance RYNReader::MapDimensionToleranceDisplay(int value)
{
    // Taken as unsigned: a negative value is outside the table.
    return Row(static_cast<unsigned>(value), 0, kToleranceDisplays);
}

// Codes 1 to 7 are accepted: 6 gives Solid, and both 0 and 8 give Unset. So "no style" and an
// unknown style look the same to the caller.
varnel60::eAnn3DLineType RYNReader::MapLineStyle(int value)
{
    // The base of 1 belongs to the table and must change with it. With a base of 0, code 1 would
    // give Dotted instead of LongDashed, and code 7 would be lost.
    return Row(value, 1, kLineStyles);
}

// The result for 0 is Normal, so a caller that leaves its code at zero gets a definite thickness
// and not Unset. Codes from 3 up, and negative ones, give Unset.
varnel60::eTextLineThicknessType RYNReader::MapTextLineThickness(int value)
{
    return Row(value, 0, kThicknesses);
}

// A code of 1 gives Right and 2 gives Inferred. Whoever needs a definite side has to handle both
// Inferred and Unset.
varnel60::eAnn3DDimensionStubDirection RYNReader::MapStubDirection(int value)
{
    return Row(value, 0, kStubDirections);
}

// The parameter is unsigned, so a negative int passed by a caller arrives as a very large number
// and stays positive when widened. It falls past row 63 and gives Unset. As a normal case, 40
// gives ThreadPrefix.
varnel60::eAnn3DTextSymbol RYNReader::MapTextSymbol(unsigned value)
{
    return Row(value, 0, kTextSymbols);
}

// Codes 1 to 57: 12 gives Fillet, 57 gives IsoEdge, and 0 or 58 gives Unset.
varnel60::eAnn3DLineWeldSymbol RYNReader::MapLineWeldSymbol(int value)
{
    // Counted from 1 like the supplemental symbols, but not like the text symbols, which start at
    // 0. A wrong base would still compile and give the neighbouring weld symbol.
    return Row(value, 1, kLineWeldSymbols);
}

// Codes 1 to 21, numbered separately from the main weld symbols. The same number means different
// things in the two tables: 7 is Stud here and FlareSingleVGroove there. A symbol found in both
// has two codes, as PermanentBackingStrip is 5 here and 32 there.
varnel60::eAnn3DLineWeldSupplementalSymbol RYNReader::MapLineWeldSupplementalSymbol(int value)
{
    return Row(value, 1, kSupplementalSymbols);
}

// The two ways of having no type stay apart: 11 gives the host's None, while 12 or a negative code
// gives Unset. A text item has code 6.
varnel60::eUserValueDataType RYNReader::MapTextItemFormat(int value)
{
    return Row(value, 0, kItemFormats);
}

// Code 0 is Box, so a code left at zero asks for a drawn outline and not for none. The last valid
// code is 21, Parallelogram; 22 gives Unset.
varnel60::eAnn3DOutlineEnum RYNReader::MapOutlineType(int value)
{
    return Row(value, 0, kOutlineTypes);
}

// Zero gives Right, not Left, so a zero code is a definite choice. Code 2 gives Left, 8 gives
// BottomCentre and 9 gives Unset.
varnel60::eTextJustificationType RYNReader::MapJustification(int value)
{
    return Row(value, 0, kJustifications);
}

// Turns one symbol token, parentheses included, into the text that stands for it: "(phi)" gives
// the string form of the host's Phi symbol, and "(tangent)" gives the plain word tangent. The
// result is a string and not an enumeration value because the rows mix two enumerations and plain
// words.
String RYNReader::MapTextSymbolName(String token)
{
    // A linear search that returns at the first equal token. The symbol is tested before the word,
    // so the null word of a symbol row is never turned into a String.
    for (const SymbolToken& row : kSymbolTokens)
        if (token == String(row.token))
            return row.symbol ? row.symbol->ToString() : String(row.word);
    // Reached only when no row matched. The fallback depends on the reader's setting: with the
    // line marker form asked for, an unknown token appears as the square symbol, otherwise as an
    // empty string. A caller that tests for an empty result to detect unknown tokens will
    // therefore not see them in the first case.
    return LineMarkerFormAsked() ? varnel60::eAnn3DTextSymbolSquare.ToString() : String();
}

} // namespace rynadapter
