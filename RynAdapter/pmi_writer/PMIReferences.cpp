// What annotations and groups point at: GDE references, intersection references, location texts and
// node associations.
#include <climits>

#include "common/LocationEscaping.h"
#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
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
// Doubles as a marker in ParseLocationReference, where a location of this type is accepted without
// an entity id.
constexpr int kSolidType = 5001;

// A whole decimal int, sign allowed; false for anything else or a value out of range.
bool ParseWholeInt(const String& text, int& value)
{
    std::size_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative)
        i = 1;
    if (i >= text.Length())
        return false;
    long long number = 0;
    for (; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
        // One past INT_MAX is let through here because the sign is applied only after the loop:
        // "-2147483648" gathers 2147483648 and must survive, while the same digits without the
        // sign fail the range test below. Stopping this early also keeps a long run of digits from
        // overflowing the sum.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    number = negative ? -number : number;
    if (number > INT_MAX || number < INT_MIN)
        return false;
    value = static_cast<int>(number);
    return true;
}

// The answer is -1 for a name outside the table, which the caller takes as "leave the type as it
// is".
int TypeSegmentCode(const String& value)
{
    static const struct
    {
        const char* name;
        int code;
    } kTypes[] = {{"face", 49}, {"edge", 48}, {"vertex", 50}, {"wire", 52}, {"solid", kSolidType}, {"RYN", 55}};
    for (const auto& row : kTypes)
        if (value == String(row.name))
            return row.code;
    return -1;
}
} // namespace

// A null reference, one without a type and one of a type other than attached or linked all give
// 10, so callers need not test first.
int RYNPMIWriterNew::RelationshipCode(GDEReference* reference)
{
    if (!reference || !reference->HasType())
        return 10;
    const eGDERelationshipType type = reference->GetType();
    return type == eGDERelationshipTypeAttached ? 11 : type == eGDERelationshipTypeLinked ? 99 : 10;
}

// The map owns the records and the writer's destructor frees them. The key is the address of the
// GDE reference or intersection reference that was converted.
void RYNPMIWriterNew::RecordTargets(IdObject* key, const RynkPMIReference& first, const RynkPMIReference& second,
                                    int code)
{
    auto* record = new ConvertedPMITargets(first, second, code);
    if (!record)
        return;
    // One record a reference: a later one takes the place of the earlier.
    if (ConvertedPMITargets** known = IntersectionTargetMap.Find(key))
    {
        // Find gives the address of the stored pointer, so the old record is freed and its slot
        // refilled in place, without a second Add for the same key.
        delete *known;
        *known = record;
        return;
    }
    IntersectionTargetMap.Add(key, record);
}

Result RYNPMIWriterNew::ConvertGDEReferences(GDEReference* reference, RynkPMIEntity* owner)
{
    return AttachGDEReference(reference, owner, RelationshipCode(reference));
}

// The conversion has two outcomes: a successful one is hung on the owner, and either way a record
// is kept under the reference. The returned Result does not tell them apart. With reference export
// switched off by SetTarget, or with a null argument, nothing is converted or recorded.
Result RYNPMIWriterNew::AttachGDEReference(GDEReference* reference, RynkPMIEntity* owner, int code)
{
    Result result;
    if (!m_exportReferences || !reference || !owner || !m_owner)
        return result;
    RynkPMIReference converted;
    const bool ok = m_owner->ConvertGDEReference(reference, converted, m_exportReferences, m_node, m_groupCounter,
                                                 m_entityCounter, m_targetId);
    const int origin = reference->HasOrigin() ? reference->GetOrigin() : 0;
    if (ok)
    {
        // A folder takes the target as a member and needs its entity type, which stays -1 if the
        // reference supplies none; a visual entity takes the reference itself with its origin. An
        // owner of neither kind gets nothing attached, yet the record below is still written.
        if (owner->isOfSubType(RynkPMIFolder::classTypeID))
        {
            int type = -1;
            converted.getEntityType(type);
            AddFolderMember(static_cast<RynkPMIFolder*>(owner), code, type, converted);
        }
        else if (owner->isOfSubType(RynkPMIVisualEntity::classTypeID))
            static_cast<RynkPMIVisualEntity*>(owner)->addReference(converted, code, origin);
    }
    // A failed conversion is recorded with an empty first target, so the key is present but points
    // at nothing. The second target is filled only for intersections.
    RecordTargets(reference, ok ? converted : RynkPMIReference(), RynkPMIReference(), code);
    return result;
}

