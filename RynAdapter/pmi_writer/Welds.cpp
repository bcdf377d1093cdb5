// Line and spot welds: symbols, sizes as drawn, flags, the weld's own surface finish and leader texts.
// Only the spot weld's diameter, thickness and position take the node's units.
#include <cmath>

#include "common/StringConversions.h"
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// Schema value on the left, toolkit code on the right, for WriteCode. The numbering differs from
// table to table: standards count from 0, contours from 1.
const CodeRow<eAnn3DLineWeldStandardType> kWeldStandards[] = {
    {eAnn3DLineWeldStandardTypeANSI, 0}, {eAnn3DLineWeldStandardTypeISO, 1},  {eAnn3DLineWeldStandardTypeJIS, 2},
    {eAnn3DLineWeldStandardTypeDIN, 3},  {eAnn3DLineWeldStandardTypeESKD, 4}, {eAnn3DLineWeldStandardTypeGB, 5}};
const CodeRow<eAnn3DLineWeldContourEnum> kContours[] = {{eAnn3DLineWeldContourEnumClosed, 1},
                                                        {eAnn3DLineWeldContourEnumOpen, 2},
                                                        {eAnn3DLineWeldContourEnumTrilateral, 3},
                                                        {eAnn3DLineWeldContourEnumAllAround, 4}};
// The codes jump from 0 to 2, so they cannot be worked out from a row's position.
const CodeRow<eAnn3DGrooveGapTextStyleEnum> kGrooveGapTextStyles[] = {{eAnn3DGrooveGapTextStyleEnumInside, 0},
                                                                      {eAnn3DGrooveGapTextStyleEnumArrow, 2}};
const CodeRow<eAnn3DSpotWeld> kSpotWeldTypes[] = {{eAnn3DSpotWeldResistance, 1}, {eAnn3DSpotWeldProjection, 2}};
const CodeRow<eAnn3DSpotWeldDisplay> kSpotWeldDisplayTypes[] = {{eAnn3DSpotWeldDisplayFlatToSurface, 0},
                                                                {eAnn3DSpotWeldDisplayFlatToScreen, 1}};

// A field space factor within the tolerance of this default is not written. 1.00000000005 is 5e-11
// away and is skipped; 1.001 is written.
constexpr double kDefaultFieldSpaceFactor = 1.0;
constexpr double kSkipTolerance = 1e-10;

using L = RynkPMILineWeld;
using Weld = varnel60::LineWeld;

// One size attribute as pointers to members: test for presence, read from the weld, write to the
// toolkit object. Some tables leave the failure text null, and it is handed to CheckSet as it is.
struct SizeRow
{
    bool (Weld::*has)() const;
    String (Weld::*get)() const;
    int (L::*set)(const RynkString&);
    const char* failure;
};

// Writes the rows in table order. Sizes are texts, so they go through ToToolkit, which is why the
// writer is passed in; an empty or unconvertible size is skipped without an error. The count has
// to be passed because the table arrives as a plain pointer.
void WriteSizes(RYNPMIWriterNew& writer, Weld* weld, L* to, const SizeRow* rows, std::size_t count, Result& result)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        RynkString text;
        if ((weld->*rows[i].has)() && writer.ToToolkit((weld->*rows[i].get)(), text))
            CheckSet((to->*rows[i].set)(text), rows[i].failure, result);
    }
}

// Like SizeRow, but with a bool getter and an int setter.
struct FlagRow
{
    bool (Weld::*has)() const;
    bool (Weld::*get)() const;
    int (L::*set)(int);
    const char* failure;
};

// Writes 1 for a flag that is present and true. A flag stored as false makes no call, so the
// toolkit object keeps whatever it started with.
void WriteFlags(Weld* weld, L* to, const FlagRow* rows, std::size_t count, Result& result)
{
    for (std::size_t i = 0; i < count; ++i)
        if ((weld->*rows[i].has)() && (weld->*rows[i].get)())
            CheckSet((to->*rows[i].set)(1), rows[i].failure, result);
}

