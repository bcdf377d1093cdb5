// One annotation instance into one PMI entity: creation, the tessellated frame, the display, the
// annotation's values, validity and validation values; and composite feature control frames.
#include <memory>

#include "common/ObjectCopy.h"
#include "common/StringConversions.h"
#include "pmi_tess/PMITessFrame.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "pmi_writer/FrameTessellation.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// The type code given to the entity factory for a composite frame; the cast in ConvertCompositeFCF
// depends on it.
constexpr int kCompositeFCF = 138;

// Null selects TessellatePMIAnnotation. The pointer is shared by all writers in the process and
// changes only through SetFrameTessellator.
FrameTessellator g_tessellator = nullptr;

void Tessellate(const PMITessFrameContext& context)
{
    if (g_tessellator)
        g_tessellator(context);
    else
        TessellatePMIAnnotation(context);
}

// The frame draws into copies: it changes leaders, user data and curves, and the host's document must
// stay as it was. The copies live as long as the scratch owner.
struct FrameCopies
{
    std::unique_ptr<Document> scratch{new Document()};
    // Both pointers refer to copies made with the scratch document and do not own them. They stay
    // null when there was no source or the copy failed, so test them before use.
    Object* annotation = nullptr;
    Ann3DDisplay* display = nullptr;

    // The source annotation may be null: composite frames pass only their display here and copy
    // the members into scratch one by one later.
    FrameCopies(Object* source, Ann3DDisplay* sourceDisplay)
    {
        if (!scratch)
            return;
        annotation = source ? CopyObjectTree(*source, scratch.get()) : nullptr;
        Object* copy = sourceDisplay ? CopyObjectTree(*sourceDisplay, scratch.get()) : nullptr;
        display = copy ? Ann3DDisplay::Cast(copy) : nullptr;
    }
};

// The toolkit code runs against the usual reading of a boolean: valid is 0, not valid is 1 and
// unknown is 2. An instance without the value, or with some other value, leaves the entity
// untouched.
void SetValidity(Ann3DInstance* instance, RynkPMIAnnotation* entity)
{
    if (!instance->HasValid())
        return;
    const eTriStateBooleanEnum valid = instance->GetValid();
    if (valid == eTriStateBooleanEnumTrue)
        entity->setValid(0);
    else if (valid == eTriStateBooleanEnumFalse)
        entity->setValid(1);
    else if (valid == eTriStateBooleanEnumUnknown)
        entity->setValid(2);
}
} // namespace

// Returns the tessellator that was set before, so a caller can put it back afterwards; passing
// null returns to the built-in one.
FrameTessellator SetFrameTessellator(FrameTessellator tessellator)
{
    FrameTessellator previous = g_tessellator;
    g_tessellator = tessellator;
    return previous;
}

