#pragma once
// What the PMI text conversions share: the environment's line-marker switch and the item test.
#include "common/StringConversions.h"
#include "ryntk/RynkString.h"
#include "varnel/Result.h"

class RynkPMIText;
class RynkPMITextStyle;
namespace varnel60
{
class Ann3DTextStyle;
}

namespace rynadapter
{
class RYNReader;

// Whether "HOVEN_RYN2HOV_IMPORT_PMI" is set, read now.
bool LineMarkerFormAsked();
// The same, as first read in the process: notes keep that answer for the rest of it.
bool LineMarkerFormAskedOnce();
// Forgets the first answer, so that tests can run with and without the variable in one process.
void ForgetLineMarkerForm();

// A text of the toolkit, set when not empty.
template <typename From, typename Get, typename To, typename Set>
void CopyText(const From* from, int (Get::*get)(RynkString&) const, To* to,
              varnel_api::Result (Set::*set)(const varnel_api::String&))
{
    RynkString text;
    varnel_api::String value;
    if ((from->*get)(text) && !text.isEmpty())
    {
        ToVARNELString(text, value);
        (to->*set)(value);
    }
}

// A toolkit text that is there and has at least one item.
bool TextHasItems(const RynkPMIText* text);

// Strike-through, subscript and underline of a toolkit text style (codes outside their tables set
// nothing); the result is the underline setter's.
varnel_api::Result ConvertTextMarks(const RynkPMITextStyle* from, varnel60::Ann3DTextStyle* to);
// Text thickness and the shared text line width of a toolkit text style.
void ConvertTextLine(RYNReader& reader, const RynkPMITextStyle* from, varnel60::Ann3DTextStyle* to);
} // namespace rynadapter
