// Feature control frames: the frame's values, its tolerance compartments with their datums per slot,
// datum groups, datum references and indicators.
#include "common/StringConversions.h"
#include "pmi_writer/ToleranceCodes.h"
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
// Each row pairs a schema value with the code handed to setCharacteristic; Position, for example,
// is written as 3.
const CodeRow<eAnn3DFCF> kCharacteristics[] = {
    {eAnn3DFCFProfileOfALine, 0},    {eAnn3DFCFCircularRunout, 1},    {eAnn3DFCFPerpendicularity, 2},
    {eAnn3DFCFPosition, 3},          {eAnn3DFCFTotalRunout, 4},       {eAnn3DFCFProfileOfASurface, 5},
    {eAnn3DFCFCylindricity, 6},      {eAnn3DFCFSymmetry, 7},          {eAnn3DFCFAngularity, 8},
    {eAnn3DFCFParallelism, 9},       {eAnn3DFCFConcentricity, 10},    {eAnn3DFCFFlatness, 11},
    {eAnn3DFCFCircularity, 12},      {eAnn3DFCFStraightness, 13},     {eAnn3DFCFAxisIntersection, 14},
};
const CodeRow<eAnn3DFCFProfileType> kProfileTypes[] = {{eAnn3DFCFProfileTypeBilateral, 0},
                                                       {eAnn3DFCFProfileTypeUnilateralInside, 1},
                                                       {eAnn3DFCFProfileTypeUnilateralOutside, 2},
                                                       {eAnn3DFCFProfileTypeBilateralUnequal, 3}};
// The codes start at 1, so no row yields 0.
const CodeRow<eAnn3DFCFTextUnderlineEnum> kUnderlines[] = {{eAnn3DFCFTextUnderlineEnumTop, 1},
                                                           {eAnn3DFCFTextUnderlineEnumAll, 2}};
// Shared by tolerance compartments and datum references through GetFCFModifierCode, so a changed
// code affects both.
const CodeRow<eAnn3DFCFModifier> kModifiers[] = {
    {eAnn3DFCFModifierLMC, 0}, {eAnn3DFCFModifierMMC, 1}, {eAnn3DFCFModifierRFS, 2}};
const CodeRow<eAnn3DFCFZoneShape> kZoneShapes[] = {{eAnn3DFCFZoneShapeDiameter, 0},
                                                   {eAnn3DFCFZoneShapeSphericalDiameter, 1},
                                                   {eAnn3DFCFZoneShapeSquare, 2}};
const CodeRow<eAnn3DFCFIndicatorEnum> kIndicators[] = {{eAnn3DFCFIndicatorEnumIntersectionPlane, 0},
                                                       {eAnn3DFCFIndicatorEnumOrientationPlane, 1},
                                                       {eAnn3DFCFIndicatorEnumCollectionPlane, 2},
                                                       {eAnn3DFCFIndicatorEnumDirectionFeature, 3}};
const CodeRow<eAnn3DFCFIndicatorSymbolEnum> kIndicatorSymbols[] = {{eAnn3DFCFIndicatorSymbolEnumParallel, 0},
                                                                   {eAnn3DFCFIndicatorSymbolEnumPerpendicular, 1},
                                                                   {eAnn3DFCFIndicatorSymbolEnumAngular, 2},
                                                                   {eAnn3DFCFIndicatorSymbolEnumIncluding, 3}};

using Frame = RynkPMIFeatureControlFrame;
using Compartment = RynkPMIFeatureControlFrameToleranceCompartment;
using DatumRef = RynkPMIFeatureControlFrameDatumReference;


// The error texts of a datum reference, which differ inside compartments.
struct DatumErrors
{
    const char* modifier;
    const char* label;
};
// Used by ConvertCompartmentDatums for datums inside a compartment slot.
const DatumErrors kCompartmentDatumErrors = {"Failed to convert tolerance compartment datum modifier",
                                             "Failed to convert tolerance compartment datum label"};
// Used by ConvertDatumReference, which serves the datums of groups on the frame and on indicators.
const DatumErrors kDatumErrors = {"Failed to convert datum modifier", "Failed to convert datum label"};

