// Feature control frames and their tolerance compartments and indicators: each value from the toolkit,
// else from the attributes the exporting system left on the entity.
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "common/LocaleNumbers.h"
#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "pmi_reader/AttributeValues.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

namespace
{
using Frame = RynkPMIFeatureControlFrame;
using Compartment = RynkPMIFeatureControlFrameToleranceCompartment;

// The position in this table is the toolkit's code, and for the first fourteen also the position
// in kCharacteristicTexts, so both must keep the same order. A new entry also needs the limit of
// 15 in MapFCFCharacteristic raised. The table holds addresses, so no host constant is read while
// it is being set up.
const varnel60::eAnn3DFCF* const kCharacteristics[] = {
    &varnel60::eAnn3DFCFProfileOfALine,    &varnel60::eAnn3DFCFCircularRunout, &varnel60::eAnn3DFCFPerpendicularity,
    &varnel60::eAnn3DFCFPosition,          &varnel60::eAnn3DFCFTotalRunout,    &varnel60::eAnn3DFCFProfileOfASurface,
    &varnel60::eAnn3DFCFCylindricity,      &varnel60::eAnn3DFCFSymmetry,       &varnel60::eAnn3DFCFAngularity,
    &varnel60::eAnn3DFCFParallelism,       &varnel60::eAnn3DFCFConcentricity,  &varnel60::eAnn3DFCFFlatness,
    &varnel60::eAnn3DFCFCircularity,       &varnel60::eAnn3DFCFStraightness,   &varnel60::eAnn3DFCFAxisIntersection};
// The attribute texts of the first fourteen; axis intersection has none.
const char* const kCharacteristicTexts[] = {
    "profileOfALine", "circularRunout", "perpendicularity", "position",    "totalRunout",
    "profileOfASurface", "cylindricity", "symmetry",        "angularity",  "parallelism",
    "concentricity",  "flatness",       "circularity",      "straightness"};
// Same order as the list in ProfileType, because the index found here is passed to it as if it
// were a toolkit code.
const char* const kProfileTypeTexts[] = {"bilateral", "unilateralInside", "unilateralOutside", "bilateralUnequal"};

// The caller that passes a toolkit code tests the result for unset before storing it; an index
// from kProfileTypeTexts is always 0 to 3.
varnel60::eAnn3DFCFProfileType ProfileType(int value)
{
    return Pick<varnel60::eAnn3DFCFProfileType>(
        value, {&varnel60::eAnn3DFCFProfileTypeBilateral, &varnel60::eAnn3DFCFProfileTypeUnilateralInside,
                &varnel60::eAnn3DFCFProfileTypeUnilateralOutside, &varnel60::eAnn3DFCFProfileTypeBilateralUnequal});
}

// The index of the text in the table, else -1.
template <std::size_t N> int TextIndex(const char* const (&table)[N], const String* text)
{
    // A missing attribute arrives as a null pointer and gives -1, the same answer as a text the
    // table lacks. The comparison is exact.
    if (text)
        for (std::size_t k = 0; k < N; ++k)
            if (*text == String(table[k]))
                return static_cast<int>(k);
    return -1;
}

// A tolerance value such as "0,05" or "0,1<M>": a decimal comma reads as a point, and the value is the
// last piece between the angle brackets that reads as a finite number (modifier letters, "inf" and "nan"
// are not values). Its digits give the precision unless one is set. False when no piece is a number.
bool SetToleranceValue(const String& text, varnel60::Ann3DFCFToleranceCompartment* compartment)
{
    // "0,1<M>" becomes "0.1<M>", splits at "<" into "0.1" and "M>", and the second splits again at
    // ">" into "M" and an empty piece. Only "0.1" reads as a number, so it becomes the value.
    String value;
    bool found = false;
    String points = text;
    points.Replace(String(","), String("."));
    for (const String& piece : points.Split(String("<")))
        for (const String& part : piece.Split(String(">")))
        {
            double number = 0.0;
            const String trimmed = TrimWhiteSpace(part);
            if (ReadWholeDouble(trimmed, number))
            {
                value = trimmed;
                found = true;
            }
        }
    if (!found)
        return false;
    // The value is stored as trimmed text, not as the parsed number, so "0.50" keeps its trailing
    // zero.
    compartment->SetValue(value);
    const int decimals = DecimalsOf(value);
    // A whole number such as "5" has no decimals and leaves the precision unset rather than 0.
    if (!compartment->HasPrecision() && decimals != 0)
        compartment->SetPrecision(decimals);
    return true;
}

// Looks up the attributes of one compartment. Index 0 with the name "Value" searches for
// "TolComp1_Value". It keeps a reference to the map, so it must not outlive it.
struct CompartmentKeys
{
    CompartmentKeys(GenericAttributeMap& attributes, int index) : attributes(attributes), number(index + 1) {}
    // "TolComp%d_<name>" of the compartment, counted from 1.
    String Key(const std::string& name) const { return String::Format("TolComp%d_", number) + String(name.c_str()); }
    const String* operator()(const std::string& name) const { return attributes.Find(Key(name)); }
    GenericAttributeMap& attributes;
    int number;
};

// The host text is added only when there is a toolkit text to fill it, so a null one leaves no
// empty text behind. The member pointer says which of the compartment's texts is meant.
void AddTextTo(RYNReader& reader, RynkPMIText* text, varnel60::Ann3DText* (varnel60::Ann3DFCFToleranceCompartment::*add)(),
               varnel60::Ann3DFCFToleranceCompartment* compartment)
{
    if (text)
        reader.ConvertPMIText(text, (compartment->*add)(), false);
}

// Indexed by datum group rank, and also part of the attribute names, as in "NumPrimaryDatums" and
// "PrimaryDatum1_Label".
const char* const kGroupNames[] = {"Primary", "Secondary", "Tertiary"};

// The compartment's datum group of that rank (0 primary, 1 secondary, 2 tertiary): a new one when `make`,
// else the one it has (a new one without).
varnel60::Ann3DFCFDatumGroup* GroupOf(varnel60::Ann3DFCFToleranceCompartment* compartment, int group, bool make)
{
    // With `make` the existing group is not even looked up, so a caller that wants to extend a
    // group must pass false.
    varnel60::Ann3DFCFDatumGroup* known = make         ? nullptr
                                          : group == 0 ? compartment->GetPrimary()
                                          : group == 1 ? compartment->GetSecondary()
                                                       : compartment->GetTertiary();
    if (known)
        return known;
    return group == 0   ? compartment->AddPrimary()
           : group == 1 ? compartment->AddSecondary()
                        : compartment->AddTertiary();
}

// Gives 0 for a compartment the toolkit does not hold and for a failed getter, which sends the
// caller on to the attributes.
int CompartmentDatumCount(const Compartment* c, int group)
{
    int count = 0;
    if (!c)
        return 0;
    const int found = group == 0   ? c->numPrimaryDatum(count)
                      : group == 1 ? c->numSecondaryDatum(count)
                                   : c->numTertiaryDatum(count);
    return found ? count : 0;
}

// Null covers three cases: no compartment, a failed getter, and a getter that succeeds without
// giving a text.
RynkPMIText* ExtendedText(const Compartment* c, int group)
{
    RynkPMIText* text = nullptr;
    if (!c)
        return nullptr;
    const int found = group == 0   ? c->getPrimaryExtendedText(text)
                      : group == 1 ? c->getSecondaryExtendedText(text)
                                   : c->getTertiaryExtendedText(text);
    return found ? text : nullptr;
}

} // namespace

