// A node's model views as product views of usage "modelView": the camera and its view port, background,
// drawing and shading style, validation counts, and one occurrence per item the node's associations
// name for the view (annotations, reference geometry, a section, parts shown, hidden or moved, folders
// and containers).
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "common/PMIAssociationCodes.h"
#include "common/StringConversions.h"
#include "common/ValidationTables.h"
#include "common/VectorHelpers.h"
#include "pmi_reader/LocationForms.h"
#include "pmi_reader/ModelViewSupport.h"
#include "reader/RYNReader.h"
#include "reader/Units.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Map;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Entity type of an association side that stands for a part transform. ConvertModelViewReferences
// swaps such a side for the reference the transform itself holds.
constexpr int kPartTransformEntity = 99;
constexpr int kPartEntity = 55;
// An association type, not an entity type like the two codes above; it is compared with what
// getPMIAssociation reports for the whole pair.
constexpr int kHiddenAssociation = 100;

// The node an instance places, else the node itself.
RynkHierarchy* PlacedNode(RynkHierarchy* node)
{
    // A unit hierarchy node is ruled out before the instance test and comes back unchanged. A null
    // node also falls through, so the result may be null and callers must test it or pass it to
    // NodeId.
    if (node && !node->isOfSubType(RynkUnitHierarchy::classTypeID) && node->isOfType(RynkInstance::classTypeID))
        return static_cast<RynkInstance*>(node)->getInstancedNode();
    return node;
}

// A null node gives -1, so keys can be formed without a test. ConvertModelViewReferences also
// reads -1 as "no id" when it decides whether an item is placed by an instance.
int NodeId(const RynkHierarchy* node)
{
    int id = -1;
    if (node)
        node->getId(id);
    return id;
}

// "0x00BBGGRR" as (red, green, blue, 1); false for any other text.
bool BackgroundColour(const RynkString& text, Array<double>& out)
{
    String host;
    ToVARNELString(text, host);
    unsigned blue = 0, green = 0, red = 0;
    char rest = 0;
    const std::string utf8 = host.ToUTF8();
    // The trailing %c catches surplus text: three fields mean exactly three pairs were read, four
    // mean something follows. "0x00FF8000" reads blue 255, green 128, red 0 and gives (0, 0.502,
    // 1, 1).
    if (std::sscanf(utf8.c_str(), "0x00%02x%02x%02x%c", &blue, &green, &red, &rest) != 3)
        return false;
    // The caller passes one array for four corners, so the former colour must go first. On failure
    // the array keeps what it held.
    out.Clear();
    out.Append(red / 255.0);
    out.Append(green / 255.0);
    out.Append(blue / 255.0);
    out.Append(1.0);
    return true;
}

double Length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A zero vector stays zero instead of being divided by zero. Code that follows must therefore cope
// with a result that is not of unit length.
void NormaliseIfNotZero(double v[3])
{
    const double length = Length(v);
    if (length != 0)
        for (int k = 0; k < 3; ++k)
            v[k] /= length;
}

double DistanceSquared(const double a[3], const double b[3])
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Moves the up guess off a direction it coincides with or opposes.
void AvoidDirection(double up[3], const double direction[3], const double same[3], const double opposite[3])
{
    // Between unit vectors the distance is 0 when they coincide and 2 when they are opposed. For
    // up (0,1,0), direction (0,1,0) takes "same", (0,-1,0) takes "opposite", and a perpendicular
    // one at distance 1.414 leaves up alone. A zero direction is at distance 1 and changes
    // nothing.
    const double squared = DistanceSquared(up, direction);
    const double* replacement = squared < 1e-5 ? same : std::sqrt(squared) > 1.99999 ? opposite : nullptr;
    if (replacement)
        for (int k = 0; k < 3; ++k)
            up[k] = replacement[k];
}

// Adds a visibility without looking for one that is already there, so callers ask FindVisibility
// first or keep the pointer they got. Returns null when the occurrence has no property group and
// none can be added.
varnel60::Visibility* AddVisibility(varnel60::StructureUsage* usage, bool value)
{
    varnel60::PropertyGroup* group = usage->GetPropertyGroup();
    if (!group)
        group = usage->AddPropertyGroup();
    varnel60::Visibility* visibility = group ? new varnel60::Visibility : nullptr;
    if (!visibility)
        return nullptr;
    group->AddProperty(visibility);
    visibility->SetValue(value);
    return visibility;
}

