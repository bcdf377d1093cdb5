// The PMI a product revision view owns: its construction geometry, annotation instances and groups, its
// GDE instance groups (design groups and PMI containers), and the pruning of the associative-update types.
#include "common/PMIAssociationCodes.h"
#include "common/PMIClassNames.h"
#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Handle;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// The first four codes are keys into the owner's associative-update type set, which ConvertNodePMI
// prunes. The last two are used on folders: they tell the entity factory what to make, and
// kContainer also tests which kind an existing folder is.
constexpr int kModelView = 124;
constexpr int kModelViewList = 125;
constexpr int kViewSet = 128;
constexpr int kSection = 135;
constexpr int kDesignGroup = 127;
constexpr int kContainer = 229;
// Member codes of design groups and containers.
constexpr int kAnnotationMember = -1;
constexpr int kNestedGroupMember = 73;
constexpr int kShownReferenceMember = 14;
constexpr int kHiddenReferenceMember = 19;
// A container gives this one code to annotations, nested groups and references alike. A design
// group has a code for each kind, and two for references, depending on whether its display
// geometry is shown.
constexpr int kContainerMember = 40;

// The id itself is thrown away; the pruning in ConvertNodePMI needs just the yes or no.
bool HasId(Object* object)
{
    int id = -1;
    return RYNWriter::GetIdFromApplicationRef(object, id);
}

// A failed step leaves its object out; the node's other PMI still goes on.
void RecordFailure(Result& result, const Result& step, const char* what, Object* object)
{
    MergeAsWarnings(result, step);
    result.AddError(2, 2, String("The ") + String(what) + String(" ") + ObjectLabel(object) +
                              String(" is not converted"));
}
} // namespace

// Works in three steps that build on each other: the view's geometry and annotations, then its GDE
// instance groups, then the pruning of the associative-update types. Without a view or a type set
// the pruning is left out and the types stay as they are.
Result RYNPMIWriterNew::ConvertNodePMI()
{
    Result result;
    // Names match folders within one call only, so a group in another node with the same name does
    // not join a folder made here. FolderObjectMap and WrittenGroupMap are not cleared, as they
    // are keyed by object and folder.
    FolderNameMap.Clear();
    // This must come before the groups: it fills AnnotationViewMap and GroupViewMap, and a folder
    // member whose view or entity cannot be found there is skipped.
    result.Merge(ConvertPRVContents(m_view));
    if (m_view)
        for (std::size_t i = 0; i < m_view->NumberOfGdeInstanceURIs(); ++i)
        {
            Handle handle;
            result.Merge(m_view->GetGdeInstanceURI(i, handle));
            Object* object = varnel_api::HandleObject(handle);
            if (object && object->Is(varnelClassGDEInstanceGroup))
            {
                RynkPMIFolder* folder = nullptr;
                // With byObject false, a folder made for this group in another node is not taken
                // over. The folder handed back is not needed here.
                ConvertGDEInstanceGroup(GDEInstanceGroup::Cast(object), folder, true, false);
            }
        }

    // From here on types are only removed from the owner's set. What one node removes is not put
    // back here for the next one.
    RYNWriter::IdTypeMap* types = m_owner ? m_owner->GetAssociativeUpdateTypeSet() : nullptr;
    if (!types || !m_view)
        return result;
    if (types->Contains(kModelView))
    {
        RYNWriter::ObjectArray* views = nullptr;
        m_owner->GetModelViews(m_view, views);
        // A type stays when at least one object of it was found and none of those looked at lacks
        // an id. For example, three identified model views, one of them with an identified
        // section, give 3 and 1, and both types stay.
        int modelViews = 0, sections = 0;
        for (std::size_t i = 0; views && i < views->Count(); ++i)
        {
            Object* object = (*views)[i];
            if (!object || !object->Is(varnelClassProductView))
                continue;
            auto* view = ProductView::Cast(object);
            // Views of another usage neither count as model views nor cause a removal.
            if (!IsModelViewUsage(view->GetUsage()))
                continue;
            ++modelViews;
            const bool identified = HasId(view);
            // The section is looked at before the view's own id is judged, so the section of a
            // view that ends the loop is still counted.
            if (view->HasSectionURI())
                if (Object* section = view->ResolveSectionURI())
                {
                    ++sections;
                    if (!HasId(section))
                        types->Remove(kSection);
                }
            if (!identified)
            {
                types->Remove(kModelView);
                break;
            }
        }
        if (modelViews == 0)
            types->Remove(kModelView);
        if (sections == 0)
            types->Remove(kSection);
    }
    if (types->Contains(kViewSet) || types->Contains(kModelViewList))
    {
        // Only folders with an id are counted, and a single one without an id removes its type
        // whatever the count. Two identified view sets and no model view list give folders 2 and
        // lists 0, so only kModelViewList goes.
        int lists = 0, folders = 0;
        for (Object* element : m_view->GetElementsByClass(String("AssociatedFolder")))
        {
            // Once both types are gone, the remaining folders cannot change the outcome and need
            // not be resolved.
            if (!types->Contains(kViewSet) && !types->Contains(kModelViewList))
                break;
            Object* folder = AssociatedFolder::Cast(element)->ResolveFolderURI();
            if (!folder)
                continue;
            const bool list = folder->Is(varnelClassModelViewList);
            if (HasId(folder))
                ++(list ? lists : folders);
            else
                types->Remove(list ? kModelViewList : kViewSet);
        }
        // This can ask for a type that is already absent: the loop may have removed it, and one of
        // the two types is enough to get here.
        if (lists == 0)
            types->Remove(kModelViewList);
        if (folders == 0)
            types->Remove(kViewSet);
    }
    return result;
}

