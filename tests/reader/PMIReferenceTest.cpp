/*
 * Checks how references held by PMI annotations become GDE references in the document, with a
 * location text, a path of instances and, where there are leaders, a leader that points at them.
 * The fixture builds a small assembly, one instance for each node and a reader; tests describe a
 * target by type and id and pass it to ConvertPMIReference. The array of finished targets carries
 * state from call to call and makes a repeat return null, so it is cleared where a new annotation
 * begins. Targets that are not converted yet wait in maps on the reader until
 * RemoveUnansweredReferences clears them out.
 */
#include <gtest/gtest.h>

#include <memory>

#include "config/OptionSchema.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "writer/RYNWriter.h"

using namespace rynadapter;
using varnel_api::Array;
using varnel_api::String;

namespace
{
// Gives an empty text for a null reference as well as for one without an entity reference, so a
// failed conversion shows up as a text mismatch instead of a crash.
String LocationOf(varnel60::GDEReference* gde)
{
    String text;
    if (gde && gde->GetEntityRef())
        gde->GetEntityRef()->GetLocationURI(text);
    return text;
}

// Resolves each path entry to its object, so that paths are compared by identity with the
// fixture's instances. The reference must not be null here; callers assert that first.
std::vector<varnel_api::Object*> PathOf(varnel60::GDEReference* gde)
{
    std::vector<varnel_api::Object*> path;
    for (std::size_t i = 0; i < gde->NumberOfPathURIs(); ++i)
        path.push_back(gde->ResolvePathURI(i));
    return path;
}

// "Top" (id 1) holds "Sub" (id 3), which holds the part "P1" (id 7) and the part "O'Brien" (id 8); each
// has an instance in the document's instance graph, as the structure walk leaves them.
class PMIReferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is started before the first node is created and shut down in TearDown after
        // the last one is released.
        RynkEntityFactory::init(0, 0, nullptr);
        top = RynkEntityFactory::createAssembly(RynkString("Top"), 0, 1);
        sub = RynkEntityFactory::createAssembly(RynkString("Sub"), 0, 3);
        p1 = RynkEntityFactory::createPart(RynkString("P1"), 0, 7);
        quoted = RynkEntityFactory::createPart(RynkString("O'Brien"), 0, 8);
        sub->addChild(p1);
        sub->addChild(quoted);
        top->addChild(sub);
        BuildConfigOptions(options, &config);
        reader = std::make_unique<RYNReaderInternal>(&options, nullptr);
        reader->Document = &document;
        reader->InstanceGraph = document.AddProductDef()->AddInstanceGraph();
        // The same instance goes into the reader's map and the test's own, which lets a test work
        // out the expected path from the nodes alone.
        for (RynkHierarchy* node : nodes())
            reader->NodeInstanceMap.Add(node, instances[node] = reader->InstanceGraph->AddInstance());
        owner = document.AddAnn3DInstance();
    }
    void TearDown() override
    {
        // The reader goes first because its maps still point at the nodes. Each node is then
        // released once for its creation, children included.
        reader.reset();
        for (RynkHierarchy* node : nodes())
            node->unref();
        RynkEntityFactory::fini();
    }
    std::vector<RynkHierarchy*> nodes() const { return {top, sub, p1, quoted}; }

    // Converts with relationship 11, which comes out as attached, and origin 0. It passes no
    // annotation entity, so no leaders are involved. The defaults put the reference on the
    // fixture's owner and start its path at the top assembly.
    varnel60::GDEReference* Convert(const RynkPMIReference& reference, varnel_api::Object* to = nullptr,
                                    RynkHierarchy* node = nullptr)
    {
        return reader->ConvertPMIReference(nullptr, done, to ? to : owner, node ? node : top, nullptr,
                                           reference, 11, 0);
    }

    varnel_api::Configuration config;
    ConfigOptionList options;
    // Declared before the reader, as are the options, because the reader is handed plain pointers
    // to both.
    varnel60::Document document;
    std::unique_ptr<RYNReaderInternal> reader;
    RynkAssembly* top = nullptr;
    RynkAssembly* sub = nullptr;
    RynkPart* p1 = nullptr;
    RynkPart* quoted = nullptr;
    std::map<RynkHierarchy*, varnel60::Instance*> instances;
    varnel60::Ann3DInstance* owner = nullptr;
    // Targets already converted for the current annotation. The calls share it, so two equal
    // references in one test count as duplicates unless it is cleared between them.
    Array<RYNReader::ReferenceTargets> done;
};

