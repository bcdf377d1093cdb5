// `varnel-host resolve` on the references `varnel-host import` wrote, as a user runs the two.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/HostTool.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace host_tool;

namespace
{
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The location references of the document's representations and their compound representations, in order.
std::vector<std::string> References(const std::string& xml)
{
    varnel_api::Result read;
    std::unique_ptr<varnel_api::Object> root(varnel_api::XmlReader::ReadFile(xml, read));
    auto* document = varnel60::Document::Cast(root.get());
    if (!document)
        return {};
    std::vector<std::string> out;
    for (varnel60::ProductRevisionView* view : document->GetProductDef(0)->GetInstanceGraph(0)->GetParts())
        for (varnel60::Representation* rep : view->GetRepresentations())
        {
            varnel_api::String location;
            rep->GetExternalRefURI(location);
            if (!location.IsEmpty())
                out.push_back(location.ToUTF8());
            for (varnel60::CompoundRep* compound : rep->GetCompoundReps())
            {
                compound->GetExternalRefURI(location);
                if (!location.IsEmpty())
                    out.push_back(location.ToUTF8());
            }
        }
    return out;
}
} // namespace

TEST(ResolveHost, EachImportedReferenceNamesItsObject)
{
    Fixture fixture("assembly \"Top\" units=2\n"
                    "  part \"Bolt [M6] 50%\" units=2\n"
                    "    brep box=0,0,0,1,1,1\n"
                    "    wire id=4 line start=0,0,0 end=1,0,0\n"
                    "    shell 3:30,31\n"
                    "    wireframe 0,0,0,1,0,0\n"
                    "    primset sphere 0,0,0,1\n"
                    "    shape polygon level=1 0,0,0,1,0,0,1,1,0\n"
                    "    body box 0,0,0,1,1,1\n");
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/model.xml";
    Outcome imported = Host("import " + Quoted(fixture.file) + " " + Quoted(xml));
    ASSERT_EQ(imported.status, 0) << imported.output;
    const std::vector<std::string> references = References(xml);
    ASSERT_EQ(references.size(), 5u);
    const std::vector<std::string> kinds = {"RynkBrep", "RynkWireframe", "RynkSphereSet", "DOV body",
                                            "RynkPolygonSet"};
    std::string words;
    for (const std::string& r : references)
        words += " " + Quoted(r);
    Outcome o = Host("resolve " + Quoted(fixture.file) + words);
    EXPECT_EQ(o.status, 0) << o.output;
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        const std::string head = references[i] + ": 1 found\n  " + kinds[i];
        EXPECT_NE(o.output.find(head), std::string::npos) << head << "\n" << o.output;
    }

    // Faces, edges and wires by id, the part by its name; references as bare steps.
    const std::string part = "/part[@name='Bolt %5BM6%5D 50%25']";
    Outcome steps = Host("resolve " + Quoted(fixture.file) + " " + Quoted("type[@name='PART']" + part) + " " +
                         Quoted("type[@name='BREP']" + part + "/face[@ID='3']") + " " +
                         Quoted("type[@name='BREP']" + part + "/edge[@ID='31']") + " " +
                         Quoted("type[@name='BREP']" + part + "/wire[@ID='4']"));
    EXPECT_EQ(steps.status, 0) << steps.output;
    for (const char* line :
         {"  RynkPart \"Bolt [M6] 50%\"\n", "  RynkFace 3\n", "  RynkEdge 31\n", "  RynkWire 4\n"})
        EXPECT_NE(steps.output.find(line), std::string::npos) << line << steps.output;

    // A reference that names nothing, and one the adapter refuses: both fail the command.
    Outcome nothing =
        Host("resolve " + Quoted(fixture.file) + " " + Quoted("type[@name='PART']/part[@name='Nut']"));
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.output.find("type[@name='PART']/part[@name='Nut']: 0 found\n"), std::string::npos)
        << nothing.output;
    EXPECT_NE(nothing.output.find("names nothing"), std::string::npos) << nothing.output;
    Outcome refused = Host("resolve " + Quoted(fixture.file) + " " +
                           Quoted("type[@name='BREP']" + part + "/face[@ID='x']"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("error 519 severity 2: RYN-doc can only resolve BREP to the the "
                                  "face|edge|wire[@ID='integer']\n"),
              std::string::npos)
        << refused.output;
}
