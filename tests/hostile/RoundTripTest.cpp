// Documents taken round through RYN files: world placements come back, and a second round changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "hostile/HostSupport.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace hostile;

namespace
{
// Makes a RYN file from the toolkit's text form of a model; the tool's exit status.
int MakeRyn(const std::string& model, const std::string& ryn)
{
    return Shell("'" + std::string(RYNTK_DUMP_PATH) + "' --make " + Quoted(model) + " " + Quoted(ryn)).status;
}

// A placed root in metres holding an assembly in inches twice (rotated), which holds a part in
// millimetres and one in feet; the millimetre part is also placed in the root directly.
const char* const kMixedUnits = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document id="document">
  <ProductDef id="product" name="Product">
    <InstanceGraph id="graph" rootRefs="#root">
      <ProductRevisionView id="top" name="Top" instanceRefs="#sub-a #sub-b #p-top" type="assembly">
        <PropertyGroup id="top-pg"><DisplayPreferences id="top-dp" unitRef="#m"/></PropertyGroup>
      </ProductRevisionView>
      <ProductRevisionView id="sub" name="Sub" instanceRefs="#p-sub #q-sub" type="assembly">
        <PropertyGroup id="sub-pg"><DisplayPreferences id="sub-dp" unitRef="#in"/></PropertyGroup>
      </ProductRevisionView>
      <ProductRevisionView id="p" name="P">
        <PropertyGroup id="p-pg"><DisplayPreferences id="p-dp" unitRef="#mm"/></PropertyGroup>
      </ProductRevisionView>
      <ProductRevisionView id="q" name="Q">
        <PropertyGroup id="q-pg"><DisplayPreferences id="q-dp" unitRef="#ft"/></PropertyGroup>
      </ProductRevisionView>
      <Instance id="root" partRef="#top">
        <Transform id="t-root">0 -1 0 0.25 1 0 0 0.5 0 0 1 0.125 0 0 0 1</Transform>
      </Instance>
      <Instance id="sub-a" partRef="#sub">
        <Transform id="t-sub-a">0.36 0.48 -0.8 0.1 -0.8 0.6 0 0.2 0.48 0.64 0.6 0.3 0 0 0 1</Transform>
      </Instance>
      <Instance id="sub-b" partRef="#sub">
        <Transform id="t-sub-b">1 0 0 -0.7 0 1 0 0.3 0 0 1 0.123456789 0 0 0 1</Transform>
      </Instance>
      <Instance id="p-top" partRef="#p">
        <Transform id="t-p-top">0.6 0 0.8 1.000000123 0 1 0 -2.5 -0.8 0 0.6 0.0001 0 0 0 1</Transform>
      </Instance>
      <Instance id="p-sub" partRef="#p">
        <Transform id="t-p-sub">1 0 0 0.0254 0 0 -1 0.0508 0 1 0 0.1 0 0 0 1</Transform>
      </Instance>
      <Instance id="q-sub" partRef="#q">
        <Transform id="t-q-sub">1 0 0 0.3048 0 1 0 0 0 0 1 0.01 0 0 0 1</Transform>
      </Instance>
    </InstanceGraph>
  </ProductDef>
  <Unit id="m"><Metre id="m-metre"/></Unit>
  <Unit id="mm"><Metre id="mm-metre" prefix="milli"/></Unit>
  <Unit id="in"><GeneralUnitComponent id="in-g" name="inches"/></Unit>
  <Unit id="ft"><GeneralUnitComponent id="ft-g" name="feet"/></Unit>
</Document>
)";

using Matrix = std::array<double, 16>; // row-major, translation in the fourth column

Matrix Product(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return m;
}

struct Placed
{
    std::string path;
    Matrix world;
};

// Every leaf of the document by its path of view names, with the product of the placements above it.
std::vector<Placed> WorldPlacements(const std::string& xml)
{
    varnel_api::Result result;
    std::unique_ptr<varnel_api::Object> root(varnel_api::XmlReader::ReadFile(xml, result));
    std::vector<Placed> leaves;
    auto* document = varnel60::Document::Cast(root.get());
    if (!document)
        return leaves;
    varnel60::InstanceGraph* graph = document->GetProductDef(0)->GetInstanceGraph(0);
    std::function<void(varnel60::Instance*, Matrix, std::string)> walk =
        [&](varnel60::Instance* instance, Matrix world, std::string path)
    {
        if (varnel60::Transform* t = instance->GetTransform())
        {
            varnel_api::Array<double> content;
            t->GetContent(content);
            Matrix own{};
            for (std::size_t i = 0; i < 16 && i < content.Count(); ++i)
                own[i] = content[i];
            world = Product(world, own);
        }
        auto* view = varnel60::ProductRevisionView::Cast(instance->ResolvePartURI());
        path += "/" + view->GetName().ToUTF8();
        if (view->NumberOfInstanceRefs() == 0)
            leaves.push_back({path, world});
        for (varnel_api::Object* child : view->ResolveInstanceRefs())
            walk(varnel60::Instance::Cast(child), world, path);
    };
    for (varnel_api::Object* first : graph->ResolveRootRefs())
        walk(varnel60::Instance::Cast(first), Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "");
    return leaves;
}