// Codes outside 0 to 14 give the unset value, so `out` is assigned in every case.
void RYNReader::MapFCFCharacteristic(int value, varnel60::eAnn3DFCF& out)
{
    out = value >= 0 && value < 15 ? *kCharacteristics[value] : varnel60::eAnn3DFCFUnset;
}

// The order of the list is the toolkit's code order, from 0 for an intersection plane to 3 for a
// direction feature.
void RYNReader::MapFCFIndicatorType(int value, varnel60::eAnn3DFCFIndicatorEnum& out)
{
    out = Pick<varnel60::eAnn3DFCFIndicatorEnum>(
        value, {&varnel60::eAnn3DFCFIndicatorEnumIntersectionPlane, &varnel60::eAnn3DFCFIndicatorEnumOrientationPlane,
                &varnel60::eAnn3DFCFIndicatorEnumCollectionPlane, &varnel60::eAnn3DFCFIndicatorEnumDirectionFeature});
}

// Code 0 is parallel, 1 perpendicular, 2 angular and 3 including; reordering the list would change
// the meaning of the codes.
void RYNReader::MapFCFIndicatorSymbol(int value, varnel60::eAnn3DFCFIndicatorSymbolEnum& out)
{
    out = Pick<varnel60::eAnn3DFCFIndicatorSymbolEnum>(
        value, {&varnel60::eAnn3DFCFIndicatorSymbolEnumParallel, &varnel60::eAnn3DFCFIndicatorSymbolEnumPerpendicular,
                &varnel60::eAnn3DFCFIndicatorSymbolEnumAngular, &varnel60::eAnn3DFCFIndicatorSymbolEnumIncluding});
}