// Geometry comes first, then the GDE instances. Single annotation instances and annotation
// instance groups sit in the same list and are told apart by class; GDE instance groups are passed
// over, since ConvertNodePMI handles them once this is done.
Result RYNPMIWriterNew::ConvertPRVContents(ProductRevisionView* view)
{
    Result result;
    if (!view)
        return result;
    for (std::size_t i = 0; i < view->NumberOfGeometryURIs(); ++i)
    {
        Object* object = view->ResolveGeometryURI(i);
        if (!object || !object->Is(varnelClassConstructionGeometry))
            continue;
        // The list of made entities is not used here and ends with each turn of the loop.
        std::unique_ptr<Array<RynkPMIEntity*>> entities;
        const Result step = ConvertConstructionGeometry(ConstructionGeometry::Cast(object), entities);
        if (step.Ok())
            result.Merge(step);
        else
            RecordFailure(result, step, "construction geometry", object);
    }
    for (std::size_t i = 0; i < view->NumberOfGdeInstanceURIs(); ++i)
    {
        Object* object = view->ResolveGdeInstanceURI(i);
        if (!object)
            continue;
        if (object->IsSubClass(varnelClassAnn3DInstance))
        {
            RynkPMIEntity* entity = nullptr;
            const Result step = ConvertAnn3DInstance(Ann3DInstance::Cast(object), entity);
            if (step.Ok())
                result.Merge(step);
            else
                RecordFailure(result, step, "annotation instance", object);
        }
        else if (object->Is(varnelClassAnn3DInstanceGroup))
            result.Merge(ConvertAnn3DInstanceGroup(Ann3DInstanceGroup::Cast(object), view));
    }
    return result;
}

// Does two things for each structure usage in the group: it records which view shows the instanced
// object, and it converts the member if that is an annotation instance. A member that is no
// annotation instance is only recorded.
Result RYNPMIWriterNew::ConvertAnn3DInstanceGroup(Ann3DInstanceGroup* group, ProductRevisionView* view)
{
    Result result;
    if (!group)
        return result;
    for (std::size_t i = 0; i < group->NumberOfGDEInstances(); ++i)
    {
        GDEInstance* member = group->GetGDEInstance(i);
        if (!member || !member->IsSubClass(varnelClassStructureUsage))
            continue;
        auto* usage = StructureUsage::Cast(member);
        Object* object = usage->ResolveInstancedURI();
        Result step;
        RynkPMIEntity* entity = nullptr;
        if (object && object->Is(varnelClassAnn3DGroup))
        {
            // The view is recorded whether or not the conversion succeeds. A folder later needs
            // both a view and an entity, so a view alone does not make the group a member.
            GroupViewMap.Add(Ann3DGroup::Cast(object), view);
            if (member->IsSubClass(varnelClassAnn3DInstance))
                step = ConvertCompositeFCF(Ann3DGroup::Cast(object), Ann3DInstance::Cast(member), entity);
        }
        else
        {
            if (object && object->IsSubClass(varnelClassAnnotation3D))
                AnnotationViewMap.Add(Annotation3D::Cast(object), view);
            if (member->IsSubClass(varnelClassAnn3DInstance))
                step = ConvertAnn3DInstance(Ann3DInstance::Cast(member), entity);
        }
        if (step.Ok())
            result.Merge(step);
        else
            RecordFailure(result, step, "annotation instance", member);
    }
    return result;
}

