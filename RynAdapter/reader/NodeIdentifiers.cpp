#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/StringConversions.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkInfo.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::String;

int RYNReader::CadidName(RynkHierarchy* node, String& label)
{
    if (!node)
        return 0;
    const RynkHierarchy* kind = node;
    if (node->isOfType(RynkTypeId::Instance) == 1)
        kind = static_cast<RynkInstance*>(node)->getInstancedNode();
    const char* suffix = !kind                                       ? nullptr
                         : kind->isOfType(RynkTypeId::Assembly) == 1 ? ".asm"
                         : kind->isOfType(RynkTypeId::Part) == 1     ? ".part"
                                                                     : nullptr;
    if (!suffix)
    {
        RynkInfo::post(RynkInfo::Debug, "CadidName() found unknown node type\n");
        return 0;
    }
    node->getName(NameBuffer);
    const std::u16string& name = NameBuffer.units();
    int version = 0, id = 0;
    node->getVersion(version);
    if (node->getId(id) != 1)
        id = 0;
    // Every node gets one, kept in the document: made in one piece of its exact size, without a text per
    // part of it and without snprintf (which cost more than the rest of the label together).
    auto labelOf = [&](const char* counter, int counterLength)
    {
        char digits[2][16];
        const char* versionEnd = std::to_chars(digits[0], digits[0] + sizeof digits[0], version).ptr;
        const char* idEnd = std::to_chars(digits[1], digits[1] + sizeof digits[1], id).ptr;
        const std::size_t suffixLength = std::strlen(suffix);
        std::u16string text;
        text.reserve(name.size() + static_cast<std::size_t>(counterLength) + suffixLength +
                     static_cast<std::size_t>(versionEnd - digits[0]) + static_cast<std::size_t>(idEnd - digits[1]) +
                     3);
        text += name;
        // Widened one by one: an append of a narrow range would go through a wide copy of it.
        const auto widen = [&text](const char* from, const char* to)
        {
            for (; from != to; ++from)
                text += static_cast<char16_t>(*from);
        };
        widen(counter, counter + counterLength);
        widen(suffix, suffix + suffixLength);
        text += u';';
        widen(digits[0], versionEnd);
        text += u';';
        widen(digits[1], idEnd);
        text += u':';
        return String(std::move(text));
    };
    String candidate = labelOf("", 0);
    if (!EnsureUniqueNames)
    {
        label = std::move(candidate);
        return 1;
    }
    if (!UniqueNameMap)
    {
        UniqueNameMap = new std::unordered_map<std::u16string, String>;
        if (!UniqueNameMap)
        {
            label = candidate;
            return 1;
        }
    }
    // Case-insensitive uniqueness: a label already handed out exactly as it is stays, any other label
    // that differs from it only in case gets the first free counter.
    for (int n = 1;; ++n)
    {
        const auto [stored, added] = UniqueNameMap->try_emplace(candidate.LowerCase().Str(), candidate);
        if (added || stored->second == candidate)
            break;
        char counter[16];
        candidate = labelOf(counter, std::snprintf(counter, sizeof counter, "(%d)", n));
    }
    label = std::move(candidate);
    return 1;
}

void RYNReader::MakeApplicationRef(RynkHierarchy* node, varnel60::ApplicationRef*& out)
{
    out = nullptr;
    String label;
    if (CadidName(node, label) != 1)
        return;
    out = new varnel60::ApplicationRef();
    if (!out)
        return;
    static const String application("RYNAdapter");
    out->SetApplication(application);
    // Each node's label is its own: moved into the value, where the setter would copy it.
    out->StoreValue(varnel60::ApplicationRef::f_Label, varnel_api::FieldValue(std::move(label)));
}

void RYNReader::RegisterProductRevisionView(RynkHierarchy* node, varnel60::ProductRevisionView* view)
{
    NodeViewMap.Add(node, view);
}

varnel60::ProductRevisionView* RYNReader::FindProductRevisionView(RynkHierarchy* node) const
{
    varnel60::ProductRevisionView* const* view = NodeViewMap.Find(node);
    return view ? *view : nullptr;
}

varnel60::GDEReference* RYNReader::AddGDEReference(Object* owner, int relationshipCode, int originFlag)
{
    if (!owner)
        return nullptr;
    varnel60::GDEReference* reference = nullptr;
    if (owner->Is(varnelClassAnn3DIntersectionReference))
        reference = varnel60::Ann3DIntersectionReference::Cast(owner)->AddReference();
    else if (owner->Is(varnelClassSection))
        reference = varnel60::Section::Cast(owner)->AddReference();
    else if (owner->IsSubClass(varnelClassFeature))
        reference = varnel60::Feature::Cast(owner)->AddReference();
    else if (varnel60::StructureUsage* usage = varnel60::StructureUsage::Cast(owner))
        reference = usage->AddReference();
    if (!reference || owner->Is(varnelClassGDEInstance))
        return reference;
    varnel60::eGDERelationshipType type = varnel60::eGDERelationshipTypeAssociated;
    if (relationshipCode == 11)
        type = varnel60::eGDERelationshipTypeAttached;
    else if (relationshipCode == 78 || relationshipCode == 79)
        type = varnel60::eGDERelationshipTypeComponent;
    else if (relationshipCode == 99 && SupportReasonCode99)
        type = varnel60::eGDERelationshipTypeLinked;
    reference->SetType(type);
    if (originFlag != 0)
        reference->SetOrigin(1);
    return reference;
}

void AddValidationProperty(varnel60::ValidationPropertyGroup* group, varnel60::Property* property,
                           Object* owner)
{
    if (!group || !property)
        return;
    group->AddProperty(property);
    if (!owner)
        return;
    property->SetOwnerURI(varnel_api::ObjectHandle(owner));
    if (owner->Is(varnelClassProductRevisionView))
        varnel60::StructureRevisionView::Cast(owner)->AddPropertyURI(varnel_api::ObjectHandle(property));
    else if (owner->IsSubClass(varnelClassAnn3DInstance))
        varnel60::StructureUsage::Cast(owner)->AddPropertyURI(varnel_api::ObjectHandle(property));
}

RynkHierarchy* ResolveReferenceTargetNode(RynkReference& reference, RynkHierarchy* node, RynkHierarchy*& out,
                                          const RynkReferenceMap* map)
{
    out = nullptr;
    GetReferenceTargetNode(reference, node, out);
    if (!out && node)
    {
        reference.resolve(node, map);
        GetReferenceTargetNode(reference, node, out);
    }
    return out;
}

} // namespace rynadapter