// Slot 0 is primary and 1 is secondary; any other number falls through to tertiary, so the caller
// has to check the range first, as ConvertCompartmentDatums does.
DatumRef* AddSlotDatum(Compartment* c, int slot)
{
    return slot == 0 ? c->addPrimaryDatum() : slot == 1 ? c->addSecondaryDatum() : c->addTertiaryDatum();
}

// Turns the toolkit's status and out parameter into one pointer, null when there is no compartment
// at that index. The converters take an index because the property names of tertiary datums need
// it too.
Compartment* CompartmentAt(Frame* frame, int index)
{
    Compartment* compartment = nullptr;
    return frame->getToleranceCompartment(index, compartment) ? compartment : nullptr;
}
} // namespace

// Gives access to the file's own table. False means that the value has no row, and
// ConvertIndicator then leaves the attribute unwritten.
bool RYNPMIWriterNew::GetIndicatorCode(eAnn3DFCFIndicatorEnum type, int& code)
{
    return FindCode(kIndicators, type, code);
}

bool RYNPMIWriterNew::GetIndicatorSymbolCode(eAnn3DFCFIndicatorSymbolEnum symbol, int& code)
{
    return FindCode(kIndicatorSymbols, symbol, code);
}

// Static use from FillDatumReference and direct use from ConvertToleranceCompartment both depend
// on the return value: code is to be used only after true.
bool RYNPMIWriterNew::GetFCFModifierCode(eAnn3DFCFModifier modifier, int& code)
{
    return FindCode(kModifiers, modifier, code);
}

namespace
{
// Label, modifier, the datum feature symbol it names, free state and projection; its texts' results
// are dropped.
void FillDatumReference(RYNPMIWriterNew* writer, Ann3DFCFDatumReference* from, DatumRef* to, const DatumErrors& errors,
                        Result& result)
{
    if (Ann3DText* label = from->GetTextLabel())
        if (RynkPMIText* made = to->addTextLabel())
            writer->ConvertText(label, made);
    int code = 0;
    if (from->HasModifier() && RYNPMIWriterNew::GetFCFModifierCode(from->GetModifier(), code))
        CheckSet(to->setModifier(code), errors.modifier, result);
    RynkString text;
    // An empty label is treated like a missing one, and a label that cannot be converted is left
    // out without an error.
    if (from->HasLabel() && !from->GetLabel().IsEmpty() && ToRynkPMIString(from->GetLabel(), text, writer->GetOwner()))
        CheckSet(to->setLabel(text), errors.label, result);
    // DatumSymbolMap is filled by LinkDatumFeatureSymbols while the frame's entity is created, and
    // there only when option 3 is 1. The entity must therefore exist before its values are
    // converted. If the symbol is not in the map, the reference fields stay as the toolkit made
    // them.
    if (from->HasDatumRef())
        if (RynkPMIEntity* const* symbol = writer->DatumSymbolMap.Find(from->GetDatumId()))
            if (*symbol)
            {
                int id = 0, cadType = 0;
                (*symbol)->getId(id);
                (*symbol)->getCadType(cadType);
                // These four calls carry the same data as addReference does in
                // LinkDatumFeatureSymbols: id, type, an empty path and -1.
                to->setReferenceId(id);
                to->setReferenceCadType(cadType);
                to->setReferencePath(RynkString());
                to->setReferenceCode(-1);
            }
    if (from->HasFreeState())
        to->setFreeState(1);
    if (from->HasProjected() && from->GetProjected())
        to->setProjected(1);
}
} // namespace

// Public way into FillDatumReference with the error texts for datums outside compartments. A null
// on either side gives an empty result.
Result RYNPMIWriterNew::ConvertDatumReference(Ann3DFCFDatumReference* from, DatumRef* to)
{
    Result result;
    if (from && to)
        FillDatumReference(this, from, to, kDatumErrors, result);
    return result;
}

// Copies a group's datums in order, then its extended text. The result is empty in every case:
// errors from the datums and the text are not passed on to the caller.
Result RYNPMIWriterNew::ConvertDatumGroup(Ann3DFCFDatumGroup* from, RynkPMIFeatureControlFrameDatumGroup* to)
{
    if (!from || !to)
        return Result();
    // A null datum gets no counterpart, so later ones move up: with the second of three missing,
    // the third becomes entry 1. ConvertCompartmentDatums differs, as it keeps the positions.
    for (Ann3DFCFDatumReference* datum : from->GetDatums())
        if (datum)
            if (DatumRef* made = to->addDatum())
                ConvertDatumReference(datum, made);
    if (Ann3DText* text = from->GetExtendedText())
        if (RynkPMIText* made = to->addExtendedText())
            ConvertText(text, made);
    return Result();
}