// The model view's count of a kind (the first entry of that kind).
bool ModelViewCountOfKind(const RynkPMIModelView* modelView, int kind, int& count)
{
    int entries = 0;
    modelView->numValidationCounts(entries);
    for (int i = 0; i < entries; ++i)
    {
        int code = 0, value = 0;
        // The value counts only when the entry could be read. Without a match the caller's count
        // stays untouched and the result is false, which tells a missing count from a count of 0.
        if (modelView->getValidationCount(i, code, value) && code == kind)
        {
            count = value;
            return true;
        }
    }
    return false;
}
} // namespace

String EntityName(const RynkAttrib* entity)
{
    RynkString name;
    String out;
    if (entity && entity->getName(name))
        ToVARNELString(name, out);
    return out;
}

varnel60::Occurrence* RootOrNewOccurrence(varnel60::ProductView* view)
{
    // ConvertModelView adds the root occurrence with its part first, so this normally finds it.
    // Once an instance URI is on that occurrence it no longer qualifies, and the next caller gets
    // an occurrence of its own.
    varnel60::Occurrence* first = view->GetOccurrence(0);
    if (first && first->HasPartURI() && !first->HasInstanceURIs())
        return first;
    return view->AddOccurrence();
}

// Hands back the first visibility in the occurrence's property group. The result is null when the
// occurrence, its group or such a property is missing, and it is cleared first so that no earlier
// pointer survives.
void FindVisibility(varnel60::StructureUsage* occurrence, varnel60::Visibility*& out)
{
    out = nullptr;
    varnel60::PropertyGroup* group = occurrence ? occurrence->GetPropertyGroup() : nullptr;
    if (!group)
        return;
    for (Object* element : group->GetElements())
        if (element && element->Is(varnelClassVisibility))
        {
            out = varnel60::Visibility::Cast(element);
            return;
        }
}

// Maps each model view id to the indices of the associations that name it, on either side. If
// association 4 pairs an annotation with view 12, the entry for 12 receives 4. The indices are
// positions in this node's own list, so they can be read back only from the same node.
void CollectModelViewAssociations(IntArrayMap& out, RynkHierarchy* node, const RynkReferenceMap* map)
{
    if (!node)
        return;
    int count = 0;
    node->numPMIAssociations(count);
    for (int i = 0; i < count; ++i)
    {
        int type = -1;
        RynkPMIReference first, second;
        if (!node->getPMIAssociation(i, type, first, second, map))
            continue;
        for (const RynkPMIReference* side : {&first, &second})
        {
            int entityType = -1, id = -1;
            side->getEntityType(entityType);
            side->getEntityId(id);
            if (entityType == kModelViewEntity)
                AppendToIntArrayMap(out, id, i);
        }
    }
}

