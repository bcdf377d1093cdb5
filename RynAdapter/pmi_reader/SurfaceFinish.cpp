// Surface finish symbols: the toolkit's values, falling back on the attributes the exporting system left.
#include <algorithm>
#include <cstdio>

#include "common/LocaleNumbers.h"
#include "common/StringConversions.h"
#include "pmi_reader/AttributeValues.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using Finish = RynkPMISurfaceFinish;
using Target = varnel60::SurfaceFinish;

namespace
{
// The position in the list is the toolkit's code, counted from 0, so the order is part of the
// mapping: code 2 gives ISO, code 7 gives ESKD. Inserting or moving an entry changes the meaning
// of every code after it. StandardNamed walks the same codes, so its loop bound has to grow with
// this list. Callers test the answer with IsUnset before using it.
varnel60::eAnn3DSurfaceFinishStandardType StandardOf(int code)
{
    using namespace varnel60;
    return Pick<eAnn3DSurfaceFinishStandardType>(
        code, {&eAnn3DSurfaceFinishStandardTypeJIS, &eAnn3DSurfaceFinishStandardTypeANSI,
               &eAnn3DSurfaceFinishStandardTypeISO, &eAnn3DSurfaceFinishStandardTypeASME,
               &eAnn3DSurfaceFinishStandardTypeDIN, &eAnn3DSurfaceFinishStandardTypeGB,
               &eAnn3DSurfaceFinishStandardTypeISO_1302_2002, &eAnn3DSurfaceFinishStandardTypeESKD,
               &eAnn3DSurfaceFinishStandardTypeDIN_EN_ISO_1302_2002});
}

// Same scheme as StandardOf: codes 0 to 7 in list order. LayCodeOf produces these codes too, so
// the two lists must stay in step.
varnel60::eAnn3DSurfaceFinishLay LayOf(int code)
{
    using namespace varnel60;
    return Pick<eAnn3DSurfaceFinishLay>(
        code, {&eAnn3DSurfaceFinishLayParallel, &eAnn3DSurfaceFinishLayMultidirectional,
               &eAnn3DSurfaceFinishLayPerpendicular, &eAnn3DSurfaceFinishLayCircular,
               &eAnn3DSurfaceFinishLayParticulate, &eAnn3DSurfaceFinishLayAngularBoth,
               &eAnn3DSurfaceFinishLayRadial, &eAnn3DSurfaceFinishLayUserDefined});
}

// Attribute lay texts, in code order; UserDefined has none.
int LayCodeOf(const String& text)
{
    // Each text sits at the index LayOf expects: "circular" is at 3, and LayOf(3) is Circular. A
    // new text needs its place here, its place in LayOf and a higher loop bound below.
    static const char* const kTexts[] = {"parallel", "multidirectional", "perpendicular", "circular",
                                         "particulate", "angularBoth", "radial"};
    for (int i = 0; i < 7; ++i)
        if (text == String(kTexts[i]))
            return i;
    // -1 is no position in LayOf's list, so an unlisted text ends at the caller's IsUnset test and
    // the lay is left alone.
    return -1;
}

// The standard an attribute names; "unset" and unknown texts give none.
varnel60::eAnn3DSurfaceFinishStandardType StandardNamed(const String& text)
{
    // Tries the nine codes of StandardOf and compares each value's own text, so the names live in
    // the enum and no second table has to be maintained here.
    for (int code = 0; code < 9; ++code)
    {
        const auto value = StandardOf(code);
        if (value.ToString() == text)
            return value;
    }
    // A default-constructed value is unset, which is how the caller learns that no standard
    // matched.
    return varnel60::eAnn3DSurfaceFinishStandardType();
}
} // namespace