// Accepts a null target, which lets ConvertToleranceCompartment pass the outcome of
// addBeforeIndicator or addAfterIndicator straight in.
Result RYNPMIWriterNew::ConvertIndicator(Ann3DFCFIndicator* from, RynkPMIFeatureControlFrameIndicator* to)
{
    if (!from || !to)
        return Result();
    // One variable serves both lookups; each setter runs only when its own lookup succeeded, so a
    // type code cannot end up as the symbol.
    int code = 0;
    if (from->HasType() && GetIndicatorCode(from->GetType(), code))
        to->setType(code);
    if (from->HasSymbol() && GetIndicatorSymbolCode(from->GetSymbol(), code))
        to->setSymbol(code);
    if (Ann3DFCFDatumGroup* group = from->GetDatumGroup())
        if (RynkPMIFeatureControlFrameDatumGroup* made = to->addDatumGroup())
            ConvertDatumGroup(group, made);
    return Result();
}

// Writes one datum group into slot 0, 1 or 2 of a compartment that already exists on the frame. A
// missing group, an unknown compartment or a slot outside that range does nothing and reports
// nothing.
Result RYNPMIWriterNew::ConvertCompartmentDatums(Ann3DFCFDatumGroup* from, Frame* frame, int compartment, int slot)
{
    Result result;
    Compartment* c = frame ? CompartmentAt(frame, compartment) : nullptr;
    if (!from || !c || slot < 0 || slot > 2)
        return result;
    const std::size_t datums = from->NumberOfDatums();
    // An entry is added for each source position, even where the source datum is null; that entry
    // then stays unfilled, and the indices on both sides agree.
    for (std::size_t d = 0; d < datums; ++d)
    {
        DatumRef* datum = nullptr;
        // Primary and secondary datums are simply appended. For the tertiary slot a property on
        // the frame comes first; the second datum of compartment 0 is named
        // "ToleranceCompartment[0].TertiaryDatum.Reference[1]".
        if (slot < 2)
            datum = AddSlotDatum(c, slot);
        else
        {
            // Tertiary datums are named by a frame property; their values still go to slot 2, which grows
            // to hold the index.
            frame->addAttrProperty(
                RynkString(String::Format("ToleranceCompartment[%d].TertiaryDatum.Reference[%d]", compartment,
                                          static_cast<int>(d))
                               .ToUTF8()
                               .c_str()),
                RynkString(""), 1);
            // Adds entries until index d exists. With an empty slot and d = 0, count goes from 0
            // to 1 and entry 0 is fetched; for d = 1 one more is added. Entries that are already
            // there are reused. A refused add ends the loop, which would otherwise never finish.
            int count = 0;
            c->numTertiaryDatum(count);
            while (count <= static_cast<int>(d) && AddSlotDatum(c, slot))
                ++count;
            c->getTertiaryDatum(static_cast<int>(d), datum);
        }
        // Covers both a datum the toolkit did not supply and a gap in the source.
        if (datum && from->GetDatum(d))
            FillDatumReference(this, from->GetDatum(d), datum, kCompartmentDatumErrors, result);
    }
    // Each slot has its own add method for the extended text, chosen by the same numbering as
    // AddSlotDatum. The text's result is not merged.
    if (Ann3DText* text = from->GetExtendedText())
        if (RynkPMIText* made = slot == 0   ? c->addPrimaryExtendedText()
                                : slot == 1 ? c->addSecondaryExtendedText()
                                            : c->addTertiaryExtendedText())
            ConvertText(text, made);
    return result;
}