// The links run from the outermost node to the one that holds the target: {sub, p1} is P1 inside
// Sub. Without links the target belongs to the node given to the conversion itself.
RynkPMIReference Reference(int type, int id, std::initializer_list<RynkHierarchy*> links)
{
    RynkPMIReference reference(type, id, RynkString());
    for (RynkHierarchy* node : links)
        reference.addLink(RynkReferenceLink(node));
    return reference;
}
} // namespace

TEST_F(PMIReferences, EachKindGetsItsLocationAndTheInstancesAlongThePath)
{
    // The location names just the node that holds the target, while the path lists every instance
    // below the annotation's node, so links {sub, p1} give P1 in the text and both instances in
    // the path. A level missing in front is filled in: {p1} alone still gives Sub and P1. Types 52
    // and 27 both come out as wire. The apostrophe in O'Brien is written as %27 because
    // apostrophes enclose the name in the text.
    struct Case
    {
        const char* what;
        RynkPMIReference reference;
        const char* location;
        std::vector<RynkHierarchy*> path;
    } cases[] = {
        {"face", Reference(49, 12, {sub, p1}), "#VARNEL(RYN-doc/part[@name='P1']/face[@ID='12'])", {sub, p1}},
        {"edge", Reference(48, 5, {sub, p1}), "#VARNEL(RYN-doc/part[@name='P1']/edge[@ID='5'])", {sub, p1}},
        {"vertex", Reference(50, 6, {sub, p1}), "#VARNEL(RYN-doc/part[@name='P1']/vertex[@ID='6'])", {sub, p1}},
        {"wire", Reference(52, 2, {sub, p1}), "#VARNEL(RYN-doc/part[@name='P1']/wire[@ID='2'])", {sub, p1}},
        {"curve wire", Reference(27, 3, {sub, p1}), "#VARNEL(RYN-doc/part[@name='P1']/wire[@ID='3'])", {sub, p1}},
        {"body", Reference(102, 4, {sub, p1}), "#VARNEL(RYN-doc/part[@name='P1']/body[@ID='4'])", {sub, p1}},
        {"part", Reference(55, 7, {sub, p1}), "#VARNEL(RYN-doc/part[@name='P1']/type[@name='RYN'])", {sub, p1}},
        {"levels above the first link", Reference(49, 1, {p1}), "#VARNEL(RYN-doc/part[@name='P1']/face[@ID='1'])",
         {sub, p1}},
        // An assembly whose children are no parts has nothing that says its B-rep is not a kernel one.
        {"no links", Reference(49, 9, {}), "#VARNEL(DOV-doc/part[@name='Top']/face[@DOV_ENTITY_ID='9'])", {top}},
        {"escaped name", Reference(48, 1, {sub, quoted}),
         "#VARNEL(RYN-doc/part[@name='O%27Brien']/edge[@ID='1'])", {sub, quoted}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        varnel60::GDEReference* gde = Convert(c.reference);
        ASSERT_NE(gde, nullptr);
        EXPECT_EQ(LocationOf(gde).ToUTF8(), c.location);
        EXPECT_EQ(gde->GetEntityRef()->GetType(), varnel60::eLocatorRefFormatTypeVARNELPointer);
        EXPECT_EQ(gde->GetType(), varnel60::eGDERelationshipTypeAttached);
        std::vector<varnel_api::Object*> expected;
        for (RynkHierarchy* node : c.path)
            expected.push_back(instances[node]);
        EXPECT_EQ(PathOf(gde), expected);
    }
    // The finished targets are not cleared between the cases, so this count also proves that no
    // two of them were taken for the same target.
    EXPECT_EQ(owner->NumberOfReferences(), std::size(cases));
}

TEST_F(PMIReferences, WhatNamesNoLocationGivesNothing)
{
    struct Case
    {
        const char* what;
        RynkPMIReference reference;
    } cases[] = {
        {"model view", Reference(98, 1, {})},  {"feature", Reference(101, 1, {})},
        {"unknown type", Reference(37, 1, {})}, {"no type", Reference(-1, 1, {})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Convert(c.reference), nullptr);
    }
    // A type that is turned down must leave nothing behind on the owner, not even an empty
    // reference.
    EXPECT_EQ(owner->NumberOfReferences(), 0u);
    // The face itself would be convertible; here the missing owner alone makes the result null.
    EXPECT_EQ(reader->ConvertPMIReference(nullptr, done, nullptr, top, nullptr, Reference(49, 2, {}), 11, 0), nullptr);
}

TEST_F(PMIReferences, ADuplicateIsConvertedOnce)
{
    ASSERT_NE(Convert(Reference(49, 12, {sub, p1})), nullptr);
    EXPECT_EQ(Convert(Reference(49, 12, {sub, p1})), nullptr);
    // The relationship is part of what makes a duplicate: the same face with 78 instead of 11 is a
    // new reference.
    EXPECT_NE(reader->ConvertPMIReference(nullptr, done, owner, top, nullptr, Reference(49, 12, {sub, p1}), 78, 0),
              nullptr)
        << "another relationship";
    done.Clear();
    EXPECT_NE(Convert(Reference(49, 12, {sub, p1})), nullptr) << "another annotation";
    // Three of the four calls added a reference: the first, the one with the other relationship
    // and the one after the clearing.
    EXPECT_EQ(owner->NumberOfReferences(), 3u);
}

TEST_F(PMIReferences, APathToNoNodeNamesItsTextThroughAnExternalReference)
{
    RynkPMIReference lost(49, 12, RynkString());
    RynkReferenceLink link;
    // The link carries a path text but no node, as when the named part is not in the structure.
    link.setReferenceId(5, RynkString("Gone.part;0;4:"));
    lost.addLink(link);
    varnel60::GDEReference* first = Convert(lost);
    ASSERT_NE(first, nullptr);
    // With no node there is no name to write, so the part step is missing from the location and
    // the path is empty. The path text survives as the NGID of the external reference instead.
    EXPECT_EQ(LocationOf(first).ToUTF8(), "#VARNEL(RYN-doc/face[@ID='12'])");
    EXPECT_TRUE(PathOf(first).empty());
    auto* context = first->GetEntityRef()->ResolveContextURI();
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->Is(varnelClassExternalReference));
    EXPECT_EQ(varnel60::ExternalReference::Cast(context)->GetNGID().ToUTF8(), "Gone.part;0;4:");

    // The finished targets are cleared for the second owner; otherwise the same target would come
    // back as null and the sharing could not be seen.
    varnel60::Ann3DInstance* second = document.AddAnn3DInstance();
    done.Clear();
    varnel60::GDEReference* again = Convert(lost, second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetEntityRef()->ResolveContextURI(), context) << "one external reference per text";
    EXPECT_EQ(document.NumberOfExternalReferences(), 1u);
}

