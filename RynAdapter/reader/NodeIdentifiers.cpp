/*
 * Builds the identifying label of a toolkit node and holds small helpers that tie views,
 * references and validation properties to their owners. MakeApplicationRef calls CadidName, which
 * composes the label in the member LabelBuffer and returns 1 when it can be used; the next call
 * overwrites that buffer, so the label has to be read straight after. Nodes and views are paired
 * through NodeViewMap: a view must be registered before it can be found, and a node without an
 * entry gives null.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "common/StringConversions.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkInfo.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::String;

// Returns 1 with the label in LabelBuffer. It returns 0 for a null node or one that is neither an
// assembly nor a part, and LabelBuffer then still holds the label of an earlier node.
int RYNReader::CadidName(RynkHierarchy* node)
{
    if (!node)
        return 0;
    // For an instance, only the suffix comes from the node it places; the name, version and id
    // below are the instance's own.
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
    int versionNumber = 0, id = 0;
    node->getVersion(versionNumber);
    if (node->getId(id) != 1)
        id = 0;
    // What follows the name and its counter: "<suffix>;<version>;<id>:", widened as it is copied.
    char version[16], identifier[16];
    // The longest int, -2147483648, takes 11 characters, so 16 are enough. to_chars writes no
    // terminator, which is why the end pointers are kept.
    const char* const versionEnd = std::to_chars(version, version + sizeof version, versionNumber).ptr;
    const char* const identifierEnd = std::to_chars(identifier, identifier + sizeof identifier, id).ptr;
    const std::size_t suffixLength = std::strlen(suffix);
    // Every node gets one, kept in the document: written in place into a buffer kept from node to node,
    // so that a label costs no allocation of its own before its value is made.
    const auto labelOf = [&](const char* counter, std::size_t counterLength)
    {
        const std::u16string& name = NameBuffer.units();
        // The 3 extra units are the two semicolons and the colon. The resize has to come before
        // the write pointer is taken, as it can move the buffer.
        LabelBuffer.resize(name.size() + counterLength + suffixLength +
                           static_cast<std::size_t>(versionEnd - version) +
                           static_cast<std::size_t>(identifierEnd - identifier) + 3);
        char16_t* at = std::copy(name.begin(), name.end(), &LabelBuffer[0]);
        at = std::copy(counter, counter + counterLength, at);
        at = std::copy(suffix, suffix + suffixLength, at);
        *at++ = u';';
        at = std::copy(static_cast<const char*>(version), versionEnd, at);
        *at++ = u';';
        at = std::copy(static_cast<const char*>(identifier), identifierEnd, at);
        *at = u':';
    };
    labelOf("", 0);
    if (!EnsureUniqueNames)
        return 1;
    if (!UniqueNameMap)
        UniqueNameMap = new std::unordered_map<std::u16string, String>;
    // The plug-in's new gives null when memory runs out: the label stays as made.
    if (!UniqueNameMap)
        return 1;
    // Case-insensitive uniqueness: a label already handed out exactly as it is stays, any other label
    // that differs from it only in case gets the first free counter.
    for (int n = 1;; ++n)
    {
        // The key is the label in lower case, the value is the label as handed out. After
        // Bolt.part;1;0: the label BOLT.part;1;0: meets the same key with another value and
        // becomes BOLT(1).part;1;0:. A second BOLT follows the same steps, finds its own stored
        // label and gets the same result.
        const String candidate(LabelBuffer.data(), LabelBuffer.size());
        const auto [stored, added] = UniqueNameMap->try_emplace(candidate.LowerCase().Str(), candidate);
        if (added || stored->second == candidate)
            return 1;
        char counter[16];
        const int length = std::snprintf(counter, sizeof counter, "(%d)", n);
        labelOf(counter, static_cast<std::size_t>(length));
    }
}

void RYNReader::MakeApplicationRef(RynkHierarchy* node, varnel60::ApplicationRef*& out)
{
    // Null on return means that the node has no label or that memory ran out.
    out = nullptr;
    if (CadidName(node) != 1)
        return;
    out = new varnel60::ApplicationRef();
    if (!out)
        return;
    // Both texts go straight into their values: the setters would make a text of each first.
    static const char16_t application[] = u"RYNAdapter";
    // The size less one leaves out the terminating zero of the array.
    out->StoreValue(varnel60::ApplicationRef::f_Application,
                    varnel_api::FieldValue(varnel_api::TextValue(application, std::size(application) - 1)));
    out->StoreValue(varnel60::ApplicationRef::f_Label,
                    varnel_api::FieldValue(varnel_api::TextValue(LabelBuffer.data(), LabelBuffer.size())));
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
    // The reference of a GDEInstance goes back as added, with neither type nor origin set.
    if (!reference || owner->Is(varnelClassGDEInstance))
        return reference;
    // A code without a branch stays Associated, and so does 99 while SupportReasonCode99 is off;
    // 79 gives Component.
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
    // The link runs both ways: the property names its owner, and a view or annotation instance
    // also lists the property. Any other owner is named by the property only.
    property->SetOwnerURI(varnel_api::ObjectHandle(owner));
    if (owner->Is(varnelClassProductRevisionView))
        varnel60::StructureRevisionView::Cast(owner)->AddPropertyURI(varnel_api::ObjectHandle(property));
    else if (owner->IsSubClass(varnelClassAnn3DInstance))
        varnel60::StructureUsage::Cast(owner)->AddPropertyURI(varnel_api::ObjectHandle(property));
}

// Looks the target up first and resolves only when nothing is found, so a reference already
// resolved is not resolved again. With a null node no resolve is tried.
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
