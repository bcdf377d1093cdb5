// A RYN file read and written again in one process (`varnel-host reexport`): the parts' toolkit content
// comes back number by number, a reused node's with its tessellation associations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkShape.h"
#include "ryntk/RynkTessAssociations.h"
#include "support/HostTool.h"

using namespace host_tool;

namespace
{
const char* const kModel = "assembly \"Top\" units=2\n"
                           "  part \"Cover\" units=2\n"
                           "    shell 11 12 13\n"
                           "    shape tristrip level=0 0,0,0,1,0,0,0,1,0,1,1,0 5,5,5,6,5,5,5,6,5\n"
                           "    shape point level=0 0.125,0.25,0.5\n"
                           "    shape linestrip level=1 0,0,0,2,0,0,2,2,0\n"
                           "    shape polygon level=1 0,0,0,1,0,0,1,1,0,0,1,0\n"
                           "    tessassoc 11:0,0 13:1,1\n"
                           "  part \"Loose\" units=2\n"
                           "    shape tristrip level=0 0,0,1,1,0,1,0,1,1\n"
                           "    shape point level=0 -1,-2,-3 4,5,6\n"
                           "    shape linestrip level=1 0,0,0,0,0,9\n"
                           "    shape polygon level=1 1,1,1,2,1,1,2,2,1\n"
                           "    primset box level=0 1,2,3,4,5,6,7\n"
                           "    primset sphere level=1 0,0,0,2.5\n"
                           "    wireframe 0,0,0,1,0,0 0,1,0,1,1,1,2,2,2\n";

// A part's content as text, numbers in full: shapes and sets per level, B-rep faces, wireframe,
// associations as face:level,index.
std::string Content(RynkPart* part)
{
    std::string text;
    const auto number = [&text](float v)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %.9g", static_cast<double>(v));
        text += buffer;
    };
    for (int level = 0; level < part->numShapeLevels(); ++level)
        for (int i = 0; i < part->numShapes(level); ++i)
        {
            RynkShape* shape = nullptr;
            part->getShape(level, i, shape);
            int primitives = 0;
            shape->getNumPrimitives(primitives);
            text += "shape " + std::to_string(shape->typeID()) + " level " + std::to_string(level) + ":";
            for (int p = 0; p < primitives; ++p)
            {
                const float* xyz = nullptr;
                int n = 0;
                shape->getVertexData(p, xyz, n);
                text += " [";
                for (int k = 0; k < 3 * n; ++k)
                    number(xyz[k]);
                text += " ]";
            }
            text += "\n";
        }
    for (int level = 0; level < part->numPrimLevels(); ++level)
        for (int i = 0; i < part->numPrimSets(level); ++i)
        {
            RynkPrim* set = nullptr;
            part->getPrimSet(level, i, set);
            text += "prims " + std::to_string(set->typeID()) + " level " + std::to_string(level) + ":";
            for (float v : set->values())
                number(v);
            text += "\n";
        }
    RynkBrep* brep = nullptr;
    if (part->getBrep(brep) == 1)
        text += "brep faces " + std::to_string(brep->numEntities(RynkTypeId::Face)) + "\n";
    RynkWireframe* wireframe = nullptr;
    if (part->getWireframe(wireframe) == 1)
        for (int i = 0; i < wireframe->numPolylines(); ++i)
        {
            const float* xyz = nullptr;
            int n = 0;
            wireframe->getPolyline(i, xyz, n);
            text += "wireframe:";
            for (int k = 0; k < 3 * n; ++k)
                number(xyz[k]);
            text += "\n";
        }
    std::map<const RynkShape*, std::string> places;
    for (int level = 0; level < part->numShapeLevels(); ++level)
        for (int i = 0; i < part->numShapes(level); ++i)
        {
            RynkShape* shape = nullptr;
            part->getShape(level, i, shape);
            places[shape] = std::to_string(level) + "," + std::to_string(i);
        }
    for (int e = 0; e < part->numTessAssociations(); ++e)
    {
        RynkTessAssociations* set = nullptr;
        part->getTessAssociations(e, set);
        int count = 0;
        set->numAssociations(count);
        text += "associations:";
        for (int i = 0; i < count; ++i)
        {
            const RynkTessAssociation* association = nullptr;
            RynkShape* shape = nullptr;
            set->getAssociation(i, association);
            association->getShape(shape);
            text += " " + std::to_string(association->getFaceId()) + ":" + places[shape];
        }
        text += "\n";
    }
    return text;
}

// Every part of the file by name, with its content.
std::map<std::string, std::string> Parts(const std::string& path)
{
    std::map<std::string, std::string> parts;
    RynkEntityFactory::init(0, 0, nullptr);
    RynkCADImporter* importer = RynkEntityFactory::createCADImporter();
    RynkHierarchy* root = importer ? importer->importFile(RynkString(path.c_str())) : nullptr;
    EXPECT_TRUE(root) << path;
    std::vector<RynkHierarchy*> open;
    if (root)
        open.push_back(root);
    while (!open.empty())
    {
        RynkHierarchy* node = open.back();
        open.pop_back();
        if (node->isOfType(RynkTypeId::Instance))
            node = static_cast<RynkInstance*>(node)->getInstancedNode();
        RynkString name;
        node->getName(name);
        if (node->isOfType(RynkTypeId::Part))
            parts[name.toUtf8()] += Content(static_cast<RynkPart*>(node));
        int children = 0;
        node->numChildren(children);
        for (int i = 0; i < children; ++i)
        {
            RynkHierarchy* child = nullptr;
            node->getChild(i, child);
            open.push_back(child);
        }
    }
    if (root)
        root->unref();
    if (importer)
        importer->unref();
    RynkEntityFactory::fini();
    return parts;
}
} // namespace

TEST(RynContentRoundTrip, ReadAndWrittenInOneProcessThePartsComeBackNumberByNumber)
{
    Fixture model(kModel);
    ASSERT_FALSE(model.file.empty());
    const std::string back = model.dir + "/back.ryn";
    const Outcome o = Host("reexport '" + model.file + "' '" + back + "'");
    ASSERT_EQ(o.status, 0) << o.output;
    // The host prints what it loaded: the reused node's associations are there.
    EXPECT_NE(o.output.find("tessassoc 11:0,0 13:1,1"), std::string::npos) << o.output;

    const std::map<std::string, std::string> sent = Parts(model.file), got = Parts(back);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(got, sent);
    // One B-rep, one wireframe, one set of associations over the whole file.
    std::string all;
    for (const auto& part : got)
        all += part.second;
    const auto count = [&all](const std::string& word)
    {
        std::size_t n = 0;
        for (std::size_t at = all.find(word); at != std::string::npos; at = all.find(word, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("brep faces 3"), 1u);
    EXPECT_EQ(count("associations:"), 1u);
    EXPECT_EQ(count("wireframe:"), 2u); // its two polylines
}