// A document's reference goes out as a toolkit reference, through a saved file, and comes back in as the
// location it came from.
TEST_F(PMIReferences, AnExportedReferenceComesBackAsItsLocation)
{
    varnel_api::Configuration writerConfig;
    ConfigOptionList writerOptions;
    BuildConfigOptions(writerOptions, &writerConfig);
    RYNWriter writer(&writerOptions, nullptr);
    // The writer's table holds the plain name, while the location spells it O%27Brien, so the
    // export has to undo the escape before it can find the part.
    writer.GetNodesByName()->Add(String("O'Brien"), quoted);
    const char* location = "#VARNEL(RYN-doc/part[@name='O%27Brien']/face[@ID='12'])";
    varnel60::GDEReference* source = owner->AddReference();
    source->AddEntityRef()->SetLocationURI(String(location));
    RynkPMIReference exported;
    RynkUnitHierarchy* target = top;
    int groups = 0, entities = 0;
    ASSERT_TRUE(writer.ConvertGDEReference(source, exported, 1, target, groups, entities, 1));

    // The entity is created on the top node, which keeps it alive once the creator's reference is
    // given back. It is saved and found again as an attribute of that node.
    auto* note = static_cast<RynkPMIVisualEntity*>(RynkEntityFactory::createPMI(RynkPMIVisualEntity::classTypeID, top));
    note->unref();
    note->addReference(exported, 11, 0);
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char directory[] = "/tmp/pmi-reference-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    std::string error;
    ASSERT_TRUE(RynkFile::write(top, directory, "top.ryn", RynkFile::WriteOptions(), error)) << error;
    RynkHierarchy* back = RynkFile::read(std::string(directory) + "/top.ryn", error);
    // The file goes before its directory, since rmdir removes only an empty one. Both go before
    // the result is checked, so a failed read leaves nothing on the disk.
    std::remove((std::string(directory) + "/top.ryn").c_str());
    rmdir(directory);
    ASSERT_NE(back, nullptr) << error;

    RynkAttrib* attrib = nullptr;
    ASSERT_TRUE(back->getAttrib(RynkPMIVisualEntity::classTypeID, 0, attrib));
    RynkPMIReference imported;
    int code = 0, origin = 0;
    ASSERT_TRUE(static_cast<RynkPMIVisualEntity*>(attrib)->getReference(0, imported, code, origin));
    // The tree read back consists of new nodes that have no instances in the reader's map, so the
    // test compares the location text and not the path.
    varnel60::GDEReference* gde =
        reader->ConvertPMIReference(nullptr, done, document.AddAnn3DInstance(), back, nullptr, imported, code, origin);
    EXPECT_EQ(LocationOf(gde).ToUTF8(), location);
    back->unref();
}