// An intersection needs exactly two non-null references; otherwise nothing is converted or
// recorded. The relationship code and the origin both come from the first reference, and those of
// the second are not read.
Result RYNPMIWriterNew::ConvertIntersectionReference(Ann3DIntersectionReference* intersection, RynkPMIEntity* entity)
{
    Result result;
    if (!intersection || !m_owner)
        return result;
    const Array<GDEReference*> references = intersection->GetReferences();
    if (references.Count() != 2 || !references[0] || !references[1])
        return result;
    const int code = RelationshipCode(references[0]);
    const int origin = references[0]->HasOrigin() ? references[0]->GetOrigin() : 0;
    RynkPMIReference first, second;
    const bool firstOk = m_owner->ConvertGDEReference(references[0], first, m_exportReferences, m_node,
                                                      m_groupCounter, m_entityCounter, m_targetId);
    // The second conversion runs only after the first succeeded, so secondOk means that both
    // targets are usable.
    const bool secondOk = firstOk && m_owner->ConvertGDEReference(references[1], second, m_exportReferences, m_node,
                                                                  m_groupCounter, m_entityCounter, m_targetId);
    // Only an annotation can hold an intersection reference. For another entity, or a null one,
    // the pair is still recorded below.
    if (secondOk && entity && entity->isOfSubType(RynkPMIAnnotation::classTypeID))
        static_cast<RynkPMIAnnotation*>(entity)->addIntersectionReference(first, second, code, origin);
    RecordTargets(intersection, first, second, code);
    return result;
}