// Fills the compartment at the given index, which must have been added to the frame beforehand.
// Plain attributes come first, then the texts, the datum slots and the indicators. Attributes the
// source does not have are not touched, so the toolkit's own defaults stand.
Result RYNPMIWriterNew::ConvertToleranceCompartment(Ann3DFCFToleranceCompartment* from, Frame* frame, int compartment)
{
    Result result;
    Compartment* c = frame ? CompartmentAt(frame, compartment) : nullptr;
    if (!from || !c)
        return result;
    using T = Ann3DFCFToleranceCompartment;
    // One buffer is reused by textOf and by the text loop below, so each setter has to run right
    // after its conversion, before the next one overwrites it.
    RynkString text;
    // Texts the toolkit refuses are left out without an error.
    auto textOf = [this, &text](bool has, const String& value) { return has && ToToolkit(value, text); };

    // HasValue is tested twice because arguments are evaluated before textOf runs: without the
    // conditional, GetValue would be called on a compartment that has no value.
    if (textOf(from->HasValue(), from->HasValue() ? from->GetValue() : String()))
        CheckSet(c->setValue(text), "Failed to convert tolerance compartment value attribute", result);
    if (from->HasPrecision())
        CheckSet(c->setPrecision(from->GetPrecision()), "Failed to convert tolerance compartment precision attribute",
                 result);
    // Set by GetFCFModifierCode and used nowhere else in this method.
    int code = 0;
    if (from->HasModifier() && GetFCFModifierCode(from->GetModifier(), code))
        CheckSet(c->setModifier(code), "Failed to convert tolerance compartment modifier attribute", result);
    if (from->HasZoneShape())
        WriteCode(kZoneShapes, from->GetZoneShape(), c, &Compartment::setZoneShape,
                  "Failed to convert tolerance compartment zone shape attribute", result);
    // Only true is written; a stored false is treated the same as an absent attribute.
    if (from->HasProjected() && from->GetProjected())
        CheckSet(c->setProjected(1), "Failed to convert tolerance compartment projected attribute", result);
    if (textOf(from->HasProjectedValue(), from->HasProjectedValue() ? from->GetProjectedValue() : String()))
        CheckSet(c->setProjectedValue(text), "Failed to convert tolerance compartment projected value attribute",
                 result);
    // A vector that cannot be read ends the conversion here, so the switches, texts, datums and
    // indicators further down are not written for this compartment.
    if (from->HasProjectionVector())
    {
        Vector v(0, 0, 0);
        result.Merge(from->GetProjectionVector(v));
        if (!result.Ok())
            return result;
        CheckSet(SetVectorOf(c, &Compartment::setProjectionVector, v),
                 "Failed to convert tolerance compartment projection vector attribute", result);
    }
    if (from->HasTangentPlane() && from->GetTangentPlane())
        CheckSet(c->setTangentPlane(1), "Failed to convert tolerance compartment tangent plane attribute", result);

    // Member pointers for the has, get and set calls of one flag, so that a single loop handles
    // them all. A new flag needs just another row.
    struct Switch
    {
        bool (T::*has)() const;
        bool (T::*get)() const;
        int (Compartment::*set)(int);
    };
    const Switch switches[] = {{&T::HasMaxBonus, &T::GetMaxBonus, &Compartment::setMaxBonus},
                               {&T::HasUnitBasis, &T::GetUnitBasis, &Compartment::setUnitBasis},
                               {&T::HasCommonZone, &T::GetCommonZone, &Compartment::setCommonZone},
                               {&T::HasUnequal, &T::GetUnequal, &Compartment::setUnequal}};
    // Flags are written when present and true. The setters' return values are not checked, unlike
    // those of the attributes above.
    for (const Switch& s : switches)
        if ((from->*s.has)() && (from->*s.get)())
            (c->*s.set)(1);
    // Written whether or not the max bonus flag is set; on the frame itself the value depends on
    // that attribute being present.
    if (from->HasMaxBonusValue())
        c->setMaxBonusValue(from->GetMaxBonusValue());
    // The same arrangement as Switch, for attributes that hold a string.
    struct Text
    {
        bool (T::*has)() const;
        String (T::*get)() const;
        int (Compartment::*set)(const RynkString&);
    };
    const Text texts[] = {{&T::HasMaxBonusValueString, &T::GetMaxBonusValueString, &Compartment::setMaxBonusValueString},
                          {&T::HasUnitBasisValue, &T::GetUnitBasisValue, &Compartment::setUnitBasisValue},
                          {&T::HasUnequalValue, &T::GetUnequalValue, &Compartment::setUnequalValue},
                          {&T::HasPrefix, &T::GetPrefix, &Compartment::setPrefix},
                          {&T::HasSuffix, &T::GetSuffix, &Compartment::setSuffix}};
    // A text that ToToolkit refuses is skipped, and the loop goes on with the next row.
    for (const Text& t : texts)
        if ((from->*t.has)() && ToToolkit((from->*t.get)(), text))
            (c->*t.set)(text);
    // The child is created on the toolkit side only when the source has one, so no empty text is
    // left behind. Prefix and suffix below follow the same pattern.
    if (Ann3DText* unitBasis = from->GetTextUnitBasisValue())
        if (RynkPMIText* made = c->addTextUnitBasisValue())
            ConvertText(unitBasis, made);
    if (from->HasStatistical())
        CheckSet(c->setStatistical(1), "Failed to convert statistical attribute", result);
    if (from->HasFreeState())
        CheckSet(c->setFreeState(1), "Failed to convert free state attribute", result);
    if (Ann3DText* prefix = from->GetTextPrefix())
        if (RynkPMIText* made = c->addTextPrefix())
            ConvertText(prefix, made);
    if (Ann3DText* suffix = from->GetTextSuffix())
        if (RynkPMIText* made = c->addTextSuffix())
            ConvertText(suffix, made);

    // The position in this array is the slot number ConvertCompartmentDatums expects, so the order
    // primary, secondary, tertiary must stay.
    Ann3DFCFDatumGroup* const slots[] = {from->GetPrimary(), from->GetSecondary(), from->GetTertiary()};
    for (int slot = 0; slot < 3; ++slot)
        if (slots[slot])
            result.Merge(ConvertCompartmentDatums(slots[slot], frame, compartment, slot));
    // The null test comes before the add call; otherwise a null indicator would leave an empty one
    // in the toolkit's list.
    for (Ann3DFCFIndicator* indicator : from->GetBeforeIndicators())
        if (indicator)
            ConvertIndicator(indicator, c->addBeforeIndicator());
    for (Ann3DFCFIndicator* indicator : from->GetAfterIndicators())
        if (indicator)
            ConvertIndicator(indicator, c->addAfterIndicator());
    // UZ is the one display choice that is written; for any other the attribute is left alone.
    if (from->HasUnequalDisplay() && from->GetUnequalDisplay() == eAnn3DFCFUnequalDisplayEnumUZ)
        c->setUnequalDisplay(1);
    return result;
}