// The order matters. The entity comes first because everything else is written to it; the frame is
// drawn before the display is converted, so that the display carries what the frame added; the
// annotation's values, validity and validation data follow.
Result RYNPMIWriterNew::ConvertAnn3DInstance(Ann3DInstance* instance, RynkPMIEntity*& out)
{
    Result result;
    if (!instance)
        return result;
    Object* object = instance->ResolveInstancedURI();
    Annotation3D* annotation = object && object->IsSubClass(varnelClassAnnotation3D) ? Annotation3D::Cast(object) : nullptr;
    Object* displayObject = instance->ResolveDisplayURI();
    Ann3DDisplay* display =
        displayObject && displayObject->IsSubClass(varnelClassAnn3DDisplay) ? Ann3DDisplay::Cast(displayObject) : nullptr;
    // An object of another class gives a warning but no return: the conversion goes on with a null
    // annotation, and CreatePMIEntity decides whether an entity comes out.
    if (object && !annotation)
        WarnUnexpectedObject("Annotation for Write", object);
    result.Merge(CreatePMIEntity(annotation, instance, out));
    // A good result without an entity also ends here, since nothing below can work without one.
    if (!result.Ok() || !out)
        return result;
    // Entities of the class table are all annotations.
    auto* entity = static_cast<RynkPMIAnnotation*>(out);

    std::unique_ptr<FrameCopies> frame;
    // A callout dimension takes its content from its member dimensions, so this branch converts
    // those and draws no frame for the callout itself.
    if (instance->Is(varnelClassCalloutDimensionInstance))
    {
        auto* callout = CalloutDimensionInstance::Cast(instance);
        for (std::size_t i = 0; i < callout->NumberOfParameterDimensionInstanceURIs(); ++i)
        {
            Object* member = callout->ResolveParameterDimensionInstanceURI(i);
            if (!member || !member->Is(varnelClassParameterDimensionInstance))
                continue;
            auto* memberInstance = ParameterDimensionInstance::Cast(member);
            Object* dimension = memberInstance->ResolveInstancedURI();
            Object* memberDisplay = memberInstance->ResolveDisplayURI();
            // The type test on out guards the cast to RynkPMICalloutDimension two lines down. A
            // member lacking its dimension or its dimension display is passed over, and the loop
            // goes on with the next.
            if (!dimension || !dimension->Is(varnelClassParameterDimension) || !memberDisplay ||
                !memberDisplay->Is(varnelClassDimensionDisplay) || !out->isOfType(141))
                continue;
            RynkPMIParameterDimension* made = static_cast<RynkPMICalloutDimension*>(out)->addParameterDimension();
            if (!made)
                continue;
            // Members get no entity of their own: their name goes here or is lost.
            RynkString name;
            if (!Annotation3D::Cast(dimension)->GetName().IsEmpty() &&
                ToRynkPMIString(Annotation3D::Cast(dimension)->GetName(), name, m_owner))
                made->setName(name);
            auto* dimensionDisplay = Ann3DDisplay::Cast(memberDisplay);
            ConvertDisplay(dimensionDisplay, made);
            ConvertAnnotation(Annotation3D::Cast(dimension), dimensionDisplay, made);
        }
    }
    else if (FramesWanted())
    {
        // The copies must outlive ConvertDisplay below, which reads the drawn display out of them;
        // this is why frame is declared outside the branch.
        frame.reset(new FrameCopies(annotation, display));
        if (frame->annotation)
            Tessellate(PMITessFrameContext(frame->annotation, frame->display));
    }
    // The display as the frame left it.
    Ann3DDisplay* converted = frame && frame->annotation ? frame->display : display;
    if (converted)
    {
        result.Merge(ConvertDisplay(converted, out));
        if (!result.Ok())
            return result;
    }
    // Gets the host's own annotation and display, not the copies, so the values written are those
    // from before the frame changed anything. A failure here is merged but does not stop the
    // validity and validation data below.
    result.Merge(ConvertAnnotation(annotation, display, entity));
    SetValidity(instance, entity);
    // The instance's own string comes before the annotation's. Presence is tested again for the
    // write, so a string that is present but empty is still recorded, while an absent one adds
    // nothing.
    String text;
    if (instance->HasStringRep())
        text = instance->GetStringRep();
    else if (annotation && annotation->HasStringRep())
        text = annotation->GetStringRep();
    if (instance->HasStringRep() || (annotation && annotation->HasStringRep()))
        entity->addValidationString(ToolkitText(text));
    if (m_owner)
        if (const RYNWriter::PropertyArray* properties = m_owner->GetValidationProperties(instance))
            for (Property* property : *properties)
            {
                // Properties that do not match the validation version for this node are left out,
                // as are kinds other than length, centroid and area.
                if (!property || !m_owner->MatchValidationVersion(m_node, property))
                    continue;
                if (property->Is(varnelClassValidationLength))
                    m_owner->AddValidationLength(instance, ValidationLength::Cast(property), entity);
                else if (property->Is(varnelClassValidationCentroid))
                    m_owner->AddValidationCentroid(instance, ValidationCentroid::Cast(property), entity);
                else if (property->Is(varnelClassValidationSurfaceArea))
                    m_owner->AddValidationArea(instance, ValidationSurfaceArea::Cast(property), entity);
            }
    return result;
}