// Reads a path of segments shaped like element[@key='value'] and adds one association from the
// owner to the entity it names. For example, "type[@name='RYN']/part[@name='Bolt']" sets type 55,
// then looks up the node named Bolt and takes its id as the entity id. Segments that do not fit
// are skipped, and later ones overwrite what earlier ones set.
void RYNPMIWriterNew::ParseLocationReference(const String& text, RynkPMIEntity* owner, int code,
                                             RynkUnitHierarchy* node)
{
    if (text.IsEmpty() || !owner || !node)
        return;
    int entityType = -1, entityId = -1, working = -1;
    RynkHierarchy* partNode = nullptr;
    RynkPMIReference target;
    const Array<String> segments = text.Split(String("/"));
    static const char* const kExamined[] = {"type", "HierarchyID", "face", "edge", "vertex", "wire", "solid", "part"};
    for (std::size_t i = 0; i < segments.Count(); ++i)
    {
        const String& segment = segments[i];
        // This segment carries no value of its own: the id is in the segment before it, after a
        // prefix of three characters. Only an id that resolves to an external reference gives the
        // target a path.
        if (segment == String("NGID-doc"))
        {
            String id;
            if (i > 0 && segments[i - 1].Length() > 3 && UnescapeLocationValue(segments[i - 1].Substring(3), id) &&
                !id.IsEmpty() && m_owner && m_owner->GetDocumentRoot())
                if (Object* object = m_owner->GetDocumentRoot()->ResolveId(id))
                    if (object->Is(varnelClassExternalReference))
                    {
                        RynkString path;
                        if (ToRynkPMIString(ExternalReference::Cast(object)->GetNGID(), path, m_owner))
                            target.setPath(path);
                    }
            continue;
        }
        // The last segment is examined whatever its name, while the others must begin with one of
        // the listed words. This is only a prefix filter; the exact element name is compared
        // further down.
        bool examined = i + 1 == segments.Count();
        for (const char* word : kExamined)
            examined = examined || segment.Find(String(word)) == 0;
        if (!examined)
            continue;
        const Array<String> pieces = segment.Split(String("[]"));
        if (pieces.Count() < 2 || pieces[0].IsEmpty() || pieces[1].IsEmpty() || !pieces[1].BeginsWith(String("@")))
            continue;
        const Array<String> test = pieces[1].Split(String("='"));
        String value;
        // The value is unescaped only after all the splitting, so characters it restores cannot be
        // mistaken for separators.
        if (test.Count() != 2 || !UnescapeLocationValue(test[1], value))
            continue;
        const String& element = pieces[0];
        const String& key = test[0];
        if (element == String("type"))
        {
            // An unknown type name does not erase a type that an earlier segment set.
            const int type = key == String("@name") ? TypeSegmentCode(value) : -1;
            if (type != -1)
                entityType = type;
        }
        else if (element == String("part"))
        {
            if (key != String("@name") || !m_owner || !m_owner->GetNodesByName())
                continue;
            if (RynkHierarchy** found = m_owner->GetNodesByName()->Find(value))
            {
                // The node is kept as well as its id, because a target in another node also needs
                // a path to it. The part segment sets no entity type, so that must come from
                // another segment.
                partNode = *found;
                partNode->getId(working);
                if (working > -1)
                    entityId = working;
            }
        }
        else if (key == String("@ID") || key == String("@DOV_ENTITY_ID"))
        {
            int number = 0;
            if (!ParseWholeInt(value, number))
                continue;
            const int elementCode = RYNWriter::GetReferenceEntityType(element);
            if (element == String("HierarchyID"))
                continue;
            if (element == String("solid") && entityType == kSolidType)
                working = number;
            else if (elementCode > -1)
            {
                // Type and id are replaced together, so the pair always describes the same
                // element. For "face[@ID='12']" the id becomes 12 and the type is the code of
                // "face", overriding an earlier type segment.
                entityType = elementCode;
                entityId = number;
            }
        }
    }
    // Without a type, or without an id for a type other than solid, no association is added.
    if (entityType == -1 || (entityType != kSolidType && entityId == -1))
        return;
    target.setEntityId(entityId);
    target.setEntityType(entityType);
    // A target inside the node itself needs no path; only one in a different node gets the path
    // from here to there.
    if (partNode && partNode != node)
        RYNWriter::BuildReferencePath(node, partNode, target);
    // The first end of the association is the owner itself, given by its CAD type and id with an
    // empty path; the second is the parsed target.
    int ownerId = -1, ownerType = 0;
    owner->getId(ownerId);
    owner->getCadType(ownerType);
    RynkPMIReference first(ownerType, ownerId, RynkString());
    node->addPMIAssociation(code, first, target);
}

// Gives -1 for a name outside the table. "Part" shares code 55 with "RYN" in TypeSegmentCode.
int RYNPMIWriterNew::GetViewReferenceEntityType(const String& name)
{
    static const struct
    {
        const char* name;
        int code;
    } kTypes[] = {{"CoordinateSystem", 19}, {"Dimension", 20},   {"Line", 26},         {"Plane", 28},
                  {"RefPoint", 29},         {"DatumFeatureSymbol", 34}, {"DatumTarget", 35}, {"FeatureControlFrame", 36},
                  {"Locator", 37},          {"LineWeld", 38},    {"MeasurementPoint", 39}, {"Note", 40},
                  {"SurfaceFinish", 41},    {"SpotWeld", 42},    {"PMI", 99},          {"Part", 55}};
    for (const auto& row : kTypes)
        if (name == String(row.name))
            return row.code;
    return -1;
}

// Answers 0 without touching the node when reference export is off or the node is neither an
// assembly nor a part; otherwise the answer is the node's own.
int RYNPMIWriterNew::AddNodeAssociation(RynkUnitHierarchy* node, int code, const RynkPMIReference& first,
                                        const RynkPMIReference& second)
{
    if (!m_exportReferences || !node ||
        !(node->isOfType(RynkAssembly::classTypeID) || node->isOfType(RynkPart::classTypeID)))
        return 0;
    return node->addPMIAssociation(code, first, second);
}

} // namespace rynadapter
