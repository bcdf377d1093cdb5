// Representations whose content is RYN already: toolkit entities loaded before the export go onto the
// part as they are, and a part node loaded with them, or its file, is reused.
#include <sys/stat.h>

#include <unordered_set>
#include <vector>

#include "common/PMIClassNames.h"
#include "config/ConfigOption.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "varnel/Plugin.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkShape.h"
#include "ryntk/RynkTessAssociations.h"
#include "writer/RYNWriter.h"
#include "writer/RepresentationHelpers.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Handle;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// The toolkit answers type questions with an int, and 1 alone counts as yes. ConvertRYNEntities
// relies on this test before it casts a loose entity to RynkShape.
bool IsShape(const RynkEntity* entity)
{
    return entity->isOfSubType(RynkTypeId::ShapeFamily) == 1;
}

bool IsPrimitiveSet(const RynkEntity* entity)
{
    return entity->isOfSubType(RynkTypeId::PrimitiveSetFamily) == 1;
}

// What a first entity's type makes of the list; None for types the conversion does not take.
enum class Action
{
    None,
    Brep,
    Shapes,
    Wireframe,
    PrimitiveSets,
    Associations,
    TransmitBodies
};

// Decides by the exact type of one entity, not by family. The rest of the list is not looked at
// here, so ConvertRYNEntities still has to test the later entities before it casts them.
Action ActionOf(const RynkEntity* first)
{
    switch (first->typeID())
    {
    case RynkTypeId::Brep:
        return Action::Brep;
    case RynkTypeId::TriStripSet:
    case RynkTypeId::PointSet:
    case RynkTypeId::LineStripSet:
    case RynkTypeId::PolygonSet:
        return Action::Shapes;
    case RynkTypeId::Wireframe:
        return Action::Wireframe;
    case RynkTypeId::BoxSet:
    case RynkTypeId::CylinderSet:
    case RynkTypeId::PyramidSet:
    case RynkTypeId::SphereSet:
    case RynkTypeId::TriPrismSet:
        return Action::PrimitiveSets;
    case RynkTypeId::TessAssociation:
        return Action::Associations;
    case RynkTypeId::TransmitBody:
        return Action::TransmitBodies;
    default:
        return Action::None;
    }
}