// Takes the node's model views one by one: register by id, make the product view, give it a root
// occurrence, then add what the associations name. The associations map must have been collected
// from this same node, because it holds indices into the node's list. A null node or view, or no
// product definition, gives an empty result.
Result RYNReader::ConvertModelView(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                                   IntArrayMap& associations, Map<String, varnel60::ProductView*>& names,
                                   Map<RynkPMIModelView*, varnel60::ProductView*>& views)
{
    out = Result();
    if (!node || !view || !ProductDef)
        return out;
    int count = 0;
    node->numAttribs(RynkPMIModelView::classTypeID, count);
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        if (!node->getAttrib(RynkPMIModelView::classTypeID, i, attrib) || !attrib ||
            !attrib->isOfType(RynkPMIModelView::classTypeID))
            continue;
        auto* modelView = static_cast<RynkPMIModelView*>(attrib);
        int id = -1;
        modelView->getId(id);
        // The first view of an id keeps its entry, and -1 means the view has no id. The entry is
        // made before the conversion, so it exists even when no product view results.
        if (id != -1 && ModelViewsById && !ModelViewsById->Find(id))
            ModelViewsById->Add(id, modelView);
        // This is the name as the toolkit gives it, possibly empty or in quotes. The product view
        // may carry another name, since CreateModelView fills in or strips it.
        const String name = EntityName(modelView);

        varnel60::ProductView* made = nullptr;
        Result created;
        out.Merge(CreateModelView(created, modelView, made));
        if (!made)
            continue;
        AddPMIIdentifier(made, modelView);
        // The root has to exist before the references are converted: they resolve root reference
        // 0, and a part named without links is taken to be occurrence 0.
        if (varnel60::Occurrence* root = made->AddOccurrence())
        {
            root->SetPartURI(view);
            made->AddRootRef(root);
        }
        views.Add(modelView, made);
        // Lookups by name find the first view of a name; a later one of that name is converted all the same.
        if (!names.Find(name))
            names.Add(name, made);
        // ConvertModelViewReferences resets the result it is given. Passing out itself would wipe
        // the messages collected from this view and the earlier ones.
        Result references;
        out.Merge(ConvertModelViewReferences(references, node, modelView, made, associations));
    }
    return out;
}

