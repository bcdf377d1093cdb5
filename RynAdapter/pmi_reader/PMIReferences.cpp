// One toolkit PMI reference into a GDE reference of its owner: relationship, origin, the instances along
// the reference, and a location reference to the target the reference names.
#include "common/LocationEscaping.h"
#include "common/StringConversions.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::String;

namespace
{
// What a reference's entity type names.
String TargetKind(int type)
{
    switch (type)
    {
    case 19:
    case 26:
    case 28:
    case 29:
        return String("referenceGeometry");
    case 20:
    case 34:
    case 35:
    case 36:
    case 38:
    case 40:
    case 41:
    case 42:
    case 99:
        return String("pmi");
    case 27:
    case 52:
        return String("wire");
    case 48:
        return String("edge");
    case 49:
        return String("face");
    case 50:
        return String("vertex");
    case 102:
        return String("body");
    case 55:
        return String("part");
    case 98:
        return String("modelview");
    case 100:
        return String("container");
    case 101:
        return String("feature");
    default:
        return String();
    }
}
} // namespace

varnel60::GDEReference* RYNReader::ConvertPMIReference(RynkPMIEntity* entity, Array<ReferenceTargets>& done,
                                                       Object* owner, RynkHierarchy* node,
                                                       varnel60::ProductRevisionView*,
                                                       const RynkPMIReference& reference, int relationshipCode,
                                                       int originFlag)
{
    if (!owner)
        return nullptr;
    RynkHierarchy* target = nullptr;
    GetReferenceTargetNode(reference, node, target);
    int targetId = -1;
    if (target)
        target->getId(targetId);
    int id = -1, type = -1, links = 0;
    reference.getEntityId(id);
    reference.getEntityType(type);
    reference.numLinks(links);
    String path;
    if (links > 0)
    {
        RynkString text;
        reference.getPath(text);
        ToVARNELString(text, path);
    }
    ReferenceTargets record(id, type, relationshipCode, originFlag, path);
    for (const ReferenceTargets& known : done)
        if (known == record)
            return nullptr;
    done.Append(record);

    const String kind = TargetKind(type);
    String partName;
    bool named = false;
    if (target)
    {
        RynkString name;
        target->getName(name);
        ToVARNELString(name, partName);
        named = true;
    }
    else if (NodeNamesById)
        if (String* known = NodeNamesById->Find(targetId))
        {
            partName = *known;
            named = true;
        }
    const String partStep =
        named ? String("part[@name='") + EscapeLocationValue(partName) + String("']") : String();

    if (kind == String("modelview"))
        return nullptr;
    if (kind == String("feature"))
    {
        if (MessageHandler* handler = GetMessageHandler())
            handler->Warning(RYNA_UNHANDLED_DATA_TYPE, "Unhandled destinationEntityType for Reference");
        return nullptr;
    }
    // TODO(PMI import): annotations, reference geometry and containers as targets (the same-document
    // forms and the pending maps), the DOV forms and the leaders.
    if (kind.IsEmpty() || kind == String("pmi") || kind == String("referenceGeometry") ||
        kind == String("container"))
        return nullptr;

    const String prefix("#VARNEL(RYN-doc/");
    const String suffix = kind + String("[@ID='");
    varnel60::GDEReference* gde = AddGDEReference(owner, relationshipCode, originFlag);
    if (!gde)
        return nullptr;

    varnel60::ExternalReference* context = nullptr;
    if (!target)
    {
        if (!path.IsEmpty())
        {
            if (varnel60::ExternalReference** known = ExternalReferencesByKey.Find(path))
                context = *known;
            else if (Document)
            {
                context = Document->AddExternalReference();
                context->SetNGID(path);
                ExternalReferencesByKey.Add(path, context);
            }
        }
    }
    else if (target == node)
    {
        varnel60::Instance** instance = NodeInstanceMap.Find(node);
        if (owner->IsSubClass(varnelClassAnn3DInstance) && instance)
            gde->AddPathURI(varnel_api::ObjectHandle(*instance));
    }
    else
    {
        Array<varnel60::Instance*> linked;
        varnel60::Representation* last = nullptr;
        CollectReferenceInstances(reference, linked, last);
        RynkHierarchy* above = GetReferenceLinkNode(reference, 0);
        if (above && above != node)
            above = above->getParent();
        // The instances of the levels between the node and the first link, outermost first.
        Array<varnel60::Instance*> between;
        for (RynkHierarchy* level = above; level && level != node; level = level->getParent())
        {
            varnel60::Instance** instance = NodeInstanceMap.Find(level);
            if (instance)
                between.Append(*instance);
            else if (!NodeRepresentationMap.Find(level) && InstanceGraph)
            {
                // Owned by the instance graph, so that the path stays in the document.
                varnel60::Instance* made = InstanceGraph->AddInstance();
                NodeInstanceMap.Add(level, made);
                between.Append(made);
            }
        }
        for (std::size_t i = between.Count(); i-- > 0;)
            gde->AddPathURI(varnel_api::ObjectHandle(between[i]));
        for (varnel60::Instance* instance : linked)
            gde->AddPathURI(varnel_api::ObjectHandle(instance));
    }

    // TODO(PMI import): a target part whose first representation is a B-rep or RYN one gets a
    // representation-entity target; until then the location keeps its part step.
    String text = prefix + partStep;
    if (kind == String("part"))
        text += String("/type[@name='RYN'])");
    else
    {
        if (!partStep.IsEmpty())
            text += String("/");
        text += suffix + String::Format("%d", id) + String("'])");
    }
    varnel60::LocatorRef* locator = gde->AddEntityRef();
    locator->SetLocationURI(text);
    locator->SetType(varnel60::eLocatorRefFormatTypeVARNELPointer);
    if (context)
        locator->SetContextURI(varnel_api::ObjectHandle(context));
    AttachLeaderReferences(entity, reference, owner, gde, false);
    return gde;
}

} // namespace rynadapter
