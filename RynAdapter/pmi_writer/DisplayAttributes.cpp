// What every annotation display shares: visibility, unit, colours, layer, text placement, outline,
// attachment, text style, anchor and the default text format.
#include <cstdio>

#include "common/StringConversions.h"
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// The codes here also serve as the fallback in ConvertDisplayAttributes: 3 is the leader row and 8
// the no-leader row. A display whose type is set but has no row here gets no attachment type at
// all.
const CodeRow<eAnn3DAttachment> kAttachments[] = {
    {eAnn3DAttachmentAngularDimension, 0}, {eAnn3DAttachmentOnGeometry, 1},
    {eAnn3DAttachmentLinearDimension, 2},  {eAnn3DAttachmentLeader, 3},
    {eAnn3DAttachmentStacked, 4},          {eAnn3DAttachmentOrdinateDimension, 5},
    {eAnn3DAttachmentRadialDimension, 6},  {eAnn3DAttachmentDiametralDimension, 7},
    {eAnn3DAttachmentNoLeader, 8},         {eAnn3DAttachmentStackedLeft, 9},
    {eAnn3DAttachmentStackedRight, 10},
};

// Pairs a part-unit constant with the text the entity stores. The text is a string literal, so a
// row owns nothing.
struct UnitRow
{
    // A reference, so the constant is read when a row is compared and not while the table is
    // built, which keeps the table independent of the order in which static objects are
    // initialised.
    const ePreferredPartUnitsType& units;
    const char* text;
};
const UnitRow kUnits[] = {{ePreferredPartUnitsTypeMetres, "meters"},
                          {ePreferredPartUnitsTypeMillimetres, "millimeters"},
                          {ePreferredPartUnitsTypeInches, "inches"}};

// A colour read over white into its text; the read's result.
Result ReadColour(Result read, const Array<double>& values, char (&text)[RYNPMIWriterNew::kColourTextSize])
{
    // The read is evaluated as an argument, so values is already filled when this line runs.
    // Components that the array lacks become 1.0: a lone 0.5 gives "0x00ffff7f". The text is
    // written even after a failed read, so callers must check the result before they use it.
    RYNPMIWriterNew::FormatColour(values, 1.0, text);
    return read;
}
} // namespace

namespace
{
// The prefix's text, nothing for an unset prefix.
String Prefix(const UnitComponent* component)
{
    // Both an absent prefix and one whose text is "unset" yield an empty string, so callers can
    // put the prefix in front of a name without testing it.
    if (!component->HasPrefix())
        return String();
    const String text = component->GetPrefix().ToString();
    return text == String("unset") ? String() : text;
}
} // namespace

// Builds the name from the first component alone: a metre component wins over a general one, so a
// prefix reading "milli" gives "millimeters". False means that the object is null, is not a unit
// or has neither kind of component, and name is then untouched.
bool RYNPMIWriterNew::UnitName(Object* unitObject, String& name)
{
    if (!unitObject || !unitObject->Is(varnelClassUnit))
        return false;
    const Unit* unit = Unit::Cast(unitObject);
    if (unit->NumberOfMetres() > 0)
    {
        name = Prefix(unit->GetMetre(0)) + String("meters");
        return true;
    }
    if (unit->NumberOfGeneralUnits() == 0)
        return false;
    const GeneralUnitComponent* general = unit->GetGeneralUnit(0);
    // A general component without a name still counts as success, and the name is then just the
    // prefix, possibly empty.
    name = Prefix(general) + (general->HasName() ? general->GetName() : String());
    return true;
}