// Builds the product view and everything that does not depend on associations. Only a failure to
// add the view leaves made null; a missing view control or display control just leaves out what
// belongs to it. Unlike its two neighbours it does not reset out.
Result RYNReader::CreateModelView(Result& out, RynkPMIModelView* modelView, varnel60::ProductView*& made)
{
    made = ProductDef ? ProductDef->AddProductView() : nullptr;
    if (!made)
        return out;
    // Counts named views as well, so the number in a substitute name is the view's place among all
    // views made: an unnamed third view becomes "modelView3".
    ++ModelViewCount;

    String name = EntityName(modelView);
    // One pair of enclosing quotes is dropped: a five-character name of Top in quotes becomes Top
    // through Substring(1, 3). The length test keeps a lone quote from counting as both ends.
    if (name.IsEmpty())
        name = String::Format("modelView%d", ModelViewCount);
    else if (name.Length() >= 2 && name[0] == u'"' && name[name.Length() - 1] == u'"')
        name = name.Substring(1, name.Length() - 2);
    made->SetName(name);

    // Perspective is the default. Only a camera type property with the exact value "Orthographic"
    // changes it, and if there are several the last one decides.
    bool orthographic = false;
    int properties = 0;
    modelView->numProperties(properties);
    for (int i = 0; i < properties; ++i)
    {
        RynkString key, value;
        int type = 0;
        if (!modelView->getAttrProperty(i, key, value, type) || key.isEmpty() || value.isEmpty())
            continue;
        String hostKey, hostValue;
        ToVARNELString(key, hostKey);
        ToVARNELString(value, hostValue);
        if (hostKey == String("ModelViewCameraType"))
            orthographic = hostValue == String("Orthographic");
        else if (ValidationEnabled && CurrentValidationGroup && hostKey.BeginsWith(String("CAD_PMI")))
            if (Object* validation = CreateValidationProperty(made, key))
                SetValidationValue(made, validation, value);
    }
    // The table drives the loop, so entries of a kind it does not list are passed over. A kind
    // absent from the view adds nothing, while a stored count of 0 is written.
    if (ValidationEnabled && CurrentValidationGroup)
        for (const auto& row : ReaderValidationTables.ValidationCountTable.Rows())
        {
            int value = 0;
            if (!ModelViewCountOfKind(modelView, static_cast<int>(row.code), value))
                continue;
            auto* validationCount = new varnel60::ValidationCount;
            validationCount->SetValue(value);
            validationCount->SetCount(row.value);
            AddValidationProperty(CurrentValidationGroup, validationCount, made);
        }

    varnel60::ViewControl* control = ProductDef->AddViewControl();
    // The rotation takes all four values of d, the view direction only the first three. The eye e
    // and the target t are still in the units of the source here.
    double d[4] = {0, 0, 0, 0}, e[3] = {0, 0, 0}, t[3] = {0, 0, 0};
    modelView->getEyeDirection(d);
    modelView->getEyePosition(e);
    modelView->getTargetPoint(t);
    double w[3] = {e[0] - t[0], e[1] - t[1], e[2] - t[2]};
    NormaliseIfNotZero(w);
    varnel_api::Transf rotation;
    Quaternion(Vector(d[0], d[1], d[2]), static_cast<float>(d[3])).ToTransf(rotation);
    double direction[3] = {d[0], d[1], d[2]};
    NormaliseIfNotZero(direction);
    // The up guess starts as +Y and is checked twice, the second time as the first check left it.
    // With direction (0,1,0) it becomes (0,0,-1); if the line from target to eye is also (0,0,-1),
    // it then becomes (-1,0,0).
    double up[3] = {0, 1, 0};
    const double down[3] = {0, 0, -1}, forward[3] = {0, 0, 1}, left[3] = {-1, 0, 0}, right[3] = {1, 0, 0};
    AvoidDirection(up, direction, down, forward);
    AvoidDirection(up, w, left, right);
    Vector u = rotation.ApplyToVector(Vector(up[0], up[1], up[2]));
    double uc[3] = {u.X(), u.Y(), u.Z()};
    // Rounding in the rotation leaves tiny components where 0 is meant. They are cleared because
    // the parallel test below compares a length with exactly 0.
    for (double& c : uc)
        if (std::fabs(c) > 0 && std::fabs(c) < 1e-6)
            c = 0;
    NormaliseIfNotZero(uc);
    // The same difference as w, but with its length kept: the orthographic view port is sized from
    // the distance between eye and target.
    const double eye[3] = {e[0] - t[0], e[1] - t[1], e[2] - t[2]};
    double c[3], vertical[3];
    // Crossing twice leaves the part of up that is perpendicular to the line of sight. With up
    // (0,1,0) and eye (0,0,10), c is (10,0,0), eye x c is (0,100,0), and the vertical is (0,1,0).
    CrossProduct(uc, eye, c);
    Vector v;
    // A zero product means that up is parallel to the line of sight, or that eye and target
    // coincide. No vertical follows from it, so a perpendicular is chosen instead.
    if (Length(c) == 0)
        PerpendicularDirection(e, t, v);
    else
    {
        CrossProduct(eye, c, vertical);
        NormaliseIfNotZero(vertical);
        v = Vector(vertical[0], vertical[1], vertical[2]);
    }
    // The factor stays 1 if the lookup leaves it alone, and its messages are dropped. It scales
    // points and sizes only; directions and the vertical have no unit.
    double f = 1.0;
    Result ignored;
    GetUnitFactor(ignored, CurrentUnits, f);
    const Vector target(t[0] * f, t[1] * f, t[2] * f);
    varnel60::ViewPort* port = nullptr;
    if (control && orthographic)
    {
        varnel60::Orthographic* camera = control->AddOrthographic();
        camera->SetViewTo(target);
        camera->SetViewVertical(v);
        camera->SetViewDirection(Vector(direction[0], direction[1], direction[2]));
        // The tangent of 14 degrees in single precision, the product in double.
        const double h = static_cast<double>(std::tan(0.2443461f)) * Length(eye);
        port = control->AddViewPort();
        // The port is a square centred on the target, and it carries the zoom, since this camera
        // stores no eye point. With the eye 100 units from the target and a factor of 1, the
        // corners are about (24.93, 24.93) and (-24.93, -24.93).
        Array<double> high, low;
        high.Append(h * f);
        high.Append(h * f);
        low.Append(-h * f);
        low.Append(-h * f);
        port->SetViewPortHigh(high);
        port->SetViewPortLow(low);
    }
    else if (control)
    {
        varnel60::Perspective* camera = control->AddPerspective();
        camera->SetViewTo(target);
        camera->SetViewFrom(Vector(e[0] * f, e[1] * f, e[2] * f));
        camera->SetViewVertical(v);
    }
    made->SetUsage(String("modelView"));
    if (control)
        made->SetViewControlRef(control);

    RynkString corners[4];
    // Corner 0 decides whether there is a background at all: if it cannot be had, the others are
    // not asked for. The order is bottom left, bottom right, top left, top right.
    if (control && modelView->getBackgroundColour(0, corners[0]))
    {
        // An orthographic view already has its port and must keep it, as it holds the extent. A
        // perspective view gets one only here, for the colours.
        if (!port)
            port = control->AddViewPort();
        for (int k = 1; k < 4; ++k)
            modelView->getBackgroundColour(k, corners[k]);
        // A corner whose text does not read is left unset.
        Array<double> colour;
        if (BackgroundColour(corners[0], colour))
            port->SetBottomLeftBackgroundColour(colour);
        if (BackgroundColour(corners[1], colour))
            port->SetBottomRightBackgroundColour(colour);
        if (BackgroundColour(corners[2], colour))
            port->SetTopLeftBackgroundColour(colour);
        if (BackgroundColour(corners[3], colour))
            port->SetTopRightBackgroundColour(colour);
    }

    // Made on first need and then shared by drawing style and shading, so a view with neither
    // refers to no display control. It stays null when none can be added, and the callers test for
    // that.
    varnel60::DisplayControl* display = nullptr;
    auto displayControl = [&]() {
        if (!display && (display = ProductDef->AddDisplayControl()))
            made->SetDisplayControlRef(display);
        return display;
    };
    int style = -1;
    // displayControl() stands last because it creates: the earlier tests must pass first, so the
    // styles 5 and -1 leave no empty display control behind.
    if (modelView->getStyle(style) && style != 5 && style != -1 && displayControl())
    {
        static const varnel60::eDrawingStyleType* const styles[5] = {
            &varnel60::eDrawingStyleTypeShaded, &varnel60::eDrawingStyleTypeShadedWithEdges,
            &varnel60::eDrawingStyleTypeHidden, &varnel60::eDrawingStyleTypeHiddenMarked,
            &varnel60::eDrawingStyleTypeWireframe};
        // The style is an index into the table, 1 being shaded with edges for instance. A value
        // outside 0 to 4 sets no drawing style.
        if (style >= 0 && style < 5)
            display->SetDrawingStyle(*styles[style]);
    }
    int shading = -1;
    if (modelView->getShadingStyle(shading) && shading == 1 && displayControl())
        display->SetShading(varnel60::eShadingStyleTypeSmooth);

    int general = 0;
    modelView->numGeneralAttributes(general);
    for (int i = 0; i < general; ++i)
        ConvertGeneralAttribute(modelView, i, made);
    int exploded = 0;
    // Set only when the model view gives the state, so an unknown state is not written as "not
    // exploded".
    if (modelView->getExploded(exploded))
        made->SetExploded(exploded != 0);
    return out;
}