namespace
{
// A note of the part's node with two leaders on its display, and its instance.
struct LeaderNote
{
    // The leaders sit on the display, and the instance is linked to that display so that the
    // conversion can get from the annotation to them. The toolkit note has no owner node, so this
    // object holds its reference and releases it.
    LeaderNote(varnel60::Document& document, varnel60::Ann3DInstance* instance) : instance(instance)
    {
        note = static_cast<RynkPMINote*>(RynkEntityFactory::createPMI(RynkPMINote::classTypeID, nullptr));
        display = new varnel60::NoteDisplay(&document);
        display->AddLeader();
        display->AddLeader();
        instance->SetDisplayURI(display);
    }
    ~LeaderNote() { note->unref(); }
    varnel60::Ann3DLeader* Leader(std::size_t i) const { return display->GetLeader(i); }
    RynkPMINote* note;
    varnel60::NoteDisplay* display;
    varnel60::Ann3DInstance* instance;
};
} // namespace

// Without leaders that name their references, attached references go to the free leaders in turn.
TEST_F(PMIReferences, AttachedReferencesFillTheFreeLeadersOfAnAnnotationWithoutTrackers)
{
    reader->CurrentPMINode = top;
    for (bool callout : {false, true})
    {
        SCOPED_TRACE(callout ? "callout dimension instance" : "annotation instance");
        varnel60::Ann3DInstance* instance =
            callout ? new varnel60::CalloutDimensionInstance(&document) : document.AddAnn3DInstance();
        LeaderNote n(document, instance);
        // Both rounds use the same three targets, so the second round would get nothing but nulls
        // without this.
        done.Clear();
        // Relationship 0 makes an associated reference. It comes first on purpose: it must not use
        // up a leader, which leaves leader 0 for the first attached one.
        varnel60::GDEReference* associated =
            reader->ConvertPMIReference(n.note, done, instance, top, nullptr, Reference(49, 1, {sub, p1}), 0, 0);
        varnel60::GDEReference* first =
            reader->ConvertPMIReference(n.note, done, instance, top, nullptr, Reference(49, 2, {sub, p1}), 11, 0);
        varnel60::GDEReference* second =
            reader->ConvertPMIReference(n.note, done, instance, top, nullptr, Reference(48, 3, {sub, p1}), 11, 0);
        ASSERT_TRUE(associated && first && second);
        EXPECT_EQ(n.Leader(0)->ResolveReferenceRef(), first);
        EXPECT_EQ(n.Leader(1)->ResolveReferenceRef(), second);
    }
}