// Writes one membership in two places, the folder's own list and the node's associations, with the
// same code in both. The folder must not be null and must have its id already; without a node only
// the folder is written.
void RYNPMIWriterNew::AddFolderMember(RynkPMIFolder* folder, int code, int cadType,
                                      const RynkPMIReference& member)
{
    int id = -1;
    RynkString path;
    member.getEntityId(id);
    member.getPath(path);
    folder->addEntity(id, cadType, path, code);
    // The import finds a folder's or container's members through the node's associations.
    int folderId = -1;
    folder->getId(folderId);
    // The association takes a different set of codes from the one isOfType tests, so the kind is
    // translated here.
    const int folderType = folder->isOfType(kContainer) ? kContainerEntity : kFolderEntity;
    if (m_node)
        m_node->addPMIAssociation(code, RynkPMIReference(folderType, folderId, RynkString()), member);
}

// One group can have several folders, one for each node that shows it. If it has folders in nodes
// A and B and B is the target, B's is returned; if the target is C, the result is the first entry
// with anyNode and null without it.
RynkPMIFolder* RYNPMIWriterNew::FolderMadeFor(Object* group, bool anyNode)
{
    const auto made = FolderObjectMap.Range(group);
    for (auto entry = made.first; entry != made.second; ++entry)
        if (InTargetNode(entry->second))
            return entry->second;
    // The range is tested for being empty before its first entry is read.
    return anyNode && made.first != made.second ? made.first->second : nullptr;
}