bool IsRegularFile(const String& path)
{
    // The empty path is turned away before stat is called, and a directory whose name happens to
    // end in ".ryn" fails the S_ISREG test.
    struct stat info;
    return !path.IsEmpty() && ::stat(path.ToUTF8().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file part of a representation's external reference (before any "#"), when it names an existing
// RYN file. Empty, with a warning, when the reference names something else.
String ReusedFileName(Representation* representation, Result& result)
{
    String uri;
    // A representation without a readable reference is an ordinary case, so it gives an empty name
    // and no warning.
    if (!representation->HasExternalRefURI() || !representation->GetExternalRefURI(uri).Ok() || uri.IsEmpty())
        return String();
    const std::string text = uri.ToUTF8();
    // Without a "#", find returns npos and substr takes the whole text. "gear.ryn#12" and
    // "gear.ryn" both give "gear.ryn".
    const std::string file = text.substr(0, text.find('#'));
    const std::string suffix = ".ryn";
    // The length test has to come first, because the subtraction would wrap around for a name
    // shorter than the suffix. The comparison is case-sensitive.
    const bool named = file.size() >= suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
    // A reference that mentions ".ryn" nowhere, such as "gear.abc#1", is dropped silently. One
    // that mentions it elsewhere, such as "gear.ryn.bak", goes on to the warning below.
    if (!named && text.find(suffix) == std::string::npos)
        return String();
    const String path = varnel_api::Pointer(String(file.c_str())).GetFullPath();
    if (named && IsRegularFile(path))
        return path;
    WarnRepresentation(result, String("The external reference '") + uri + String("' of representation ") +
                                   RepresentationLabel(representation) +
                                   String(" names no existing RYN file; its part is written anew"));
    return String();
}
} // namespace

// Gives the record of what a part already holds, which ConvertRYNEntities uses to avoid adding an
// entity twice. The part is read through the toolkit on the first request alone; after that the
// record is kept current by whoever adds content, so an addition that bypasses it would go
// unnoticed.
RYNWriter::PartContent& RYNWriter::ContentOf(RynkPart* part)
{
    auto found = m_partContent.find(part);
    if (found != m_partContent.end())
        return found->second;
    // A part loaded with content (a reused node, or one exported before) holds it already.
    PartContent& content = m_partContent[part];
    RynkBrep* brep = nullptr;
    if (part->getBrep(brep) == 1 && brep)
        content.entities.insert(brep);
    RynkWireframe* wireframe = nullptr;
    if (part->getWireframe(wireframe) == 1 && wireframe)
        content.entities.insert(wireframe);
    // Shapes are gathered over all levels into one set, so a shape held at level 0 also counts as
    // present when it is offered for level 1.
    for (int level = 0; level < part->numShapeLevels(); ++level)
        for (int i = 0; i < part->numShapes(level); ++i)
        {
            RynkShape* shape = nullptr;
            if (part->getShape(level, i, shape) == 1)
                content.entities.insert(shape);
        }
    for (int level = 0; level < part->numPrimLevels(); ++level)
        for (int i = 0; i < part->numPrimSets(level); ++i)
        {
            RynkPrim* set = nullptr;
            if (part->getPrimSet(level, i, set) == 1)
                content.entities.insert(set);
        }
    for (int i = 0; i < part->numTransmitBodies(); ++i)
    {
        RynkTransmitBody* body = nullptr;
        int units = 0;
        if (part->getTransmitBody(i, body, units) == 1)
            content.entities.insert(body);
    }
    // Kernel bodies are known by integer tags rather than entity pointers and therefore go into a
    // set of their own. The tags are copied out of the array the part hands back.
    const int* tags = nullptr;
    int count = 0;
    if (part->getKernelBodies(tags, count) == 1)
        content.bodies.insert(tags, tags + count);
    return content;
}

// Puts loaded entities on a part in three stages: sort the list, let its first entity choose the
// action, then find the target part and add what fits. Entities of the wrong kind are counted and
// reported in one warning, while those the part already holds are skipped without one. An empty
// list or a null node gives an empty result.
Result RYNWriter::ConvertRYNEntities(const Array<Handle>& handles, RynkHierarchy* node, const NodeRequest& request,
                                     Representation* representation, ShapeState& state, const int levels[2])
{
    Result result;
    // Associations first, the later ones before the earlier, so that the shapes they name come before
    // the loose ones.
    std::vector<RynkEntity*> entities;
    entities.reserve(handles.Count());
    std::size_t associations = 0;
    for (const Handle& handle : handles)
    {
        // The handles carry untyped pointers, so the cast holds only if the caller passes handles
        // of toolkit entities. Null ones are dropped here, which lets the code below use each
        // entry without a test.
        auto* entity = static_cast<RynkEntity*>(handle.GetPointer());
        if (!entity)
            continue;
        if (entity->isOfType(RynkTypeId::TessAssociation) == 1)
        {
            // Inserting at the front reverses the associations and keeps the other entities in
            // order: A1, S1, A2, S2 becomes A2, A1, S1, S2 with a count of 2. One association
            // anywhere in the list thus makes Associations the action for the whole list.
            entities.insert(entities.begin(), entity);
            ++associations;
        }
        else
            entities.push_back(entity);
    }
    if (entities.empty() || !node)
        return result;
    RynkEntity* first = entities.front();
    // A node reused as the part has its content in place.
    if (first->isOfSubType(RynkTypeId::Hierarchy) == 1)
        return result;
    const Action action = ActionOf(first);
    std::size_t unused = 0;
    const auto warnUnused = [&](std::size_t count, const char* why)
    {
        if (count > 0)
            WarnRepresentation(result, String::Format("%zu entities of representation ", count) +
                                           RepresentationLabel(representation) + String(" were not exported (") +
                                           String(why) + String(")"));
    };
    if (action == Action::None)
    {
        // Nothing is made for content the conversion does not take: no empty sub-node part.
        warnUnused(entities.size(), "a kind the export does not take");
        return result;
    }

    RynkPart* target = nullptr;
    bool fresh = false;
    if (node->isOfType(RynkTypeId::Part) == 1)
    {
        // A part node takes the content itself. Recording it in the state for shapes and
        // primitives alike keeps both from asking for a sub-node later.
        target = static_cast<RynkPart*>(node);
        state.subNodeShapes = state.subNodePrims = target;
    }
    else if (action == Action::Shapes || action == Action::Associations)
    {
        // The sub-node is kept in the state, so later shape or association lists converted with
        // the same state land on the same part. Primitive sets have a separate slot below.
        if (!state.subNodeShapes)
            state.subNodeShapes = GetContentPartNode(node, request, representation);
        target = state.subNodeShapes;
    }
    else if (action == Action::PrimitiveSets)
    {
        if (!state.subNodePrims)
            state.subNodePrims = GetContentPartNode(node, request, representation);
        target = state.subNodePrims;
    }
    else
    {
        // B-reps, wireframes and transmit bodies ask for a content part on each call and leave the
        // state's slots alone. The fresh flag lets the B-rep case mark that part as well as the
        // node.
        target = GetContentPartNode(node, request, representation);
        fresh = target != nullptr;
    }
    if (!target)
        return result;
    PartContent& content = ContentOf(target);
    // True the first time an entity is seen for this part, false for a repeat. It records and
    // tests in one step, so a call must be followed by the actual addition.
    const auto take = [&content](RynkEntity* entity) { return content.entities.insert(entity).second; };

    switch (action)
    {
    case Action::Brep:
    case Action::Wireframe:
    {
        // A part takes one of each: a target that has one keeps it, and no "RynBrep" mark is made.
        const bool brep = action == Action::Brep;
        RynkBrep* heldBrep = nullptr;
        RynkWireframe* heldWireframe = nullptr;
        RynkEntity* existing = nullptr;
        if (brep ? target->getBrep(heldBrep) == 1 : target->getWireframe(heldWireframe) == 1)
            existing = brep ? static_cast<RynkEntity*>(heldBrep) : heldWireframe;
        // Meeting the very entity the part holds is no loss and is not counted. A different one
        // is.
        if (existing)
            unused += existing != first ? 1 : 0;
        else if (!brep)
        {
            target->setWireframe(static_cast<RynkWireframe*>(first));
            take(first);
        }
        else
        {
            target->setBrep(static_cast<RynkBrep*>(first));
            take(first);
            // A property is made if the node has no mark yet or the target is a new part. Node and
            // target never both receive it when they are the same object, since fresh stays false
            // for a part node.
            RynkProperty* property = !state.brepTypeAdded || fresh ? MakeBrepTypeProperty("RynBrep") : nullptr;
            if (property)
            {
                if (!state.brepTypeAdded)
                {
                    node->addProperty(property);
                    state.brepTypeAdded = true;
                }
                if (fresh)
                    target->addProperty(property);
                // Drops the reference held here, after the additions that use the property.
                property->unref();
            }
        }
        // Everything behind the first entity is left out as well. With three entities and a target
        // that holds another B-rep, the count is 1 + 2 = 3.
        unused += entities.size() - 1;
        warnUnused(unused, brep ? "a part takes one B-rep" : "a part takes one wireframe");
        break;
    }
    case Action::Shapes:
    case Action::PrimitiveSets:
    {
        const bool shapes = action == Action::Shapes;
        for (RynkEntity* entity : entities)
        {
            // The family test must precede take: an entity of the wrong kind would otherwise be
            // recorded as held although it was never added.
            if (!(shapes ? IsShape(entity) : IsPrimitiveSet(entity)))
                ++unused;
            else if (take(entity))
                shapes ? target->addShape(levels[0], static_cast<RynkShape*>(entity))
                       : target->addPrimSet(levels[1], static_cast<RynkPrim*>(entity));
        }
        warnUnused(unused, shapes ? "not a shape" : "not a primitive set");
        break;
    }
    case Action::TransmitBodies:
    {
        int units = 0;
        // Turns the current units into the value that addTransmitBody expects, once for the whole
        // list.
        RynkDOVEntityFactory::setUnits(static_cast<int>(m_currentUnits), units);
        for (RynkEntity* entity : entities)
        {
            if (entity->isOfType(RynkTypeId::TransmitBody) != 1)
                ++unused;
            else if (take(entity))
                target->addTransmitBody(static_cast<RynkTransmitBody*>(entity), units);
        }
        warnUnused(unused, "not a transmit-format body");
        break;
    }
    case Action::Associations:
    {
        for (std::size_t e = 0; e < entities.size(); ++e)
        {
            RynkEntity* entity = entities[e];
            // The sorting above put the associations at indices below this count. The cast further
            // down is valid for those entries alone; the rest are loose shapes.
            if (e >= associations)
            {
                if (!IsShape(entity))
                    ++unused;
                else if (take(entity))
                    target->addShape(levels[0], static_cast<RynkShape*>(entity));
                continue;
            }
            auto* set = static_cast<RynkTessAssociations*>(entity);
            int count = 0;
            set->numAssociations(count);
            for (int i = 0; i < count; ++i)
            {
                const RynkTessAssociation* association = nullptr;
                RynkShape* shape = nullptr;
                if (set->getAssociation(i, association) != 1 || !association || association->getShape(shape) != 1 ||
                    !shape)
                    continue;
                // The shapes an association set names must be on the part before apply runs. A
                // shape already there is not added again, even if two sets name it.
                if (take(shape))
                    target->addShape(levels[0], shape);
            }
            // The part keeps what was added.
            if (!set->apply(target))
                result.AddError(1, 2, String("Error whilst applying tess associations."));
        }
        warnUnused(unused, "neither associations nor a shape");
        break;
    }
    case Action::None:
        break;
    }
    return result;
}

// Looks for a file that can stand in for the part, going through the representations in order. A
// DOV representation ends the search, and so does a RYN one with entities; a RYN one without
// entities lets it continue, and a later name then replaces an earlier one. fileName is left as it
// was when nothing is found.
Result RYNWriter::FindReusedRYNFile(const Array<Representation*>& reps, String& fileName)
{
    Result result;
    for (Representation* representation : reps)
    {
        if (!representation)
            continue;
        const eRepresentationFormatType format = GetRepresentationFormat(representation);
        if (format != eRepresentationFormatTypeDOV && format != eRepresentationFormatTypeRYN)
            continue;
        const String found = ReusedFileName(representation, result);
        if (!found.IsEmpty())
            fileName = found;
        if (format == eRepresentationFormatTypeDOV)
            return result;
        Array<RynkEntity*> entities;
        Result fetched = GetRepresentationEntities(representation, entities);
        if (!fetched.Ok())
            return result.Merge(fetched);
        if (entities.IsEmpty())
            continue;
        if (entities[0] && entities[0]->isOfSubType(RynkTypeId::UnitHierarchy) == 1)
        {
            int units = 0;
            static_cast<RynkUnitHierarchy*>(entities[0])->getUnits(units);
            // The writer takes over the units of the loaded node; a value of 0 leaves the current
            // ones in force.
            if (units != 0)
                m_currentUnits = static_cast<std::uint32_t>(units);
        }
        return result;
    }
    return result;
}

// Finds the first RYN representation whose leading entity is a unit hierarchy and returns that
// loaded node for reuse. With none, node is null and the result carries no error; a failed fetch
// stops the search at once.
Result RYNWriter::FindExistingPartNode(const Array<Representation*>& reps, RynkHierarchy*& node)
{
    Result result;
    node = nullptr;
    RynkUnitHierarchy* found = nullptr;
    for (std::size_t i = 0; i < reps.Count() && !found; ++i)
    {
        Representation* representation = reps[i];
        if (!representation || GetRepresentationFormat(representation) != eRepresentationFormatTypeRYN)
            continue;
        Array<RynkEntity*> entities;
        Result fetched = GetRepresentationEntities(representation, entities);
        if (!fetched.Ok())
            return result.Merge(fetched);
        if (!entities.IsEmpty() && entities[0] && entities[0]->isOfSubType(RynkTypeId::UnitHierarchy) == 1)
            found = static_cast<RynkUnitHierarchy*>(entities[0]);
    }
    if (!found)
        return result;
    int units = 0;
    found->getUnits(units);
    // The loaded node's units win over the writer's, and the warning tells the user so. Content
    // converted afterwards uses the changed m_currentUnits.
    if (static_cast<std::uint32_t>(units) != m_currentUnits)
    {
        m_currentUnits = static_cast<std::uint32_t>(units);
        String name;
        GetUnitsName(units, name);
        if (MessageHandler* handler = GetMessageHandler())
            handler->Warning(RYNA_PART_UNITS, name.ToUTF8().c_str());
        found->setUnits(units);
    }
    ConfigOption* format =
        m_optionList ? m_optionList->Find(String("adapters/RYN/RynTk/exporter/FileFormat")) : nullptr;
    // Without an option list or this option, the loaded nodes keep their file names.
    if (format && format->GetEnumValue() == 7)
        ClearFileNames(found);
    // The caller takes the node with a reference of its own, as it takes a node it made.
    found->ref();
    node = found;
    return result;
}

void RYNWriter::ClearFileNames(RynkHierarchy* node)
{
    // A walk of its own, not recursion: loaded hierarchies may be deep and share nodes.
    std::vector<RynkHierarchy*> open{node};
    std::unordered_set<RynkHierarchy*> seen{node};
    while (!open.empty())
    {
        RynkHierarchy* current = open.back();
        open.pop_back();
        current->setFileName(RynkString(""));
        // Other node types have their name cleared but are not searched for children.
        if (current->isOfType(RynkTypeId::Assembly) != 1)
            continue;
        int count = 0;
        current->numChildren(count);
        for (int i = 0; i < count; ++i)
        {
            RynkHierarchy* child = nullptr;
            // The insert stands last so that a child is marked as seen only after it passed the
            // type tests. A node placed under two assemblies is queued once, which also ends the
            // walk if the links form a loop.
            if (current->getChild(i, child) == 1 && child &&
                child->isOfSubType(RynkTypeId::UnitHierarchy) == 1 && seen.insert(child).second)
                open.push_back(child);
        }
    }
}

} // namespace rynadapter
