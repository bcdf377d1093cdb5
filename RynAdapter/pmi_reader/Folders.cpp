// A node's PMI folders and containers, and its model view lists: a folder of model views becomes a
// "viewSet" folder, the members of a folder or container (annotations, inner folders, references to
// geometry) an instance group of the node's view, and a list a model view list of the views and view sets
// it names.
#include "common/PMIAssociationCodes.h"
#include "common/StringConversions.h"
#include "pmi_reader/ModelViewSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Map;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// With a model view as the second reference, this code puts the view behind those the folder
// already holds; with a folder as the second reference, it marks a folder nested in another.
constexpr int kAppendModelView = 73;
// Puts the model view in front of those the folder already holds.
constexpr int kFirstModelView = 74;
// Takes effect only on the first association of a folder or container, where it gives the group
// the shared preferences that turn geometry display off.
constexpr int kDisplayPreferences = 19;

// Merges a host call's result, so that no failure of the calls is lost.
void Keep(Result& out, const Result& step)
{
    out.Merge(step);
}
} // namespace

// ConvertPMIFolders stores view set folders under this key and ConvertModelViewList looks them up
// by it, so both depend on one format. An entity named "A" with id 12 on node 3 gives "A_3_12".
String ViewSetKey(const RynkPMIEntity* entity, const RynkHierarchy* node)
{
    // An id stays -1 when its pointer is null, so the key is still well formed.
    int nodeId = -1, id = -1;
    if (node)
        node->getId(nodeId);
    if (entity)
        entity->getId(id);
    return EntityName(entity) + String::Format("_%d_%d", nodeId, id);
}

// Groups the node's association indices by the id of the first reference, keeping those whose
// first entity has the wanted type. If associations 0 and 2 start at folder 7 and association 1 at
// folder 9, the map holds 7 with {0, 2} and 9 with {1}.
void CollectAssociationsByType(IntArrayMap& out, RynkHierarchy* node, const RynkReferenceMap* map, int type)
{
    if (!node)
        return;
    int count = 0;
    node->numPMIAssociations(count);
    for (int i = 0; i < count; ++i)
    {
        // Declared inside the loop so that a type or id from the previous association cannot carry
        // over into this one.
        int associationType = -1, entityType = -1, id = -1;
        RynkPMIReference first, second;
        if (!node->getPMIAssociation(i, associationType, first, second, map))
            continue;
        first.getEntityType(entityType);
        first.getEntityId(id);
        // The index is stored, not the reference. ConvertPMIFolders asks the node for the
        // association again by that index, so the node's associations must not change in between.
        if (entityType == type)
            AppendToIntArrayMap(out, id, i);
    }
}

// Makes one host list for each model view list attribute of the node and ties it to the view. The
// views map must be filled beforehand, and ConvertPMIFolders must have run for view sets to be
// found. The caller's result is handed back as it came.
Result RYNReader::ConvertModelViewList(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                                       Map<RynkPMIModelView*, varnel60::ProductView*>& views)
{
    if (!node || !view || !Document)
        return out;
    int count = 0;
    node->numAttribs(RynkPMIModelViewList::classTypeID, count);
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        if (!node->getAttrib(RynkPMIModelViewList::classTypeID, i, attrib) || !attrib ||
            !attrib->isOfType(RynkPMIModelViewList::classTypeID))
            continue;
        auto* list = static_cast<RynkPMIModelViewList*>(attrib);
        // Only a count of 0 skips the list. One left at -1 passes the test, and the list is then
        // made with its name but without content.
        int members = -1;
        list->numMembers(members);
        if (members == 0)
            continue;
        auto* made = new varnel60::ModelViewList(Document);
        if (auto* associated = new varnel60::AssociatedFolder(view))
            associated->SetFolderURI(made);
        const String name = EntityName(list);
        if (!name.IsEmpty())
            made->SetName(name);
        // Any value other than 0 marks the list as current; on 0 or a failed call the property is
        // left unset.
        int current = 0;
        if (list->getCurrent(current) && current != 0)
            made->SetCurrent(1);
        for (int j = 0; j < members; ++j)
        {
            RynkPMIEntity* member = nullptr;
            if (!list->getMember(j, member) || !member)
                continue;
            Object* content = nullptr;
            if (member->isOfType(RynkPMIViewSet::classTypeID))
            {
                // The key takes the member's own name and id together with this node, so only a
                // view set stored for the same node matches.
                if (varnel60::Folder** folder = FoldersByKey ? FoldersByKey->Find(ViewSetKey(member, node)) : nullptr)
                    content = *folder;
            }
            else if (varnel60::ProductView** known =
                         member->isOfType(RynkPMIModelView::classTypeID)
                             ? views.Find(static_cast<RynkPMIModelView*>(member))
                             : nullptr)
                content = *known;
            // A member with no converted counterpart is left out, and the others keep their order.
            if (content)
                made->AddFolderContentURI(content);
        }
    }
    return out;
}

