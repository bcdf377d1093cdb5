/*
 * Checks how a reader labels toolkit nodes, turns relationship codes into GDE references, links
 * validation properties to their owners and resolves reference targets. The tests build small
 * nodes or varnel60 objects by hand, pass them to a fresh reader or a free function, and compare
 * the label text or the links that result. Settings reach a reader through the option list given
 * to its constructor, so Options has to be filled first. With unique names on, a label depends on
 * those the same reader gave before, which makes the order of the Label calls part of the expected
 * values.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkInfo.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
// The caller owns the returned part and gives it up with unref().
RynkPart* Part(const char* name, int version, int id)
{
    RynkPart* part = RynkEntityFactory::createPart(RynkString(name), version);
    part->setId(id);
    return part;
}

// The options of a request whose configuration holds the entries.
struct Options
{
    varnel_api::Configuration config;
    ConfigOptionList list;
    Options(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        // The entries must be in the configuration before BuildConfigOptions fills the list from
        // it.
        for (const auto& [key, value] : entries)
            config.Set(String(key), String(value));
        BuildConfigOptions(list, &config);
    }
};

// CadidName answers 1 on success and leaves its text in LabelBuffer, which is copied here by size.
// The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
String Label(RYNReader& reader, RynkHierarchy* node)
{
    EXPECT_EQ(reader.CadidName(node), 1);
    return String(reader.LabelBuffer.data(), reader.LabelBuffer.size());
}
} // namespace

// A label is the name, a suffix for the kind, the version and the id, parted by semicolons and
// closed by a colon: "Body", version 1 and id 7 give "Body.asm;1;7:".
TEST(NodeLabels, NameSuffixVersionAndId)
{
    RYNReaderInternal reader(nullptr, nullptr);
    RynkAssembly* body = RynkEntityFactory::createAssembly(RynkString("Body"), 1);
    body->setId(7);
    RynkPart* plain = RynkEntityFactory::createPart(RynkString("Plain"), 0);
    // A negative id is written as 0, so this part ends in ";0;0:".
    plain->setId(-1);
    RynkInstance* placed = RynkEntityFactory::createInstance(body);
    placed->setName(RynkString("Placed"));
    placed->setVersion(3);
    placed->setId(12);

    EXPECT_EQ(Label(reader, body), String("Body.asm;1;7:"));
    EXPECT_EQ(Label(reader, plain), String("Plain.part;0;0:"));
    // An instance takes its kind from the node it places, and its name, version and id from itself.
    EXPECT_EQ(Label(reader, placed), String("Placed.asm;3;12:"));

    placed->unref();
    plain->unref();
    body->unref();
}

// An instance that places no node has no kind to take a suffix from, so CadidName returns 0 and
// MakeApplicationRef has no label to work with.
TEST(NodeLabels, UnknownNodeTypeGivesNoLabelAndADebugMessage)
{
    std::ostringstream debug;
    // The debug stream is set through a static call and not per reader, so it has to be in place
    // before CadidName runs.
    RynkInfo::setStream(RynkInfo::Debug, &debug);
    RynkInstance* empty = new RynkInstance(nullptr);
    RYNReaderInternal reader(nullptr, nullptr);
    EXPECT_EQ(reader.CadidName(empty), 0);
    EXPECT_NE(debug.str().find("CadidName() found unknown node type"), std::string::npos);
    // The pointer starts as a non-null dummy that is never followed, so the check below proves
    // that MakeApplicationRef writes null instead of leaving its argument alone.
    varnel60::ApplicationRef* ref = reinterpret_cast<varnel60::ApplicationRef*>(1);
    reader.MakeApplicationRef(empty, ref);
    EXPECT_EQ(ref, nullptr);
    empty->unref();
    // The static stream pointer would otherwise outlive the local debug stream. The checks above
    // are EXPECTs, so a failed one still reaches this line.
    RynkInfo::reset();
}

// "A.part;1;2:" and "a.part;1;2:" differ only in letter case, so the one that comes second gets a
// count after its name: "a(1).part;1;2:".
TEST(NodeLabels, UniqueNamesDifferInMoreThanLetterCase)
{
    Options options{{"adapters/RYN/import/ensureUniqueNames", "TRUE"}};
    RYNReaderInternal reader(&options.list, nullptr);
    RynkPart* first = Part("A", 1, 2);
    RynkPart* lower = Part("a", 1, 2);
    // The next two parts are new nodes that repeat the name, version and id of the first two, so
    // equal labels show that the text decides and not the node.
    RynkPart* again = Part("A", 1, 2);
    RynkPart* otherLower = Part("a", 1, 2);
    EXPECT_EQ(Label(reader, first), String("A.part;1;2:"));
    EXPECT_EQ(Label(reader, lower), String("a(1).part;1;2:"));
    EXPECT_EQ(Label(reader, again), String("A.part;1;2:"));
    // The counted label is handed out exactly once more for the same text.
    EXPECT_EQ(Label(reader, otherLower), String("a(1).part;1;2:"));
    // Counted labels are taken as well: "A(1).part;1;2:" would differ from the earlier
    // "a(1).part;1;2:" only in case, so it gets a count of its own.
    RynkPart* upper = Part("A(1)", 1, 2);
    EXPECT_EQ(Label(reader, upper), String("A(1)(1).part;1;2:"));

    // Without the option the same nodes keep their plain labels.
    RYNReaderInternal plain(nullptr, nullptr);
    EXPECT_EQ(Label(plain, lower), String("a.part;1;2:"));
    for (RynkPart* p : {first, lower, again, otherLower, upper})
        p->unref();
}

TEST(NodeLabels, ApplicationReferenceAndViewRegistry)
{
    RYNReaderInternal reader(nullptr, nullptr);
    RynkPart* part = Part("Bolt", 2, 5);
    varnel60::ApplicationRef* ref = nullptr;
    reader.MakeApplicationRef(part, ref);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetApplication(), String("RYNAdapter"));
    EXPECT_EQ(ref->GetLabel(), String("Bolt.part;2;5:"));
    // The application reference belongs to the caller.
    delete ref;

    varnel60::ProductRevisionView view;
    // A node that was not registered gives null, and a registered one gives back the very pointer
    // that was passed in.
    EXPECT_EQ(reader.FindProductRevisionView(part), nullptr);
    reader.RegisterProductRevisionView(part, &view);
    EXPECT_EQ(reader.FindProductRevisionView(part), &view);
    part->unref();
}

// Code 11 gives attached, 78 and 79 give component, and 99 gives linked only while the
// SupportReasonCode99 option is on. The row with 12 has the option on to show that it does not
// change other codes, which fall back to associated.
TEST(GDEReferences, TypeFollowsTheRelationshipCode)
{
    struct Case
    {
        int code;
        bool reason99;
        varnel60::eGDERelationshipType type;
    };
    const Case cases[] = {
        {11, false, varnel60::eGDERelationshipTypeAttached},
        {78, false, varnel60::eGDERelationshipTypeComponent},
        {79, false, varnel60::eGDERelationshipTypeComponent},
        {99, true, varnel60::eGDERelationshipTypeLinked},
        {99, false, varnel60::eGDERelationshipTypeAssociated},
        {12, true, varnel60::eGDERelationshipTypeAssociated},
    };
    for (const Case& c : cases)
    {
        // The option differs from row to row, so every row gets its own options and reader.
        Options options{{"adapters/RYN/import/SupportReasonCode99", c.reason99 ? "TRUE" : "FALSE"}};
        RYNReaderInternal reader(&options.list, nullptr);
        varnel60::Instance owner;
        varnel60::GDEReference* reference = reader.AddGDEReference(&owner, c.code, 0);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(owner.NumberOfReferences(), 1u);
        EXPECT_EQ(reference->GetOwner(), &owner);
        // The streamed code names the failing row, since all rows share this one check.
        EXPECT_TRUE(reference->GetType() == c.type) << c.code;
        // The 0 passed as the last argument leaves the origin unset.
        EXPECT_FALSE(reference->HasOrigin());
    }
}

// AddGDEReference takes the owner as a general object, finds out its kind and adds the new
// reference to the list which that kind holds.
TEST(GDEReferences, EachOwnerKindAddsToItsOwnList)
{
    RYNReaderInternal reader(nullptr, nullptr);
    varnel60::Ann3DIntersectionReference intersection;
    varnel60::Section section;
    varnel60::HoleFeature hole;
    varnel60::Ann3DInstance annotation;
    EXPECT_EQ(reader.AddGDEReference(&intersection, 11, 1)->GetOwner(), &intersection);
    EXPECT_EQ(intersection.NumberOfReferences(), 1u);
    EXPECT_EQ(section.NumberOfReferences(), 0u);
    ASSERT_NE(reader.AddGDEReference(&section, 11, 0), nullptr);
    EXPECT_EQ(section.NumberOfReferences(), 1u);
    ASSERT_NE(reader.AddGDEReference(&hole, 11, 0), nullptr);
    EXPECT_EQ(hole.NumberOfReferences(), 1u);
    // An annotation instance is a GDE instance subclass, so its reference is typed.
    varnel60::GDEReference* annotationReference = reader.AddGDEReference(&annotation, 11, 0);
    ASSERT_NE(annotationReference, nullptr);
    // The qualified call reads the list of the StructureUsage base, which is where the reference
    // was added.
    EXPECT_EQ(annotation.varnel60::StructureUsage::NumberOfReferences(), 1u);
    EXPECT_TRUE(annotationReference->GetType() == varnel60::eGDERelationshipTypeAttached);
    // The origin is the 1 passed as the last argument of the first call.
    EXPECT_EQ(intersection.GetReference(0)->GetOrigin(), 1);

    // A plain GDE instance (a folder's member) holds its reference untyped.
    varnel60::GDEInstance plain;
    varnel60::GDEReference* plainReference = reader.AddGDEReference(&plain, 11, 1);
    ASSERT_NE(plainReference, nullptr);
    EXPECT_EQ(plain.NumberOfReferences(), 1u);
    EXPECT_FALSE(plainReference->HasType());

    // Owners that hold no references give null.
    varnel60::Document document;
    EXPECT_EQ(reader.AddGDEReference(nullptr, 11, 0), nullptr);
    EXPECT_EQ(reader.AddGDEReference(&document, 11, 0), nullptr);
}

// AddValidationProperty puts the property into the group and points it at its owner. Views and
// annotation instances also get a URI back to the property, while an occurrence gets none.
TEST(ValidationProperties, OwnerGetsABackReferenceByItsKind)
{
    varnel60::Document document;
    auto* group = document.AddValidationPropertyGroup();
    auto* view = new varnel60::ProductRevisionView();
    auto* annotation = document.AddAnn3DInstance();
    auto* occurrence = new varnel60::Occurrence();
    // The new objects are handed on, the view to the document, the occurrence to the view and the
    // properties to the group, so the test deletes only the property that stays loose.
    ASSERT_TRUE(document.AddElement(view).Ok());
    ASSERT_TRUE(view->AddOccurrence(occurrence).Ok());

    auto* forView = new varnel60::ValidationCount();
    auto* forAnnotation = new varnel60::ValidationCount();
    auto* forOccurrence = new varnel60::ValidationCount();
    AddValidationProperty(group, forView, view);
    AddValidationProperty(group, forAnnotation, annotation);
    AddValidationProperty(group, forOccurrence, occurrence);

    EXPECT_EQ(group->NumberOfProperties(), 3u);
    EXPECT_EQ(forView->ResolveOwnerURI(), view);
    EXPECT_EQ(forOccurrence->ResolveOwnerURI(), occurrence);
    ASSERT_EQ(view->varnel60::StructureRevisionView::NumberOfPropertyURIs(), 1u);
    EXPECT_EQ(view->varnel60::StructureRevisionView::ResolvePropertyURI(0), forView);
    ASSERT_EQ(annotation->varnel60::StructureUsage::NumberOfPropertyURIs(), 1u);
    EXPECT_EQ(annotation->varnel60::StructureUsage::ResolvePropertyURI(0), forAnnotation);
    EXPECT_EQ(occurrence->NumberOfPropertyURIs(), 0u);

    // Without a group nothing is attached.
    auto* loose = new varnel60::ValidationCount();
    AddValidationProperty(nullptr, loose, view);
    EXPECT_EQ(loose->GetOwner(), nullptr);
    EXPECT_EQ(view->varnel60::StructureRevisionView::NumberOfPropertyURIs(), 1u);
    delete loose;
}

// The second argument is both the answer for a reference without links and the place where a label
// search starts. The result is returned and also written to the third argument.
TEST(ReferenceTargets, LastLinkOrTheNodeItselfResolvingWhenNeeded)
{
    RynkAssembly* root = RynkEntityFactory::createAssembly(RynkString("Root"), 0);
    RynkPart* bolt = Part("Bolt", 0, 4);
    root->addChild(bolt);
    RynkHierarchy* out = nullptr;

    RynkReference none;
    EXPECT_EQ(ResolveReferenceTargetNode(none, root, out, nullptr), root);
    EXPECT_EQ(out, root);

    RynkReference direct;
    direct.addLink(RynkReferenceLink(bolt));
    EXPECT_EQ(ResolveReferenceTargetNode(direct, root, out, nullptr), bolt);

    // This link holds only an identifier. Without a map it is compared with node labels, and
    // "Bolt.part;0;4:" is the label of the part with version 0 and id 4.
    RynkReferenceLink byLabel;
    byLabel.setReferenceId(5, RynkString("Bolt.part;0;4:"));
    RynkReference named;
    named.addLink(byLabel);
    EXPECT_EQ(ResolveReferenceTargetNode(named, root, out, nullptr), bolt);

    // With a map the identifier is looked up there, whatever the node's label says.
    RynkReferenceMap* map = RynkEntityFactory::createReferenceMap();
    RynkReferenceLink byId;
    byId.setReferenceId(1, RynkString("0xBEEF"));
    RynkReference mapped;
    mapped.addLink(byId);
    // The copy takes the failing lookup, so the later successful one starts from a reference
    // object that has not been through a lookup.
    RynkReference unmapped = mapped;
    EXPECT_EQ(ResolveReferenceTargetNode(unmapped, root, out, map), nullptr);
    // A failed lookup overwrites the bolt left from before with null.
    EXPECT_EQ(out, nullptr);
    map->add(RynkString("0xBEEF"), root);
    // The start node is now the bolt, and root does not lie below it, so the answer can only come
    // from the map.
    EXPECT_EQ(ResolveReferenceTargetNode(mapped, bolt, out, map), root);
    // The first node added under an identifier answers for it.
    map->add(RynkString("0xBEEF"), bolt);
    EXPECT_EQ(map->find(RynkString("0xBEEF")), root);
    // The second entry under the same identifier still counts, although find() does not return it.
    EXPECT_EQ(map->count(), 2);

    map->unref();
    // The test gives up its own reference to the bolt, although root has it as a child.
    bolt->unref();
    root->unref();
}