// Builds one composite entity under the node and adds a feature control frame to it for each
// fitting member of the group. A group of another subtype or without members returns a good result
// and a null out, so callers must test out as well as the result.
Result RYNPMIWriterNew::ConvertCompositeFCF(Ann3DGroup* group, Ann3DInstance* instance, RynkPMIEntity*& out)
{
    Result result;
    out = nullptr;
    if (!group || !instance || !m_node)
        return result;
    Object* displayObject = instance->ResolveDisplayURI();
    Ann3DDisplay* display =
        displayObject && displayObject->IsSubClass(varnelClassAnn3DDisplay) ? Ann3DDisplay::Cast(displayObject) : nullptr;
    if (group->GetSubType() != String("compositeFCF") || group->NumberOfGdeInstanceURIs() == 0)
        return result;
    RynkPMIEntity* made = RynkEntityFactory::createPMI(kCompositeFCF, m_node);
    if (!made)
        return result.AddError(2, 2, String("Failed to create the composite feature control frame of ") +
                                         ObjectLabel(group));
    // Gives up the reference held from creation. The pointer is used further down, so the entity
    // has to be kept alive by the node it was created under.
    made->unref();
    out = made;
    auto* composite = static_cast<RynkPMICompositeFeatureControlFrame*>(made);
    // The fixed name serves groups that have none. A group name that converts replaces it; one
    // that does not convert leaves the composite without a setName call.
    RynkString name("compositeFCF");
    if (!group->HasName() || ToRynkPMIString(group->GetName(), name, m_owner))
        composite->setName(name);

    // Every member's frame draws into one copy of the composite's display.
    std::unique_ptr<FrameCopies> frames(FramesWanted() ? new FrameCopies(nullptr, display) : nullptr);
    // A member that fails ends the members and the display, but the composite keeps its id and records.
    bool failed = false;
    for (std::size_t i = 0; !failed && i < group->NumberOfGdeInstanceURIs(); ++i)
    {
        Object* memberInstance = group->ResolveGdeInstanceURI(i);
        // Usages of other kinds, and members that are not feature control frames, are passed over
        // without an error.
        if (!memberInstance || !memberInstance->IsSubClass(varnelClassStructureUsage))
            continue;
        Object* member = StructureUsage::Cast(memberInstance)->ResolveInstancedURI();
        if (!member || !member->Is(varnelClassFeatureControlFrame))
            continue;
        RynkPMIFeatureControlFrame* entity = composite->addFeatureControlFrame();
        if (!entity)
        {
            result.AddError(518, 2, String("Failed to convert a member of ") + ObjectLabel(group));
            continue;
        }
        // The tessellator gets the member's index in the group's full list, counting those passed
        // over: when entry 0 is skipped, the first frame drawn has index 1.
        if (frames && frames->scratch)
            if (Object* copy = CopyObjectTree(*member, frames->scratch.get()))
                Tessellate(PMITessFrameContext(group, static_cast<int>(i), copy, frames->display));
        // Members are made without entity creation: their datum feature symbols are linked here, to the
        // composite, which carries the references.
        LinkDatumFeatureSymbols(Annotation3D::Cast(member), instance, composite);
        result.Merge(ConvertAnnotation(Annotation3D::Cast(member), display, entity));
        failed = !result.Ok();
    }
    // Converted after the loop because each member's frame may still add to the shared display
    // copy. Without frames the host's display is taken as it is.
    Ann3DDisplay* converted = frames ? frames->display : display;
    if (!failed && converted)
        result.Merge(ConvertDisplay(converted, composite));

    if (m_owner)
    {
        // The records are filed under the group, while the references come from the instance that
        // shows it.
        m_owner->SetPMIEntityId(group, composite, m_groupCounter, m_entityCounter);
        for (std::size_t i = 0; i < instance->NumberOfReferences(); ++i)
            if (GDEReference* reference = instance->GetReference(i))
                ConvertGDEReferences(reference, composite);
        m_owner->GroupEntityMap.Add(group, composite);
        m_owner->GDEInstanceMap.Add(group, instance);
        m_owner->EntityNodeMap.Add(composite, m_node);
    }
    return result;
}

} // namespace rynadapter