// For line weld symbols. The getter's return type is part of a member pointer's type, so each
// symbol enumeration needs a row type of its own.
struct SymbolRow
{
    bool (Weld::*has)() const;
    eAnn3DLineWeldSymbol (Weld::*get)() const;
    int (L::*set)(int);
    const char* failure;
};

// Has two messages: failure for a setter that refuses the code, unsupported for a value that has
// no code at all.
struct SupplementalRow
{
    bool (Weld::*has)() const;
    eAnn3DLineWeldSupplementalSymbol (Weld::*get)() const;
    int (L::*set)(int);
    const char* failure;
    const char* unsupported;
};

struct FinishRow
{
    bool (Weld::*has)() const;
    eAnn3DLineWeldFinishSymbol (Weld::*get)() const;
    int (L::*set)(int);
    const char* failure;
};

// A user data's key: its name, or for an unnamed one the name its type stands for ("arrowSideAngle" is
// read back from "ArrowSideAngle").
String UserDataKey(UserData* data)
{
    // An empty name counts as no name, so the type is used for it as well.
    if (data->HasName() && !data->GetName().IsEmpty())
        return data->GetName();
    // With neither name nor type the key is empty. ToToolkit refuses an empty string, so
    // ConvertLineWeld leaves such an attribute out. The check also makes reading type[0] below
    // valid.
    if (!data->HasType() || data->GetType().IsEmpty())
        return String();
    const String type = data->GetType();
    String key;
    // Raises the first character when it is one of a to z: u'a' - u'a' + u'A' gives u'A'. Anything
    // else, a capital or a digit for instance, stays as it is, so "ArrowSideAngle" comes back
    // unchanged.
    const char16_t first = type[0];
    key += first >= u'a' && first <= u'z' ? static_cast<char16_t>(first - u'a' + u'A') : first;
    return key + type.Substring(1, type.Length() - 1);
}

// Passes the length along with the data and skips ToToolkit, so an empty text still yields a
// string and not a refusal.
RynkString Raw(const String& text)
{
    return RynkString(text.Data(), static_cast<int>(text.Length()));
}
} // namespace

// The process text and coordinated entities both welds carry.
void RYNPMIWriterNew::ConvertWeldTexts(Ann3DText* process, const varnel_api::Array<Ann3DText*>& coordinated,
                                       RynkPMIWeld* to, Result& result)
{
    // Shared by line and spot welds; the member pointer tells ConvertTextChild which kind of child
    // to add. Null texts are not filtered here but handed on.
    ConvertTextChild(process, to, &RynkPMIWeld::addProcessText, &result);
    for (Ann3DText* entity : coordinated)
        ConvertTextChild(entity, to, &RynkPMIWeld::addCoordinatedEntity, &result);
}

