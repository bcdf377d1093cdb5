// Part geometry through the command-line host: representations in the XML, kernel bodies in the
// transmit file beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gelmorite/gk.h"
#include "ryntk/RynFrustrum.h"
#include "support/HostTool.h"
#include "support/TransmitFile.h"

using namespace host_tool;

namespace
{
const char* const kBracket = R"(part "Bracket" id=4 units=2
  brep box=0,0,0,10,20,30
  wire id=7 style=1,2,0.5 line start=0,0,0 end=10,0,0
  wire id=8 circle start=10,0,0 end=0,10,0 centre=0,0,0 axis=0,0,1
  wire id=9 line start=5,5,5 end=5,5,5
  wire id=10 spline degree=1 dim=3 knots=0,0,1,1 points=0,10,0,0,20,0
  wire id=11 ellipse start=0,20,0 end=0,20,0 centre=0,25,0 radii=5,2 axis=0,0,1 ref=0,1,0
  body point 1,2,3
  body box 0,0,0,0.01,0.02,0.03
)";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

using transmit_file::Receive;

int FirstInt(gk_tag_t entity, const char* definition)
{
    gk_tag_t def = 0, attrib = 0;
    int value = -1;
    GK_ATTDEF_find(definition, &def);
    if (def && GK_ENTITY_ask_first_attrib(entity, def, &attrib) == GK_OK && attrib)
        GK_ATTRIB_ask_nth_int(attrib, 0, 0, &value);
    return value;
}
} // namespace

TEST(PartGeometryHost, WiresBecomeOneWireBodyInTheTransmitFileBesideTheXml)
{
    Fixture fixture(kBracket);
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/out.xml";
    const Outcome o =
        Host("--set adapters/RYN/import/ConvertRepresentations=BREP import '" + fixture.file + "' '" + xml + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("error 1 severity 2: Wire 2 (id 9) of part \"Bracket\" was left out"), std::string::npos)
        << o.output;
    const std::string text = ReadText(xml);
    EXPECT_EQ(Count(text, "name=\"RynkBrep\""), 0) << text;
    EXPECT_NE(text.find("<CompoundRep id=\"id10\" format=\"DOV\" location=\"DOV:out.dov#0\"/>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("part[@name='Bracket']/body[@index='1'])\" location=\"DOV:out.dov#2\""), std::string::npos)
        << text;

    const std::vector<gk_tag_t> bodies = Receive(fixture.dir + "/out.dov");
    ASSERT_EQ(bodies.size(), 3u);
    int n = 0, type = 0;
    GK_BODY_ask_type(bodies[0], &type);
    EXPECT_EQ(type, GK_BODY_TYPE_wire);
    gk_tag_t* edges = nullptr;
    ASSERT_EQ(GK_BODY_ask_edges(bodies[0], &n, &edges), GK_OK);
    ASSERT_EQ(n, 4);
    struct Expected
    {
        int cls, id;
        double length;
    } expected[] = {{GK_CLASS_line, 7, 0.01},
                    {GK_CLASS_circle, 8, 0.01 * 3.14159265358979 / 2},
                    {GK_CLASS_bcurve, 10, 0.01},
                    {GK_CLASS_ellipse, 11, 0}};
    for (int k = 0; k < n; ++k)
    {
        gk_tag_t curve = 0;
        gk_interval_t interval{};
        int cls = 0;
        double length = 0;
        GK_EDGE_ask_curve(edges[k], &curve);
        GK_EDGE_find_interval(edges[k], &interval);
        GK_ENTITY_ask_class(curve, &cls);
        EXPECT_EQ(cls, expected[k].cls) << k;
        EXPECT_EQ(FirstInt(edges[k], "DOV_ENTITY_ID"), expected[k].id) << k;
        ASSERT_EQ(GK_CURVE_find_length(curve, interval, &length), GK_OK);
        if (expected[k].length > 0)
        {
            EXPECT_NEAR(length, expected[k].length, 1e-9) << k;
        }
    }
    // The ellipse's ends meet: it is whole. The styled line has its draw style, width 1.0 from weight 2.
    gk_interval_t whole{};
    GK_EDGE_find_interval(edges[3], &whole);
    EXPECT_NEAR(whole.value[1] - whole.value[0], 2 * 3.14159265358979, 1e-9);
    gk_tag_t styleDef = 0, style = 0;
    GK_ATTDEF_find("TRANSLATOR/DRAW_STYLE", &styleDef);
    ASSERT_EQ(GK_ENTITY_ask_first_attrib(edges[0], styleDef, &style), GK_OK);
    char* name = nullptr;
    double* width = nullptr;
    GK_ATTRIB_ask_string(style, 0, &name);
    GK_ATTRIB_ask_doubles(style, 1, &n, &width);
    EXPECT_STREQ(name, "dashed");
    EXPECT_EQ(width[0], 1.0);
    GK_MEMORY_free(name);
    GK_MEMORY_free(width);
    GK_MEMORY_free(edges);
    GK_BODY_ask_type(bodies[2], &type);
    EXPECT_EQ(type, GK_BODY_TYPE_solid);
}

