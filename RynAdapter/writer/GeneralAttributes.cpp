// General attributes of annotations, reference geometry and features onto their toolkit entities.
#include "writer/RYNWriter.h"

#include "common/StringConversions.h"
#include "ryntk/RynkPMIKinds.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
constexpr int kMeasureCount = 84;
constexpr int kDataTypeCount = 12;

// The general attributes of an annotation, reference geometry or feature; null for any other entity (model
// views take theirs from the PMI writer).
RynkGeneralAttributes* ExportedAttributesOf(RynkEntity* entity)
{
    if (!entity || !entity->isOfSubType(RynkAttrib::classTypeID) || entity->isOfType(RynkPMIModelView::classTypeID))
        return nullptr;
    return rynkGeneralAttributes(static_cast<RynkAttrib*>(entity));
}

RynkString Toolkit(const String& text)
{
    return RynkString(text.Str());
}

// The exponent of a component: its own when it has one, else 1.
int ExponentOf(const varnel60::UnitComponent* component)
{
    return component->HasExponent() ? component->GetExponent() : 1;
}
} // namespace

void ToRynkMeasureEnum(const varnel60::eMeasureEnum& measure, int& code)
{
    code = -1;
    if (measure.GetValue() >= 0 && measure.GetValue() < kMeasureCount)
        code = measure.GetValue();
}

void ToRynkDataType(const varnel60::eUserValueDataType& type, int& code)
{
    code = 6;
    if (type.GetValue() >= 0 && type.GetValue() < kDataTypeCount)
        code = type.GetValue();
}

void RYNWriter::ConvertGeneralAttributeUnit(varnel60::Unit* unit, String& out)
{
    if (!unit)
        return;
    const varnel_api::Elements& elements = unit->GetElements();
    varnel_api::Array<varnel60::UnitComponent*> ordered;
    // With several components, those of non-negative exponent come first, each group in document order.
    for (int negative = 0; negative < 2; ++negative)
        for (Object* element : elements)
            if (auto* component = varnel60::UnitComponent::Cast(element))
                if (elements.Count() == 1 ? negative == 0 : (ExponentOf(component) < 0) == (negative == 1))
                    ordered.Append(component);
    for (varnel60::UnitComponent* component : ordered)
    {
        int exponent = ExponentOf(component);
        if (exponent < 0)
        {
            out += u'/';
            exponent = -exponent;
        }
        if (component->HasPrefix() && !component->GetPrefix().IsUnset())
            out += component->GetPrefix().ToString();
        if (component->Is(varnelClassGeneralUnitComponent))
            out += varnel60::GeneralUnitComponent::Cast(component)->GetName();
        else
            // The import reads a metre component back from "<prefix>meters".
            out += component->Is(varnelClassMetre) ? String("meters") : component->GetElementName() + String("s");
        if (component->HasExponent() && exponent != 1)
            out += String::Format("^%d", exponent);
        if (!component->Is(varnelClassGeneralUnitComponent))
            out = out.LowerCase();
    }
}

Result RYNWriter::ConvertGeneralAttribute(int, varnel60::GeneralAttribute* attribute, RynkEntity* entity)
{
    RynkGeneralAttributes* attributes = ExportedAttributesOf(entity);
    if (!attribute || !attributes || !attribute->HasName())
        return Result();
    String unit;
    if (attribute->HasUnitURI())
        if (auto* resolved = varnel60::Unit::Cast(attribute->ResolveUnitURI()))
            ConvertGeneralAttributeUnit(resolved, unit);
    int measure = -1, type = 6;
    ToRynkMeasureEnum(attribute->GetDimensionality(), measure);
    varnel60::UserList* list = attribute->GetValueList();
    // A list attribute carries its list's own type.
    ToRynkDataType(attribute->GetType() == varnel60::eUserValueDataTypeList && list ? list->GetType()
                                                                                    : attribute->GetType(),
                   type);
    // List values go to the attribute just added, at the index the entity gives it.
    int index = 0;
    attributes->numGeneralAttributes(index);
    attributes->addGeneralAttribute(Toolkit(attribute->GetName()), Toolkit(attribute->GetValue()), Toolkit(unit),
                                    Toolkit(attribute->GetCategory()), measure, type, attribute->GetEditable());
    if (list)
        for (varnel60::UserListElement* item : list->GetItems())
            attributes->addGeneralAttributeListValue(index, Toolkit(item->GetValue()));
    return Result();
}

} // namespace rynadapter