// Fills a frame entity made earlier by CreatePMIEntity: texts, compartments, frame-level datum
// groups, the frame's attributes, and last the display settings. The subtype test must come before
// the cast to Frame, and an entity of another type is passed over without an error. The display is
// optional.
Result RYNPMIWriterNew::ConvertFeatureControlFrame(varnel60::FeatureControlFrame* fcf, Ann3DDisplay* anyDisplay,
                                                   RynkPMIEntity* entity)
{
    Result result;
    if (!fcf || !entity || !entity->isOfSubType(Frame::classTypeID))
        return result;
    Frame* frame = static_cast<Frame*>(entity);
    if (Ann3DText* text = fcf->GetText())
        if (RynkPMIText* made = frame->addText())
            result.Merge(ConvertText(text, made));
    // Errors are collected through the pointer to result, so there is no return value to merge.
    for (Ann3DDimensionText* text : fcf->GetFCFTexts())
        if (text)
            if (RynkPMIDimensionText* made = frame->addFCFText())
                ConvertDimensionText(text, made, &result);
    // The converter finds the new compartment by the source's index. This relies on the frame
    // having no compartments at the start and on each add succeeding, so that both sides count
    // alike.
    const std::size_t compartments = fcf->NumberOfToleranceCompartments();
    for (std::size_t i = 0; i < compartments; ++i)
        if (frame->addToleranceCompartment())
            result.Merge(ConvertToleranceCompartment(fcf->GetToleranceCompartment(i), frame, static_cast<int>(i)));
    using AddGroup = RynkPMIFeatureControlFrameDatumGroup* (Frame::*)();
    // Pairs each datum group of the frame with the method that creates its counterpart, so one
    // loop can treat all three. These groups belong to the frame itself and are separate from the
    // compartments' slots.
    const std::pair<Ann3DFCFDatumGroup*, AddGroup> groups[] = {{fcf->GetPrimary(), &Frame::addPrimary},
                                                               {fcf->GetSecondary(), &Frame::addSecondary},
                                                               {fcf->GetTertiary(), &Frame::addTertiary}};
    for (const auto& group : groups)
        if (group.first)
            if (RynkPMIFeatureControlFrameDatumGroup* made = (frame->*group.second)())
                result.Merge(ConvertDatumGroup(group.first, made));

    // The standard is written only if GetDimensionStandardCode knows a code for it.
    int code = 0;
    if (fcf->HasStandard() && GetDimensionStandardCode(fcf->GetStandard(), code))
        CheckSet(frame->setStandard(code), "Failed to convert standard attribute", result);
    if (fcf->HasCharacteristic())
        WriteCode(kCharacteristics, fcf->GetCharacteristic(), frame, &Frame::setCharacteristic,
                  "Failed to convert characteristic attribute", result);
    // A direction that cannot be read returns at once; the remaining attributes and the display
    // settings are then not written.
    if (fcf->HasDirection())
    {
        Vector direction(0, 0, 0);
        result.Merge(fcf->GetDirection(direction));
        if (!result.Ok())
            return result;
        CheckSet(SetVectorOf(frame, &Frame::setDirection, direction), "Failed to convert direction attribute", result);
    }
    // Written as 1 or 0 whenever present, so an explicit false reaches the toolkit. All over,
    // further down, is written only when true.
    if (fcf->HasAllAround())
        CheckSet(frame->setAllAround(fcf->GetAllAround() ? 1 : 0), "Failed to convert allaround attribute", result);
    // The value is looked at only if the max bonus attribute is there, whether that is true or
    // false.
    if (fcf->HasMaxBonus())
    {
        CheckSet(frame->setMaxBonus(fcf->GetMaxBonus() ? 1 : 0), "Failed to convert max bonus attribute", result);
        if (fcf->HasMaxBonusValue())
            CheckSet(frame->setMaxBonusValue(fcf->GetMaxBonusValue()), "Failed to convert max bonus value attribute",
                     result);
    }
    if (fcf->HasProfileType())
        WriteCode(kProfileTypes, fcf->GetProfileType(), frame, &Frame::setProfileType,
                  "Failed to convert profile type attribute", result);
    // The second profile value is written only along with the first; on its own it is ignored.
    if (fcf->HasProfileValue())
    {
        CheckSet(frame->setProfileValue(fcf->GetProfileValue()), "Failed to convert profile value attribute", result);
        if (fcf->HasProfileValue2())
            CheckSet(frame->setProfileValue2(fcf->GetProfileValue2()), "Failed to convert profile value 2 attribute",
                     result);
    }
    if (fcf->HasAllOver() && fcf->GetAllOver())
        frame->setAllOver(1);

    // A missing display, or one of another class, is normal and ends the work with what has been
    // gathered so far. The class test also has to precede the cast below.
    if (!anyDisplay || !anyDisplay->Is(varnelClassFeatureControlFrameDisplay))
        return result;
    FeatureControlFrameDisplay* display = FeatureControlFrameDisplay::Cast(anyDisplay);
    if (display->HasMaxBonusPrecision())
        frame->setMaxBonusPrecision(display->GetMaxBonusPrecision());
    if (display->HasProjectedPrecision())
        frame->setProjectedPrecision(display->GetProjectedPrecision());
    if (display->HasAngleFormat())
        WriteCode(kAngleFormatCodes, display->GetAngleFormat(), frame, &Frame::setAngleFormat,
                  "Failed to convert angle format", result);
    // Only false is written for the two zero settings, which leaves the toolkit's own setting in
    // place for true.
    if (display->HasLeadingZero() && !display->GetLeadingZero())
        frame->setLeadingZero(0);
    if (display->HasTrailingZero() && !display->GetTrailingZero())
        frame->setTrailingZero(0);
    // No error text is given for this setting or for the underline, unlike the angle format above.
    if (display->HasDatumOnLeader())
        WriteCode(kDatumOnLeaderCodes, display->GetDatumOnLeader(), frame, &Frame::setDatumOnLeader, nullptr, result);
    if (display->HasProjectedBelow() && display->GetProjectedBelow())
        frame->setProjectedBelow(1);
    if (display->HasFcfTextUnderline())
        WriteCode(kUnderlines, display->GetFcfTextUnderline(), frame, &Frame::setFCFTextUnderline, nullptr, result);
    return result;
}

} // namespace rynadapter
