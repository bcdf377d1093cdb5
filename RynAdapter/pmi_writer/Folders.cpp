// The folders a product revision view associates with itself: view sets and design groups with their
// model views, then the model view lists that name views and view sets.
#include "common/PMIAssociationCodes.h"
#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// Type codes passed to RynkEntityFactory::createPMI; IsViewSet picks one of the two.
constexpr int kViewSet = 128;
constexpr int kDesignGroup = 127;
constexpr int kFolderModelView = 73;
constexpr int kFolderSeverity = 1;

// The subtype alone decides: a folder with any other subtype is written as a design group. The
// argument must be a non-null folder, which both callers check with Is first.
bool IsViewSet(const Object* folder)
{
    return Managed::Cast(folder)->GetSubType() == String("viewSet");
}
} // namespace

// The entity maps can hold entities made for another node, so a hit in them is reused only if
// EntityNodeMap ties it to m_node. Without an owner this is false, and every folder then gets an
// entity of its own.
bool RYNPMIWriterNew::InTargetNode(RynkPMIEntity* entity) const
{
    RynkUnitHierarchy* const* holder = entity && m_owner ? m_owner->EntityNodeMap.Find(entity) : nullptr;
    return holder && *holder == m_node;
}

RynkPMIModelView* RYNPMIWriterNew::FolderModelView(ProductView* view, Result& result)
{
    // A view mapped to null counts as not yet converted and is tried again below.
    if (RynkPMIModelView** known = ModelViewMap.Find(view))
        if (*known)
            return *known;
    RynkPMIModelView* mv = nullptr;
    // Only the view itself: its section and occurrences belong to the views of the PRV.
    Result dropped = ConvertModelView(view, mv);
    // The messages of the conversion itself are dropped, so this error is the only trace the
    // caller gets. It appears only when no model view came out.
    if (!mv)
        result.AddError(1, kFolderSeverity,
                        String("The model view ") + ObjectLabel(view) + String(" is not converted for its folder"));
    return mv;
}

// Works in two passes: folders first, with the model view lists only collected, then the lists. A
// list may name a view set that stands after it among the associations, and it is found only
// through the FolderObjectMap entries of the first pass.
Result RYNPMIWriterNew::ConvertFolders()
{
    Result result;
    if (!m_view || !m_node)
        return result;
    Array<ModelViewList*> lists;
    for (Object* element : m_view->GetElementsByClass(String("AssociatedFolder")))
    {
        // A reference that does not resolve is skipped without a message.
        Object* object = AssociatedFolder::Cast(element)->ResolveFolderURI();
        if (!object)
            continue;
        if (object->Is(varnelClassModelViewList))
        {
            lists.Append(ModelViewList::Cast(object));
            continue;
        }
        if (!object->Is(varnelClassFolder))
            continue;
        Folder* folder = Folder::Cast(object);
        const String name = folder->GetName();
        RynkPMIFolder* entity = nullptr;
        // One entity per name within a node; a folder without a name is its own.
        if (RynkPMIFolder** known = name.IsEmpty() ? FolderObjectMap.Find(folder) : FolderNameMap.Find(name))
            if (InTargetNode(*known))
                entity = *known;
        if (!entity)
        {
            // The entity is created inside m_node, and a null return skips this folder only; the
            // remaining ones are still converted.
            RynkPMIEntity* made = RynkEntityFactory::createPMI(IsViewSet(folder) ? kViewSet : kDesignGroup, m_node);
            if (!made)
            {
                result.AddError(1, kFolderSeverity, String("The folder ") + ObjectLabel(folder) + String(" is not converted"));
                continue;
            }
            // Gives back the creation reference at once. The pointer is used after this, which
            // relies on the node keeping the entity alive.
            made->unref();
            entity = static_cast<RynkPMIFolder*>(made);
            RynkString text;
            if (ToRynkPMIString(name, text, m_owner))
                entity->setName(text);
            if (m_owner)
            {
                // The id has to be set before the members are added, because the association below
                // refers to the folder by it. The EntityNodeMap entry is what lets a later folder
                // of the same name pass InTargetNode.
                m_owner->SetPMIEntityId(folder, entity, m_groupCounter, m_entityCounter);
                m_owner->EntityNodeMap.Add(entity, m_node);
            }
            // An entry left under this name by another node is replaced, so the name leads to the
            // entity of the current node.
            FolderNameMap.Remove(name);
            if (!name.IsEmpty())
                FolderNameMap.Add(name, entity);
        }
        // Done for a reused entity too: if two folders are both named A, the second adds its views
        // to the first one's entity, and both objects lead to it when a list asks.
        FolderObjectMap.Remove(folder);
        FolderObjectMap.Add(folder, entity);
        for (Object* content : folder->ResolveFolderContentURIs())
        {
            if (!content || !content->Is(varnelClassProductView))
                continue;
            if (RynkPMIModelView* mv = FolderModelView(ProductView::Cast(content), result))
            {
                int id = -1;
                mv->getId(id);
                if (!entity->addModelView(id, kModelViewEntity, -1))
                    result.AddError(518, 2, String("Failed to convert the model view member of ") + ObjectLabel(folder));
                // The import finds a folder's model views through the node's associations.
                int folderId = -1;
                entity->getId(folderId);
                m_node->addPMIAssociation(kFolderModelView, RynkPMIReference(kFolderEntity, folderId, RynkString()),
                                          RynkPMIReference(kModelViewEntity, id, RynkString()));
            }
        }
    }

    for (ModelViewList* list : lists)
    {
        RynkPMIModelViewList* entity = RynkEntityFactory::createModelViewList(m_node);
        if (!entity)
        {
            result.AddError(1, kFolderSeverity, String("The model view list ") + ObjectLabel(list) + String(" is not converted"));
            continue;
        }
        entity->unref();
        RynkString text;
        if (ToRynkPMIString(list->GetName(), text, m_owner))
            entity->setName(text);
        if (list->GetCurrent())
            entity->setCurrent(1);
        for (Object* content : list->ResolveFolderContentURIs())
        {
            if (content && content->Is(varnelClassProductView))
            {
                if (RynkPMIModelView* mv = FolderModelView(ProductView::Cast(content), result))
                    entity->addMember(mv);
            }
            else if (content && content->Is(varnelClassFolder) && IsViewSet(content))
            {
                // Only a lookup: a view set that the first pass did not convert into this node is
                // left out of the list. The type test guards the cast, since reuse by name can map
                // a view set to an entity of the other kind.
                RynkPMIFolder** set = FolderObjectMap.Find(content);
                if (set && InTargetNode(*set) && (*set)->isOfType(RynkPMIViewSet::classTypeID))
                    entity->addMember(static_cast<RynkPMIViewSet*>(*set));
            }
        }
    }
    return result;
}

} // namespace rynadapter