TEST_F(PMIReferences, LeadersNamingTheirReferencesGetTheMatchingOnes)
{
    reader->CurrentPMINode = top;
    varnel60::Ann3DInstance* instance = document.AddAnn3DInstance();
    LeaderNote n(document, instance);
    n.note->addLeader();
    n.note->addLeader();
    // This path leads to the same nodes as the links {sub, p1}: its two steps carry the ids 3 and
    // 7. The leaders name their targets by path and the conversions below by links, so a match
    // depends on where they lead and not on how they are written.
    const RynkString path("Sub.asm;0;3:/P1.part;0;7:");
    n.note->setLeaderReference(0, RynkPMIReference(49, 12, path));
    // Leader 0 names one face; leader 1 names a pair, that face and an edge, so either of the two
    // can match it.
    n.note->setLeaderReference(1, RynkPMIReference(49, 12, path), RynkPMIReference(48, 5, path));
    auto* trackers = new Array<RYNReader::LeaderTracker>();
    // A tracker joins a leader of the display to the index of the toolkit leader that names its
    // reference. As long as it is in the array, the leader can still be given another target.
    trackers->Append(RYNReader::LeaderTracker(n.Leader(0), 0));
    trackers->Append(RYNReader::LeaderTracker(n.Leader(1), 1));
    reader->AnnotationLeaders.Add(n.note, trackers);

    // An associated reference is taken until an attached one comes, which settles the leader; a pair's
    // leader names the owner of a matching reference: the instance, then the intersection reference.
    varnel60::GDEReference* associated =
        reader->ConvertPMIReference(n.note, done, instance, top, nullptr, Reference(49, 12, {sub, p1}), 0, 0);
    EXPECT_EQ(n.Leader(0)->ResolveReferenceRef(), associated);
    // The face matches both leaders, but the pair's leader gets the instance that owns the
    // reference and not the reference itself.
    EXPECT_EQ(n.Leader(1)->ResolveReferenceRef(), instance);
    EXPECT_EQ(trackers->Count(), 2u);
    varnel60::Ann3DIntersectionReference* crossing = instance->AddAnn3DIntersectionReference();
    reader->ConvertPMIReference(n.note, done, crossing, top, nullptr, Reference(48, 5, {sub, p1}), 0, 0);
    EXPECT_EQ(n.Leader(1)->ResolveReferenceRef(), crossing);
    EXPECT_EQ(n.Leader(0)->ResolveReferenceRef(), associated) << "an edge is not the face";
    // This is the face converted before, yet no duplicate, because the relationship is now 11
    // instead of 0.
    varnel60::GDEReference* attached =
        reader->ConvertPMIReference(n.note, done, instance, top, nullptr, Reference(49, 12, {sub, p1}), 11, 0);
    EXPECT_EQ(n.Leader(0)->ResolveReferenceRef(), attached);
    // The attached reference settles leader 0 and removes its tracker. Leader 1 stays open
    // although the face is in its pair too, and its tracker moves up to index 0.
    ASSERT_EQ(trackers->Count(), 1u);
    EXPECT_EQ((*trackers)[0].Leader, n.Leader(1));
    // Named once more as the owner of an attached reference, the pair's leader is settled.
    done.Clear();
    // With the finished targets cleared the same attached face is converted again, and now leader
    // 1 is the only one left to match.
    reader->ConvertPMIReference(n.note, done, instance, top, nullptr, Reference(49, 12, {sub, p1}), 11, 0);
    EXPECT_EQ(n.Leader(1)->ResolveReferenceRef(), instance);
    // A settled leader loses its tracker but the array itself stays, empty, so it can still be
    // asked for its count.
    EXPECT_EQ(trackers->Count(), 0u);

    // Another annotation of the Read without trackers still fills its free leaders.
    varnel60::Ann3DInstance* otherInstance = document.AddAnn3DInstance();
    // This note has no entry in AnnotationLeaders, so it has to fall back to filling free leaders
    // in turn, whatever was registered for the first note.
    LeaderNote other(document, otherInstance);
    done.Clear();
    varnel60::GDEReference* free =
        reader->ConvertPMIReference(other.note, done, otherInstance, top, nullptr, Reference(49, 1, {sub, p1}), 11, 0);
    EXPECT_EQ(other.Leader(0)->ResolveReferenceRef(), free);
}