TEST(PartGeometryHost, ByDefaultTheBRepStaysInTheFileAndStoredBodiesAreNamedByIndex)
{
    Fixture fixture(kBracket);
    const std::string xml = fixture.dir + "/out.xml";
    const Outcome o = Host("import '" + fixture.file + "' '" + xml + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(o.output, "");
    const std::string text = ReadText(xml);
    EXPECT_NE(text.find("name=\"RynkBrep\" format=\"RYN\" transformRef=\"#id4\" "
                        "externalRef=\"model.ryn#VARNEL(RYN/type[@name='BREP']/part[@name='Bracket'])\" "
                        "equivalentRef=\"#id9\""),
              std::string::npos)
        << text;
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(text.find("body[@index='" + std::to_string(i) + "'])\" location=\"DOV:out.dov#" +
                            std::to_string(i) + "\""),
                  std::string::npos)
            << text;
    EXPECT_EQ(Receive(fixture.dir + "/out.dov").size(), 2u);
}

TEST(PartGeometryHost, HostileGeometryIsLeftOutWithAReasonEach)
{
    Fixture fixture(R"(part "Bad" units=5
  wire id=1 line start=nan,0,0 end=1,0,0
  wire id=2 circle start=1,0,0 end=0,1,0 centre=1,0,0 axis=0,0,1
  wire id=3 circle start=1,0,0 end=0,1,0 centre=0,0,0 axis=1,0,0
  wire id=4 circle start=1,0,0 end=0,1,0 centre=0,0,0 axis=0,0,0
  wire id=5 ellipse start=1,0,0 end=0,1,0 centre=0,0,0 radii=1,2 axis=0,0,1 ref=1,0,0
  wire id=6 spline degree=3 dim=3 knots=0,0,1,1 points=0,0,0,1,0,0
  wire id=7 spline degree=1 dim=4 knots=0,0,1,1 points=0,0,0,0,1,0,0,1
  wire id=8 spline degree=1 dim=3 knots=0,0,0.5,0.5,1,1 points=0,0,0,1,0,0,2,0,0,3,0,0
  wire id=9
  wire id=10 line start=0,0,0 end=1e300,0,0
  wire id=11 line start=0,0,0 end=0,0,1
)");
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/out.xml";
    const Outcome o =
        Host("--set adapters/RYN/import/ConvertRepresentations=BREP import '" + fixture.file + "' '" + xml + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    for (int id = 1; id <= 9; ++id)
        EXPECT_NE(o.output.find("(id " + std::to_string(id) + ") of part \"Bad\" was left out"), std::string::npos)
            << id << "\n"
            << o.output;
    const std::vector<gk_tag_t> bodies = Receive(fixture.dir + "/out.dov");
    ASSERT_EQ(bodies.size(), 1u);
    int n = 0;
    gk_tag_t* edges = nullptr;
    GK_BODY_ask_edges(bodies[0], &n, &edges);
    ASSERT_GE(n, 1);
    EXPECT_EQ(FirstInt(edges[n - 1], "DOV_ENTITY_ID"), 11);
    GK_MEMORY_free(edges);
}

TEST(PartGeometryHost, ASubNodePartMergedIntoItsAssemblyKeepsItsNameAndUnits)
{
    Fixture fixture(R"(assembly "Top" units=5
  part "Sub" units=2
    property "SUBNODE" string "1"
    wire id=1 line start=0,0,0 end=1,0,0
)");
    const std::string xml = fixture.dir + "/out.xml";
    const Outcome o = Host("--set adapters/RYN/import/SubNodeHierarchy=DISCARD import '" + fixture.file + "' '" +
                           xml + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    const std::string text = ReadText(xml);
    // The metre assembly has no unit transform: the one named is the millimetre part's.
    const std::string lead = "name=\"RynkBrep\" format=\"RYN\" transformRef=\"#";
    const std::size_t rep = text.find(lead);
    ASSERT_NE(rep, std::string::npos) << text;
    const std::size_t from = rep + lead.size();
    const std::string id = text.substr(from, text.find('"', from) - from);
    EXPECT_NE(text.find("<Transform id=\"" + id + "\">0.001 0 0 0 0 0.001"), std::string::npos) << text;
    EXPECT_NE(text.find("externalRef=\"model.ryn#VARNEL(RYN/type[@name='BREP']/part[@name='Sub'])\""),
              std::string::npos)
        << text;
}