// Writes mostly what differs from an absent value, so many attributes are skipped when they hold
// their default. Lengths and positions are multiplied by the units factor, directions are not. A
// null display or entity gives an untouched result and no output.
Result RYNPMIWriterNew::ConvertDisplayAttributes(Ann3DDisplay* display, RynkPMIAnnotation* entity)
{
    Result result;
    if (!display || !entity)
        return result;
    const double S = UnitsFactor();
    // Hidden state is written twice, as a property and as the entity's own flag; a visible display
    // writes neither.
    if (display->HasBlanked() && display->GetBlanked())
    {
        entity->addAttrProperty(RynkString("RYNTK MULTICAD VISIBILITY"), RynkString("FALSE"), 1);
        entity->setBlanked(1);
    }
    RynkString text;
    if (display->HasUnits())
        for (const UnitRow& row : kUnits)
            if (row.units == display->GetUnits())
                entity->setUnit(RynkString(row.text));
    String unitName;
    // Runs after the enum lookup on purpose of precedence: a unit that resolves to a name replaces
    // the text set from kUnits, and one that does not resolve leaves that text standing.
    if (display->HasUnitURI() && UnitName(display->ResolveUnitURI(), unitName) && ToToolkit(unitName, text))
        entity->setUnit(text);
    char colour[kColourTextSize];
    if (display->HasSymbolColour())
    {
        // Starts as opaque white, so whatever the read does not overwrite stays at 1.
        Array<double> values{1, 1, 1, 1};
        result.Merge(ReadColour(display->GetSymbolColour(values), values, colour));
        if (result.Ok())
            entity->setSymbolColour(RynkString(colour));
    }
    if (display->HasLayer())
        entity->addAttrProperty(RynkString("Layer"), RynkString(String::Format("%d", display->GetLayer()).Data()), 0);

    // The explicit text origin comes first, then the origin of the display plane, then zero. The
    // choice is made before scaling, so S is applied once whichever source is used.
    Vector origin(0, 0, 0);
    if (display->HasTextOrigin())
        origin = display->GetTextOrigin();
    else if (const SurfacePosition* plane = display->GetDisplayPlane())
        origin = plane->GetOrigin();
    SetVectorOf(entity, &RynkPMIAnnotation::setTextOrigin, origin * S);
    SetVectorOf(entity, &RynkPMIAnnotation::setTextDirection,
              display->HasTextDirection() ? display->GetTextDirection() : Vector(1, 0, 0));

    // The object behind the URI is checked for its class before the cast, and the outline is added
    // to the entity only after that check, so a wrong reference leaves no empty outline behind.
    Object* outline = display->HasOutlineURI() ? display->ResolveOutlineURI() : nullptr;
    if (outline && outline->Is(varnelClassAnnotationOutline))
        if (RynkPMIAnnotationOutline* made = entity->addOutline())
            ConvertOutline(AnnotationOutline::Cast(outline), made);

    int code = 0;
    // Without a stated type the leaders decide: one or more gives 3 (leader), none gives 8 (no
    // leader).
    if (!display->HasAttachmentType() || display->GetAttachmentType().IsUnset())
        entity->setAttachmentType(display->NumberOfLeaders() > 0 ? 3 : 8);
    else if (FindCode(kAttachments, display->GetAttachmentType(), code))
        entity->setAttachmentType(code);

    RynkPMITextStyle* style = nullptr;
    // A style the entity already holds is reused, so the height, colour and remaining text
    // attributes below all end up in one style.
    if (!entity->getTextStyle(style) || !style)
        style = entity->addTextStyle();
    // A default-constructed value stands for a missing underline, so ConvertTextStyle can be
    // called the same way in both cases.
    const eTextUnderlineType underline = display->HasUnderline() ? display->GetUnderline() : eTextUnderlineType();
    if (display->HasTextHeight())
    {
        const double h = display->GetTextHeight() * S;
        // The check comes before the cast because converting a double outside float's range is
        // undefined. A height that does not fit is reported, while zero or a negative height is
        // just left out.
        if (!FitsFloat(h))
            result.AddError(518, 1, String("A display text height that does not fit a float is not written"));
        else if (h > 0)
        {
            const float height = static_cast<float>(h);
            style->setTextHeight(height);
            entity->setVisualTextHeight(height);
        }
    }
    if (display->HasTextColour())
    {
        Array<double> values{1, 1, 1, 1};
        result.Merge(ReadColour(display->GetTextColour(values), values, colour));
        if (result.Ok())
        {
            entity->addAttrProperty(RynkString("PMITextForegroundColor"), RynkString(colour), 1);
            style->setTextColour(RynkString(colour));
        }
    }
    ConvertTextStyle(display, style, StyleOf::Display, underline, result);

    if (display->HasFlag() && display->GetFlag() != 0)
        entity->setFlag(display->GetFlag());
    // Top left has code 0 in the anchor table and is left out, as are absent and unset anchors.
    if (display->HasOriginAnchor() && !display->GetOriginAnchor().IsUnset() &&
        display->GetOriginAnchor() != eAnn3DOriginAnchorEnumTopLeft)
    {
        // The variable may still hold the attachment code from above, so it is cleared before the
        // anchor lookup.
        code = 0;
        GetOriginAnchorCode(display->GetOriginAnchor(), code);
        entity->setOriginAnchor(code);
    }
    // The import takes a missing pan-zoom as 0, so a display that pans and zooms says so.
    if (display->HasPanZoom())
        entity->setPanZoom(display->GetPanZoom() ? 1 : 0);
    // Just a true comma flag and, below, just a false prime flag are written; the opposite values
    // leave the entity as it is.
    if (display->HasCommaAsDecimal() && display->GetCommaAsDecimal())
        entity->setCommaAsDecimal(1);
    if (display->HasPrime() && !display->GetPrime())
        entity->setPrime(0);
    if (display->HasTextRotationPoint())
        SetVectorOf(entity, &RynkPMIAnnotation::setTextRotationPoint, display->GetTextRotationPoint() * S);
    // Of several text formats the first alone is converted.
    if (display->NumberOfTextFormats() > 0)
        if (RynkPMITextFormat* format = entity->addTextFormat())
            ConvertTextFormat(display->GetTextFormat(0), format);
    return result;
}

} // namespace rynadapter