// Handles either the containers or the plain folders of a node in one call. Associations that lead
// to model views fill a "viewSet" folder and the others fill an instance group; one entity can end
// up with both. The group is hooked into the view only after all associations have been walked.
Result RYNReader::ConvertPMIFolders(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                                    Map<String, varnel60::ProductView*>& names, int entityType)
{
    // Whatever the caller had in the result is dropped here, even when a null argument ends the
    // call at once.
    out = Result();
    if (!node || !view || !Document)
        return out;
    // Any entity type other than the container type selects the plain folders.
    const bool containers = entityType == RynkPMIFolder::containerTypeID;
    IntArrayMap associations;
    CollectAssociationsByType(associations, node, AssociationReferences(node),
                              containers ? kContainerEntity : kFolderEntity);
    // Containers are folders of their own type; design groups and view sets are folders.
    int count = 0;
    node->numAttribs(RynkPMIFolder::classTypeID, count);
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        if (!node->getAttrib(RynkPMIFolder::classTypeID, i, attrib) || !attrib ||
            (attrib->isOfType(RynkPMIFolder::containerTypeID) == 1) != containers)
            continue;
        auto* entity = static_cast<RynkPMIEntity*>(attrib);
        const String key = ViewSetKey(entity, node);
        // Only entities that gave a view set are stored under the key, so this stops a second
        // "viewSet" folder but does not hold back an entity that gave just a group.
        if (varnel60::Folder** known = FoldersByKey ? FoldersByKey->Find(key) : nullptr)
            if (*known)
                continue;
        // Folder and group are both made on first need. Which of them is still null after the loop
        // decides where the entity is attached.
        varnel60::Folder* folder = nullptr;
        varnel60::GDEInstanceGroup* group = nullptr;
        Array<ReferenceTargets> targets;
        int id = -1;
        entity->getId(id);
        Array<int>** indices = associations.Find(id);
        // Here p is a position in this entity's own list, not an association index: with {4, 9}, p
        // = 0 reads association 4.
        for (std::size_t p = 0; indices && *indices && p < (*indices)->Count(); ++p)
        {
            int a = -1;
            RynkPMIReference first, second;
            if (!node->getPMIAssociation((**indices)[p], a, first, second,
                                         References()))
                continue;
            int t = 0, memberId = -1;
            second.getEntityType(t);
            second.getEntityId(memberId);
            if (t == kModelViewEntity)
            {
                if (a != kAppendModelView && a != kFirstModelView)
                    continue;
                // The id leads to the toolkit's model view, and that view's name leads to the
                // product view. A miss at either step leaves the view out.
                RynkPMIModelView** modelView = ModelViewsById ? ModelViewsById->Find(memberId) : nullptr;
                if (!modelView || !*modelView)
                    continue;
                varnel60::ProductView** productView = names.Find(EntityName(*modelView));
                if (!productView || !*productView)
                    continue;
                // Waiting for the first view that resolves means that an entity whose views are
                // all unknown leaves no empty folder behind.
                if (!folder)
                {
                    folder = new varnel60::Folder(Document);
                    const String name = EntityName(entity);
                    if (!name.IsEmpty())
                        Keep(out, folder->SetName(name));
                    Keep(out, folder->SetSubType(String("viewSet")));
                    if (auto* associated = new varnel60::AssociatedFolder(view))
                        Keep(out, associated->SetFolderURI(folder));
                    // From here on a later call skips this entity, and ConvertModelViewList can
                    // name the folder as a member.
                    if (FoldersByKey)
                        FoldersByKey->Add(key, folder);
                }
                if (a == kFirstModelView)
                {
                    // In front of the views the folder holds already.
                    Array<varnel_api::Handle> held;
                    // The handles are saved before the folder is emptied, then added back behind
                    // the new view: a folder holding A and B that receives C ends as C, A, B.
                    for (std::size_t k = 0; k < folder->NumberOfFolderContentURIs(); ++k)
                        held.Append(folder->GetFolderContentURI(k));
                    // Deleting the last entry each time keeps the index valid while the count
                    // shrinks.
                    while (folder->NumberOfFolderContentURIs() > 0)
                        folder->DeleteFolderContentURI(folder->NumberOfFolderContentURIs() - 1);
                    Keep(out, folder->AddFolderContentURI(*productView));
                    for (const varnel_api::Handle& handle : held)
                        Keep(out, folder->AddFolderContentURI(handle));
                }
                else
                    Keep(out, folder->AddFolderContentURI(*productView));
                continue;
            }
            // What GetContainerGroup reports stays out of the method's result; only a null group
            // matters to the steps below.
            Result ignored;
            if (t == kFolderEntity && a == kAppendModelView)
            {
                // A folder inside a folder: a member that instances the inner folder's group.
                GetContainerGroup(ignored, entity, group);
                RynkPMIEntity** inner = PMIEntitiesById ? PMIEntitiesById->Find(memberId) : nullptr;
                varnel60::GDEInstanceGroup* nested = nullptr;
                if (group && inner)
                    GetContainerGroup(ignored, *inner, nested);
                if (nested)
                    if (varnel60::GDEInstance* member = group->AddGDEInstance())
                        Keep(out, member->SetInstancedURI(nested));
                continue;
            }
            GetContainerGroup(ignored, entity, group);
            if (!group)
                continue;
            // Testing the position adds the preferences at most once per entity. The association's
            // member is still converted below.
            if (p == 0 && a == kDisplayPreferences)
            {
                // One preferences object serves every group that needs it. It is made on first use
                // and put in the document.
                if (!ContainerDisplayPreferences)
                {
                    ContainerDisplayPreferences = new varnel60::DisplayPreferences;
                    ContainerDisplayPreferences->SetDisplayGeometry(false);
                    Keep(out, Document->AddElement(ContainerDisplayPreferences));
                }
                Keep(out, group->AddPropertyURI(ContainerDisplayPreferences));
            }
            if (IsReferenceMemberType(t))
            {
                PrepareReference(second, node, References());
                varnel60::GDEInstance* member = group->AddGDEInstance();
                // A member that names nothing (a kind with no reference form, or one met before) goes.
                if (member && !ConvertPMIReference(entity, targets, member, node, view, second, a, 0))
                    group->DeleteGDEInstance(member);
                continue;
            }
            // A member of another node of this file is named by its path.
            PrepareReference(second, node, References());
            RynkHierarchy* target = nullptr;
            GetReferenceTargetNode(second, node, target);
            int targetId = -1;
            if (target)
                target->getId(targetId);
            // Target node 5, type 2 and id 31 give "5_2_31"; without a target node the first part
            // is -1.
            const String memberKey = String::Format("%d_%d_%d", targetId, t, memberId);
            // The member must already have been converted and stored under this key, otherwise it
            // is left out of the group.
            varnel60::GDEInstance** known = GDEInstancesByKey ? GDEInstancesByKey->Find(memberKey) : nullptr;
            if (!known || !*known || !(*known)->Is(varnelClassAnn3DInstance))
                continue;
            auto* original = varnel60::Ann3DInstance::Cast(*known);
            // The original stays where it is. The copy refers to the same display and the same
            // instanced object.
            auto* copy = new varnel60::Ann3DInstance;
            if (original->HasDisplayURI())
                Keep(out, copy->SetDisplayURI(original->GetDisplayURI()));
            if (original->HasInstancedURI())
                Keep(out, copy->SetInstancedURI(original->GetInstancedURI()));
            // The group owns the copy.
            const Result added = group->AddGDEInstance(copy);
            Keep(out, added);
            // The owner shows whether the group took the copy. If it did not, nothing else holds
            // the copy and it must be deleted here.
            if (copy->GetOwner() != group)
                delete copy;
        }
        // Reached, for example, by a folder that names nothing but model views.
        if (!group)
            continue;
        // A view set stands for its folder's members on the view; its group stays off the view.
        if (containers || !folder)
            Keep(out, view->AddGdeInstanceURI(group));
        if (containers)
        {
            int entityId = -1;
            entity->getId(entityId);
            // The key holds the node's address, so an entry has meaning only while that node
            // object exists. A group already stored under the key is kept.
            const String containerKey = String::Format("%p_%d", static_cast<void*>(node), entityId);
            if (!GDEInstanceGroupsByKey.Find(containerKey))
                GDEInstanceGroupsByKey.Add(containerKey, group);
            continue;
        }
        if (folder)
            continue;
        // This lookup goes by the entity's name alone, not by the key of ViewSetKey.
        Array<varnel60::ProductView*>** referring =
            ProductViewListsByKey ? ProductViewListsByKey->Find(EntityName(entity)) : nullptr;
        for (std::size_t k = 0; referring && *referring && k < (*referring)->Count(); ++k)
        {
            varnel60::ProductView* modelView = (**referring)[k];
            if (!modelView)
                continue;
            // Each product view in the list gets a reference to the same group, not a copy of it.
            if (varnel60::Occurrence* occurrence = RootOrNewOccurrence(modelView))
                Keep(out, occurrence->AddInstanceURI(group));
        }
    }
    return out;
}

} // namespace rynadapter