// Works property by property: the toolkit getter is asked first, and the attribute of the same
// meaning is looked up only when the getter reports no value. Values that belong to the symbol go
// to finish, drawing settings to display. The attribute texts are read before the display block
// because they decide the precision used there.
Result RYNReader::ConvertSurfaceFinish(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                       varnel60::SurfaceFinish* finish, varnel60::SurfaceFinishDisplay* display)
{
    Result out;
    // The type test has to come before the static_cast below, which checks nothing itself. A wrong
    // or missing entity gives an empty Result and leaves both targets untouched; a null display is
    // allowed and handled later.
    if (!entity || !finish || !entity->isOfType(102))
        return out;
    auto* f = static_cast<Finish*>(entity);
    const double factor = CurrentUnitFactor();
    int precision = 0; // the largest precision an attribute text was written with
    // Shared by all the integer getters below, so it is meaningful only right after a getter that
    // returned true.
    int value = 0;

    // The fallback hangs on the getter's return, not on the code. A standard the toolkit does
    // report but StandardOf cannot map is dropped, and the attribute is not consulted in its
    // place.
    if (f->getStandard(value))
    {
        const auto standard = StandardOf(value);
        if (!standard.IsUnset())
            out.Merge(finish->SetStandard(standard));
    }
    else if (const String* text = attributes.Find(String("Standard")))
    {
        const auto standard = StandardNamed(*text);
        if (!standard.IsUnset())
            out.Merge(finish->SetStandard(standard));
    }

    if (f->getType(value))
    {
        // Codes 0, 1 and 2 stand for Basic, MRR and MRP by list position; another code leaves the
        // type unset.
        const auto type = Pick<varnel60::eAnn3DSurfaceFinish>(
            value, {&varnel60::eAnn3DSurfaceFinishBasic, &varnel60::eAnn3DSurfaceFinishMRR,
                    &varnel60::eAnn3DSurfaceFinishMRP});
        if (!type.IsUnset())
            out.Merge(finish->SetType(type));
    }
    else if (const String* text = attributes.Find(String("Type")))
    {
        // Just three spellings are let through. "basic" is replaced by the enum constant, while
        // "MRR" and "MRP" are handed to the setter as they are written.
        if (*text == String("basic"))
            out.Merge(finish->SetType(varnel60::eAnn3DSurfaceFinishBasic));
        else if (*text == String("MRR") || *text == String("MRP"))
            out.Merge(finish->SetType(*text));
    }

    if (f->getModifier(value))
    {
        // The modifier is reduced to present or absent: a toolkit value of 3 is written as 1, and
        // 0 writes nothing.
        if (value != 0)
            out.Merge(finish->SetModifier(1));
    }
    else if (const String* text = attributes.Find(String("Modifier")))
    {
        if (*text == String("1"))
            out.Merge(finish->SetModifier(1));
    }

    if (f->getAllAround(value))
    {
        // Written only when true, so a finish without the flag keeps the property unset instead of
        // carrying an explicit false.
        if (value != 0)
            out.Merge(finish->SetAllAround(true));
    }
    else if (const String* text = attributes.Find(String("AllAround")))
    {
        if (*text == String("true") || *text == String("1"))
            out.Merge(finish->SetAllAround(true));
    }

    if (f->getLay(value))
    {
        const auto lay = LayOf(value);
        if (!lay.IsUnset())
            out.Merge(finish->SetLay(lay));
    }
    else if (const String* text = attributes.Find(String("Lay")))
    {
        // Goes from text to code to value, for example "radial" to 6 to Radial, so toolkit codes
        // and attribute texts share one mapping.
        const auto lay = LayOf(LayCodeOf(*text));
        if (!lay.IsUnset())
            out.Merge(finish->SetLay(lay));
    }

    // Texts: the toolkit's unchanged; an attribute's scaled, and for measured texts its decimals kept.
    struct TextRow
    {
        // Member pointers let one routine serve every text property; a new property needs only a
        // row with its getter, setter and attribute key.
        int (Finish::*get)(RynkString&) const;
        Result (Target::*set)(const String&);
        const char* key;
        bool measured;
    };
    // Captures by reference, so each call can raise the precision that the display block reads
    // later. Calls must therefore stay ahead of that block.
    const auto setText = [&](const TextRow& row) {
        RynkString text;
        if ((f->*row.get)(text))
            (finish->*row.set)(HostText(text));
        else if (const String* attribute = attributes.Find(String(row.key)))
        {
            // Taken from the attribute as written, before ScaleNumberText produces a new text. The
            // maximum is kept, so texts with 1 and 3 decimals leave 3.
            if (row.measured)
                precision = std::max(precision, DecimalsOf(*attribute));
            (finish->*row.set)(ScaleNumberText(*attribute, factor));
        }
    };
    setText({&Finish::getMachiningAllowance, &Target::SetMachiningAllowance, "MachiningAllowance", true});

    // Deltas come from the toolkit as numbers, not texts, so they need a row type of their own
    // with a second name for storing the attribute.
    struct DeltaRow
    {
        int (Finish::*get)(double&) const;
        Result (Target::*set)(const double&);
        const char* key;
        const char* xml;
    };
    const DeltaRow deltas[] = {{&Finish::getUpperDelta, &Target::SetUpperDelta, "UpperDelta", "upperDelta"},
                               {&Finish::getLowerDelta, &Target::SetLowerDelta, "LowerDelta", "lowerDelta"}};
    for (const DeltaRow& row : deltas)
    {
        double delta = 0.0;
        // A toolkit delta is converted here: with a factor of 25.4, 0.5 becomes 12.7. An attribute
        // delta stays text and is stored under its xml name without being parsed.
        if ((f->*row.get)(delta))
            (finish->*row.set)(delta * factor);
        else if (const String* text = attributes.Find(String(row.key)))
            finish->SetAttributeValue(String(row.xml), *text);
    }

    const TextRow measured[] = {
        {&Finish::getRoughness, &Target::SetRoughness, "Roughness", true},
        {&Finish::getMaxRoughness, &Target::SetMaxRoughness, "MaxRoughness", true},
        {&Finish::getMinRoughness, &Target::SetMinRoughness, "MinRoughness", true},
        {&Finish::getRoughnessSpacing, &Target::SetRoughnessSpacing, "RoughnessSpacing", true},
        {&Finish::getRoughnessCutoff, &Target::SetRoughnessCutoff, "RoughnessCutoff", true},
        {&Finish::getWavinessHeight, &Target::SetWavinessHeight, "WavinessHeight", true},
        {&Finish::getWavinessSpacing, &Target::SetWavinessSpacing, "WavinessSpacing", true}};
    for (const TextRow& row : measured)
        setText(row);

    double xyz[3] = {0.0, 0.0, 0.0};
    if (f->getDirection(xyz))
        finish->SetDirection(varnel_api::Vector(xyz[0], xyz[1], xyz[2]));
    else if (const String* text = attributes.Find(String("Direction")))
    {
        // All three numbers must be read before the direction is set: "0,0,1" is accepted, while
        // "0,1" reads two and is ignored. A direction carries no length unit, so the factor is not
        // applied.
        if (std::sscanf(text->ToUTF8().c_str(), "%lf,%lf,%lf", &xyz[0], &xyz[1], &xyz[2]) == 3)
            finish->SetDirection(varnel_api::Vector(xyz[0], xyz[1], xyz[2]));
    }

    // These rows are not measured: an attribute text is still scaled, but its decimals do not
    // raise the display precision.
    const TextRow scaled[] = {{&Finish::getRoughness2, &Target::SetRoughness2, "Roughness2", false},
                              {&Finish::getMaxRoughness2, &Target::SetMaxRoughness2, "MaxRoughness2", false},
                              {&Finish::getMinRoughness2, &Target::SetMinRoughness2, "MinRoughness2", false}};
    for (const TextRow& row : scaled)
        setText(row);
    // The third roughness comes from the toolkit alone; no attribute is looked up for it.
    RynkString third;
    if (f->getRoughness3(third))
        finish->SetRoughness3(HostText(third));

    RynkPMIText* process = nullptr;
    if (f->getProcessText(process) && process)
    {
        // Tested before AddProcessText, which creates the target, so a process text without items
        // leaves no empty element behind.
        if (TextHasItems(process))
            ConvertPMIText(process, finish->AddProcessText(), false);
    }
    else if (const String* count = attributes.Find(String("ProcessText_NumTextItems")))
    {
        precision = std::max(precision, DecimalsOf(*count));
        // A count of zero skips the call, again so that no empty process text is created.
        if (const int items = AttributeCount(attributes, String("ProcessText_NumTextItems")))
            AddAttributeItems(attributes, String("ProcessText_Item_"), items, finish->AddProcessText());
    }

    // Apart from precision, these settings have no attribute fallback; what the toolkit does not
    // report stays unset.
    if (display)
    {
        // The toolkit's precision wins whenever it is reported. Otherwise the one gathered from
        // attribute texts is used, and 0 there means none was found, so nothing is written.
        if (f->getPrecision(value))
            display->SetPrecision(value);
        else if (precision > 0)
            display->SetPrecision(precision);
        // Unlike AllAround, a reported 0 is written as an explicit false here, and so it is for
        // the other yes/no settings that have no extra test for a non-zero value.
        if (f->getBottomExtensionLine(value))
            out.Merge(display->SetBottomExtensionLine(value != 0));
        if (f->getToleranceDisplay(value))
        {
            const auto tolerance = MapDimensionToleranceDisplay(value);
            if (!tolerance.IsUnset())
                display->SetToleranceDisplay(tolerance);
        }
        if (f->getToleranceLeadingZero(value))
            out.Merge(display->SetToleranceLeadingZero(value != 0));
        if (f->getToleranceTrailingZero(value))
            out.Merge(display->SetToleranceTrailingZero(value != 0));
        if (f->getZeroToleranceDisplay(value))
        {
            using namespace varnel60;
            // Codes 0 to 3 by list position, as in StandardOf; an unmapped code leaves the setting
            // unset.
            const auto zero = Pick<eAnn3DDimensionZeroToleranceDisplay>(
                value, {&eAnn3DDimensionZeroToleranceDisplayDisplayZero, &eAnn3DDimensionZeroToleranceDisplayBlank,
                        &eAnn3DDimensionZeroToleranceDisplaySuppressTrailingZero,
                        &eAnn3DDimensionZeroToleranceDisplayOmit});
            if (!zero.IsUnset())
                out.Merge(display->SetZeroToleranceDisplay(zero));
        }
        if (f->getInvertText(value))
            out.Merge(display->SetInvertText(value != 0));
        int single = -1;
        if (f->getSingleLine(single))
            out.Merge(display->SetSingleLine(single != 0));
        if (f->getInvertSymbol(value) && value != 0)
            out.Merge(display->SetInvertSymbol(true));
        if (f->getParenthesis(value))
        {
            using namespace varnel60;
            const auto parenthesis = Pick<eAnn3DParenthesisEnum>(
                value, {&eAnn3DParenthesisEnumNone, &eAnn3DParenthesisEnumLeft, &eAnn3DParenthesisEnumRight,
                        &eAnn3DParenthesisEnumBoth});
            if (!parenthesis.IsUnset())
                out.Merge(display->SetParenthesis(parenthesis));
        }
    }
    // Belongs to the finish itself, so it is set outside the display block and is converted even
    // when no display was passed.
    if (f->getAllAroundLeader(value) && value != 0)
        finish->SetAllAroundLeader(true);
    RynkPMIText* lay = nullptr;
    if (f->getLayText(lay) && lay)
        ConvertPMIText(lay, finish->AddLayText(), false);
    int jis = 1;
    if (f->getJisSurfaceTexture(jis))
        finish->SetJisSurfaceTexture(static_cast<int>(static_cast<unsigned>(jis)));
    return out;
}

} // namespace rynadapter