// Type, symbol and datum group are independent, so a failed getter for one does not hold back the
// others. There is no attribute fallback for indicators.
Result RYNReader::ConvertFCFIndicator(RynkPMIFeatureControlFrameIndicator* indicator, varnel60::Ann3DFCFIndicator* out)
{
    if (!indicator || !out)
        return Result();
    int value = -1;
    if (indicator->getType(value))
    {
        varnel60::eAnn3DFCFIndicatorEnum type;
        MapFCFIndicatorType(value, type);
        out->SetType(type);
    }
    if (indicator->getSymbol(value))
    {
        varnel60::eAnn3DFCFIndicatorSymbolEnum symbol;
        MapFCFIndicatorSymbol(value, symbol);
        out->SetSymbol(symbol);
    }
    RynkPMIFeatureControlFrameDatumGroup* group = nullptr;
    indicator->getDatumGroup(group);
    // The host group is added only once the toolkit has given one, which avoids an empty datum
    // group.
    if (group)
        if (varnel60::Ann3DFCFDatumGroup* made = out->AddDatumGroup())
            ConvertFCFDatumGroup(group, made);
    return Result();
}

// Fills one host compartment, with `index` counted from 0. Most values follow one pattern: the
// toolkit's getter first, and the "TolComp" attribute if that getter fails. A setter whose result
// is merged into `out` does not stop the conversion when it fails.
Result RYNReader::ConvertToleranceCompartment(Frame* frame, GenericAttributeMap& attributes, int index,
                                              varnel60::Ann3DFCFToleranceCompartment* compartment)
{
    Result out;
    if (!frame || !compartment)
        return out;
    // `c` stays null when the toolkit has no such compartment. The datum and extended-text helpers
    // take `c` itself and test for that, while the plain values go through `from`, which can
    // always be called.
    Compartment* c = nullptr;
    if (!frame->getToleranceCompartment(index, c))
        c = nullptr;
    // Every getter of a compartment the toolkit does not hold fails, so its values come from the keys.
    const RynkHeld<Compartment> none(c ? nullptr : new Compartment);
    const Compartment& from = c ? *c : *none.get();
    const CompartmentKeys key(attributes, index);
    const String* text = nullptr;
    RynkString value;
    int flag = 0;

    if (from.getValue(value))
    {
        // The full text is stored first as a fallback. SetToleranceValue then replaces it with the
        // number it finds, so a text without any number stays as it was.
        compartment->SetValue(HostText(value));
        SetToleranceValue(HostText(value), compartment);
    }
    else if ((text = key("Value")))
        SetToleranceValue(*text, compartment);

    if (from.getModifier(flag))
    {
        varnel60::eAnn3DFCFModifier modifier;
        MapFCFModifier(flag, modifier);
        compartment->SetModifier(modifier);
    }
    else if ((text = key("Modifier")))
        compartment->SetAttributeValue(String("modifier"), *text);

    int precision = 0;
    // Comes after the value on purpose: a stated precision replaces the one that SetToleranceValue
    // derived from the digits.
    if (from.getPrecision(precision) || ((text = key("Precision")) && ReadLeadingInt(*text, precision)))
        compartment->SetPrecision(precision);

    if (from.getZoneShape(flag))
    {
        const varnel60::eAnn3DFCFZoneShape zone = Pick<varnel60::eAnn3DFCFZoneShape>(
            flag, {&varnel60::eAnn3DFCFZoneShapeDiameter, &varnel60::eAnn3DFCFZoneShapeSphericalDiameter,
                   &varnel60::eAnn3DFCFZoneShapeSquare});
        // A code outside the three known shapes leaves the zone shape alone instead of writing an
        // unset value.
        if (!zone.IsUnset())
            compartment->SetZoneShape(zone);
    }
    else if ((text = key("ZoneShape")))
    {
        if (*text == String("diameter"))
            compartment->SetZoneShape(varnel60::eAnn3DFCFZoneShapeDiameter);
        else if (*text == String("sphericalDiameter"))
            compartment->SetZoneShape(varnel60::eAnn3DFCFZoneShapeSphericalDiameter);
    }

    // When the toolkit answers, its answer is final: a 0 means not projected, and the "Projected"
    // attribute is not consulted.
    if (from.getProjected(flag))
    {
        if (flag != 0)
            out.Merge(compartment->SetProjected(true));
    }
    else if (IsTruthText(key("Projected")))
        out.Merge(compartment->SetProjected(true));
    if (from.getProjectedValue(value))
        compartment->SetProjectedValue(HostText(value));
    else if ((text = key("ProjectedValue")))
        compartment->SetProjectedValue(*text);
    double xyz[3] = {0.0, 0.0, 0.0};
    varnel_api::Vector vector;
    if (from.getProjectionVector(xyz))
        compartment->SetProjectionVector(ToVector(xyz));
    else if ((text = key("ProjectionVector")) && ReadCommaTriple(*text, vector))
        compartment->SetProjectionVector(vector);
    // Differs from the projected flag: a toolkit answer of 0 does not settle the matter, and the
    // "TangentPlane" attribute can still turn it on.
    flag = 0;
    if (from.getTangentPlane(flag) && flag != 0)
        compartment->SetTangentPlane(true);
    else if (IsTruthText(key("TangentPlane")))
        out.Merge(compartment->SetTangentPlane(true));
    if ((text = key("AngleFormat")))
        compartment->SetAttributeValue(String("angleFormat"), *text);

    // The refinement keys count compartments from 0, and only their presence counts.
    const bool statistical = from.getStatistical(flag) && flag != 0;
    // For index 0 the key is "ToleranceCompartment[0].Statistical", whereas the other keys of the
    // same compartment begin with "TolComp1_". An entry with the text "false" would still add the
    // refinement.
    if (statistical || attributes.Find(String::Format("ToleranceCompartment[%d].Statistical", index)))
        compartment->AddStatistical();
    const bool freeState = from.getFreeState(flag) && flag != 0;
    if (freeState || attributes.Find(String::Format("ToleranceCompartment[%d].FreeState", index)))
        compartment->AddFreeState();

    flag = -1;
    // From here to the text suffix the toolkit is the only source. For these yes/no values an
    // explicit 0 is written as false, so it stays distinct from a value that was never given.
    if (from.getMaxBonus(flag))
        compartment->SetMaxBonus(flag != 0);
    double number = 0.0;
    if (from.getMaxBonusValue(number))
        compartment->SetMaxBonusValue(number);
    if (from.getMaxBonusValueString(value))
        compartment->SetMaxBonusValueString(HostText(value));
    flag = -1;
    if (from.getUnitBasis(flag))
        compartment->SetUnitBasis(flag != 0);
    if (from.getUnitBasisValue(value))
        compartment->SetUnitBasisValue(HostText(value));
    RynkPMIText* pmiText = nullptr;
    if (from.getTextUnitBasisValue(pmiText))
        AddTextTo(*this, pmiText, &varnel60::Ann3DFCFToleranceCompartment::AddTextUnitBasisValue, compartment);
    flag = -1;
    if (from.getCommonZone(flag))
        compartment->SetCommonZone(flag != 0);
    if (from.getPrefix(value) && !value.isEmpty())
        compartment->SetPrefix(HostText(value));
    if (from.getSuffix(value) && !value.isEmpty())
        compartment->SetSuffix(HostText(value));
    // Kept for the unequal display at the end of the method, so it must remain 0 when the getter
    // fails.
    int unequal = 0;
    if (from.getUnequal(unequal) && unequal != 0)
        compartment->SetUnequal(true);
    if (from.getUnequalValue(value) && !value.isEmpty())
        compartment->SetUnequalValue(HostText(value));
    if (from.getTextPrefix(pmiText))
        AddTextTo(*this, pmiText, &varnel60::Ann3DFCFToleranceCompartment::AddTextPrefix, compartment);
    if (from.getTextSuffix(pmiText))
        AddTextTo(*this, pmiText, &varnel60::Ann3DFCFToleranceCompartment::AddTextSuffix, compartment);

    // The toolkit's datums are used if there are any, otherwise the attributes. With
    // "TolComp1_NumPrimaryDatums" at 2, the labels come from "TolComp1_PrimaryDatum1_Label" and
    // "TolComp1_PrimaryDatum2_Label". Toolkit datums count from 0, the attribute names from 1.
    for (int group = 0; group < 3; ++group)
    {
        const String name(kGroupNames[group]);
        if (const int n = CompartmentDatumCount(c, group); n > 0)
        {
            varnel60::Ann3DFCFDatumGroup* made = GroupOf(compartment, group, true);
            for (int j = 0; j < n; ++j)
                ConvertCompartmentDatumReference(frame, index, group, j, made->AddDatum());
        }
        else if (const int count = AttributeCount(attributes, key.Key("Num" + name.ToUTF8() + "Datums")); count > 0)
        {
            varnel60::Ann3DFCFDatumGroup* made = count > 0 ? GroupOf(compartment, group, true) : nullptr;
            for (int j = 1; j <= count; ++j)
            {
                varnel60::Ann3DFCFDatumReference* datum = made->AddDatum();
                const std::string prefix = name.ToUTF8() + "Datum" + std::to_string(j) + "_";
                if (const String* label = key(prefix + "Label"))
                    datum->SetLabel(*label);
                if (const String* modifier = key(prefix + "Modifier"))
                    datum->SetAttributeValue(String("modifier"), *modifier);
            }
        }
    }
    // Must follow the datum loop. Passing false lets the text join the group made there, or
    // creates one when the rank has no datums; run earlier, the loop above would ask for a second
    // group of the same rank.
    for (int group = 0; group < 3; ++group)
        if (RynkPMIText* extended = ExtendedText(c, group))
            ConvertPMIText(extended, GroupOf(compartment, group, false)->AddExtendedText(), false);

    using Get = int (Compartment::*)(int, RynkPMIFeatureControlFrameIndicator*&) const;
    using Num = int (Compartment::*)(int&) const;
    using Add = varnel60::Ann3DFCFIndicator* (varnel60::Ann3DFCFToleranceCompartment::*)();
    // Each row ties the count, the getter and the host's adder for one side, so indicators before
    // and after the compartment share one loop and cannot be mixed up.
    const std::tuple<Num, Get, Add> sides[] = {
        {&Compartment::numBeforeIndicator, &Compartment::getBeforeIndicator,
         &varnel60::Ann3DFCFToleranceCompartment::AddBeforeIndicator},
        {&Compartment::numAfterIndicator, &Compartment::getAfterIndicator,
         &varnel60::Ann3DFCFToleranceCompartment::AddAfterIndicator}};
    for (const auto& [num, get, add] : sides)
    {
        // Starting at 0 makes the loop do nothing when the count getter fails without writing, so
        // its return value is not needed.
        int count = 0;
        (from.*num)(count);
        for (int k = 0; k < count; ++k)
        {
            RynkPMIFeatureControlFrameIndicator* indicator = nullptr;
            if ((from.*get)(k, indicator) && indicator)
                ConvertFCFIndicator(indicator, (compartment->*add)());
        }
    }
    // Files of this system carry 1 for UZ; CircleU only for a compartment that is not unequal.
    if (from.getUnequalDisplay(flag))
    {
        // A flag of 1 gives UZ whatever `unequal` holds. A flag of 0 gives CircleU when `unequal`
        // is 0, and sets nothing when it is 1.
        if (flag == 1)
            compartment->SetUnequalDisplay(varnel60::eAnn3DFCFUnequalDisplayEnumUZ);
        else if (unequal == 0)
            compartment->SetUnequalDisplay(varnel60::eAnn3DFCFUnequalDisplayEnumCircleU);
    }
    return out;
}