std::string ReadText(const std::string& path)
{
    return Shell("cat '" + path + "'").output;
}
} // namespace

TEST(RoundTrip, WorldPlacementsComeBackInDoublePrecision)
{
    TempDir dir;
    WriteText(dir.file("mixed.xml"), kMixedUnits);
    // Placements element by element in each node's own units: the unit scale is taken out on import.
    const std::string options = "--set adapters/RYN/RynTk/exporter/Precision=DOUBLE "
                                "--set adapters/RYN/import/removeUnitaryScaling=TRUE ";
    ASSERT_EQ(Host(options + "export " + Quoted(dir.file("mixed.xml")) + " " + Quoted(dir.file("mixed.ryn"))).status, 0);
    Outcome import = Host(options + "import " + Quoted(dir.file("mixed.ryn")) + " " + Quoted(dir.file("back.xml")));
    ASSERT_EQ(import.status, 0) << import.output;

    const std::vector<Placed> before = WorldPlacements(dir.file("mixed.xml"));
    const std::vector<Placed> after = WorldPlacements(dir.file("back.xml"));
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE(before[i].path);
        EXPECT_EQ(after[i].path, before[i].path);
        double largest = 0;
        for (double e : before[i].world)
            largest = std::max(largest, std::fabs(e));
        for (int e = 0; e < 16; ++e)
            EXPECT_LE(std::fabs(after[i].world[e] - before[i].world[e]), 1e-12 * largest) << "element " << e;
    }
}

TEST(RoundTrip, ASecondRoundGivesTheSameDocument)
{
    for (const std::string options : {"", "--set adapters/RYN/import/removeUnitaryScaling=TRUE "})
    {
        SCOPED_TRACE(options);
        TempDir dir;
        WriteText(dir.file("start.xml"), kMixedUnits);
        std::string previous = dir.file("start.xml");
        std::vector<std::string> imported;
        for (int round = 1; round <= 3; ++round)
        {
            // The file name is the same each round, so that only what the conversions do differs.
            const std::string out = dir.file(std::to_string(round));
            ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
            Outcome e = Host(options + "export " + Quoted(previous) + " " + Quoted(out + "/model.ryn"));
            ASSERT_EQ(e.status, 0) << e.output;
            Outcome i = Host(options + "import " + Quoted(out + "/model.ryn") + " " + Quoted(out + "/model.xml"));
            ASSERT_EQ(i.status, 0) << i.output;
            previous = out + "/model.xml";
            imported.push_back(ReadText(previous));
        }
        // The first round may change the document (a root placement moves to the root's children); later
        // rounds change nothing.
        EXPECT_EQ(imported[2], imported[1]);
        EXPECT_NE(imported[1].find("label=\"Sub.asm;0;1:\""), std::string::npos) << imported[1];
        EXPECT_EQ(imported[1].find("label=\"Sub.asm;0;2:\""), std::string::npos) << imported[1];
    }
}