// Each association is settled in stages: find the side that is not this view, follow a part
// transform to its part, work out which node or outside document holds the item, then branch by
// kind. Annotations, sections and geometry are only looked up by key, so they must have been
// converted before; one that is not found is passed over.
Result RYNReader::ConvertModelViewReferences(Result& out, RynkHierarchy* node, RynkPMIModelView* modelView,
                                             varnel60::ProductView* view, IntArrayMap& associations)
{
    out = Result();
    int mvId = -1;
    modelView->getId(mvId);
    // A view that no association names keeps just its root occurrence.
    Array<int>** list = associations.Find(mvId);
    if (!list || !*list || !view)
        return out;
    varnel60::Occurrence* root = varnel60::Occurrence::Cast(view->ResolveRootRef(0));
    const int nodeId = NodeId(node);
    // Keys are "target_type_id_transform": "7_55_3_0" is a part shown or hidden, "7_55_3_1" the
    // same part moved. Parts and transforms go on even when their key is known, because two
    // associations can reach one part by different instance paths.
    std::set<String> handled;
    // One occurrence per instance path, so a part that is both moved and hidden ends up with both
    // facts on the same occurrence.
    Map<String, varnel60::Occurrence*> byPath;
    // Shared by all associations of the view, so these branches add at most one visibility to the
    // root. A transform creates it as true only if there is none, and a shown part sets it to
    // false, so false wins in either order.
    varnel60::Visibility* rootVisibility = nullptr;

    for (int index : **list)
    {
        int assocType = -1;
        RynkPMIReference first, second;
        if (!node->getPMIAssociation(index, assocType, first, second))
            continue;
        // Ids are unique only within a node. A side with links must therefore end at this node;
        // otherwise a view with the same id elsewhere would be mistaken for this one.
        auto isModelViewSide = [&](const RynkPMIReference& side) {
            int id = -1, type = -1;
            side.getEntityId(id);
            side.getEntityType(type);
            int links = 0;
            side.numLinks(links);
            return id == mvId && type == kModelViewEntity && (links == 0 || side.getLastLinkNode() == node);
        };
        // The item is whatever stands opposite the view. If neither side is this view, the
        // association is left alone.
        const RynkPMIReference* side =
            isModelViewSide(first) ? &second : isModelViewSide(second) ? &first : nullptr;
        if (!side)
            continue;

        int id = -1, type = -1;
        side->getEntityId(id);
        side->getEntityType(type);
        PartTransformInfo* p = nullptr;
        if (type == kPartTransformEntity && PartTransforms)
            if (PartTransformInfo** known = PartTransforms->Find(id))
                p = *known;
        // A part-transform association names the part through the transform's own reference.
        RynkPMIReference named = p ? p->GetReference() : *side;
        // A path of this file that no link resolves yet names a node of it, not another document.
        PrepareReference(named, node, References());
        // Points to the local copy that was just prepared, not to the association's own side.
        const RynkPMIReference* r = &named;
        // From here on id and type describe the part being moved, no longer the transform. Only p
        // still tells that a transform was involved.
        if (p)
        {
            r->getEntityId(id);
            r->getEntityType(type);
        }
        RynkString rynPath;
        String path;
        if (r->getPath(rynPath))
            ToVARNELString(rynPath, path);
        int links = 0;
        r->numLinks(links);
        RynkHierarchy* target = links > 0 ? r->getLastLinkNode() : nullptr;

        String location;
        // Without a path the item belongs to the last linked node, or to this node if there are no
        // links. With a path but no linked node it lies in another document: target stays null and
        // location names the item instead.
        if (path.IsEmpty())
        {
            if (!target)
                target = node;
        }
        else if (!target)
        {
            varnel60::ExternalReference* external = nullptr;
            // All items from one path share a single external reference, which is added to the
            // document the first time the path turns up.
            if (varnel60::ExternalReference** known = ExternalReferencesByKey.Find(path))
                external = *known;
            else if (Document && (external = Document->AddExternalReference()))
            {
                external->SetNGID(path);
                ExternalReferencesByKey.Add(path, external);
            }
            if (external)
                location = location_forms::NGIDTarget(external->GetId(), ReferenceTypeName(type), id);
        }
        const int targetId = NodeId(target);
        varnel60::Instance* const* targetInstance = target ? NodeInstanceMap.Find(target) : nullptr;

        const bool container = type == kContainerEntity;
        // Means every reference member, folders and parts included, not shapes alone. Containers
        // are split off because IsReferenceMemberType accepts them too.
        const bool geometry = !container && (IsReferenceMemberType(type) || p);
        // Every association of the view counts once, whatever it names.
        if (!handled.insert(String::Format("%d_%d_%d_%d", targetId, type, id, p ? 1 : 0)).second &&
            !(geometry && (type == kPartEntity || p)))
            continue;

        if (container)
        {
            if (!PMIContainers || !target)
                continue;
            // Container groups are keyed by the node that holds them, so an instance is first
            // replaced by the node it places.
            RynkHierarchy* holder = PlacedNode(target);
            if (!holder)
                continue;
            varnel60::GDEInstanceGroup* group = nullptr;
            // A group that is already known is reused; otherwise it is made now from the node's
            // container. Its messages are not passed on.
            if (varnel60::GDEInstanceGroup** known =
                    GDEInstanceGroupsByKey.Find(String::Format("%p_%d", static_cast<void*>(holder), id)))
                group = *known;
            else
            {
                Result ignored;
                GetContainerGroup(ignored, FindNodeContainer(holder, id), group);
            }
            if (!group)
                continue;
            if (varnel60::Occurrence* occurrence = RootOrNewOccurrence(view))
                occurrence->AddInstanceURI(group);
            continue;
        }

        if (!geometry)
        {
            // An instance is keyed by the node it places.
            const int keyNode = NodeId(PlacedNode(target));
            const String key = String::Format("%d_%d_%d", keyNode, type, id);
            // True when the item belongs to another node that has an instance. That instance then
            // goes into the occurrence too, so the item is seen where the instance puts it.
            const bool placed = nodeId != -1 && nodeId != keyNode && targetInstance;
            varnel60::GDEInstance** instance = GDEInstancesByKey ? GDEInstancesByKey->Find(key) : nullptr;
            if (instance && *instance &&
                ((*instance)->Is(varnelClassAnn3DInstance) ||
                 (*instance)->Is(varnelClassCalloutDimensionInstance)))
            {
                // For a placed annotation the instance URI is added before the annotation's, so
                // the path reads from the outside inwards.
                auto addOccurrence = [&](Object* annotation) {
                    auto* occurrence = new varnel60::Ann3DOccurrence;
                    view->AddOccurrence(occurrence);
                    if (placed)
                        occurrence->AddInstanceURI(*targetInstance);
                    occurrence->AddInstanceURI(annotation);
                };
                addOccurrence(*instance);
                // An annotation instance can have a list of further instances; each gets an
                // occurrence of its own in the view.
                if (auto** members = AnnotationInstanceLists.Find(varnel60::Ann3DInstance::Cast(*instance)))
                    if (*members)
                        for (varnel60::Ann3DInstance* member : **members)
                            addOccurrence(member);
                continue;
            }
            // The entry itself can be null, because ConvertNodePMI registers a section even when
            // its conversion made none. Hence the second test.
            if (varnel60::Section** section = SectionsByKey ? SectionsByKey->Find(key) : nullptr)
                if (*section)
                {
                    // A section from another document is moved to the view's document before the
                    // view refers to it.
                    if ((*section)->GetDocument() != view->GetDocument() && view->GetDocument())
                        (*section)->SetOwner(view->GetDocument());
                    view->SetSectionURI(*section);
                    continue;
                }
            if (varnel60::Geometry** known = GeometriesByKey ? GeometriesByKey->Find(key) : nullptr)
                if (*known)
                {
                    varnel60::Occurrence* occurrence = view->AddOccurrence();
                    occurrence->AddGeometryURI(*known);
                    if (placed)
                        occurrence->AddInstanceURI(*targetInstance);
                    continue;
                }
            // The item lies in another document, so nothing here can be looked up for it and the
            // occurrence refers to it by location text.
            if (!target && !location.IsEmpty())
            {
                auto* occurrence = new varnel60::Ann3DOccurrence;
                view->AddOccurrence(occurrence);
                occurrence->AddInstanceURI(location);
            }
            continue;
        }

        if (type == kFolderEntity && !p)
        {
            RynkPMIEntity** folder = PMIEntitiesById ? PMIEntitiesById->Find(id) : nullptr;
            if (!folder || !*folder)
                continue;
            int own = -1;
            (*folder)->getId(own);
            // The entity must carry the id it was found under. A mismatch is reported and drops
            // only this folder; the loop goes on.
            if (own != id)
            {
                out.AddError(521, 2, String("Design Group ID mismatch."));
                continue;
            }
            const String name = EntityName(*folder);
            // A folder adds no occurrence. The view is entered in a list under the folder's name,
            // so folders of one name share a list, which is created at the first view.
            Array<varnel60::ProductView*>** known = ProductViewListsByKey ? ProductViewListsByKey->Find(name) : nullptr;
            if (!known && ProductViewListsByKey)
                known = &ProductViewListsByKey->Add(name, new Array<varnel60::ProductView*>())->second;
            if (known && *known)
                (*known)->Append(view);
            continue;
        }
        // Other reference members end here: without a transform, only parts get an occurrence.
        if (type != kPartEntity && !p)
            continue;

        // A part shown, hidden or moved.
        Array<varnel60::Instance*> instances;
        varnel60::Representation* representation = nullptr;
        CollectReferenceInstances(*r, instances, representation);
        const int count = static_cast<int>(instances.Count());
        // Every link must have given an instance, or all but one if a representation was found.
        // For three links, three instances pass, two with a representation pass, and two alone are
        // skipped, as the path would lead elsewhere. Items of another document are exempt.
        if (count != links && !(representation && count == links - 1) && location.IsEmpty())
            continue;
        varnel60::Occurrence* occurrence = nullptr;
        if (!location.IsEmpty())
        {
            occurrence = view->AddOccurrence();
            occurrence->AddInstanceURI(location);
        }
        else if (links == 0)
            occurrence = view->GetOccurrence(0);
        else
        {
            // The ids along the path, joined in order, with the representation's id last if there
            // is one.
            String pathKey;
            for (varnel60::Instance* instance : instances)
                pathKey = pathKey + instance->GetId();
            if (representation)
                pathKey = pathKey + representation->GetId();
            if (varnel60::Occurrence** known = byPath.Find(pathKey))
                occurrence = *known;
            else if ((occurrence = view->AddOccurrence()))
            {
                for (varnel60::Instance* instance : instances)
                    occurrence->AddInstanceURI(instance);
                if (representation)
                    occurrence->AddRepresentationURI(representation);
                byPath.Add(pathKey, occurrence);
            }
        }
        if (!occurrence)
            continue;
        varnel60::Visibility* found = nullptr;
        FindVisibility(occurrence, found);
        // A moved part is made visible only if it has no visibility yet, so an earlier hidden
        // association stays in force. A later one overrides the true set here, which makes hidden
        // win in either order.
        if (p)
        {
            ApplyPartTransform(node, p, occurrence);
            if (!found)
                AddVisibility(occurrence, true);
            if (!rootVisibility && root)
                rootVisibility = AddVisibility(root, true);
        }
        else if (assocType == kHiddenAssociation)
        {
            if (!found)
                found = AddVisibility(occurrence, false);
            if (found)
                found->SetValue(false);
        }
        else
        {
            // Naming a part as shown turns the root off and leaves the part's own occurrence
            // without a visibility. Hidden parts do not touch the root.
            if (!rootVisibility && root)
                rootVisibility = AddVisibility(root, false);
            if (rootVisibility)
                rootVisibility->SetValue(false);
        }
    }
    return out;
}

