/*
 * Copies an object with all it owns, depth first: each node is made by its class's create
 * function, then gets its owned children, plain field values, remaining elements and content text
 * in turn. A descendant that cannot be made or attached is left out and the copying goes on; null
 * comes back when the root cannot be made or the owner refuses it.
 */
#include "common/ObjectCopy.h"

#include <memory>

namespace rynadapter
{
using varnel_api::FieldKind;
using varnel_api::Object;

namespace
{
Object* CopyTree(const Object& source, int depth)
{
    // Documents nest a few levels; a bound keeps a hostile one from exhausting the stack.
    if (depth > 256 || !source.GetClass().create)
        return nullptr;
    std::unique_ptr<Object> copy(source.GetClass().create());
    if (!copy)
        return nullptr;
    for (const varnel_api::FieldInfo* field : varnel_api::Schema::Fields(source.GetClass()))
    {
        if (field->kind == FieldKind::Child || field->kind == FieldKind::List)
        {
            for (Object* child : source.ChildrenOf(*field))
                if (Object* made = CopyTree(*child, depth + 1))
                    if (!copy->Attach(made, field).Ok())
                        delete made;
            continue;
        }
        if (const varnel_api::FieldValue* value = source.FindValue(*field))
            copy->StoreValue(*field, *value);
    }
    // Elements with an owner field sit in a Child or List field and were copied above; here they
    // would come out twice.
    for (Object* element : source.GetElements())
        if (!element->GetOwnerField())
            if (Object* made = CopyTree(*element, depth + 1))
                if (!copy->AttachElement(made).Ok())
                    delete made;
    if (source.HasContent())
        copy->SetContentText(source.GetContentText());
    return copy.release();
}
} // namespace

Object* CopyObjectTree(const Object& source, Object* owner)
{
    Object* copy = CopyTree(source, 0);
    if (copy && owner && !owner->Attach(copy, nullptr).Ok())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

} // namespace rynadapter