TEST(RoundTrip, RynFilesKeepEmptyNamesInstanceNamesAndSharingAcrossPartFiles)
{
    TempDir dir;
    WriteText(dir.file("model.txt"), "assembly \"Top\" file=\"top.ryn\"\n"
                                     "  assembly \"A\" file=\"a.ryn\"\n"
                                     "    part \"Shared\" @s\n"
                                     "    part \"\"\n"
                                     "  assembly \"B\" file=\"b.ryn\"\n"
                                     "    child @s\n"
                                     "    instance of=@s name=\"Own name\"\n");
    ASSERT_EQ(MakeRyn(dir.file("model.txt"), dir.file("top.ryn")), 0);
    const std::string structure = "assembly \"Top\"\n"
                                  "  assembly \"A\"\n"
                                  "    part \"Shared\"\n"
                                  "    part \"\"\n"
                                  "  assembly \"B\"\n"
                                  "    part \"Shared\" (again)\n"
                                  "    instance \"Own name\"\n"
                                  "      part \"Shared\" (again)\n";
    Outcome first = Host("load " + Quoted(dir.file("top.ryn")));
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find(structure), std::string::npos) << first.output;

    ASSERT_EQ(Host("import " + Quoted(dir.file("top.ryn")) + " " + Quoted(dir.file("top.xml"))).status, 0);
    // The part shared by the two part files is one view.
    const std::string xml = ReadText(dir.file("top.xml"));
    EXPECT_EQ(xml.find("name=\"Shared\""), xml.rfind("name=\"Shared\"")) << xml;
    EXPECT_NE(xml.find("name=\"Own name\""), std::string::npos) << xml;

    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);
    Outcome e = Host("export " + Quoted(dir.file("top.xml")) + " " + Quoted(dir.file("out/top.ryn")));
    ASSERT_EQ(e.status, 0) << e.output;
    Outcome back = Host("load " + Quoted(dir.file("out/top.ryn")));
    ASSERT_EQ(back.status, 0) << back.output;
    // One node for the shared part: placed as itself in A, by instances in B, the named one keeping its name.
    EXPECT_NE(back.output.find("assembly \"Top\"\n"
                               "  assembly \"A\"\n"
                               "    part \"Shared\"\n"
                               "    part \"\"\n"
                               "  assembly \"B\"\n"
                               "    instance \"Shared\"\n"
                               "      part \"Shared\" (again)\n"
                               "    instance \"Own name\"\n"
                               "      part \"Shared\" (again)\n"
                               "3 assemblies, 2 parts, 2 instances\n"),
              std::string::npos)
        << back.output;
}

// A node placed again in another part file, itself or below an assembly placed again there, has its
// placement taken off the node already: it is placed with what was taken, one transform or several.
TEST(RoundTrip, ANodePlacedAgainInAnotherFileKeepsItsPlacement)
{
    // The shared node's line and the indentation of its transforms ("@" starts a further line of them).
    const std::pair<const char*, const char*> shared[] = {
        {"    part \"Shared\" @s\n", "      "},
        {"    assembly \"Sub\" @s\n      part \"Shared\"\n", "        "}};
    for (const auto& [node, indent] : shared)
    {
        for (const char* transforms : {"transform 1 0 0 0  0 1 0 0  0 0 1 0  5 -0 7 1\n",
                                       "transform 0 1 0 0  -1 0 0 0  0 0 1 0  0 0 0 1\n"
                                       "@transform 1 0 0 0  0 1 0 0  0 0 1 0  5 6 7 1\n"})
        {
            SCOPED_TRACE(std::string(node) + transforms);
            std::string placement = indent;
            for (const char* c = transforms; *c; ++c)
                placement += *c == '@' ? std::string(indent) : std::string(1, *c);
            TempDir dir;
            // In files of directories of their own, A and B are two contexts: Sub is converted in each.
            WriteText(dir.file("model.txt"), std::string("assembly \"Top\" file=\"top.ryn\"\n"
                                                         "  assembly \"A\" file=\"a/a.ryn\"\n") +
                                                 node + placement +
                                                 "  assembly \"B\" file=\"b/b.ryn\"\n"
                                                 "    child @s\n");
            ASSERT_EQ(MakeRyn(dir.file("model.txt"), dir.file("top.ryn")), 0);
            ASSERT_EQ(Host("import " + Quoted(dir.file("top.ryn")) + " " + Quoted(dir.file("top.xml"))).status, 0);
            varnel_api::Result read;
            std::unique_ptr<varnel_api::Object> root(varnel_api::XmlReader::ReadFile(dir.file("top.xml"), read));
            ASSERT_TRUE(root);
            std::vector<std::string> placements;
            for (varnel_api::Object* instance : root->GetElementsByClass(varnel_api::String("Instance")))
            {
                auto* placed = varnel60::Instance::Cast(instance);
                auto* view = varnel60::ProductRevisionView::Cast(placed->ResolvePartURI());
                if (view && view->GetName() == varnel_api::String("Shared") && placed->GetTransform())
                    placements.push_back(placed->GetTransform()->GetContentText().ToUTF8());
            }
            ASSERT_EQ(placements.size(), 2u) << ReadText(dir.file("top.xml"));
            EXPECT_EQ(placements[0], placements[1]);
        }
    }
}