// Finds or makes the folder of a group and, with withContent, fills it once. The result is true
// only when this call made a container; for a folder found again it is false, so callers must go
// by out, which stays null if there is no group or none could be made.
bool RYNPMIWriterNew::ConvertGDEInstanceGroup(GDEInstanceGroup* group, RynkPMIFolder*& out, bool withContent,
                                              bool byObject)
{
    out = nullptr;
    const String name = group ? group->GetName() : String();
    // A caller that sets byObject accepts this group's folder from another node, ahead of a match
    // by name.
    if (byObject && group)
        out = FolderMadeFor(group, true);
    // Groups without a name are never one folder: each is its own.
    if (!out && !name.IsEmpty())
        if (RynkPMIFolder** found = FolderNameMap.Find(name))
            out = *found;
    // Each node that shows the view holds folders of its own.
    if (!out && group)
        out = FolderMadeFor(group, false);
    bool container = false;
    bool made = false;
    if (!out && group && m_node)
    {
        // Any other subtype, an empty one included, becomes a design group.
        container = group->GetSubType() == String("RYNPMIContainer");
        RynkPMIEntity* entity = RynkEntityFactory::createPMI(container ? kContainer : kDesignGroup, m_node);
        if (entity)
        {
            out = static_cast<RynkPMIFolder*>(entity);
            // The node holds it now.
            entity->unref();
            made = true;
            RynkString text;
            if (!container && ToRynkPMIString(name, text, m_owner))
                entity->setName(text);
            // The id has to be set before members are added, because AddFolderMember reads it for
            // the association and an enclosing group reads it for its own member entry.
            if (m_owner)
                m_owner->SetPMIEntityId(group, entity, m_groupCounter, m_entityCounter);
            FolderObjectMap.Add(group, out);
            if (m_owner)
                m_owner->EntityNodeMap.Add(entity, m_node);
            if (!name.IsEmpty())
                FolderNameMap.Add(name, out);
        }
    }
    // Requests for a nested group end here, with the folder found or made but not filled.
    if (!withContent || !group || !out || WrittenGroupMap.Find({out, group}))
        return container;
    // The key is the pair, not the group alone. Two groups of the same name both write into their
    // shared folder, and one group shown in two nodes is written into each node's folder.
    WrittenGroupMap.Add({out, group}, true);
    // A folder found again keeps the kind it was made as.
    const bool asContainer = made ? container : out->isOfType(kContainer) != 0;
    // Reference members are shown with the display geometry unless a property of the group hides it.
    bool displayGeometry = true;
    if (!asContainer)
    {
        // One property that turns the display geometry off is enough; a later one that turns it on
        // does not undo it.
        for (std::size_t i = 0; i < group->NumberOfPropertyURIs(); ++i)
            if (auto* preferences = DisplayPreferences::Cast(group->ResolvePropertyURI(i)))
                if (preferences->HasDisplayGeometry() && !preferences->GetDisplayGeometry())
                    displayGeometry = false;
        for (Attribute* attribute : group->GetAttributes())
        {
            if (!attribute->Is(varnelClassUserData))
                continue;
            for (UserValue* value : UserData::Cast(attribute)->GetUserValues())
            {
                RynkString title, text;
                // A property is added only if both its title and its value convert.
                if (ToRynkPMIString(value->GetTitle(), title, m_owner) &&
                    ToRynkPMIString(value->GetValue(), text, m_owner))
                    out->addDGProperty(title, text, RynkString());
            }
        }
    }
    const std::size_t count = group->NumberOfGDEInstances();
    for (std::size_t i = 0; i < count; ++i)
    {
        GDEInstance* member = group->GetGDEInstance(i);
        if (!member)
            continue;
        // Three kinds of member are written: annotation instances, plain instances of another
        // group, and plain instances that hold a reference.
        if (member->IsSubClass(varnelClassAnn3DInstance))
        {
            Object* object = Ann3DInstance::Cast(member)->ResolveInstancedURI();
            if (!object || !m_owner)
                continue;
            RynkPMIEntity* entity = nullptr;
            ProductRevisionView* view = nullptr;
            if (object->IsSubClass(varnelClassAnnotation3D))
            {
                // The entity gives the member's id and type, and the view tells which node holds
                // it, so both are needed.
                RynkPMIEntity** e = m_owner->AnnotationEntityMap.Find(Annotation3D::Cast(object));
                ProductRevisionView** v = AnnotationViewMap.Find(Annotation3D::Cast(object));
                entity = e ? *e : nullptr;
                view = v ? *v : nullptr;
            }
            else
            {
                // Objects other than annotation groups get no view here and drop out at the next
                // test.
                RynkPMIEntity** e = m_owner->GroupEntityMap.Find(object);
                ProductRevisionView** v =
                    object->Is(varnelClassAnn3DGroup) ? GroupViewMap.Find(Ann3DGroup::Cast(object)) : nullptr;
                entity = e ? *e : nullptr;
                view = v ? *v : nullptr;
            }
            if (!view || !entity)
                continue;
            RynkUnitHierarchy** node = m_owner->GetPRVNodes()->Find(view);
            RynkString path;
            int nodeId = -1;
            // The path stays empty when the annotation's node is the target itself. With target id
            // 7, a view in node 7 gives an empty path, and one in node 9 gives the path from
            // m_node to that node.
            if (node && *node && (*node)->getId(nodeId) && nodeId != m_targetId)
                RYNWriter::GetReferencePathString(m_node, *node, path);
            int id = -1, cadType = 0;
            entity->getId(id);
            entity->getCadType(cadType);
            AddFolderMember(out, asContainer ? kContainerMember : kAnnotationMember, cadType,
                            RynkPMIReference(cadType, id, path));
            continue;
        }
        if (!member->Is(varnelClassGDEInstance))
            continue;
        if (member->HasInstancedURI())
        {
            Object* object = member->ResolveInstancedURI();
            RynkPMIFolder* nested = nullptr;
            // Asking without content keeps groups that contain each other from recursing without
            // end. The nested group's members are written when ConvertNodePMI meets it in the
            // view's own list, before or after this one.
            if (object && object->Is(varnelClassGDEInstanceGroup))
                ConvertGDEInstanceGroup(GDEInstanceGroup::Cast(object), nested, false, false);
            if (!nested)
                continue;
            int id = -1, cadType = 0;
            nested->getId(id);
            nested->getCadType(cadType);
            AddFolderMember(out, asContainer ? kContainerMember : kNestedGroupMember, cadType,
                            RynkPMIReference(cadType, id, RynkString()));
        }
        else if (member->NumberOfReferences() > 0)
            AttachGDEReference(member->GetReference(0), out,
                               asContainer       ? kContainerMember
                               : displayGeometry ? kShownReferenceMember
                                                 : kHiddenReferenceMember);
    }
    return container;
}

} // namespace rynadapter
