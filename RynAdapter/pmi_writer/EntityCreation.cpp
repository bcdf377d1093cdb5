// The PMI entity of one annotation: its toolkit type by the annotation's exact class, name, identifier,
// records, datum links and references.
#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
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
// One row per annotation class: the toolkit type to create, the writer's counter that numbers
// default names, and the format that number is put into. A row whose type is 0 is passed over by
// FindKind, so its class counts as one with no entity.
struct EntityKind
{
    int classId;
    int type;
    RYNPMIWriter::NameCounter counter;
    const char* format;
};

// KIND keeps four of the list's six columns here; Converter and Display are dropped. Row order
// matters, because FindKind takes the first row that matches.
constexpr EntityKind kEntityKinds[] = {
#define KIND(C, Type, Counter, Format, Converter, Display) {varnelClass##C, Type, RYNPMIWriter::Counter, Format},
#include "pmi_writer/PMIEntityKinds.def"
#undef KIND
};

// Returns a pointer into the static table, so the caller frees nothing. Null means that no row
// with a nonzero type fits, which CreatePMIEntity turns into a warning and not an error.
const EntityKind* FindKind(const Object* annotation)
{
    for (const EntityKind& kind : kEntityKinds)
        if (kind.type != 0 && annotation->Is(kind.classId))
            return &kind;
    return nullptr;
}

// Datum references are attached one way or the other as the toolkit's option 3 says.
bool DatumReferencesByOption()
{
    return RynkEnvironment::testOption(3, 1);
}
} // namespace

// Gives back the annotation's entity through out, making it on the first call and finding it in
// TargetAnnotationMap on later ones. Frames and symbols can therefore ask for an annotation before
// its own turn comes. When no entity results, out is left untouched, so the caller must set it to
// null first and test it afterwards; an empty result alone does not mean success.
Result RYNPMIWriterNew::CreatePMIEntity(Annotation3D* annotation, Ann3DInstance* instance, RynkPMIEntity*& out)
{
    Result result;
    // Entities live on their node: without one there is nowhere to make them.
    if (!annotation || !m_node)
        return result;
    if (RynkPMIEntity** known = TargetAnnotationMap.Find(annotation))
    {
        out = *known;
        // Made early for a frame or symbol naming it through this same instance: its references are on.
        if (m_owner)
            if (GDEInstance** first = m_owner->GDEInstanceMap.Find(annotation))
                if (*first == instance)
                    return result;
        // The annotation's own references went on with its first instance; this one adds its own.
        ConvertAnnotationReferences(nullptr, instance, out);
        return result;
    }
    const EntityKind* kind = FindKind(annotation);
    if (!kind)
    {
        WarnUnexpectedObject("Annotation for Write", annotation);
        return result;
    }
    // The counter is advanced before the annotation's own name is looked at, so named annotations
    // go through NextName as well.
    const String defaultName = String::Format(kind->format, NextName(kind->counter));
    RynkPMIEntity* entity = RynkEntityFactory::createPMI(kind->type, m_node);
    if (!entity)
        return result.AddError(2, 2, String("Failed to create the PMI entity of ") + ObjectLabel(annotation));
    // The node holds it.
    entity->unref();
    out = entity;
    // Linking calls CreatePMIEntity again for the annotations named here: a frame leads to its
    // symbols, and a symbol to its targets. Since this runs before SetPMIEntityId below, the
    // linked entities get their ids first.
    if (annotation->Is(varnelClassDatumFeatureSymbol))
        LinkDatumTargets(annotation, instance, entity);
    else if (annotation->Is(varnelClassFeatureControlFrame))
        LinkDatumFeatureSymbols(annotation, instance, entity);
    if (m_owner)
        m_owner->SetPMIEntityId(instance, entity, m_groupCounter, m_entityCounter);
    // The default is for an empty name. A name that is present but cannot be converted leaves the
    // entity without a setName call.
    const String name = annotation->GetName();
    RynkString text;
    if (name.IsEmpty())
        entity->setName(ToolkitText(defaultName));
    else if (ToRynkPMIString(name, text, m_owner))
        entity->setName(text);
    if (m_owner)
    {
        // GDEInstanceMap keeps the instance the entity was made with; the check at the top
        // compares it with the instance of a later call to avoid adding the same references twice.
        m_owner->AnnotationEntityMap.Add(annotation, entity);
        m_owner->GDEInstanceMap.Add(annotation, instance);
        m_owner->EntityNodeMap.Add(entity, m_node);
    }
    // Filled with or without an owner, since the lookup of known entities depends on it.
    TargetAnnotationMap.Add(annotation, entity);
    ConvertAnnotationReferences(annotation, instance, entity);
    return result;
}

