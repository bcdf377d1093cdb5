/*
 * Exports small product structures to RYN nodes through the writer and checks the tree that comes
 * back. A test fills a StructureBuilder, attaches representations with Ryn and Dov, then calls
 * Export, which stores the returned node in root and the messages in result. Summary, ShapesAt and
 * BrepMarks then turn the tree into plain values that can be compared with a table. Ownership runs
 * by reference count: Keep records what a test made, while root carries a separate reference that
 * must be released before another Export overwrites it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "WriterSupport.h"
#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkShape.h"
#include "ryntk/RynkTessAssociations.h"
#include "support/MetadataTestSupport.h"
#include "support/StructureBuilder.h"

using namespace varnel60;
using structure_test::StructureBuilder;
using varnel_api::Handle;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
// Entities made for one test, let go at its end.
class RynEntityExport : public ::testing::Test
{
protected:
    // The kernel session has to exist before a test makes boxes or wires, and the entity factory
    // before rynkCreateShape or createBrep is used. A failed session ends the test here, since no
    // later check would mean anything.
    void SetUp() override
    {
        ASSERT_TRUE(writer_test::EnsureKernelSession());
        RynkEntityFactory::init(0, 0, nullptr);
        metadata_test::CollectWarnings(config);
    }
    void TearDown() override
    {
        // Table tests release root themselves and null it, so it is set here only after a single
        // export or when an assertion left a loop early. A reused node can be both root and an
        // entry in made; those are two references and both have to be given up.
        if (root)
            root->unref();
        for (RynkRefCounted* entity : made)
            entity->unref();
        // Comes last, once the references held by the test are gone, because the entities were
        // made while the factory was initialised.
        RynkEntityFactory::fini();
    }

    // Takes over the creation reference of the entity and hands the pointer back, so creation and
    // bookkeeping fit in one expression. An entity must be passed only once: a second entry would
    // make TearDown release it twice.
    template <typename T> T* Keep(T* entity)
    {
        made.push_back(entity);
        return entity;
    }
    // Builds a strip of one triangle with corners (x,0,0), (x,1,0) and (x+1,0,0). The 3 passed to
    // addPrimitive counts vertices, not the nine floats.
    RynkShape* Strip(float x)
    {
        const float xyz[] = {x, 0, 0, x, 1, 0, x + 1, 0, 0};
        RynkShape* shape = Keep(rynkCreateShape(RynkTypeId::TriStripSet));
        shape->addPrimitive(xyz, 3);
        return shape;
    }
    // Puts the faces in a single shell of a single region. The ids matter because tessellation
    // associations refer to faces by them: FacedBrep({1}) can serve an association for face 1 but
    // not one for face 9.
    RynkBrep* FacedBrep(std::vector<int> faces)
    {
        RynkBrep* brep = Keep(RynkEntityFactory::createBrep(-1));
        RynkShell* shell = brep->addRegion()->addShell();
        for (int id : faces)
            shell->addFace(id);
        return brep;
    }
    // Rows pair a face id with the shape that tessellates it, and their order is kept. The set
    // holds its own reference to a shape, which the reference count in the first test relies on.
    RynkTessAssociations* Associations(std::vector<std::pair<int, RynkShape*>> rows)
    {
        auto* set = Keep(new RynkTessAssociations);
        for (const auto& row : rows)
            set->addAssociation(row.first, row.second);
        return set;
    }

    // A representation of format RYN whose compound representations hold the entities (null ones too).
    static Representation* Ryn(ProductRevisionView* part, std::vector<RynkEntity*> entities, const char* name = "Ryn",
                               const char* uri = nullptr)
    {
        Representation* rep = part->AddRepresentation();
        rep->SetName(String(name));
        rep->SetFormat(eRepresentationFormatTypeRYN);
        if (uri)
            rep->SetExternalRefURI(String(uri));
        for (RynkEntity* entity : entities)
        {
            // One compound is made per entity, so an entity's place in the vector is its place in
            // the representation. A null entity still gets its compound, only without a handle.
            // The handle's type text is the same for all kinds, B-reps and wireframes included.
            CompoundRep* compound = rep->AddCompoundRep();
            compound->SetFormat(eRepresentationFormatTypeRYN);
            if (entity)
                compound->AddHandle(Handle(entity, String("RynkShape")));
        }
        return rep;
    }
    // With a body of 0 the representation has the DOV format but no compound, which is enough for
    // tests that only look at the order of formats.
    static Representation* Dov(ProductRevisionView* part, gk_tag_t body, const char* uri = nullptr)
    {
        Representation* rep = part->AddRepresentation();
        rep->SetFormat(eRepresentationFormatTypeDOV);
        if (uri)
            rep->SetExternalRefURI(String(uri));
        if (body)
        {
            CompoundRep* compound = rep->AddCompoundRep();
            compound->SetFormat(eRepresentationFormatTypeDOV);
            compound->AddHandle(Handle::FromTag(body, String("DOV")));
        }
        return rep;
    }

    // Overwrites root and result. A caller that exports in a loop must unref root first, or the
    // earlier reference is lost. The settings apply to this one export because the writer fixture
    // is local to the call.
    void Export(StructureBuilder& b, ProductRevisionView* top,
                std::initializer_list<std::pair<const char*, const char*>> settings = {})
    {
        b.Root(top);
        WriterFixture f(settings);
        result = f.writer->Export(b.doc.get(), root);
    }
    // Gives null both for a missing node and for an assembly, so asserting on it checks in one
    // step that the export produced a part.
    RynkPart* Part(RynkHierarchy* node = nullptr) const
    {
        node = node ? node : root;
        return node && node->isOfType(RynkTypeId::Part) ? static_cast<RynkPart*>(node) : nullptr;
    }
    // Counts messages of severity 1 in the export result, matching by a piece of the text.
    // Severity 2 marks errors and is left out, so an error with similar wording does not raise the
    // count.
    int Warnings(const char* containing) const
    {
        int count = 0;
        for (const varnel_api::Error& error : result.Errors())
            if (error.severity == 1 && error.text.ToUTF8().find(containing) != std::string::npos)
                ++count;
        return count;
    }

    varnel_api::Configuration config;
    // One reference per entry is owned here, whatever references parts and association sets add
    // later.
    std::vector<RynkRefCounted*> made;
    // Owned by the test once Export has set it; null means there is nothing to release.
    RynkUnitHierarchy* root = nullptr;
    varnel_api::Result result;
};

// The order of the shapes is kept, because tests compare it. The pointers are borrowed: getShape
// adds no reference, as the count of 4 in the first test is read after this call.
std::vector<RynkShape*> ShapesAt(RynkPart* part, int level)
{
    std::vector<RynkShape*> shapes;
    for (int i = 0; i < part->numShapes(level); ++i)
    {
        RynkShape* shape = nullptr;
        part->getShape(level, i, shape);
        shapes.push_back(shape);
    }
    return shapes;
}

// Walks the whole property list instead of looking the key up, so a mark's value is collected in
// the order found and a node without one gives an empty vector.
std::vector<std::string> BrepMarks(RynkHierarchy* node)
{
    std::vector<std::string> values;
    int n = 0;
    node->numProps(n);
    for (int i = 0; i < n; ++i)
    {
        RynkString key;
        RynkProperty* property = nullptr;
        node->getProp(i, key, property);
        RynkString value;
        // Wrapping one side in a u16string compares the characters; two bare units() pointers
        // would compare addresses.
        if (std::u16string(key.units()) == RynkString("RYN_PROP_ORIGINATING_BREPTYPE").units() &&
            property->getValueText(value))
            values.push_back(String(value.units()).ToUTF8());
    }
    return values;
}

// A node as "part shapes=2,1 prims=1 brep wireframe transmit=2@2 RynBrep": per level counts, what it
// holds, its B-rep marks; an assembly lists its children after " / ".
std::string Summary(RynkHierarchy* node)
{
    std::string text = node->isOfType(RynkTypeId::Part) ? "part" : "assembly";
    if (node->isOfType(RynkTypeId::Part))
    {
        auto* part = static_cast<RynkPart*>(node);
        // Writes nothing for a count of zero, so a kind the part lacks leaves no trace in the
        // text. Two levels of sizes 2 and 1 become " shapes=2,1". The last parameter is generic so
        // that shapes and primitive sets can share the loop.
        const auto levels = [&text](const char* what, int count, auto size)
        {
            if (count == 0)
                return;
            text += std::string(" ") + what + "=";
            for (int level = 0; level < count; ++level)
                text += (level ? "," : "") + std::to_string(size(level));
        };
        levels("shapes", part->numShapeLevels(), [part](int l) { return part->numShapes(l); });
        levels("prims", part->numPrimLevels(), [part](int l) { return part->numPrimSets(l); });
        RynkBrep* brep = nullptr;
        RynkWireframe* wireframe = nullptr;
        if (part->getBrep(brep) == 1)
            text += " brep";
        if (part->getWireframe(wireframe) == 1)
            text += " wireframe";
        // The number after "@" is read from the first body alone and stands for the units of that
        // body.
        if (part->numTransmitBodies() > 0)
        {
            RynkTransmitBody* body = nullptr;
            int units = 0;
            part->getTransmitBody(0, body, units);
            text += " transmit=" + std::to_string(part->numTransmitBodies()) + "@" + std::to_string(units);
        }
    }
    for (const std::string& mark : BrepMarks(node))
        text += " " + mark;
    int children = 0;
    node->numChildren(children);
    for (int i = 0; i < children; ++i)
    {
        RynkHierarchy* child = nullptr;
        node->getChild(i, child);
        text += " / " + Summary(child);
    }
    return text;
}
} // namespace

TEST_F(RynEntityExport, AssociationsComeFirstTheLaterBeforeTheEarlierAndNoShapeGoesInTwice)
{
    // Three separate shapes, so the final order can be told by pointer. named occurs in both
    // association sets, which is what tests that it enters the part only once.
    RynkShape *named = Strip(0), *second = Strip(1), *loose = Strip(2);
    RynkTessAssociations* a = Associations({{2, second}, {1, named}});
    RynkTessAssociations* c = Associations({{1, named}});
    StructureBuilder b;
    ProductRevisionView* part = b.Part("Cover", b.LengthUnit("milli"));
    Ryn(part, {FacedBrep({1, 2, 3})}, "Brep");
    Ryn(part, {a, loose, c}, "Facets");
    Export(b, part);
    ASSERT_TRUE(result.Ok());
    ASSERT_TRUE(Part());
    // The later set c goes first and brings named; a then adds second, as its named is already
    // there; loose follows. Although loose is second in its list it lands on level 0, so
    // association sets take up no level.
    EXPECT_EQ(ShapesAt(Part(), 0), (std::vector<RynkShape*>{named, second, loose}));
    ASSERT_EQ(Part()->numTessAssociations(), 2);
    RynkTessAssociations* applied = nullptr;
    Part()->getTessAssociations(0, applied);
    EXPECT_EQ(applied, c);
    EXPECT_EQ(BrepMarks(root), std::vector<std::string>{"RynBrep"});
    // Shared by reference: the test's, the part's and one per association naming it.
    EXPECT_EQ(named->refCount(), 4);
}

TEST_F(RynEntityExport, TheFirstEntityDecidesWhatTheListBecomesAndWhereItGoes)
{
    enum Kind
    {
        Strips,
        Points,
        Boxes,
        Spheres,
        Brep,
        Wireframe,
        Transmit,
        Material,
        Null
    };
    struct Case
    {
        const char* mode;
        // One inner list per representation. In SINGLE_PART the place within a list is the level:
        // {{Strips, Points}, {Strips}} puts two shapes on level 0 and one on level 1, hence
        // "shapes=2,1". In PART_PER_REP, {{Strips}, {Points}} fills levels 0 and 1 of one part,
        // hence "shapes=1,1".
        std::vector<std::vector<Kind>> reps;
        const char* summary;
        // Counts lists, not entities: {Material, Strips} leaves two entities unused but gives one
        // warning, while two lists with leftovers give two.
        int unusedWarnings;
    } cases[] = {
        {"SINGLE_PART", {{Strips, Points}, {Strips}}, "part shapes=2,1", 0},
        {"PART_PER_REP", {{Strips}, {Points}}, "assembly / part shapes=1,1", 0},
        // Primitive sets in holder 2, shapes in holder 1, each at its own levels.
        {"PART_PER_REP", {{Boxes}, {Strips}, {Spheres}}, "assembly / part prims=1,1 / part shapes=1", 0},
        {"PART_PER_REP", {{Brep}}, "assembly RynBrep / part brep RynBrep", 0},
        {"PART_PER_REP", {{Brep}, {Brep}}, "assembly RynBrep / part brep RynBrep / part brep RynBrep", 0},
        {"SINGLE_PART", {{Brep}, {Brep}}, "part brep RynBrep", 1},
        {"SINGLE_PART", {{Wireframe, Strips}}, "part wireframe", 1},
        {"PART_PER_REP", {{Transmit, Transmit}}, "assembly / part transmit=2@2", 0},
        // Each kind only where it belongs: a primitive set is no shape, a shape no transmit body.
        {"SINGLE_PART", {{Strips, Boxes}, {Transmit, Strips}}, "part shapes=1 transmit=1@2", 2},
        // Nothing is made for kinds the export does not take, and null handles are dropped silently.
        {"SINGLE_PART", {{Material}}, "part", 1},
        {"PART_PER_REP", {{Material, Strips}}, "assembly", 1},
        {"SINGLE_PART", {{Null, Null}}, "part", 0},
    };
    for (const Case& c : cases)
    {
        StructureBuilder b;
        ProductRevisionView* part = b.Part("Lod", b.LengthUnit("milli"));
        for (const auto& kinds : c.reps)
        {
            std::vector<RynkEntity*> entities;
            for (Kind kind : kinds)
            {
                switch (kind)
                {
                case Strips:
                case Points:
                    entities.push_back(Keep(rynkCreateShape(kind == Strips ? RynkTypeId::TriStripSet
                                                                           : RynkTypeId::PointSet)));
                    break;
                case Boxes:
                case Spheres:
                    entities.push_back(Keep(rynkCreatePrim(kind == Boxes ? RynkTypeId::BoxSet : RynkTypeId::SphereSet)));
                    break;
                case Brep:
                    entities.push_back(FacedBrep({1}));
                    break;
                case Wireframe:
                    entities.push_back(Keep(new RynkWireframe));
                    break;
                case Transmit:
                    entities.push_back(Keep(new RynkTransmitBody("body")));
                    break;
                case Material:
                    entities.push_back(Keep(RynkEntityFactory::createMaterial(1)));
                    break;
                case Null:
                    entities.push_back(nullptr);
                    break;
                }
            }
            Ryn(part, entities);
        }
        Export(b, part, {{"adapters/RYN/export/PartAuthoringMode", c.mode}});
        EXPECT_TRUE(result.Ok()) << c.summary;
        ASSERT_TRUE(root) << c.summary;
        EXPECT_EQ(Summary(root), c.summary) << c.mode;
        EXPECT_EQ(Warnings("were not exported"), c.unusedWarnings) << c.summary;
        // Releases this case's tree before the next Export replaces the pointer; nulling it keeps
        // TearDown from releasing it again.
        root->unref();
        root = nullptr;
    }
}

TEST_F(RynEntityExport, ARynBrepAfterKernelBodiesOnlyWhereThePartHasNone)
{
    const double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
    gk_tag_t solid = 0;
    ASSERT_EQ(GK_TEST_make_box(low, high, &solid), GK_OK);
    // A line from the origin along x, cut to the interval 0 to 1 below, gives the wire body its
    // single edge.
    gk_line_sf_t line{{{0, 0, 0}}, {{1, 0, 0}}};
    gk_tag_t curve = 0, wire = 0;
    ASSERT_EQ(GK_LINE_create(&line, &curve), GK_OK);
    const gk_interval_t interval{{0, 1}};
    const gk_curve_make_wire_body_o_t o{3, 1e-6, 1, 0, 0, 1, 1, 23460};
    int n = 0;
    gk_tag_t* edges = nullptr;
    int* indices = nullptr;
    ASSERT_EQ(GK_CURVE_make_wire_body_2(1, &curve, &interval, &o, &wire, &n, &edges, &indices), GK_OK);
    // The kernel allocated both arrays for the caller. The test needs only the wire body, so they
    // are handed back at once.
    GK_MEMORY_free(edges);
    GK_MEMORY_free(indices);
    struct Case
    {
        gk_tag_t body;
        bool rynBrepSet;
        std::vector<std::string> marks;
    } cases[] = {
        // The solid stays a kernel body and marks the node first.
        {solid, true, {"DOVBrep"}},
        // The wire body made the part's B-rep: the RYN one is not taken, and not marked.
        {wire, false, {}},
    };
    for (const Case& c : cases)
    {
        StructureBuilder b;
        ProductRevisionView* part = b.Part("Mixed", b.LengthUnit("milli"));
        RynkBrep* brep = FacedBrep({4});
        // The RYN representation is added before the DOV one, so the expected marks show that
        // kernel bodies are dealt with first regardless of this order.
        Ryn(part, {brep});
        Dov(part, c.body);
        Export(b, part);
        ASSERT_TRUE(Part());
        RynkBrep* held = nullptr;
        Part()->getBrep(held);
        // Comparing pointers tells the test's B-rep from one the export built out of the wire
        // body, which a mere check for a B-rep could not.
        EXPECT_EQ(held == brep, c.rynBrepSet);
        EXPECT_EQ(BrepMarks(root), c.marks);
        root->unref();
        root = nullptr;
    }
}

TEST_F(RynEntityExport, AssociationsThatCannotBeAppliedAreAnErrorAndThePartKeepsTheirShapes)
{
    struct Case
    {
        const char* what;
        bool brep;
        int face;
    } cases[] = {{"face not in the B-rep", true, 9}, {"no B-rep", false, 1}};
    for (const Case& c : cases)
    {
        RynkShape* shape = Strip(0);
        StructureBuilder b;
        ProductRevisionView* part = b.Part("Cover", b.LengthUnit("milli"));
        if (c.brep)
            Ryn(part, {FacedBrep({1})});
        // Two sets name the same shape, so the case covers both the error per set and the shape
        // being kept only once. With faces {1} in the B-rep, face 9 cannot be matched; without a
        // B-rep, not even face 1 can.
        Ryn(part, {Associations({{c.face, shape}}), Associations({{c.face, shape}})});
        Export(b, part);
        ASSERT_TRUE(Part()) << c.what;
        int failures = 0;
        for (const varnel_api::Error& error : result.Errors())
            if (error.code == 1 && error.severity == 2 && error.text == String("Error whilst applying tess associations."))
                ++failures;
        EXPECT_EQ(failures, 2) << c.what;
        EXPECT_EQ(ShapesAt(Part(), 0), std::vector<RynkShape*>{shape}) << c.what;
        // The failed sets must not stay attached, even though their shape does.
        EXPECT_EQ(Part()->numTessAssociations(), 0) << c.what;
        root->unref();
        root = nullptr;
    }
}

TEST_F(RynEntityExport, AReusedNodeTakesNothingItHoldsAgain)
{
    RynkHierarchy* loaded = Keep(metadata_test::Make("part \"Bolt\" units=2\n"
                                                     "  shape tristrip 0,0,0,1,0,0,0,1,0\n"
                                                     "  wireframe 0,0,0,1,1,1\n"
                                                     "  body box 0,0,0,1,1,1\n"));
    auto* reused = static_cast<RynkPart*>(loaded);
    // This shape, the wireframe and the body tag below are the node's own content, fetched so that
    // the same objects can be offered to the export a second time.
    RynkShape* shape = ShapesAt(reused, 0).at(0);
    RynkWireframe* wireframe = nullptr;
    reused->getWireframe(wireframe);
    const int* tags = nullptr;
    int count = 0;
    reused->getKernelBodies(tags, count);
    ASSERT_EQ(count, 1);
    // As an import names it: the node, then its own content once more; exported twice.
    for (int round = 0; round < 2; ++round)
    {
        StructureBuilder b;
        ProductRevisionView* part = b.Part("Bolt", b.LengthUnit("milli"));
        Ryn(part, {reused}, "RynkBrep");
        Ryn(part, {shape}, "POLY0");
        Ryn(part, {wireframe}, "RynkWrep");
        Dov(part, tags[0]);
        Export(b, part);
        ASSERT_TRUE(result.Ok());
        // The export returns the very node it was given, not a copy. Counts of one after each
        // round show that neither the repeated content nor the second export added anything.
        ASSERT_EQ(root, reused);
        EXPECT_EQ(Summary(root), "part shapes=1 wireframe");
        reused->getKernelBodies(tags, count);
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(BrepMarks(root).empty());
        // Gives up only the export's reference; the one recorded by Keep carries the node into the
        // next round.
        root->unref();
        root = nullptr;
    }
}

TEST_F(RynEntityExport, TheSearchesFindTheReusedFileOrNodeAndTheirUnits)
{
    // The process id keeps test runs at the same time from sharing a file. Its content is a single
    // letter, as the cases depend on the file being present and not on what is in it.
    const std::string existing = ::testing::TempDir() + "reused-" + std::to_string(::getpid()) + ".ryn";
    std::ofstream(existing) << "x";
    const std::string missing = ::testing::TempDir() + "missing-" + std::to_string(::getpid()) + ".ryn";
    enum Rep
    {
        Unset,
        DovPlain,
        RynExisting,
        RynMissing,
        RynFragment,
        RynNode
    };
    struct Case
    {
        const char* what;
        const char* target;
        const char* fileFormat;
        // Searched in order. With {Unset, DovPlain, RynExisting} the DOV one stops the search
        // before the file is seen; with {RynExisting, DovPlain} the file name is found first and
        // kept.
        std::vector<Rep> reps;
        const char* node;       // text form of the reused node, or null
        std::string fileName;   // of the part's node; "-" for one the export named itself
        int unitsWarnings;      // "Cannot overwrite RYN part units"
        const char* unitsNamed; // in that warning
        int fileWarnings;       // a reference that names no existing RYN file
        int units;        // of the part's node
    } cases[] = {
        {"the first DOV ends the search", "ASSEMBLY_ONLY", "CUSTOM", {Unset, DovPlain, RynExisting}, nullptr, "-", 0,
         "", 0, 2},
        {"an empty RYN one keeps its name", "ASSEMBLY_ONLY", "CUSTOM", {RynExisting, DovPlain}, nullptr, existing, 0,
         "", 0, 2},
        {"a name that is not there", "ASSEMBLY_ONLY", "CUSTOM", {RynMissing}, nullptr, "-", 0, "", 1, 2},
        {"\".ryn\" only in the fragment", "ASSEMBLY_ONLY", "CUSTOM", {RynFragment}, nullptr, "-", 0, "", 1, 2},
        {"inches win, monolithic", "ASSEMBLY_AND_PARTS", "MONOLITHIC", {Unset, RynNode},
         "part \"Bolt\" units=7 file=\"bolt.ryn\"\n", "", 1, "inches", 0, 7},
        {"inches win, per part", "ASSEMBLY_AND_PARTS", "PER_PART", {RynNode},
         "part \"Bolt\" units=7 file=\"bolt.ryn\"\n", "bolt.ryn", 1, "inches", 0, 7},
        {"centimetres", "ASSEMBLY_AND_PARTS", "PER_PART", {RynNode}, "part \"Bolt\" units=3 file=\"bolt.ryn\"\n",
         "bolt.ryn", 1, "unknown units", 0, 3},
        {"same units", "ASSEMBLY_AND_PARTS", "MONOLITHIC", {RynNode}, "part \"Bolt\" units=2\n", "", 0, "", 0, 2},
        {"a reused assembly, monolithic", "ASSEMBLY_AND_PARTS", "MONOLITHIC", {RynNode},
         "assembly \"Axle\" units=2 file=\"axle.ryn\"\n  part \"Wheel\" file=\"axle/wheel.ryn\"\n", "", 0, "", 0, 2},
    };
    for (const Case& c : cases)
    {
        // This list is shared between cases and outlives an export, so leftovers would be counted
        // again.
        metadata_test::Warnings().clear();
        RynkHierarchy* node = c.node ? Keep(metadata_test::Make(c.node)) : nullptr;
        StructureBuilder b;
        ProductRevisionView* top = b.Part("Top", b.LengthUnit("milli"));
        ProductRevisionView* part = b.Part("Bolt", b.LengthUnit("milli"));
        b.Place(top, part, 0, 0, 0);
        for (Rep rep : c.reps)
        {
            switch (rep)
            {
            case Unset:
                part->AddRepresentation()->SetName(String("Facets"));
                break;
            case DovPlain:
                Dov(part, 0);
                break;
            case RynExisting:
                Ryn(part, {}, "Ryn", existing.c_str());
                break;
            case RynMissing:
                Ryn(part, {}, "Ryn", missing.c_str());
                break;
            case RynFragment:
                // The file part of this reference is bolt.dat; ".ryn" occurs only after the "#",
                // so it must not count as naming a RYN file.
                Ryn(part, {}, "Ryn", "bolt.dat#VARNEL(RYN/part[@name='bolt.ryn'])");
                break;
            case RynNode:
                Ryn(part, {node}, "RynkPart");
                break;
            }
        }
        Export(b, top,
               {{"adapters/RYN/RynTk/exporter/TargetType", c.target},
                {"adapters/RYN/RynTk/exporter/FileFormat", c.fileFormat},
                {"adapters/RYN/export/Units", "MILLIMETERS"}});
        ASSERT_TRUE(root) << c.what;
        RynkHierarchy* made = nullptr;
        ASSERT_EQ(root->getChild(0, made), 1) << c.what;
        // Holds for both kinds of case: a reused node must come back as the same object, and
        // without one the child is new, so it differs from the null pointer.
        EXPECT_EQ(made == node, node != nullptr) << c.what;
        RynkString name;
        made->getFileName(name);
        const std::string fileName = String(name.units()).ToUTF8();
        // The name the export chooses is not pinned down here; it only has to differ from the
        // existing file.
        if (c.fileName == "-")
            EXPECT_NE(fileName, existing) << c.what;
        else
            EXPECT_EQ(fileName, c.fileName) << c.what;
        int units = 0;
        made->getUnits(units);
        EXPECT_EQ(units, c.units) << c.what;
        int unitsWarnings = 0;
        // Units warnings arrive through the collected list, not through result, which is why
        // Warnings() is not used for them. The text must also name the node's units in brackets,
        // for example "(inches)".
        for (const std::string& text : metadata_test::Warnings())
            if (text.find("Cannot overwrite RYN part units") != std::string::npos)
            {
                ++unitsWarnings;
                EXPECT_NE(text.find(std::string("(") + c.unitsNamed + ")"), std::string::npos) << text;
            }
        EXPECT_EQ(unitsWarnings, c.unitsWarnings) << c.what;
        EXPECT_EQ(Warnings("names no existing RYN file"), c.fileWarnings) << c.what;
        // Matters for the reused assembly: written as one file, its child must lose the name
        // "axle/wheel.ryn". getFileName returns 0 when there is none.
        int children = 0;
        made->numChildren(children);
        for (int i = 0; i < children; ++i)
        {
            RynkHierarchy* child = nullptr;
            made->getChild(i, child);
            EXPECT_EQ(child->getFileName(name), 0) << c.what;
        }
        root->unref();
        root = nullptr;
    }
    std::remove(existing.c_str());
}

TEST_F(RynEntityExport, TheUnitsOfAReusedNodeEndWithItsPart)
{
    RynkHierarchy* inches = Keep(metadata_test::Make("part \"Imperial\" units=7\n"));
    const double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
    gk_tag_t own = 0, sibling = 0;
    ASSERT_EQ(GK_TEST_make_box(low, high, &own), GK_OK);
    ASSERT_EQ(GK_TEST_make_box(low, high, &sibling), GK_OK);
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top", b.LengthUnit("milli"));
    ProductRevisionView* imperial = b.Part("Imperial", b.LengthUnit("milli"));
    Ryn(imperial, {inches}, "RynkPart");
    Dov(imperial, own);
    ProductRevisionView* metric = b.Part("Metric", b.LengthUnit("milli"));
    Dov(metric, sibling);
    // Imperial is placed ahead of Metric, so units that outlived the reused node would show up on
    // the sibling.
    b.Place(top, imperial, 0, 0, 0);
    b.Place(top, metric, 0, 0, 0);
    Export(b, top);
    ASSERT_TRUE(result.Ok());
    // Reads the scale attribute of a body. It yields 0 unless there is exactly one such attribute
    // with exactly one value, so a missing or doubled attribute fails the comparisons below.
    const auto scale = [](gk_tag_t body)
    {
        gk_tag_t def = 0, *attribs = nullptr;
        int n = 0, count = 0;
        double* v = nullptr;
        GK_ATTDEF_find("RYN_DOV_SCALE", &def);
        GK_ENTITY_ask_attribs(body, def, &n, &attribs);
        double value = 0;
        if (n == 1 && GK_ATTRIB_ask_doubles(attribs[0], 0, &count, &v) == GK_OK && count == 1)
            value = v[0];
        GK_MEMORY_free(v);
        GK_MEMORY_free(attribs);
        return value;
    };
    // Metres per unit: the reused node is in inches, giving 0.0254 for the body exported with it,
    // while the sibling stays in millimetres at 0.001.
    EXPECT_DOUBLE_EQ(scale(own), 0.0254);
    EXPECT_DOUBLE_EQ(scale(sibling), 0.001);
}