TEST_F(PMIReferences, TheSameReferenceAlongLinksOrPaths)
{
    reader->CurrentPMINode = top;
    struct Case
    {
        const char* what;
        // Type, id and the node reached must all agree. In the last case neither side reaches a
        // node, and the equal path texts decide.
        RynkPMIReference a, b;
        bool same;
    } cases[] = {
        {"same links", Reference(49, 1, {sub, p1}), Reference(49, 1, {sub, p1}), true},
        {"other id", Reference(49, 1, {sub, p1}), Reference(49, 2, {sub, p1}), false},
        {"other type", Reference(49, 1, {sub, p1}), Reference(48, 1, {sub, p1}), false},
        {"other part", Reference(49, 1, {sub, p1}), Reference(49, 1, {sub, quoted}), false},
        {"no links on either side", Reference(49, 1, {}), Reference(49, 1, {}), true},
        {"unresolved, same path", RynkPMIReference(49, 1, RynkString("Gone.part;0;9:")),
         RynkPMIReference(49, 1, RynkString("Gone.part;0;9:")), true},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reader->IsSameReference(c.a, c.b), c.same);
    }
    // Link indexes start at 0 with the outermost node, so two links allow 0 and 1; both -1 and 2
    // give null instead of reading outside the list.
    EXPECT_EQ(GetReferenceLinkNode(Reference(49, 1, {sub, p1}), -1), nullptr);
    EXPECT_EQ(GetReferenceLinkNode(Reference(49, 1, {sub, p1}), 2), nullptr);
    EXPECT_EQ(GetReferenceLinkNode(Reference(49, 1, {sub, p1}), 1), p1);
}

// Annotations and reference geometry are named inside the document: at once when converted, else once
// they are; what no annotation answers by the end of the Read leaves the document.
TEST_F(PMIReferences, AnnotationsAndReferenceGeometryAreNamedByTheirIdsOrWaitedFor)
{
    varnel60::Ann3DInstance* converted = document.AddAnn3DInstance();
    // The key is made of the id of the node that holds the target, the type and the target's id: 7
    // for P1, then 40 and 3. An annotation registered under it is found at once.
    reader->GDEInstancesByKey->Add(String("7_40_3"), converted);
    varnel60::GDEReference* now = Convert(Reference(40, 3, {sub, p1}));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(LocationOf(now), String("#") + converted->GetId());
    // Nothing is registered under 7_36_4 or 7_34_5, so these references are created without an
    // entity reference and kept under their keys until an answer comes.
    varnel60::GDEReference* later = Convert(Reference(36, 4, {sub, p1}));
    varnel60::GDEReference* never = Convert(Reference(34, 5, {sub, p1}));
    ASSERT_TRUE(later && never);
    EXPECT_EQ(later->GetEntityRef(), nullptr);
    ASSERT_NE(reader->GDEReferencesByKey.Find(String("7_36_4")), nullptr);
    EXPECT_EQ((*reader->GDEReferencesByKey.Find(String("7_36_4")))->Count(), 1u);

    // Type 99 names reference geometry when the node holds a plane of that id, else an annotation.
    auto* plane = RynkEntityFactory::createPMI(RynkPMIReferencePlane::classTypeID, p1);
    plane->unref();
    static_cast<RynkPMIEntity*>(plane)->setId(8);
    // Converted from P1 itself without links, so P1 supplies the 7 in the key. Since P1 holds a
    // plane with id 8, the reference waits in the second map; id 9 has no plane and goes to the
    // first.
    varnel60::GDEReference* geometry = reader->ConvertPMIReference(nullptr, done, owner, p1, nullptr,
                                                                  Reference(99, 8, {}), 11, 0);
    ASSERT_NE(reader->SecondGDEReferencesByKey.Find(String("7_99_8")), nullptr);
    EXPECT_EQ((**reader->SecondGDEReferencesByKey.Find(String("7_99_8")))[0], geometry);
    reader->ConvertPMIReference(nullptr, done, owner, p1, nullptr, Reference(99, 9, {}), 11, 0);
    EXPECT_NE(reader->GDEReferencesByKey.Find(String("7_99_9")), nullptr);

    // The annotation of a later node answers; the rest goes at the end of the Read, with a warning each.
    varnel60::Ann3DInstance* answer = document.AddAnn3DInstance();
    // Stands in for the conversion of the later annotation: each waiting reference gets its
    // location, and the list is then emptied so that it no longer counts as waiting.
    for (varnel60::GDEReference* waiting : **reader->GDEReferencesByKey.Find(String("7_36_4")))
        waiting->AddEntityRef()->SetLocationURI(String("#") + answer->GetId());
    (*reader->GDEReferencesByKey.Find(String("7_36_4")))->Clear();
    // The owner has five references by now: the one answered at once, the one answered late, the
    // plane and two that are still waiting for annotations.
    const std::size_t before = owner->NumberOfReferences();
    varnel_api::Result out;
    reader->RemoveUnansweredReferences(out);
    EXPECT_TRUE(out.Ok());
    // Just the two still waiting in the first map are removed and reported, and the result stays
    // Ok. The plane's reference waits in the second map and is not touched.
    EXPECT_EQ(out.NumberOfErrors(), 2u) << "the unknown symbol and the type-99 annotation";
    EXPECT_EQ(owner->NumberOfReferences(), before - 2);
    EXPECT_EQ(LocationOf(later), String("#") + answer->GetId());
}