// Fills the semantic frame first and the display settings last. `display` may be null, which skips
// just the latter; a null `fcf` or an entity of another type gives an empty result and changes
// nothing.
Result RYNReader::ConvertFeatureControlFrame(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                             varnel60::FeatureControlFrame* fcf,
                                             varnel60::FeatureControlFrameDisplay* display)
{
    Result out;
    // The type check must come before the static_cast below, which does no checking of its own.
    if (!fcf || !entity || !entity->isOfType(103))
        return out;
    auto* frame = static_cast<Frame*>(entity);
    auto find = [&](const char* key) { return attributes.Find(String(key)); };
    const String* text = nullptr;
    int code = 0;
    double number = 0.0;

    const bool hasStandard = frame->getStandard(code) != 0;
    varnel60::eAnn3DDimensionStandardType standard;
    if (StandardOf(hasStandard, code, find("Standard"), standard))
        out.Merge(fcf->SetStandard(standard));

    // An unknown toolkit code still writes the unset characteristic and does not fall back to the
    // attribute, which is read only when the getter fails.
    if (frame->getCharacteristic(code))
    {
        varnel60::eAnn3DFCF characteristic;
        MapFCFCharacteristic(code, characteristic);
        out.Merge(fcf->SetCharacteristic(characteristic));
    }
    else if (const int k = TextIndex(kCharacteristicTexts, find("Characteristic")); k >= 0)
        out.Merge(fcf->SetCharacteristic(*kCharacteristics[k]));

    double xyz[3] = {0.0, 0.0, 0.0};
    varnel_api::Vector direction;
    if (frame->getDirection(xyz))
        fcf->SetDirection(ToVector(xyz));
    // The attribute's direction wins over the toolkit's.
    if ((text = find("Direction")) && ReadCommaTriple(*text, direction))
        fcf->SetDirection(direction);

    int flag = 0;
    // Either source can switch this on: a toolkit answer of 0 still leaves the attribute to
    // decide.
    if ((frame->getAllAround(flag) && flag != 0) || IsTruthText(find("AllAround")))
        out.Merge(fcf->SetAllAround(true));

    // Here a successful getter shuts out the attributes, even with a 0. The bonus value is read
    // only together with a true flag, from the same source as the flag.
    if (frame->getMaxBonus(flag))
    {
        if (flag != 0)
        {
            out.Merge(fcf->SetMaxBonus(true));
            if (frame->getMaxBonusValue(number))
                fcf->SetMaxBonusValue(number);
        }
    }
    else if (IsTruthText(find("MaxBonus")))
    {
        out.Merge(fcf->SetMaxBonus(true));
        if ((text = find("MaxBonusValue")) && ReadWholeDouble(*text, number))
            fcf->SetMaxBonusValue(number);
    }

    if (frame->getProfileType(code))
    {
        const varnel60::eAnn3DFCFProfileType type = ProfileType(code);
        if (!type.IsUnset())
            out.Merge(fcf->SetProfileType(type));
    }
    else if (const int k = TextIndex(kProfileTypeTexts, find("ProfileType")); k >= 0)
        out.Merge(fcf->SetProfileType(ProfileType(k)));

    // The second value is taken only alongside a first from the same source. Among the attributes,
    // the mere presence of "ProfileValue" decides: if its text is not a number, "ProfileValue1"
    // and "ProfileValue2" are still not tried.
    if (frame->getProfileValue(number))
    {
        fcf->SetProfileValue(number);
        if (frame->getProfileValue2(number))
            fcf->SetProfileValue2(number);
    }
    else if ((text = find("ProfileValue")))
    {
        if (ReadLeadingNumber(*text, number))
            fcf->SetProfileValue(number);
    }
    else if ((text = find("ProfileValue1")))
    {
        if (ReadLeadingNumber(*text, number))
            fcf->SetProfileValue(number);
        if ((text = find("ProfileValue2")) && ReadLeadingNumber(*text, number))
            fcf->SetProfileValue2(number);
    }

    flag = -1;
    if (frame->getAllOver(flag) && flag != 0)
        fcf->SetAllOver(true);

    int compartments = 0;
    // A toolkit count below 1 is treated like a failed getter. Compartments that exist only as
    // attributes then go through the same loop, where ConvertToleranceCompartment finds no toolkit
    // object and reads the keys.
    if (!frame->numToleranceCompartment(compartments) || compartments < 1)
        compartments = AttributeCount(attributes, String("NumToleranceCompartments"));
    for (int i = 0; i < compartments; ++i)
        out.Merge(ConvertToleranceCompartment(frame, attributes, i, fcf->AddToleranceCompartment()));
    // These keys count from 1, so the compartment with index 0 is
    // "ToleranceCompartment_1_Display". The literal is kept as user data on the frame, not on the
    // compartment.
    for (int i = 1; i <= compartments; ++i)
        if (const String* literal = attributes.Find(String::Format("ToleranceCompartment_%d_Display", i)))
        {
            auto* data = new varnel60::UserData;
            data->SetName(String::Format("ToleranceCompartment_%d", i));
            data->SetType(String("DisplayLiteral"));
            data->AddUserValue()->SetValue(*literal);
            // The frame takes over the data only when adding succeeds; after a failure it still
            // belongs to this code and must be deleted here.
            if (!fcf->AddAttribute(data).Ok())
                delete data;
        }

    RynkPMIText* main = nullptr;
    // A toolkit text without items adds nothing and also blocks the attribute items, since those
    // are used only when there is no toolkit text at all.
    if (frame->getText(main) && main)
    {
        if (TextHasItems(main))
            ConvertPMIText(main, fcf->AddText(), false);
    }
    else if (const int items = AttributeCount(attributes, String("NumTextItems")); items > 0)
        AddAttributeItems(attributes, String("TextItem_"), items, fcf->AddText());

    int blocks = 0;
    if (frame->numFCFText(blocks))
        for (int j = 0; j < blocks; ++j)
        {
            // Added before the toolkit block is fetched, so a block that cannot be read still
            // leaves an empty text, and the host texts keep the toolkit's numbering.
            varnel60::Ann3DDimensionText* made = fcf->AddFCFText();
            RynkPMIDimensionText* block = nullptr;
            if (!frame->getFCFText(j, block) || !block)
                continue;
            static const char* const kPositions[] = {"before", "above", "below", "after"};
            varnel60::eAnn3DDimensionTextPosition position;
            // The range check guards the table access, and the position is stored only if the host
            // accepts the name.
            if (block->getPosition(code) && code >= 0 && code < 4 && position.Set(String(kPositions[code])))
                made->SetPosition(position);
            RynkPMIText* blockText = nullptr;
            if (block->getText(blockText) && TextHasItems(blockText))
                ConvertPMIText(blockText, made->AddText(), true);
        }

    using GetGroup = int (Frame::*)(RynkPMIFeatureControlFrameDatumGroup*&) const;
    using AddGroup = varnel60::Ann3DFCFDatumGroup* (varnel60::FeatureControlFrame::*)();
    // These groups belong to the frame as a whole and are separate from the datum groups inside
    // its compartments.
    const std::pair<GetGroup, AddGroup> groups[] = {
        {&Frame::getPrimary, &varnel60::FeatureControlFrame::AddPrimary},
        {&Frame::getSecondary, &varnel60::FeatureControlFrame::AddSecondary},
        {&Frame::getTertiary, &varnel60::FeatureControlFrame::AddTertiary}};
    for (const auto& [get, add] : groups)
    {
        RynkPMIFeatureControlFrameDatumGroup* group = nullptr;
        if ((frame->*get)(group))
            ConvertFCFDatumGroup(group, (fcf->*add)());
    }

    // Everything below is presentation only, so a frame without a display object is complete at
    // this point.
    if (!display)
        return out;
    // The list follows the toolkit's codes, in which seconds (1) come before minutes (2); sorting
    // it by size of unit would swap the two.
    if (frame->getAngleFormat(code) && code >= 0 && code < 4)
        display->SetAngleFormat(Pick<varnel60::eAnn3DAngleFormat>(
            code, {&varnel60::eAnn3DAngleFormatDegrees, &varnel60::eAnn3DAngleFormatSeconds,
                   &varnel60::eAnn3DAngleFormatMinutes, &varnel60::eAnn3DAngleFormatWholeDegrees}));
    if (frame->getMaxBonusPrecision(code))
        out.Merge(display->SetMaxBonusPrecision(code));
    if (frame->getProjectedPrecision(code))
        out.Merge(display->SetProjectedPrecision(code));
    // Leading and trailing zeros are written for both answers, so an explicit "no" reaches the
    // display, while a failed getter leaves the setting untouched.
    flag = -1;
    if (frame->getLeadingZero(flag))
        out.Merge(display->SetLeadingZero(flag != 0));
    flag = -1;
    if (frame->getTrailingZero(flag))
        out.Merge(display->SetTrailingZero(flag != 0));
    // Codes outside 0 to 2 are ignored, so the display keeps whatever it had.
    if (frame->getDatumOnLeader(code) && code >= 0 && code < 3)
        out.Merge(display->SetDatumOnLeader(
            Pick<varnel60::eAnn3DDatumOnLeaderEnum>(code, {&varnel60::eAnn3DDatumOnLeaderEnumNone,
                                                           &varnel60::eAnn3DDatumOnLeaderEnumSolid,
                                                           &varnel60::eAnn3DDatumOnLeaderEnumFilled})));
    if (frame->getProjectedBelow(flag) && flag != 0)
        display->SetProjectedBelow(true);
    // Code 1 underlines the top text and 2 all of them; other codes, 0 included, leave the setting
    // alone.
    if (frame->getFCFTextUnderline(code) && (code == 1 || code == 2))
        display->SetFcfTextUnderline(code == 1 ? varnel60::eAnn3DFCFTextUnderlineEnumTop
                                               : varnel60::eAnn3DFCFTextUnderlineEnumAll);
    return out;
}

} // namespace rynadapter
