// Composite feature control frames: the host has no composite class, so each member becomes a frame of its
// own, either instanced separately and moved to its row of the stack, or instanced inside one group.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "config/ConfigOption.h"
#include "pmi_reader/AttributeValues.h"
#include "pmi_tess/PMITessFrame.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::ObjectHandle;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
constexpr int kCompositeFCF = 138;

// A separated member keeps only what is its own: the composite's drawn geometry goes, the leading member
// keeps its leaders without their curves (the strokes fit new ones), the others lose theirs. Then it moves
// to its row: the first n - 1 text heights up, each next one two lower.
void PlaceSeparatedMember(varnel60::Ann3DDisplay* display, bool lead, int k, int n)
{
    display->DeleteGeometries();
    if (lead)
    {
        for (varnel60::Ann3DLeader* leader : display->GetLeaders())
            if (leader)
                leader->DeleteCurve();
    }
    else
    {
        display->DeleteLeaders();
        display->SetAttachmentType(varnel60::eAnn3DAttachmentNoLeader);
    }
    const double f = static_cast<double>(n - 2 * k - 1);
    // The rows are as high as the frames draw them.
    const double h = PMITessFrame::TextHeightOf(*display);
    varnel60::SurfacePosition* plane = display->GetDisplayPlane();
    if (!plane)
        return;
    const Vector up = plane->GetZAxis() * plane->GetXAxis();
    const Vector shift = up * (h * f);
    plane->SetOrigin(plane->GetOrigin() + shift);
    if (display->HasTextOrigin())
        display->SetTextOrigin(display->GetTextOrigin() + shift);
}

using ReferenceList = Array<varnel60::GDEReference*>;
using WaitingLists = varnel_api::Map<String, ReferenceList*>;
// The lists of references waiting for the entity they name (which answers each when it is met), by the
// references of the instance found in them.
using WaitsOf = std::unordered_map<varnel60::GDEReference*, std::vector<ReferenceList*>>;

WaitsOf WaitsOfInstance(const varnel60::Ann3DInstance* instance, std::initializer_list<WaitingLists*> maps)
{
    WaitsOf out;
    std::unordered_set<varnel60::GDEReference*> own;
    for (varnel60::GDEReference* reference : instance->GetReferences())
        own.insert(reference);
    for (WaitingLists* map : maps)
        for (auto& [key, list] : *map)
            for (varnel60::GDEReference* waiting : *list)
                if (own.count(waiting))
                    out[waiting].push_back(list);
    return out;
}

// The member carries the leading member's associated references: wherever that one points, so do they,
// also once a reference still waiting for its entity is answered.
void CopyAssociatedReferences(varnel60::Ann3DInstance* from, varnel60::Ann3DInstance* to, const WaitsOf& waits)
{
    for (varnel60::GDEReference* reference : from->GetReferences())
    {
        if (!reference || reference->GetType() != varnel60::eGDERelationshipTypeAssociated)
            continue;
        varnel60::GDEReference* copy = to->AddReference();
        copy->SetType(varnel60::eGDERelationshipTypeAssociated);
        String text;
        if (reference->HasTargetURI() && reference->GetTargetURI(text).Ok())
            copy->SetTargetURI(text);
        if (varnel60::LocatorRef* locator = reference->GetEntityRef())
            if (varnel60::LocatorRef* made = copy->AddEntityRef())
                if (locator->GetLocationURI(text).Ok())
                    made->SetLocationURI(text);
        if (auto found = waits.find(reference); found != waits.end())
            for (ReferenceList* list : found->second)
                list->Append(copy);
    }
}
} // namespace