// Copies the weld attribute by attribute, mostly from tables that pair a getter with a setter.
// Problems are collected in the result and do not stop the conversion, so one refused value still
// leaves the others written. A null weld or entity, or an entity of another type, gives an empty
// Result and changes nothing.
Result RYNPMIWriterNew::ConvertLineWeld(varnel60::LineWeld* weld, Ann3DDisplay* anyDisplay, RynkPMIEntity* entity)
{
    Result result;
    if (!weld || !entity || !entity->isOfSubType(L::classTypeID))
        return result;
    L* to = static_cast<L*>(entity);
    // The display is optional. One of another class is treated like a missing one, and everything
    // read from the display is then skipped.
    LineWeldDisplay* display =
        anyDisplay && anyDisplay->Is(varnelClassLineWeldDisplay) ? LineWeldDisplay::Cast(anyDisplay) : nullptr;
    // Shared by the symbol lookups below; it is used just after a lookup that succeeded, so a
    // value left from an earlier one does not matter.
    int code = 0;

    const SymbolRow symbols[] = {
        {&Weld::HasArrowSideSymbol, &Weld::GetArrowSideSymbol, &L::setArrowSideSymbol,
         "Failed to convert arrow side symbol"},
        {&Weld::HasOtherSideSymbol, &Weld::GetOtherSideSymbol, &L::setOtherSideSymbol,
         "Failed to convert other side symbol"}};
    // A symbol without a code is passed over in silence, unlike the first pair of supplemental
    // symbols below, where that is an error.
    for (const SymbolRow& s : symbols)
        if ((weld->*s.has)() && GetLineWeldSymbolCode((weld->*s.get)(), code))
            CheckSet((to->*s.set)(code), s.failure, result);

    const SizeRow sizes[] = {
        {&Weld::HasArrowSideMainSize, &Weld::GetArrowSideMainSize, &L::setArrowSideMainSize,
         "Failed to convert arrow side main size"},
        {&Weld::HasOtherSideMainSize, &Weld::GetOtherSideMainSize, &L::setOtherSideMainSize,
         "Failed to convert other side main size"},
        {&Weld::HasArrowSideLongitudinalSize, &Weld::GetArrowSideLongitudinalSize, &L::setArrowSideLongitudinalSize,
         "Failed to convert arrow side longitudinal size"},
        {&Weld::HasOtherSideLongitudinalSize, &Weld::GetOtherSideLongitudinalSize, &L::setOtherSideLongitudinalSize,
         "Failed to convert other side longitudinal size"},
        {&Weld::HasArrowSideStaggeredSize, &Weld::GetArrowSideStaggeredSize, &L::setArrowSideStaggeredSize,
         "Failed to convert arrow side staggered size"},
        {&Weld::HasOtherSideStaggeredSize, &Weld::GetOtherSideStaggeredSize, &L::setOtherSideStaggeredSize,
         "Failed to convert other side staggered size"}};
    // The number of rows comes from the array itself, so a row added to the table is picked up
    // without another change. This works here because sizes is still an array and not yet a
    // pointer.
    WriteSizes(*this, weld, to, sizes, sizeof sizes / sizeof sizes[0], result);

    const SupplementalRow supplementals[] = {
        {&Weld::HasArrowSideSupplementalSymbol, &Weld::GetArrowSideSupplementalSymbol,
         &L::setArrowSideSupplementalSymbol, "Failed to convert arrow side supplemental symbol",
         "Failed to convert arrow side supplemental symbol, value not supported"},
        {&Weld::HasOtherSideSupplementalSymbol, &Weld::GetOtherSideSupplementalSymbol,
         &L::setOtherSideSupplementalSymbol, "Failed to convert other side supplemental symbol",
         "Failed to convert other side supplemental symbol, value not supported"}};
    for (const SupplementalRow& s : supplementals)
    {
        // Unset is filtered out first; otherwise a symbol that is present but unset would be
        // reported as not supported when its code lookup fails.
        if (!(weld->*s.has)() || (weld->*s.get)().IsUnset())
            continue;
        if (GetLineWeldSupplementalSymbolCode((weld->*s.get)(), code))
            CheckSet((to->*s.set)(code), s.failure, result);
        else
            result.AddError(6, 2, String(s.unsupported));
    }

    const FlagRow flags[] = {
        {&Weld::HasAllAround, &Weld::GetAllAround, &L::setAllAround, "Failed to convert all around"},
        {&Weld::HasDelta, &Weld::GetDelta, &L::setDelta, "Failed to convert delta"},
        {&Weld::HasFieldWeld, &Weld::GetFieldWeld, &L::setFieldWeld, "Failed to convert field weld"},
        {&Weld::HasReferenceSign, &Weld::GetReferenceSign, &L::setReferenceSign, "Failed to convert reference sign"}};
    WriteFlags(weld, to, flags, sizeof flags / sizeof flags[0], result);

    const FinishRow finishes[] = {
        {&Weld::HasArrowSideFinishSymbol, &Weld::GetArrowSideFinishSymbol, &L::setArrowSideFinishSymbol,
         "Failed to convert arrow side finish symbol"},
        {&Weld::HasOtherSideFinishSymbol, &Weld::GetOtherSideFinishSymbol, &L::setOtherSideFinishSymbol,
         "Failed to convert other side finish symbol"}};
    for (const FinishRow& s : finishes)
        if ((weld->*s.has)() && GetLineWeldFinishSymbolCode((weld->*s.get)(), code))
            CheckSet((to->*s.set)(code), s.failure, result);

    // These rows, like the groove rows below, have no failure text.
    const FlagRow jisFlags[] = {
        {&Weld::HasJisStaggeredFilletWeld, &Weld::GetJisStaggeredFilletWeld, &L::setJisStaggeredFilletWeld, nullptr},
        {&Weld::HasJisArrowSidePartialPenetrationGrooveWeld, &Weld::GetJisArrowSidePartialPenetrationGrooveWeld,
         &L::setJisArrowSidePartialPenetrationGrooveWeld, nullptr},
        {&Weld::HasJisOtherSidePartialPenetrationGrooveWeld, &Weld::GetJisOtherSidePartialPenetrationGrooveWeld,
         &L::setJisOtherSidePartialPenetrationGrooveWeld, nullptr}};
    WriteFlags(weld, to, jisFlags, sizeof jisFlags / sizeof jisFlags[0], result);

    // Groove gaps and angles are kept as texts, so they take the same path as the sizes and are
    // not scaled by units.
    const SizeRow grooves[] = {
        {&Weld::HasArrowSideGrooveGap, &Weld::GetArrowSideGrooveGap, &L::setArrowSideGrooveGap, nullptr},
        {&Weld::HasOtherSideGrooveGap, &Weld::GetOtherSideGrooveGap, &L::setOtherSideGrooveGap, nullptr},
        {&Weld::HasArrowSideGrooveAngle, &Weld::GetArrowSideGrooveAngle, &L::setArrowSideGrooveAngle, nullptr},
        {&Weld::HasOtherSideGrooveAngle, &Weld::GetOtherSideGrooveAngle, &L::setOtherSideGrooveAngle, nullptr}};
    WriteSizes(*this, weld, to, grooves, sizeof grooves / sizeof grooves[0], result);

    if (weld->HasStandard())
        WriteCode(kWeldStandards, weld->GetStandard(), to, &L::setStandard, "Failed to convert standard", result);
    if (weld->HasContour())
        WriteCode(kContours, weld->GetContour(), to, &L::setContour, nullptr, result);
    if (weld->HasSymmetric() && weld->GetSymmetric())
        to->setSymmetric(1);
    // Precision belongs to the display, so a weld without a line weld display gets none.
    if (display && display->HasPrecision())
        CheckSet(to->setPrecision(display->GetPrecision()), "Failed to convert precision", result);
    ConvertWeldTexts(weld->GetProcessText(), weld->GetCoordinatedEntities(), to, result);

    RynkString name, value;
    // Both strings are reused for each attribute and are read just after both conversions have
    // succeeded.
    for (varnel60::Attribute* attribute : weld->GetAttributes())
    {
        if (!attribute || !attribute->Is(varnelClassUserData))
            continue;
        UserData* data = UserData::Cast(attribute);
        // An attribute goes over as a single name and value pair, so user values after the first
        // are not written, and a user data without values is skipped.
        UserValue* first = data->NumberOfUserValues() > 0 ? data->GetUserValue(0) : nullptr;
        // The key goes through ToToolkit, which refuses an empty one. The value calls
        // ToRynkPMIString directly and so skips that emptiness check.
        if (first && ToToolkit(UserDataKey(data), name) && ToRynkPMIString(first->GetValue(), value, m_owner))
            to->addAttrProperty(name, value, 0);
    }

    if (weld->HasStaggeredWeld() && weld->GetStaggeredWeld())
        to->setStaggeredWeld(1);
    // A compound main size is set even when its text does not convert (then empty).
    struct Compound
    {
        // The compound flag is read as an int, so FlagRow, whose getter returns bool, does not fit
        // it.
        bool (Weld::*hasFlag)() const;
        int (Weld::*getFlag)() const;
        int (L::*setFlag)(int);
        bool (Weld::*hasSize)() const;
        String (Weld::*getSize)() const;
        int (L::*setSize)(const RynkString&);
    };
    const Compound compounds[] = {
        {&Weld::HasArrowSideCompoundWeld, &Weld::GetArrowSideCompoundWeld, &L::setArrowSideCompoundWeld,
         &Weld::HasArrowSideCompoundMainSize, &Weld::GetArrowSideCompoundMainSize, &L::setArrowSideCompoundMainSize},
        {&Weld::HasOtherSideCompoundWeld, &Weld::GetOtherSideCompoundWeld, &L::setOtherSideCompoundWeld,
         &Weld::HasOtherSideCompoundMainSize, &Weld::GetOtherSideCompoundMainSize, &L::setOtherSideCompoundMainSize}};
    for (const Compound& c : compounds)
    {
        // Flag and size are independent: a size is written even when the flag is absent or zero.
        // Any non-zero flag goes over as 1.
        if ((weld->*c.hasFlag)() && (weld->*c.getFlag)())
            (to->*c.setFlag)(1);
        if ((weld->*c.hasSize)())
        {
            // Declared inside the loop and cleared after a failed conversion, so neither the other
            // side's size nor a half-converted text can reach the setter.
            RynkString size;
            if (!ToToolkit((weld->*c.getSize)(), size))
                size = RynkString();
            (to->*c.setSize)(size);
        }
    }

    if (display)
    {
        // Box is the one value that is written; with any other the setter is not called. The ESKD
        // field weld type and the downward field weld direction are handled the same way.
        if (display->HasReferenceSignType() && display->GetReferenceSignType() == eAnn3DLineWeldReferenceSignEnumBox)
            to->setReferenceSignType(1);
        if (display->HasFieldWeldType() && display->GetFieldWeldType() == eAnn3DLineWeldFieldWeldEnumEskd)
            to->setFieldWeldType(1);
        if (display->HasArrowSideAboveLine() && display->GetArrowSideAboveLine())
            to->setArrowSideAboveLine(1);
        if (display->HasIdentificationLine() && display->GetIdentificationLine())
            to->setIdentificationLine(1);
        if (display->HasIdentificationBelowReference() && display->GetIdentificationBelowReference())
            to->setIdentificationBelowReference(1);
        // NaN is within the tolerance of nothing, so it is written.
        if (display->HasFieldSpaceFactor() &&
            !(std::fabs(display->GetFieldSpaceFactor() - kDefaultFieldSpaceFactor) <= kSkipTolerance))
            to->setFieldSpaceFactor(display->GetFieldSpaceFactor());
        if (display->HasLineGap())
            to->setLineGap(display->GetLineGap());
    }
    if (weld->HasSolder() && weld->GetSolder())
        to->setSolder(1);
    if (weld->HasGlue() && weld->GetGlue())
        to->setGlue(1);
    if (display)
    {
        if (display->HasFieldWeldDirection() && display->GetFieldWeldDirection() == eAnn3DFieldWeldDirectionEnumDown)
            to->setFieldWeldDirection(1);
        if (display->HasGrooveGapTextStyle())
            WriteCode(kGrooveGapTextStyles, display->GetGrooveGapTextStyle(), to, &L::setGrooveGapTextStyle, nullptr,
                      result);
        // The toolkit format is created only when the display has one. ConvertTextFormat reports
        // nothing back, so its return value is not merged.
        if (Ann3DTextFormat* format = display->GetGrooveGapTextFormat())
            if (RynkPMITextFormat* made = to->addGrooveGapTextFormat())
                ConvertTextFormat(format, made);
    }

    ConvertWeldSurfaceFinish(weld, to, result);

    // Both messages are null because the loop below does not read them: a second supplemental
    // symbol that is unset, has no code or is refused by the setter is left out without an error.
    const SupplementalRow seconds[] = {
        {&Weld::HasArrowSideSupplementalSymbol2, &Weld::GetArrowSideSupplementalSymbol2,
         &L::setArrowSideSupplementalSymbol2, nullptr, nullptr},
        {&Weld::HasOtherSideSupplementalSymbol2, &Weld::GetOtherSideSupplementalSymbol2,
         &L::setOtherSideSupplementalSymbol2, nullptr, nullptr}};
    for (const SupplementalRow& s : seconds)
        if ((weld->*s.has)() && GetLineWeldSupplementalSymbolCode((weld->*s.get)(), code))
            (to->*s.set)(code);

    // Empty texts are skipped here, unlike the compound main sizes above, which are written even
    // when empty.
    const SizeRow compoundSizes[] = {
        {&Weld::HasArrowSideCompoundLongitudinalSize, &Weld::GetArrowSideCompoundLongitudinalSize,
         &L::setArrowSideCompoundLongitudinalSize, nullptr},
        {&Weld::HasOtherSideCompoundLongitudinalSize, &Weld::GetOtherSideCompoundLongitudinalSize,
         &L::setOtherSideCompoundLongitudinalSize, nullptr},
        {&Weld::HasArrowSideCompoundStaggeredSize, &Weld::GetArrowSideCompoundStaggeredSize,
         &L::setArrowSideCompoundStaggeredSize, nullptr},
        {&Weld::HasOtherSideCompoundStaggeredSize, &Weld::GetOtherSideCompoundStaggeredSize,
         &L::setOtherSideCompoundStaggeredSize, nullptr}};
    WriteSizes(*this, weld, to, compoundSizes, sizeof compoundSizes / sizeof compoundSizes[0], result);

    // Null entries are skipped before addLeaderText, so they leave no empty leader text behind.
    for (Ann3DDimensionText* text : weld->GetLeaderTexts())
        if (text)
            if (RynkPMIDimensionText* made = to->addLeaderText())
                ConvertDimensionText(text, made);
    return result;
}

