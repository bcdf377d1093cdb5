/*
 * Adds hand-written convenience methods to the schema's classes, each built on their basic
 * accessors. They shorten common paths, such as from a structure to its parts and their
 * representations, or from a unit to a component with its prefix and exponent set.
 */
#include "varnel60/Schema.h"

namespace varnel60
{

varnel_api::Result Document::AddAttribOwner(varnel_api::Object* object)
{
    if (!object)
        return varnel_api::Result(1, varnel_api::String("no object to add"));
    // An object that already has an owner, whichever it is, stays where it is and this counts as
    // success; no move takes place.
    if (object->GetOwner())
        return varnel_api::Result();
    return AddElement(object);
}

ProductRevisionView* StructureDef::GetPart(std::size_t i) const
{
    // Looks at the first instance graph alone, whereas GetRepresentations goes through all of
    // them.
    InstanceGraph* graph = GetInstanceGraph(0);
    return graph ? graph->GetPart(i) : nullptr;
}

varnel_api::Array<Representation*> StructureDef::GetRepresentations() const
{
    varnel_api::Array<Representation*> out;
    for (InstanceGraph* graph : GetInstanceGraphs())
        for (ProductRevisionView* part : graph->GetParts())
            for (Representation* rep : part->GetRepresentations())
                out.Append(rep);
    return out;
}

varnel_api::Object* Representation::ResolveExternalRef(varnel_api::Result* result) const
{
    varnel_api::Object* target = ResolveExternalRefURI();
    // The error is added only if the caller passed a result; without one, a null return is the
    // only sign of failure.
    if (!target && result)
    {
        varnel_api::String text;
        GetExternalRefURI(text);
        result->AddError(1, 2,
                         varnel_api::String("the external reference '") + text +
                             varnel_api::String("' of a representation does not resolve"));
    }
    return target;
}

bool ProductRevisionView::IsAssembly() const
{
    return GetType() == ePartTypeAssembly;
}

namespace
{
template <typename T> T* WithPrefix(T* component, const eUnitPrefixType& prefix, int exponent)
{
    // A null component is passed through untouched, so the callers can wrap an Add call directly
    // and return what comes back.
    if (component)
    {
        component->SetPrefix(prefix);
        component->SetExponent(exponent);
    }
    return component;
}
} // namespace

Metre* Unit::AddMetre(const eUnitPrefixType& prefix, int exponent)
{
    return WithPrefix(AddMetre(), prefix, exponent);
}

Kilogram* Unit::AddKilogram(const eUnitPrefixType& prefix, int exponent)
{
    return WithPrefix(AddKilogram(), prefix, exponent);
}

GeneralUnitComponent* Unit::AddGeneralUnit(const varnel_api::String& name, const eUnitPrefixType& prefix,
                                           int exponent)
{
    GeneralUnitComponent* component = WithPrefix(AddGeneralUnit(), prefix, exponent);
    if (component)
        component->SetName(name);
    return component;
}

varnel_api::Result Bound::SetValues(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return SetValues(varnel_api::Array<double>{x1, y1, z1, x2, y2, z2});
}

Instance* InstanceGraph::ResolveRootInstanceRef(std::size_t i) const
{
    return Instance::Cast(ResolveRootRef(i));
}

namespace
{
varnel_api::String TargetId(const varnel_api::Object& o, const varnel_api::FieldInfo& field)
{
    varnel_api::String text;
    // Takes the first link of the field and drops its '#': "#id7" gives "id7". A missing link, or
    // one whose text does not start with '#', gives an empty string.
    if (!o.LinkText(field, 0, text).Ok() || !text.BeginsWith(varnel_api::String("#")))
        return varnel_api::String();
    return text.Substring(1);
}
} // namespace

varnel_api::String Ann3DLeader::GetReferenceId() const
{
    return TargetId(*this, f_ReferenceRef);
}
varnel_api::String Ann3DFCFDatumReference::GetDatumId() const
{
    return TargetId(*this, f_DatumRef);
}

} // namespace varnel60
