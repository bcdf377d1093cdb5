// `varnel-host import` of a part with levels of detail, read back from the XML.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gelmorite/gk.h"
#include "support/HostTool.h"
#include "support/TransmitFile.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace host_tool;

namespace
{
// Each representation of the part's view as "name format location [compound name format location ...]".
std::vector<std::string> Representations(const std::string& xml)
{
    varnel_api::Result read;
    std::unique_ptr<varnel_api::Object> root(varnel_api::XmlReader::ReadFile(xml, read));
    EXPECT_TRUE(read.Ok());
    auto* document = varnel60::Document::Cast(root.get());
    // The EXPECT above does not stop the function, so an unreadable file ends here. The empty list
    // then fails the caller's comparison.
    if (!document)
        return {};
    varnel60::ProductRevisionView* view = document->GetProductDef(0)->GetInstanceGraph(0)->GetPart(0);
    std::vector<std::string> lines;
    // The list is fetched once so that each entry can be checked against its neighbour. With six
    // entries the last one, index 5, must refer to (5 + 1) % 6 = 0, the first. A single entry
    // would refer to itself.
    const auto reps = view->GetRepresentations();
    for (std::size_t i = 0; i < reps.Count(); ++i)
    {
        varnel60::Representation* rep = reps[i];
        varnel_api::String location;
        rep->GetExternalRefURI(location);
        // A representation without a location of its own leaves two blanks before the first
        // bracket, as the expected texts of the levels show.
        std::string line = rep->GetName().ToUTF8() + " " + rep->GetFormat().ToString().ToUTF8() + " " +
                           location.ToUTF8();
        for (varnel60::CompoundRep* compound : rep->GetCompoundReps())
        {
            varnel_api::String at;
            compound->GetExternalRefURI(at);
            line += " [" + compound->GetName().ToUTF8() + " " + compound->GetFormat().ToString().ToUTF8() +
                    " " + at.ToUTF8() + "]";
        }
        lines.push_back(line);
        // The representations refer to each other in a ring.
        EXPECT_EQ(rep->ResolveEquivalentRef(), reps[(i + 1) % reps.Count()]) << line;
    }
    return lines;
}

// The coordinates of each point body of a transmit file received into this process: the vertex first,
// then the construction points.
std::vector<std::vector<double>> ReceivedPoints(const std::string& path)
{
    const std::vector<gk_tag_t> bodies = transmit_file::Receive(path);
    std::vector<std::vector<double>> out;
    for (std::size_t b = 0; b < bodies.size(); ++b)
    {
        std::vector<double> points;
        auto add = [&](gk_tag_t point)
        {
            gk_vector_t v{};
            GK_POINT_ask(point, &v);
            points.insert(points.end(), v.coord, v.coord + 3);
        };
        int count = 0;
        gk_tag_t* tags = nullptr;
        GK_BODY_ask_vertices(bodies[b], &count, &tags);
        for (int i = 0; i < count; ++i)
        {
            gk_tag_t point = 0;
            GK_VERTEX_ask_point(tags[i], &point);
            add(point);
        }
        // The pointer is used again for the next query, so the vertex array has to be freed first.
        GK_MEMORY_free(tags);
        // Construction points belong to the body as loose geometry and not to its topology, so the
        // vertex query above does not find them.
        GK_PART_ask_geoms(bodies[b], &count, &tags);
        for (int i = 0; i < count; ++i)
            add(tags[i]);
        GK_MEMORY_free(tags);
        out.push_back(points);
    }
    return out;
}
} // namespace

TEST(LevelOfDetailHost, ImportWritesEachLevelInItsOrder)
{
    // Entries without a level belong to level 0. The primitives and the shapes therefore each have
    // two levels, while the solid and the wireframe have none.
    Fixture fixture("part \"Mesh\" units=2\n"
                    "  brep box=0,0,0,1,1,1\n"
                    "  wireframe 0,0,0,1,0,0\n"
                    "  primset box 1,2,3\n"
                    "  primset sphere level=1 0,0,0,1\n"
                    "  shape tristrip 0,0,0,1,0,0,0,1,0\n"
                    "  shape point 1,2,3 4,5,6\n"
                    "  shape polygon level=1 0,0,0,1,0,0,1,1,0\n");
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/model.xml";
    Outcome o = Host("import '" + fixture.file + "' '" + xml + "'");
    ASSERT_EQ(o.status, 0) << o.output;
    const std::string part = "/part[@name='Mesh']";
    // The index starts again at 0 for each type and level. For example, at("POLY", 0, 1) ends in
    // /lod[@index='0']/index[@index='1']) and names the point set, the second shape of level 0.
    auto at = [&](const char* type, int level, int index)
    {
        return "model.ryn#VARNEL(RYN/type[@name='" + std::string(type) + "']" + part + "/lod[@index='" +
               std::to_string(level) + "']/index[@index='" + std::to_string(index) + "'])";
    };
    // The order is solid, wireframe, primitives and shapes, with rising levels inside the last
    // two. Each level is one representation whose brackets hold its members.
    const std::vector<std::string> expected = {
        "RynkBrep RYN model.ryn#VARNEL(RYN/type[@name='BREP']" + part + ")",
        "RynkWrep RYN model.ryn#VARNEL(RYN/type[@name='WREP']" + part + ")",
        "RynkPrim - LOD 0 RYN  [ RYN " + at("PRIM", 0, 0) + "]",
        "RynkPrim - LOD 1 RYN  [ RYN " + at("PRIM", 1, 0) + "]",
        "RynkShape - LOD 0 RYN  [RynkTriStripSet RYN " + at("POLY", 0, 0) + "] [RynkPointSet RYN " +
            at("POLY", 0, 1) + "]",
        "RynkShape - LOD 1 RYN  [RynkPolygonSet RYN " + at("POLY", 1, 0) + "]",
    };
    EXPECT_EQ(Representations(xml), expected);

    // Converted point sets are kernel bodies of "DOVBrep", ahead of the shape levels.
    Outcome points =
        Host("--set adapters/RYN/import/ConvertRepresentations=POINTSET import '" + fixture.file + "' '" + xml + "'");
    ASSERT_EQ(points.status, 0) << points.output;
    const std::vector<std::string> converted = Representations(xml);
    // The point set leaves shape level 0 and becomes a representation of its own, so there are six
    // plus one. It takes index 4 and moves the two shape levels to 5 and 6.
    ASSERT_EQ(converted.size(), 7u);
    EXPECT_EQ(converted[4].substr(0, 12), "DOVBrep DOV ");
    EXPECT_NE(converted[4].find("[ DOV"), std::string::npos) << converted[4];
    // The triangle strip set is now the only member left in this level and keeps its index 0.
    EXPECT_EQ(converted[5], "RynkShape - LOD 0 RYN  [RynkTriStripSet RYN " + at("POLY", 0, 0) + "]");
    // The body reaches the transmit file beside the XML point for point, in metres.
    EXPECT_EQ(ReceivedPoints(fixture.dir + "/model.dov"),
              (std::vector<std::vector<double>>{{1 * 0.001, 2 * 0.001, 3 * 0.001, 4 * 0.001, 5 * 0.001, 6 * 0.001}}));
}