// Either source may be null: a null annotation leaves out the annotation's own references, and a
// null instance ends the work after them.
void RYNPMIWriterNew::ConvertAnnotationReferences(Annotation3D* annotation, Ann3DInstance* instance,
                                                  RynkPMIEntity* entity)
{
    if (annotation)
        for (GDEReference* reference : annotation->GetReferences())
            if (reference)
                ConvertGDEReferences(reference, entity);
    if (!instance)
        return;
    for (GDEReference* reference : instance->GetReferences())
        if (reference)
            ConvertGDEReferences(reference, entity);
    for (Ann3DIntersectionReference* intersection : instance->GetAnn3DIntersectionReferences())
        if (intersection)
            ConvertIntersectionReference(intersection, entity);
}

// A symbol or target named by another annotation takes its id from its own instance, not the namer's.
Ann3DInstance* RYNPMIWriterNew::OwnInstance(Annotation3D* annotation, Ann3DInstance* fallback)
{
    Object* root = annotation ? annotation->GetRoot() : nullptr;
    if (!root)
        return fallback;
    // The map serves one root at a time and is rebuilt when an annotation of another root comes
    // in, so the search through all instances is not repeated for each lookup.
    if (root != OwnInstanceRoot)
    {
        OwnInstanceMap.Clear();
        OwnInstanceRoot = root;
        // If several instances point to the same annotation, the first one found is kept.
        for (Object* object : root->GetElementsByClass(String("Ann3DInstance")))
            if (Object* instanced = Ann3DInstance::Cast(object)->ResolveInstancedURI())
                if (!OwnInstanceMap.Find(instanced))
                    OwnInstanceMap.Add(instanced, Ann3DInstance::Cast(object));
    }
    Ann3DInstance** found = OwnInstanceMap.Find(annotation);
    return found ? *found : fallback;
}

// Makes sure each datum target has its entity, then writes that entity's id and type on the
// symbol. References that do not resolve, or resolve to another class, are skipped.
void RYNPMIWriterNew::LinkDatumTargets(Annotation3D* symbol, Ann3DInstance* instance, RynkPMIEntity* entity)
{
    auto* dfs = DatumFeatureSymbol::Cast(symbol);
    for (std::size_t i = 0; i < dfs->NumberOfDatumTargetRefs(); ++i)
    {
        Object* object = dfs->ResolveDatumTargetRef(i);
        if (!object || !object->Is(varnelClassDatumTarget))
            continue;
        RynkPMIEntity* target = nullptr;
        CreatePMIEntity(Annotation3D::Cast(object), OwnInstance(Annotation3D::Cast(object), instance), target);
        if (!target)
            continue;
        // Read after CreatePMIEntity, which is where the target is given its id.
        int id = -1, cadType = 0;
        target->getId(id);
        target->getCadType(cadType);
        if (DatumReferencesByOption())
            static_cast<RynkPMIDatumFeatureSymbol*>(entity)->addDatumTargetReference(id, cadType, RynkString(), -1);
        else
            static_cast<RynkPMIVisualEntity*>(entity)->addReference(id, cadType, RynkString(), -1);
    }
}

void RYNPMIWriterNew::LinkDatumFeatureSymbols(Annotation3D* frame, Ann3DInstance* instance, RynkPMIEntity* entity)
{
    auto* fcf = FeatureControlFrame::Cast(frame);
    auto linkGroup = [&](Ann3DFCFDatumGroup* group)
    {
        if (!group)
            return;
        for (Ann3DFCFDatumReference* datum : group->GetDatums())
        {
            Object* object = datum ? datum->ResolveDatumRef() : nullptr;
            if (!object || !object->Is(varnelClassDatumFeatureSymbol))
                continue;
            RynkPMIEntity* symbol = nullptr;
            CreatePMIEntity(Annotation3D::Cast(object), OwnInstance(Annotation3D::Cast(object), instance), symbol);
            if (!symbol)
                continue;
            if (DatumReferencesByOption())
            {
                // Remove comes first so that a symbol named by several datums keeps one entry.
                // FillDatumReference looks the symbol up here by datum id, so the link goes on the
                // datum reference and not on the frame.
                DatumSymbolMap.Remove(object->GetId());
                DatumSymbolMap.Add(object->GetId(), symbol);
                continue;
            }
            int id = -1, cadType = 0;
            symbol->getId(id);
            symbol->getCadType(cadType);
            static_cast<RynkPMIVisualEntity*>(entity)->addReference(id, cadType, RynkString(), -1);
        }
    };
    // Datums can sit in a compartment's three slots or in the groups of its indicators, and all of
    // them go through linkGroup.
    for (Ann3DFCFToleranceCompartment* compartment : fcf->GetToleranceCompartments())
    {
        if (!compartment)
            continue;
        linkGroup(compartment->GetPrimary());
        linkGroup(compartment->GetSecondary());
        linkGroup(compartment->GetTertiary());
        for (Ann3DFCFIndicator* indicator : compartment->GetBeforeIndicators())
            if (indicator)
                linkGroup(indicator->GetDatumGroup());
        for (Ann3DFCFIndicator* indicator : compartment->GetAfterIndicators())
            if (indicator)
                linkGroup(indicator->GetDatumGroup());
    }
}

} // namespace rynadapter