// Only a virtual instance of a surface finish with its display adds a finish to the weld.
void RYNPMIWriterNew::ConvertWeldSurfaceFinish(varnel60::LineWeld* weld, RynkPMILineWeld* to, Result& result)
{
    // Follows the weld's reference to a virtual instance, and from there to the instanced finish
    // and its display. Every link is checked before addSurfaceFinish is called, so a broken or
    // mistyped one leaves the weld without a finish and reports nothing.
    if (!weld->HasSurfaceFinishInstanceURI())
        return;
    varnel_api::Object* target = weld->ResolveSurfaceFinishInstanceURI();
    if (!target || !target->IsSubClass(varnelClassAnn3DVirtualInstance))
        return;
    Ann3DVirtualInstance* instance = Ann3DVirtualInstance::Cast(target);
    varnel_api::Object* instanced = instance->ResolveInstancedURI();
    varnel_api::Object* shown = instance->ResolveDisplayURI();
    if (!instanced || !instanced->IsSubClass(varnelClassSurfaceFinish) || !shown ||
        !shown->IsSubClass(varnelClassSurfaceFinishDisplay))
        return;
    SurfaceFinishDisplay* display = SurfaceFinishDisplay::Cast(shown);
    if (RynkPMISurfaceFinish* made = to->addSurfaceFinish())
    {
        // The finish goes through the same display and annotation conversion as one standing on
        // its own, and what both steps report ends up in the weld's result.
        result.Merge(ConvertDisplayAttributes(display, made));
        result.Merge(ConvertAnnotation(varnel60::SurfaceFinish::Cast(instanced), display, made));
    }
}

