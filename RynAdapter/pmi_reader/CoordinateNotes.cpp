// Coordinate, attribute and bundle-dressing notes and organisations: the kinds' own data after the dispatch
// converted what all annotations share. No value here is in a length unit except the inline coordinate
// system of a coordinate note.
#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::ObjectHandle;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using varnel60::CoordinateNote;

namespace
{
// The standard, when the toolkit gives one the host knows.
template <typename From, typename A> void CopyStandard(Result& out, const From* from, A* annotation)
{
    // The getter's return value says whether there is a code at all. Without one, or with a code
    // that maps to Unset, the annotation's standard stays untouched and nothing is merged into the
    // result.
    int code = 0;
    if (!from->getStandard(code))
        return;
    const varnel60::eAnn3DDimensionStandardType standard = RYNReader::MapDimensionStandard(code);
    if (!standard.IsUnset())
        out.Merge(annotation->SetStandard(standard));
}

// The names of an attribute or bundle-dressing note, in order; unreadable and empty ones are left out.
template <typename From, typename A> void CopyAttributeNames(const From* from, A* annotation)
{
    int count = 0;
    if (!from->numAttributeName(count))
        return;
    for (int i = 0; i < count; ++i)
    {
        RynkString text;
        // Skipped names leave no gap: "A", "", "C" become two fields, so a field's position need
        // not equal the toolkit index.
        if (!from->getAttributeName(i, text) || text.isEmpty())
            continue;
        String value;
        ToVARNELString(text, value);
        if (varnel60::StringField* field = annotation->AddAttributeName())
            field->SetContent(value);
    }
}

// One printed component of a coordinate note: its switch, prefix and suffix.
struct CoordinateComponent
{
    // Pointers to the toolkit getters and host setters of one component, so that a single loop can
    // convert them all. The entries are filled by position, and prefix and suffix have the same
    // types, so swapping the two would still compile.
    int (RynkPMICoordinateNote::*getInclude)(int&) const;
    int (RynkPMICoordinateNote::*getPrefix)(RynkString&) const;
    int (RynkPMICoordinateNote::*getSuffix)(RynkString&) const;
    Result (CoordinateNote::*setInclude)(const bool&);
    Result (CoordinateNote::*setPrefix)(const String&);
    Result (CoordinateNote::*setSuffix)(const String&);
};
// Builds one entry by pasting the component's name into the accessor names: X gives getIncludeX,
// getXPrefix and SetXSuffix. The order must match the struct's fields.
#define RYN_COORDINATE_COMPONENT(C)                                                                          \
    {&RynkPMICoordinateNote::getInclude##C, &RynkPMICoordinateNote::get##C##Prefix,                          \
     &RynkPMICoordinateNote::get##C##Suffix, &CoordinateNote::SetInclude##C, &CoordinateNote::Set##C##Prefix, \
     &CoordinateNote::Set##C##Suffix}
const CoordinateComponent kComponents[] = {
    RYN_COORDINATE_COMPONENT(X),     RYN_COORDINATE_COMPONENT(Y),    RYN_COORDINATE_COMPONENT(Z),
    RYN_COORDINATE_COMPONENT(I),     RYN_COORDINATE_COMPONENT(J),    RYN_COORDINATE_COMPONENT(K),
    RYN_COORDINATE_COMPONENT(Label), RYN_COORDINATE_COMPONENT(Level),
};
#undef RYN_COORDINATE_COMPONENT

} // namespace

// Finds a coordinate system of the node by its entity id, or gives null. The lookup map holds one
// node at a time, so notes from nodes A, B and A again gather three times; converting a node's
// notes together keeps it to one walk.
RynkPMICoordinateSystem* RYNReader::FindCoordinateSystem(RynkHierarchy* node, int id)
{
    if (!node)
        return nullptr;
    if (node != CoordinateSystemsNode)
    {
        // Gathered once per node: a node's notes must not each walk all its entities.
        CoordinateSystemsNode = node;
        CoordinateSystemsById.clear();
        int count = 0;
        node->numAttribs(RynkPMIGenericEntity::classTypeID, count);
        for (int i = 0; i < count; ++i)
        {
            RynkAttrib* attrib = nullptr;
            int entityId = -1;
            // The type test has to come before the casts, which check nothing themselves. Entities
            // that give no id are left out, and where two systems share an id, emplace keeps the
            // first.
            if (node->getAttrib(RynkPMIGenericEntity::classTypeID, i, attrib) && attrib &&
                attrib->isOfType(RynkPMICoordinateSystem::classTypeID) &&
                static_cast<RynkPMIEntity*>(attrib)->getId(entityId))
                CoordinateSystemsById.emplace(entityId, static_cast<RynkPMICoordinateSystem*>(attrib));
        }
    }
    auto found = CoordinateSystemsById.find(id);
    return found == CoordinateSystemsById.end() ? nullptr : found->second;
}

// Gives the note its coordinate system, either one it refers to by id or one described inside the
// note. The id is looked up in CurrentPMINode, so that must already be the node the note belongs
// to.
void RYNReader::LinkCoordinateSystem(RynkPMICoordinateNote* from, CoordinateNote* note)
{
    int id = -1;
    if (from->getCoordinateSystemRef(id))
    {
        RynkPMICoordinateSystem* system = FindCoordinateSystem(CurrentPMINode, id);
        // A reference that leads nowhere ends here, and the note's inline system is not tried.
        // Getting past this line also proves CurrentPMINode is not null, since the search returns
        // null for a null node.
        if (!system)
            return;
        int nodeId = -1, cadType = 0;
        CurrentPMINode->getId(nodeId);
        system->getCadType(cadType);
        // The key joins node id, CAD type and entity id, so node 12, type 7 and id 3 give
        // "12_7_3".
        varnel60::Geometry** known =
            GeometriesByKey ? GeometriesByKey->Find(String::Format("%d_%d_%d", nodeId, cadType, id)) : nullptr;
        // A system that already has its geometry is linked at once. Otherwise the note is recorded
        // under the system in CoordinateSystemNotes, and no URI is set here.
        if (known && *known)
            note->SetCoordinateSystemURI(ObjectHandle(*known));
        else
            CoordinateSystemNotes.Add(system, note);
        return;
    }
    // A system of the note's own, in metres with unit axes like every other.
    double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    // Asked before the host object is created, so a note without a system adds none to the
    // document.
    if (!from->getCoordinateSystem(origin, x, z))
        return;
    auto* system = new varnel60::CoordinateSystem(Document);
    // Only the origin is a length and takes the unit factor: at 0.001, (250, 0, 0) becomes (0.25,
    // 0, 0). The axes are directions and are read without it.
    system->SetOrigin(ToVector(origin, CurrentUnitFactor()));
    system->SetXAxis(UnitOr(ToVector(x), Vector(1, 0, 0)));
    system->SetZAxis(UnitOr(ToVector(z), Vector(0, 0, 1)));
    note->SetCoordinateSystemURI(ObjectHandle(system));
}

// Fills in what only coordinate notes have. A null or wrong-typed entity, or a null annotation,
// yields an empty result and changes nothing; the display may be null, and then just the precision
// is dropped.
Result RYNReader::ConvertCoordinateNote(RynkPMIEntity* entity, CoordinateNote* annotation,
                                        varnel60::CoordinateNoteDisplay* display)
{
    Result out;
    if (!annotation || !entity || !entity->isOfType(RynkPMICoordinateNote::classTypeID))
        return out;
    auto* from = static_cast<RynkPMICoordinateNote*>(entity);
    CopyStandard(out, from, annotation);
    int flag = 0;
    if (from->getTextBox(flag))
        annotation->SetTextBox(flag != 0);
    for (const CoordinateComponent& component : kComponents)
    {
        // `flag` is reused for every component, so each set depends on its own getter succeeding;
        // otherwise the previous component's switch would carry over. Prefix and suffix are copied
        // even when the component is switched off.
        if ((from->*component.getInclude)(flag))
            (annotation->*component.setInclude)(flag != 0);
        CopyText(from, component.getPrefix, annotation, component.setPrefix);
        CopyText(from, component.getSuffix, annotation, component.setSuffix);
    }
    int precision = 0;
    if (display && from->getPrecision(precision))
        display->SetPrecision(precision);
    LinkCoordinateSystem(from, annotation);
    CopyText(from, &RynkPMICoordinateNote::getIdentifier, annotation, &CoordinateNote::SetIdentifier);
    CopyText(from, &RynkPMICoordinateNote::getCategory, annotation, &CoordinateNote::SetCategory);
    CopyText(from, &RynkPMICoordinateNote::getRevision, annotation, &CoordinateNote::SetRevision);
    return out;
}

Result RYNReader::ConvertAttributeNote(RynkPMIEntity* entity, varnel60::AttributeNote* annotation,
                                       varnel60::AttributeNoteDisplay* display)
{
    Result out;
    if (!annotation || !entity || !entity->isOfType(RynkPMIAttributeNote::classTypeID))
        return out;
    auto* from = static_cast<RynkPMIAttributeNote*>(entity);
    CopyStandard(out, from, annotation);
    CopyAttributeNames(from, annotation);
    int labels = 0;
    // The label switch belongs to the display, so without one it is not even read.
    if (display && from->getIncludeLabels(labels))
        display->SetIncludeLabels(labels != 0);
    return out;
}

Result RYNReader::ConvertBundleDressingNote(RynkPMIEntity* entity, varnel60::BundleDressingNote* annotation,
                                            varnel60::BundleDressingNoteDisplay* display)
{
    Result out;
    if (!annotation || !entity || !entity->isOfType(RynkPMIBundleDressingNote::classTypeID))
        return out;
    auto* from = static_cast<RynkPMIBundleDressingNote*>(entity);
    CopyStandard(out, from, annotation);
    int type = 0;
    // Type 0 is a bundle note and every other value a dressing note. When the getter fails, the
    // type is not set.
    if (from->getType(type))
        out.Merge(annotation->SetType(type == 0 ? varnel60::eAnn3DBundleOrDressingNoteBundleNote
                                                : varnel60::eAnn3DBundleOrDressingNoteDressingNote));
    double location = 0;
    // Passed on as read, with no unit factor.
    if (from->getLocationOnCurve(location))
        out.Merge(annotation->SetLocationOnCurve(location));
    CopyAttributeNames(from, annotation);
    int value = 0;
    if (display && from->getPrecision(value))
        out.Merge(display->SetPrecision(value));
    if (display && from->getIncludeLabels(value))
        out.Merge(display->SetIncludeLabels(value != 0));
    return out;
}

// Neither argument is used, so an organisation keeps just what was converted before this call.
Result RYNReader::ConvertOrganisation(RynkPMIEntity*, varnel60::Ann3DOrganisation*)
{
    return Result();
}

} // namespace rynadapter