Result RYNReader::ConvertCompositeFeatureControlFrame(int, RynkHierarchy* node, RynkPMIEntity* entity,
                                                      varnel60::Ann3DInstanceGroup*& group,
                                                      varnel60::ProductRevisionView* view,
                                                      AssociationInfoMap& associations)
{
    Result out;
    if (!node || !entity || !entity->isOfType(kCompositeFCF) || !Document)
        return out;
    auto* composite = static_cast<RynkPMICompositeFeatureControlFrame*>(entity);
    RynkString rynkName;
    const String name = entity->getName(rynkName) ? HostText(rynkName) : String();
    int n = 0;
    composite->numFeatureControlFrames(n);
    int nodeId = -1, cadType = 0, id = -1;
    node->getId(nodeId);
    entity->getCadType(cadType);
    entity->getId(id);
    const String pmiKey = String::Format("%d_%d_%d", nodeId, cadType, id);
    auto* others = new Array<varnel60::Ann3DInstance*>;
    ConfigOption* option =
        m_options ? m_options->Find(String("adapters/RYN/import/SeparateCompositeFeatureControlFrames")) : nullptr;
    const bool separate = !(option && option->GetStringValue() == String("FALSE"));

    // The leading member is the first one delivered: it has the display (grouped) and the references.
    varnel60::Ann3DInstance* first = nullptr;
    bool leadMet = false;
    varnel60::Ann3DGroup* members = nullptr;
    varnel60::Ann3DInstance* groupInstance = nullptr;
    WaitsOf waits;
    for (int k = 0; k < n; ++k)
    {
        RynkPMIFeatureControlFrame* member = composite->getFeatureControlFrame(k);
        if (!member)
            continue;
        const bool lead = !leadMet;
        leadMet = true;
        auto* fcf = new varnel60::FeatureControlFrame();
        varnel60::FeatureControlFrameDisplay* display =
            separate || lead ? new varnel60::FeatureControlFrameDisplay() : nullptr;
        Document->AddAttribOwner(fcf);
        if (display)
            Document->AddAttribOwner(display);
        if (!group)
        {
            group = new varnel60::Ann3DInstanceGroup(InstanceGraph);
            if (view)
                view->AddGdeInstanceURI(ObjectHandle(group));
        }
        varnel60::Ann3DInstance* instance = nullptr;
        if (separate)
            instance = new varnel60::Ann3DInstance(group);
        else
        {
            if (!members)
            {
                members = new varnel60::Ann3DGroup(Document);
                groupInstance = new varnel60::Ann3DInstance(group);
                groupInstance->SetInstancedURI(members);
                members->SetName(name);
                members->SetSubType(String("compositeFCF"));
            }
            instance = new varnel60::Ann3DInstance(Document);
            members->AddGdeInstanceURI(ObjectHandle(instance));
        }
        instance->SetInstancedURI(fcf);
        if (display)
            (separate ? instance : groupInstance)->SetDisplayURI(display);
        if (GDEInstancesByKey)
        {
            varnel60::GDEInstance** known = GDEInstancesByKey->Find(pmiKey);
            if (!known || !*known)
                GDEInstancesByKey->Add(pmiKey, instance);
        }
        AddPMIIdentifier(instance, entity);

        GenericAttributeMap attributes;
        ValidationAttributeMap validation;
        BuildGenericAttributeMap(member, attributes, validation);
        ConvertAnnotationValidation(instance, member, validation);
        fcf->SetName(name);
        if (display)
        {
            // Each display starts as a copy of the whole composite's.
            out.Merge(ConvertVisualText(entity, display));
            out.Merge(ConvertAnnotationDisplay(entity, display, attributes, instance));
            if (separate)
                PlaceSeparatedMember(display, lead, k, n);
        }
        out.Merge(ConvertFeatureControlFrame(member, attributes, fcf, display));
        // Drawn after the fill, so that the strokes show the member's own frame.
        if (display && TessellateMember)
            TessellateMember(PMITessFrameContext(fcf, display));

        if (lead)
        {
            out.Merge(ConvertAnnotationReferences(node, entity, associations, separate ? instance : groupInstance));
            if (separate)
            {
                first = instance;
                if (n > 1)
                    waits = WaitsOfInstance(first, {&GDEReferencesByKey, &SecondGDEReferencesByKey});
            }
        }
        else if (separate && first)
        {
            others->Append(instance);
            CopyAssociatedReferences(first, instance, waits);
        }
    }
    // Only a separated leading member has others to bring along; nothing is kept under a null instance.
    if (first)
        AnnotationInstanceLists.Add(first, others);
    else
        delete others;
    return out;
}

} // namespace rynadapter
