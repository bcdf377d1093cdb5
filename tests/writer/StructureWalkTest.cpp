/*
 * Builds small product structures in memory, exports them and checks the resulting node tree:
 * which placements become parts or assemblies, which become instances of an earlier node, and
 * which names, numbers, units, transforms, properties and materials the nodes carry. Many cases
 * compare a text description of the whole tree, so a change in order, id or translation shows up
 * there. Exported does this in one call and releases the tree itself. Tests that look at
 * attributes or properties call the writer directly, keep the root while they read from it and
 * unref it at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WriterSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkMaterial.h"
#include "support/StructureBuilder.h"
#include "support/StructureDescription.h"

using namespace varnel60;
using structure_test::Describe;
using structure_test::StructureBuilder;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
using Settings = std::initializer_list<std::pair<const char*, const char*>>;

// Exports the object with those settings and describes the tree that came back.
std::string Exported(varnel_api::Object* object, Settings settings = {}, varnel_api::Result* out = nullptr)
{
    WriterFixture f(settings);
    RynkUnitHierarchy* root = nullptr;
    varnel_api::Result result = f.writer->Export(object, root);
    // Handed out whether or not the export succeeded, so a caller can check the errors of a failed
    // one.
    if (out)
        *out = result;
    // The text has to be taken before the unref below, which may free the tree. The string doesn't
    // depend on the nodes afterwards.
    std::string text = Describe(root);
    if (root)
        root->unref();
    return text;
}

// Root occurrences of a product view over the axle, each with two wheel occurrences.
struct OccurrenceFixture
{
    // The axle has placements of its own, with wheels at y = -1 and 1. Occurrences added later may
    // repeat these offsets or depart from them, which is what the sharing tests vary.
    OccurrenceFixture()
    {
        axle = b.Part("Axle");
        wheel = b.Part("Wheel");
        b.Place(axle, wheel, 0, -1, 0);
        b.Place(axle, wheel, 0, 1, 0);
        view = b.definition->AddProductView();
        view->SetName(String("View"));
    }
    // A root occurrence whose wheels sit at the given y offsets.
    Occurrence* Axle(double left, double right)
    {
        Occurrence* occurrence = view->AddOccurrence();
        occurrence->SetPartURI(axle);
        // The wheels are added left first, and the expected texts list them in that order.
        for (double y : {left, right})
        {
            Occurrence* child = occurrence->AddOccurrence();
            child->SetPartURI(wheel);
            StructureBuilder::Translate(child, 0, y, 0);
        }
        view->AddRootRef(occurrence);
        return occurrence;
    }
    StructureBuilder b;
    // These point to objects created through the builder above. The fixture doesn't delete them.
    ProductRevisionView* axle;
    ProductRevisionView* wheel;
    ProductView* view;
};
} // namespace

// The first placement of a part becomes a real node and later ones refer to it. The second axle is
// therefore a single line, without its three wheels repeated below it.
TEST(StructureWalk, SharedPartsAtSeveralLevelsBecomeInstancesOfTheirFirstNode)
{
    StructureBuilder b;
    Unit* mm = b.LengthUnit("milli");
    ProductRevisionView* car = b.Part("Car", mm);
    ProductRevisionView* axle = b.Part("Axle", mm);
    ProductRevisionView* wheel = b.Part("Wheel", mm);
    b.Place(car, axle, 0, 0, 0);
    b.Place(car, axle, 2, 0, 0);
    b.Place(axle, wheel, 0, -0.5, 0);
    b.Place(axle, wheel, 0, 0.5, 0);
    b.Place(axle, wheel, 0, 0, 1);
    b.Root(car);
    varnel_api::Result result;
    // Ids count per part, so the wheels get 0 to 2 and the axles 0 and 1. Placements are given in
    // metres and come out in the part's millimetres: 0.5 becomes 500 and 2 becomes 2000.
    EXPECT_EQ(Exported(b.doc.get(), {}, &result), "assembly Car id=0 u=2 t=0,0,0\n"
                                                  "  assembly Axle id=0 u=2 t=0,0,0\n"
                                                  "    part Wheel id=0 u=2 t=0,-500,0\n"
                                                  "    instance of Wheel id=1 t=0,500,0\n"
                                                  "    instance of Wheel id=2 t=0,0,1000\n"
                                                  "  instance of Axle id=1 t=2000,0,0\n");
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.NumberOfErrors(), 0u);
}

// A placement after the first of its part is an instance node: it carries the colour or material its
// instance holds (in a property group, by a property reference or by a material reference) and the user
// data of the instance and of its part.
TEST(StructureWalk, AnInstanceNodeCarriesItsOwnAppearanceAndTheUserDataOfItAndItsPart)
{
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    ProductRevisionView* bolt = b.Part("Bolt");
    // Adds one user value with the given title. The tests look up the title alone, so the text "x"
    // has no meaning.
    auto addValue = [](AttribOwner* owner, const char* title)
    {
        auto* data = new UserData();
        data->SetName(String("Data"));
        owner->AddAttribute(data);
        UserValue* value = data->AddUserValue();
        value->SetTitle(String(title));
        value->SetValue(String("x"));
    };
    addValue(bolt, "Maker");
    // This first placement becomes the part node, child 0. The five after it are the instance
    // nodes under test, which is why the loop below runs from 1 to 5.
    b.Place(top, bolt, 0, 0, 0);
    b.Place(top, bolt, 1, 0, 0);
    // This and the next two placements attach an appearance in three ways: inside a property
    // group, by a property reference and by a material reference. Each must give its instance node
    // one material.
    b.Place(top, bolt, 2, 0, 0)->AddPropertyGroup()->AddProperty(new Colour());
    b.Place(top, bolt, 3, 0, 0)->AddPropertyURI(b.doc->AddColour());
    b.Place(top, bolt, 4, 0, 0)->SetMaterialRef(b.doc->AddMaterial());
    addValue(b.Place(top, bolt, 5, 0, 0), "Position");
    b.Root(top);

    WriterFixture f;
    RynkUnitHierarchy* root = nullptr;
    ASSERT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
    // Entry i - 1 belongs to child i. Child 1 is bare and child 5 has only user data, so neither
    // has a material.
    const int materials[] = {0, 1, 1, 1, 0};
    for (int i = 1; i <= 5; ++i)
    {
        SCOPED_TRACE(i);
        RynkHierarchy* node = nullptr;
        ASSERT_TRUE(root->getChild(i, node));
        ASSERT_TRUE(node->isOfType(RynkTypeId::Instance));
        int count = 0;
        node->numAttribs(RynkTypeId::Material, count);
        EXPECT_EQ(count, materials[i - 1]);
        RynkProperty* property = nullptr;
        // "Maker" was set on the part, so all five instances show it. "Position" was set on the
        // last placement and must not appear on the others.
        EXPECT_TRUE(node->getProperty(RynkString("Maker"), property));
        EXPECT_EQ(i == 5, node->getProperty(RynkString("Position"), property) != 0);
    }
    root->unref();
}

// Two root occurrences of the same axle may share a node only if the wheels below them are placed
// alike. What the product view's own placements say doesn't decide it, as the second case shows.
TEST(StructureWalk, OccurrencesShareANodeOnlyWhenTheirTreesAreEqual)
{
    struct Case
    {
        const char* name;
        // The y offsets of the left and right wheel in each of the two root occurrences. In the
        // third case they differ as 0.0 and -0.0, which are equal as numbers but not as bytes, so
        // a bytewise comparison would wrongly split the node.
        double first[2], second[2];
        // When one offset differs, the second axle becomes an assembly of its own with id 1. Its
        // wheels are still instances of the first Wheel node, and their ids go on at 2 and 3.
        const char* expected;
    } cases[] = {
        {"both repeat the view's own placements",
         {-1, 1},
         {-1, 1},
         "assembly View id=0 u=5\n"
         "  assembly Axle id=0 u=5\n"
         "    part Wheel id=0 u=5 t=0,-1,0\n"
         "    instance of Wheel id=1 t=0,1,0\n"
         "  instance of Axle id=1\n"},
        {"equal to each other, not to the view",
         {-2, 2},
         {-2, 2},
         "assembly View id=0 u=5\n"
         "  assembly Axle id=0 u=5\n"
         "    part Wheel id=0 u=5 t=0,-2,0\n"
         "    instance of Wheel id=1 t=0,2,0\n"
         "  instance of Axle id=1\n"},
        {"equal but for the sign of a zero",
         {0.0, 2},
         {-0.0, 2},
         "assembly View id=0 u=5\n"
         "  assembly Axle id=0 u=5\n"
         "    part Wheel id=0 u=5 t=0,0,0\n"
         "    instance of Wheel id=1 t=0,2,0\n"
         "  instance of Axle id=1\n"},
        {"one element differs",
         {-2, 2},
         {-2, 2.5},
         "assembly View id=0 u=5\n"
         "  assembly Axle id=0 u=5\n"
         "    part Wheel id=0 u=5 t=0,-2,0\n"
         "    instance of Wheel id=1 t=0,2,0\n"
         "  assembly Axle id=1 u=5\n"
         "    instance of Wheel id=2 t=0,-2,0\n"
         "    instance of Wheel id=3 t=0,2.5,0\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new document for each case, so that nodes and numbers of the previous case have no
        // influence.
        OccurrenceFixture o;
        o.Axle(c.first[0], c.first[1]);
        o.Axle(c.second[0], c.second[1]);
        EXPECT_EQ(Exported(o.view), c.expected);
    }
}

// Placements of one part share a node only when they use the same representations. Of the four
// bolts, the two coarse ones share, while the one without a reference and the fine one stand
// alone.
TEST(StructureWalk, InstancesShareANodeUnlessTheirRepresentationsDiffer)
{
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    ProductRevisionView* bolt = b.Part("Bolt");
    Representation* coarse = bolt->AddRepresentation();
    coarse->SetName(String("coarse"));
    Representation* fine = bolt->AddRepresentation();
    fine->SetName(String("fine"));
    b.Place(top, bolt, 0, 0, 0);
    b.Place(top, bolt, 1, 0, 0)->AddRepresentationURI(coarse);
    b.Place(top, bolt, 2, 0, 0)->AddRepresentationURI(coarse);
    b.Place(top, bolt, 3, 0, 0)->AddRepresentationURI(fine);
    b.Root(top);
    // The ids count over all placements of Bolt, whether they get a new part node or an instance:
    // 0, 1, 2, 3.
    EXPECT_EQ(Exported(b.doc.get()), "assembly Top id=0 u=5 t=0,0,0\n"
                                     "  part Bolt id=0 u=5 t=0,0,0\n"
                                     "  part Bolt id=1 u=5 t=1,0,0\n"
                                     "  instance of Bolt id=2 t=2,0,0\n"
                                     "  part Bolt id=3 u=5 t=3,0,0\n");
}

// Nodes are named here after the "id" attribute of the placement. Two placements of an assembly
// under different names get a node each, while two of a plain part still share one, and the
// instance carries its own name.
TEST(StructureWalk, ByHierarchyAttributeNamesOnlyAssemblyPlacementsOfOtherNamesKeepApart)
{
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    ProductRevisionView* sub = b.Part("Sub");
    ProductRevisionView* bolt = b.Part("Bolt");
    Representation* coarse = bolt->AddRepresentation();
    // A failing ASSERT leaves only this lambda, not the test that called it.
    const auto id = [](varnel_api::Object* object, const char* text) {
        ASSERT_TRUE(object->SetAttributeValue(String("id"), String(text)).Ok());
    };
    id(top, "top");
    id(sub, "sub");
    id(bolt, "bolt");
    // The bolt inside Sub has its own name. It is a part node under s1 and an instance of that
    // node under s2, although the two assemblies are separate.
    id(b.Place(sub, bolt, 0, 0, 0), "inner");
    const struct
    {
        ProductRevisionView* part;
        Representation* representation;
        // The coarse representation keeps b1 and b2 apart from the bolt called "inner", which uses
        // none. Without it b1 might be exported as an instance of that node.
        const char* id;
    } placements[] = {{sub, nullptr, "s1"}, {sub, nullptr, "s2"}, {bolt, coarse, "b1"}, {bolt, coarse, "b2"}};
    // Raised with each placement, so the four stand at x = 1 to 4 and can be told apart in the
    // text.
    double x = 1;
    for (const auto& p : placements)
    {
        Instance* instance = b.Place(top, p.part, x++, 0, 0);
        if (p.representation)
            instance->AddRepresentationURI(p.representation);
        id(instance, p.id);
    }
    // The root instance is named too, and the top node takes that name, "root", rather than "top"
    // from the part.
    id(b.Root(top), "root");
    EXPECT_EQ(Exported(b.doc.get(), {{"adapters/RYN/export/Nodenaming/Method", "USE_HIERARCHYATTRIBUTE"},
                                     {"adapters/RYN/export/Nodenaming/AttributeName", "id"}}),
              "assembly root id=0 u=5 t=0,0,0\n"
              "  assembly s1 id=0 u=5 t=1,0,0\n"
              "    part inner id=0 u=5 t=0,0,0\n"
              "  assembly s2 id=0 u=5 t=2,0,0\n"
              "    instance of inner id=1 t=0,0,0\n"
              "  part b1 id=0 u=5 t=3,0,0\n"
              "  instance of b1 id=1 name=b2 t=4,0,0\n");
}

// A placement may ask for its number through a user value. A number that is already taken moves up
// to the next free one, so the second 5 becomes 6.
TEST(StructureWalk, InstanceNumbersFromUserValuesSkipNumbersTaken)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> values; // one Bolt placed per value; empty: no user value
        const char* expected;
    } cases[] = {
        // The document and the definition took 0 and 1 while looking for representations of their own.
        {"a number taken", {"5", "5"}, "assembly Top id=2 u=5 t=0,0,0\n  part Bolt id=5 u=5 t=0,0,0\n"
                                       "  instance of Bolt id=6 t=1,0,0\n"},
        // No number is left above the largest int: the toolkit numbers the node, and counting goes on.
        {"the largest int taken", {"2147483647", "2147483647", ""},
         "assembly Top id=2 u=5 t=0,0,0\n  part Bolt id=2147483647 u=5 t=0,0,0\n"
         "  instance of Bolt id=0 t=1,0,0\n  instance of Bolt id=1 t=2,0,0\n"},
        // Not read as the 5 that "%d" wraps it to.
        {"a number past 32 bits", {"4294967301", "7"},
         "assembly Top id=2 u=5 t=0,0,0\n  part Bolt id=2 u=5 t=0,0,0\n  instance of Bolt id=7 t=1,0,0\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureBuilder b;
        ProductRevisionView* top = b.Part("Top");
        ProductRevisionView* bolt = b.Part("Bolt");
        double x = 0;
        for (const char* number : c.values)
        {
            Instance* instance = b.Place(top, bolt, x++, 0, 0);
            // An empty text means the placement has no user value at all and gets its number by
            // counting.
            if (!*number)
                continue;
            auto* data = new UserData();
            instance->AddAttribute(data);
            // This name and the title below must match the option "Numbers,Number", which gives
            // the name of the user data first and the title of the value second.
            data->SetName(String("Numbers"));
            UserValue* value = data->AddUserValue();
            value->SetTitle(String("Number"));
            // 4294967301 is 2^32 + 5, so keeping just the low 32 bits would give 5. The expected 2
            // shows that the text is refused and a counted number is used.
            value->SetValue(String(number));
        }
        b.Root(top);
        EXPECT_EQ(Exported(b.doc.get(), {{"adapters/RYN/export/InstanceNumber", "Numbers,Number"}}), c.expected);
    }
}

TEST(StructureWalk, GraphRootsAndViewGroups)
{
    struct Case
    {
        const char* name;
        Settings settings;
        // Chooses what is exported: a product view with one root occurrence of the bolt, or the
        // instance graph with two root references to it.
        bool productView;
        const char* expected;
    } cases[] = {
        {"two graph roots to one part",
         {},
         false,
         "assembly InstanceGraph id=0 u=5\n"
         "  part Bolt id=0 u=5\n"
         "  instance of Bolt id=1\n"},
        {"a view of one occurrence is wrapped",
         {},
         true,
         "assembly View id=0 u=5\n"
         "  part Bolt id=0 u=5\n"},
        {"unless asked not to",
         {{"adapters/RYN/export/ProductViewAsAssembly", "IF_REQUIRED"}},
         true,
         "part Bolt id=0 u=5\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureBuilder b;
        ProductRevisionView* bolt = b.Part("Bolt");
        varnel_api::Object* exported = b.graph;
        if (c.productView)
        {
            ProductView* view = b.definition->AddProductView();
            view->SetName(String("View"));
            Occurrence* occurrence = view->AddOccurrence();
            occurrence->SetPartURI(bolt);
            view->AddRootRef(occurrence);
            exported = view;
        }
        else
        {
            // Naming the same part twice gives two roots, so a node for the graph has to hold
            // them. The second is an instance of the first, as with ordinary placements.
            b.graph->AddRootRef(bolt);
            b.graph->AddRootRef(bolt);
        }
        // With IF_REQUIRED a view of one occurrence needs no node to hold it, so the bolt itself
        // is the root and the name "View" doesn't appear.
        EXPECT_EQ(Exported(exported, c.settings), c.expected);
    }
}

// A child reference that names nothing, or no structure object, must fail the Write: leaving the
// placement out of the file and saying Ok would lose it unsaid.
TEST(StructureWalk, ChildReferencesThatNameNoStructureObjectFailTheExport)
{
    struct Case
    {
        const char* name;
        // Adds the bad reference to the car. The lambdas in the table capture nothing, so they
        // convert to this plain function pointer and get the builder passed in.
        void (*add)(StructureBuilder& b, ProductRevisionView* car);
    } cases[] = {
        {"an instance reference that does not resolve",
         [](StructureBuilder&, ProductRevisionView* car) { car->AddInstanceRef(String("other.xml#wheel")); }},
        {"an instance reference to the instance graph",
         [](StructureBuilder& b, ProductRevisionView* car) { car->AddInstanceRef(b.graph); }},
        {"a part reference that does not resolve",
         [](StructureBuilder&, ProductRevisionView* car) { car->AddPartRef(String("other.xml#wheel")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureBuilder b;
        ProductRevisionView* car = b.Part("Car");
        ProductRevisionView* wheel = b.Part("Wheel");
        // Good placements stand before and after the bad reference. The export must fail with one
        // error for the bad one and none for its neighbours.
        b.Place(car, wheel, 0, 0, 0);
        c.add(b, car);
        b.Place(car, wheel, 1, 0, 0);
        b.Root(car);
        varnel_api::Result result;
        // The description isn't used. Only the result matters here.
        Exported(b.graph, {}, &result);
        EXPECT_FALSE(result.Ok());
        // Stops the test before GetError(0) if there is no error to read.
        ASSERT_EQ(result.NumberOfErrors(), 1u);
        EXPECT_EQ(result.GetError(0).code, 524);
    }
}

TEST(StructureWalk, ASiblingIsNotScaledWithThePreviousSiblingsUnits)
{
    StructureBuilder b;
    Unit* mm = b.LengthUnit("milli");
    ProductRevisionView* top = b.Part("Top", mm);
    // The sibling in inches comes first on purpose: if its unit scale were kept for the next
    // child, the wrong factor would show in Plain's transform.
    b.Place(top, b.Part("Imperial", b.LengthUnit("inches")), 1, 0, 0);
    b.Place(top, b.Part("Plain"), 2, 0, 0);
    b.Root(top);
    WriterFixture f;
    RynkUnitHierarchy* root = nullptr;
    ASSERT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
    ASSERT_NE(root, nullptr);
    RynkHierarchy* plain = nullptr;
    ASSERT_TRUE(root->getChild(1, plain));
    RynkAttrib* transform = nullptr;
    ASSERT_TRUE(plain->getAttrib(RynkTypeId::Transform, 0, transform));
    // The 16 matrix elements are stored so that 0 and 5 lie on the diagonal and 12 holds the x
    // translation. A leftover scale would change the first two, and the placement at 2 metres is
    // expected as 2000.
    const double* e = static_cast<RynkTransform*>(transform)->elements();
    // Millimetres to millimetres: the rotation stays a unit matrix and the move is in millimetres.
    EXPECT_EQ(e[0], 1.0);
    EXPECT_EQ(e[5], 1.0);
    EXPECT_EQ(e[12], 2000.0);
    root->unref();
}

// A node with children can't show its own shapes as a part, so each of its representations gets a
// part below it, ahead of the placed children.
TEST(StructureWalk, AnAssemblysOwnRepresentationsBecomeSubNodeParts)
{
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    top->AddRepresentation()->SetName(String("Body"));
    // Without a name the part is called after its position in the list, as Top_SUBNODE1, where the
    // first one takes the name of its representation, as Top_Body.
    top->AddRepresentation();
    b.Place(top, b.Part("Bolt"), 0, 0, 0);
    b.Root(top);
    WriterFixture f;
    RynkUnitHierarchy* root = nullptr;
    ASSERT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
    EXPECT_EQ(Describe(root), "assembly Top id=0 u=5 t=0,0,0\n"
                              "  part Top_Body id=0 u=5\n"
                              "  part Top_SUBNODE1 id=0 u=5\n"
                              "  part Bolt id=0 u=5 t=0,0,0\n");
    // Children 0 and 1 are the two parts made from representations. Child 2 is the placed bolt and
    // isn't checked for the marker.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        RynkHierarchy* part = nullptr;
        ASSERT_TRUE(root->getChild(i, part));
        RynkProperty* property = nullptr;
        ASSERT_TRUE(part->getProperty(RynkString("SUBNODE"), property));
        RynkString value;
        int first = 0, second = 0, setting = 0;
        property->getInternal(value);
        property->getCreationFlags(first, second);
        property->getInheritance(setting);
        EXPECT_EQ(value, RynkString("1"));
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(setting, 3);
    }
    // The sub-views stay out of the document (the writer frees them).
    EXPECT_EQ(b.graph->NumberOfParts(), 2u);
    root->unref();
}

TEST(StructureWalk, NodePropertiesFollowTheOptions)
{
    struct Case
    {
        const char* name;
        Settings settings;
        // The assembly is the root, Top, and the part is its only child, Bolt. Each flag tells
        // whether that node must have a PMI type table.
        bool tableOnAssembly, tableOnPart;
        // Level-of-detail labels and associative-update types of the part, as key=value;.
        const char* listed;
    } cases[] = {
        {"defaults", {}, false, false, ""},
        {"PMI everywhere", {{"adapters/RYN/general/PMIOption", "PART_AND_ASM"}}, true, true, ""},
        {"PMI on parts only", {{"adapters/RYN/general/PMIOption", "PART_ONLY"}}, false, true, ""},
        {"associative-update types: a view without model views keeps none of theirs",
         {{"adapters/RYN/general/PMIOption", "PART_AND_ASM"},
          {"adapters/RYN/export/PMIAssociativeUpdateTypes", "ProductView:1,Note:0"}},
         true,
         true,
         ""},
        {"a label for level 1 of 3",
         {{"adapters/RYN/RynTk/exporter/NumLODs", "3"},
          {"adapters/RYN/RynTk/exporter/LOD/1/Label", "  fine "}},
         false,
         false,
         "LODLabel1=fine;"},
        {"a count past what the toolkit keeps ends there",
         {{"adapters/RYN/RynTk/exporter/NumLODs", "2147483647"},
          {"adapters/RYN/RynTk/exporter/LOD/2/Label", "coarse"}},
         false,
         false,
         "LODLabel2=coarse;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureBuilder b;
        ProductRevisionView* top = b.Part("Top");
        b.Place(top, b.Part("Bolt"), 0, 0, 0);
        b.Root(top);
        WriterFixture f(c.settings);
        RynkUnitHierarchy* root = nullptr;
        ASSERT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
        RynkHierarchy* part = nullptr;
        ASSERT_TRUE(root->getChild(0, part));
        // Returns the length of the table's text. If the property is missing the string stays
        // empty, so the result is 0 and one comparison covers both outcomes.
        auto table = [](RynkHierarchy* node)
        {
            RynkProperty* property = nullptr;
            RynkString value;
            if (node->getProperty(RynkString("PMI_TYPE_TABLE"), property))
                property->getInternal(value);
            return value.units().size();
        };
        EXPECT_EQ(table(root), c.tableOnAssembly ? 584u : 0u);
        EXPECT_EQ(table(part), c.tableOnPart ? 584u : 0u);
        std::string labels;
        int count = 0;
        part->numProps(count);
        // Goes through the properties in their stored order and keeps the level-of-detail labels
        // and the associative-update types, so one text shows both missing and unexpected ones.
        for (int i = 0; i < count; ++i)
        {
            RynkString key, value;
            RynkProperty* property = nullptr;
            part->getProp(i, key, property);
            property->getInternal(value);
            const std::string text = structure_test::Utf8(key);
            // rfind with start position 0 can match only at the beginning, which makes it a test
            // for the prefix.
            if (text.rfind("LOD", 0) == 0 || text == "PMI_ASSOCIATIVE_UPDATE_TYPES")
                labels += text + "=" + structure_test::Utf8(value) + ";";
        }
        // The spaces around "  fine " are gone in the expected text. The count of 2147483647 must
        // not make the export try every level up to it, and the label for level 2 is still found.
        EXPECT_EQ(labels, c.listed);
        root->unref();
    }
}

TEST(StructureWalk, ARynRepresentationGivesTheToolkitNodeItCarries)
{
    // Created once for both cases, and the test keeps its own reference until the last line.
    RynkAssembly* loaded = RynkEntityFactory::createAssembly(RynkString("Loaded"));
    struct Case
    {
        const char* name;
        varnel_api::Handle handle;
        bool root;
    } cases[] = {
        {"a toolkit node", varnel_api::Handle(loaded, String("RYN")), true},
        {"a kernel body tag", varnel_api::Handle::FromTag(42, String("DOV")), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stands alone, outside any document, and is itself the object exported.
        Representation representation;
        representation.SetFormat(eRepresentationFormatTypeRYN);
        representation.AddHandle(c.handle);
        WriterFixture f;
        RynkUnitHierarchy* root = nullptr;
        EXPECT_TRUE(f.writer->Export(&representation, root).Ok());
        // The root must be the very node the handle carries, not a copy. A kernel tag carries no
        // toolkit node, so the root stays null although the export is Ok.
        EXPECT_EQ(root, c.root ? loaded : nullptr);
        // Gives back the reference that came with the exported root. `loaded` must still be alive
        // after this, for the unref that ends the test.
        if (root)
            root->unref();
    }
    loaded->unref();
}

TEST(StructureWalk, OccurrencePlacementsAreRelativeToTheirParentOccurrence)
{
    OccurrenceFixture o;
    Occurrence* moved = o.view->AddOccurrence();
    moved->SetPartURI(o.axle);
    // Moves the axle to z = 1 in the view's frame. The wheels below are expected relative to the
    // axle, so this offset must not turn up in them again.
    StructureBuilder::Translate(moved, 0, 0, 1);
    o.view->AddRootRef(moved);
    // One wheel placed by its own transform in the view's frame, one by its instance alone.
    Occurrence* own = moved->AddOccurrence();
    own->SetPartURI(o.wheel);
    // Given in the view's frame: (0, -1, 1) less the axle's (0, 0, 1) leaves 0,-1,0.
    StructureBuilder::Translate(own, 0, -1, 1);
    Occurrence* byInstance = moved->AddOccurrence();
    // Instance 1 is the axle's second wheel, at y = 1. An instance's placement is already relative
    // to its parent, so it comes out unchanged as 0,1,0.
    byInstance->AddInstanceURI(o.axle->ResolveInstanceRef(1));
    EXPECT_EQ(Exported(o.view), "assembly View id=0 u=5\n"
                                "  assembly Axle id=0 u=5 t=0,0,1\n"
                                "    part Wheel id=0 u=5 t=0,-1,0\n"
                                "    instance of Wheel id=1 t=0,1,0\n");
}

// A colour on an occurrence applies to the instance it names, not to the node that holds the
// occurrence. It is stored as a material on the top node, with a reference that leads to the bolt.
TEST(StructureWalk, OccurrenceColoursOverrideTheInstancePathTheyName)
{
    struct Case
    {
        const char* name;
        bool byExternalReference;
    } cases[] = {{"a path of instance nodes", false}, {"an external reference's id", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureBuilder b;
        ProductRevisionView* top = b.Part("Top");
        ProductRevisionView* boltView = b.Part("Bolt");
        Instance* bolt = b.Place(top, boltView, 0, 0, 0);
        b.Root(top);
        ExternalReference* external = b.doc->AddExternalReference();
        external->SetId(String("ext1"));
        // The instance reference below finds this object by its id, "ext1", but the path written
        // for it is this second identifier.
        external->SetNGID(String("NG-7"));
        Occurrence* occurrence = top->AddOccurrence();
        auto* colour = new Colour();
        colour->SetDiffuse(varnel_api::Array<double>{1, 0, 0});
        occurrence->AddPropertyGroup()->AddProperty(colour);
        // The bolt's own colour is the same object: its material must not take the occurrence's path.
        boltView->AddPropertyURI(colour);
        if (c.byExternalReference)
            occurrence->AddInstanceURI(String("cad:id=ext1/bolt"));
        else
            occurrence->AddInstanceURI(bolt);

        WriterFixture f;
        RynkUnitHierarchy* root = nullptr;
        ASSERT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
        RynkHierarchy* boltNode = nullptr;
        ASSERT_TRUE(root->getChild(0, boltNode));
        RynkAttrib* attrib = nullptr;
        ASSERT_TRUE(root->getAttrib(RynkTypeId::Material, 0, attrib));
        // Refers to data inside the material, so the tree may be released only after the last
        // check.
        const RynkReference& reference = static_cast<RynkMaterial*>(attrib)->getReference();
        int links = 0;
        RynkString path;
        reference.numLinks(links);
        reference.getPath(path);
        // A placed instance gives one link that ends at the bolt's node. An external reference has
        // no node to link to, so it has no links and its path text alone identifies the target.
        EXPECT_EQ(links, c.byExternalReference ? 0 : 1);
        EXPECT_EQ(reference.getLastLinkNode(), c.byExternalReference ? nullptr : boltNode);
        // Without a text of its own the path is the link's node label.
        RynkString label;
        boltNode->getReferenceId(5, label);
        EXPECT_EQ(path, c.byExternalReference ? RynkString("NG-7") : label);
        // The bolt's own material comes from the same Colour object but applies to the node it
        // sits on. Its reference must therefore have no links and an empty path, or the two uses
        // have been mixed up.
        ASSERT_TRUE(boltNode->getAttrib(RynkTypeId::Material, 0, attrib));
        const RynkReference& own = static_cast<RynkMaterial*>(attrib)->getReference();
        own.numLinks(links);
        own.getPath(path);
        EXPECT_EQ(links, 0);
        EXPECT_TRUE(path.isEmpty());
        root->unref();
    }
}