TEST_F(PMIReferences, ContainersBecomeInstanceGroupsWhenSwitchedOn)
{
    auto* container = static_cast<RynkPMIFolder*>(RynkEntityFactory::createPMI(RynkPMIFolder::containerTypeID, p1));
    container->unref();
    container->setId(6);
    container->setName(RynkString("Group A"));
    EXPECT_EQ(Convert(Reference(100, 6, {sub, p1})), nullptr) << "containers switched off";
    reader->PMIContainers = 1;
    // Cleared so that the attempt made while containers were off cannot turn this one into a
    // duplicate.
    done.Clear();
    varnel60::GDEReference* gde = Convert(Reference(100, 6, {sub, p1}));
    ASSERT_NE(gde, nullptr);
    varnel60::GDEInstanceGroup* group = nullptr;
    varnel_api::Result out;
    // Asking for the group after the conversion must return the one that the reference already
    // names, which the id comparison below proves.
    reader->GetContainerGroup(out, container, group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName().ToUTF8(), "Group A");
    EXPECT_EQ(group->GetSubType().ToUTF8(), "RYNPMIContainer");
    EXPECT_EQ(LocationOf(gde), String("#") + group->GetId());
    EXPECT_EQ(Convert(Reference(100, 7, {sub, p1})), nullptr) << "no container of that id";
}

// A face of a part converted into kernel bodies is named through a representation entity of its view,
// one per location text and view.
TEST_F(PMIReferences, KernelBodyTargetsAreSharedRepresentationEntities)
{
    // The view carries a DOV representation with one body and is registered for P1 before any
    // conversion. That is what sends the face down the kernel route instead of giving the
    // reference a location of its own.
    varnel60::ProductRevisionView* view = reader->InstanceGraph->AddPart();
    auto* dov = new varnel60::Representation;
    dov->SetName(String("DOVBrep"));
    dov->SetFormat(varnel60::eRepresentationFormatTypeDOV);
    auto* body = new varnel60::CompoundRep;
    dov->AddCompoundRep(body);
    view->AddRepresentation(dov);
    reader->RegisterProductRevisionView(p1, view);
    varnel60::GDEReference* first = Convert(Reference(49, 12, {sub, p1}));
    // Relationship 0 gets past the duplicate check, so two separate references exist that can
    // share one target entity.
    varnel60::GDEReference* again = reader->ConvertPMIReference(nullptr, done, owner, top, nullptr,
                                                               Reference(49, 12, {sub, p1}), 0, 0);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->GetEntityRef(), nullptr) << "no LocatorRef of its own";
    auto* entity = varnel60::RepresentationEntity::Cast(first->ResolveTargetURI());
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(again->ResolveTargetURI(), entity);
    auto* locator = varnel60::LocatorRef::Cast(entity->ResolveEntityURI(0));
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->GetOwner(), body) << "no body holds the face: the view's first body";
    String text;
    locator->GetLocationURI(text);
    // The locator sits in a body of the view, and its text goes straight to the face without a
    // part step.
    EXPECT_EQ(text.ToUTF8(), "#VARNEL(RYN-doc/face[@ID='12'])");
    // A part reference keeps its location text.
    done.Clear();
    EXPECT_EQ(LocationOf(Convert(Reference(55, 7, {sub, p1}))).ToUTF8(),
              "#VARNEL(RYN-doc/part[@name='P1']/type[@name='RYN'])");
}
