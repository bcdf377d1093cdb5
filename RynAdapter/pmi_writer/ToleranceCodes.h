#pragma once
// Code tables that dimensions, fit designations, surface finishes, frames and datum feature symbols share.
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
// Degrees 0, Seconds 1, Minutes 2, WholeDegrees 3.
extern const CodeRow<varnel60::eAnn3DAngleFormat> kAngleFormatCodes[4];
// Solid 1, Filled 2; None is not written.
extern const CodeRow<varnel60::eAnn3DDatumOnLeaderEnum> kDatumOnLeaderCodes[2];
// Parenthesis 0, Reference 1, Matched 2.
extern const CodeRow<varnel60::eAnn3DDimReferenceDisplay> kReferenceDisplayCodes[3];
// DisplayZero 0, Blank 1, SuppressTrailingZero 2, Omit 3.
extern const CodeRow<varnel60::eAnn3DDimensionZeroToleranceDisplay> kZeroToleranceCodes[4];
// ValueLimitFit 1, LimitFit 2, Tolerance 3.
extern const CodeRow<varnel60::eAnn3DLimitFitParenthesesEnum> kLimitFitParenthesesCodes[3];
// Aligned 1, Above 2, Perpendicular 3, UserDefined 4; Horizontal is not written.
extern const CodeRow<varnel60::eAnn3DTextOrientationEnum> kTextOrientationCodes[4];
// Before 2, After 3, BeforeAfter 4, All 5.
extern const CodeRow<varnel60::eAnn3DInspectionDisplayEnum> kInspectionDisplayCodes[4];

// A placement by the code of its text ("before", "above", "below", "after").
template <typename E, typename T, typename S> void WritePlacement(const E& value, T* to, int (S::*set)(int))
{
    int code = 0;
    if (!value.IsUnset() && RYNPMIWriterNew::GetTextPlacementCode(value.ToString(), code))
        (to->*set)(code);
}
} // namespace rynadapter