// Same entry checks as ConvertLineWeld, but a failed vector read ends this conversion early.
// Values written before that point stay on the entity.
Result RYNPMIWriterNew::ConvertSpotWeld(varnel60::SpotWeld* weld, Ann3DDisplay* anyDisplay, RynkPMIEntity* entity)
{
    Result result;
    if (!weld || !entity || !entity->isOfSubType(RynkPMISpotWeld::classTypeID))
        return result;
    using S = RynkPMISpotWeld;
    using W = varnel60::SpotWeld;
    S* to = static_cast<S*>(entity);
    // Applied to lengths and to the position. With a factor of 1000, a diameter of 0.006 is
    // written as 6.
    const double f = UnitsFactor();
    if (weld->HasType())
        WriteCode(kSpotWeldTypes, weld->GetType(), to, &S::setType, nullptr, result);
    if (weld->HasDiameter())
        to->setDiameter(weld->GetDiameter() * f);
    if (weld->HasThickness())
        to->setThickness(weld->GetThickness() * f);
    // Goes over without the factor, unlike the single thickness above.
    if (weld->HasThicknesses())
        to->setThicknesses(weld->GetThicknesses());

    // One vector attribute with its own scale. A position moves with the units, while a direction
    // keeps its length and so has the factor 1.0.
    struct Direction
    {
        bool (W::*has)() const;
        Result (W::*get)(Vector&) const;
        int (S::*set)(const double[3]);
        double factor;
    };
    const Direction vectors[] = {{&W::HasPosition, &W::GetPosition, &S::setPosition, f},
                                 {&W::HasApproachDirection, &W::GetApproachDirection, &S::setApproachDirection, 1.0},
                                 {&W::HasClampingDirection, &W::GetClampingDirection, &S::setClampingDirection, 1.0},
                                 {&W::HasNormalDirection, &W::GetNormalDirection, &S::setNormalDirection, 1.0}};
    // The test is on the accumulated result, not just on this read. Once it fails, the remaining
    // vectors, the ids, delta, texts, display values and attributes are not written.
    for (const Direction& d : vectors)
        if ((weld->*d.has)())
        {
            Vector v(0, 0, 0);
            result.Merge((weld->*d.get)(v));
            if (!result.Ok())
                return result;
            SetVectorOf(to, d.set, v * d.factor);
        }

    RynkString text;
    if (weld->HasJointId() && ToToolkit(weld->GetJointId(), text))
        to->setJointId(text);
    if (weld->HasGroupId() && ToToolkit(weld->GetGroupId(), text))
        to->setGroupId(text);
    // A stored false is written as 0 here, whereas a line weld's delta is written only when true.
    if (weld->HasDelta())
        to->setDelta(weld->GetDelta() ? 1 : 0);
    ConvertWeldTexts(weld->GetProcessText(), weld->GetCoordinatedEntities(), to, result);

    // As with line welds, a display of another class is ignored.
    if (anyDisplay && anyDisplay->Is(varnelClassSpotWeldDisplay))
    {
        SpotWeldDisplay* display = SpotWeldDisplay::Cast(anyDisplay);
        if (display->HasPrecision())
            to->setPrecision(display->GetPrecision());
        if (display->HasDisplayType())
            WriteCode(kSpotWeldDisplayTypes, display->GetDisplayType(), to, &S::setDisplayType, nullptr, result);
    }

    // Copied as they stand, without the PMI string checks.
    for (varnel60::Attribute* attribute : weld->GetAttributes())
    {
        if (!attribute || !attribute->Is(varnelClassUserData))
            continue;
        // Unlike a line weld's attribute, an unnamed one does not fall back on its type: the name
        // goes over even when it is empty. Here too the first user value is the one that counts.
        UserData* data = UserData::Cast(attribute);
        if (UserValue* first = data->NumberOfUserValues() > 0 ? data->GetUserValue(0) : nullptr)
            to->addAttrProperty(Raw(data->GetName()), Raw(first->GetValue()), 0);
    }
    return result;
}

} // namespace rynadapter