// Sets the occurrence's transform from a part transform. An absolute one is first brought into the
// node's own frame through the inverse of the node's placement: with pure shifts, a node placed at
// x = 100 and a transform to x = 130 give x = 30. If a step fails, the occurrence's transform is
// not set.
void RYNReader::ApplyPartTransform(RynkHierarchy* node, PartTransformInfo* p, varnel60::Occurrence* occurrence)
{
    if (!occurrence || !p || (!p->IsRelative() && !node))
        return;
    // Only an absolute transform depends on the node, so a relative one is accepted without it.
    varnel_api::Transf base;
    if (!p->IsRelative())
        if (varnel60::Instance** instance = NodeInstanceMap.Find(node))
            if (varnel60::Transform* placement = *instance ? (*instance)->GetTransform() : nullptr)
            {
                Array<double> content;
                // FromMatrix4x4 reads 16 numbers from the address it gets, so the count is checked
                // first. Without a usable placement, base keeps its initial value.
                if (placement->GetContent(content).Ok() && content.Count() == 16)
                    base = varnel_api::Transf::FromMatrix4x4(&content[0]).Inverse();
            }
    varnel60::Transform* converted = nullptr;
    Result ignored;
    ConvertTransform(ignored, node, p->GetTransform(), &converted);
    if (!converted)
        return;
    // The converted transform only supplies the numbers; the occurrence receives a new one built
    // from the product. Owning it here frees it on each return below.
    std::unique_ptr<varnel60::Transform> owned(converted);
    Array<double> content;
    if (!converted->GetContent(content).Ok() || content.Count() != 16)
        return;
    double matrix[16];
    (base * varnel_api::Transf::FromMatrix4x4(&content[0])).ToMatrix4x4(matrix);
    if (varnel60::Transform* placed = MakeTransform(matrix, ignored))
        occurrence->SetTransform(placed);
}

} // namespace rynadapter
