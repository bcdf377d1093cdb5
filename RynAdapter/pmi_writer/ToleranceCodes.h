#pragma once
// Code tables that dimensions, frames and datum feature symbols share.
#include "pmi_writer/CodeTable.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
// Degrees 0, Seconds 1, Minutes 2, WholeDegrees 3.
extern const CodeRow<varnel60::eAnn3DAngleFormat> kAngleFormatCodes[4];
// Solid 1, Filled 2; None is not written.
extern const CodeRow<varnel60::eAnn3DDatumOnLeaderEnum> kDatumOnLeaderCodes[2];
} // namespace rynadapter
