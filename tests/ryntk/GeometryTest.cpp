/*
 * Exercises the geometry a part can carry, namely wires, shells, kernel bodies and what is
 * attached to their faces, through the text form, the file format and the getters. A test
 * typically makes a part from a text description, saves it, reads it back and compares dumps or
 * asks for single items. Attributes of kernel faces are reached through static calls keyed by face
 * tag, so they are state shared between tests and have to be cleared where leftovers would matter.
 * Tags are asked for again after a read, and faces are matched by their position in the body.
 */
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "gelmorite/gk.h"
#include "../../sdk/ryntk/src/RynkGeometryRecords.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkTextForm.h"

using namespace ryntk_test;

namespace
{
// Every geometry statement; the spline's NaN stays as it was given (the file keeps hostile values).
const char* const kDescription = R"(assembly "Top" units=2
  part "Bracket" id=4 units=2
    box 0,0,0,10,20,30
    brep box=-1,-1,-1,11,21,31
    wire id=7 style=1,2,0.5 colour=1,0,0 line start=0,0,0 end=10,0,0
    wire id=8 circle start=10,0,0 end=0,10,0 centre=0,0,0 axis=0,0,1
    wire ellipse start=2,0,0 centre=0,0,0 radii=2,1 axis=0,0,1 ref=1,0,0
    wire spline degree=2 dim=4 knots=0,0,0,1,1,1 points=1,0,0,1,0.5,0.5,0,0.5,0,nan,0,1
    wire
    region
    shell 1 2:20,21 3
    shell 4:22
    region
    appearance face=2 colour=0.5,0.25,1
    body point 1,2,3
    body box 0,0,0,0.01,0.02,0.03
    appearance body=1 faces=0,5 colour=1,0,0
    appearance body=1 faces=2 colour=0,1,0,0.5
)";

std::string dump(RynkHierarchy* root)
{
    std::ostringstream out;
    RynkTextForm::dump(root, out);
    return out.str();
}
} // namespace

TEST(Geometry, PartGeometrySurvivesSaveAndLoad)
{
    Ref<RynkHierarchy> made(make(kDescription));
    ASSERT_TRUE(made);
    std::string error;
    TempDir dir;
    ASSERT_TRUE(RynkFile::write(made.get(), dir.path(), "g.ryn", RynkFile::WriteOptions(), error)) << error;
    Ref<RynkHierarchy> read(RynkFile::read(dir.file("g.ryn"), error));
    ASSERT_TRUE(read) << error;
    // Comparing text also copes with the spline's NaN, which would be unequal to itself if
    // compared as a number.
    const std::string expected = dump(made.get());
    EXPECT_NE(expected.find("body box 0,0,0,0.01"), std::string::npos) << expected;
    // The description gave three colour values; the fourth is printed as 1 when left out.
    EXPECT_NE(expected.find("appearance body=1 faces=0,5 colour=1,0,0,1"), std::string::npos) << expected;
    // Both texts are compared from their first line break on, which leaves out the root's own
    // line.
    const std::string back = dump(read.get());
    // The root gains its file name on reading.
    EXPECT_EQ(back.substr(back.find('\n')), expected.substr(expected.find('\n')));

    RynkHierarchy* part = nullptr;
    ASSERT_EQ(read->getChild(0, part), 1);
    auto* p = static_cast<RynkPart*>(part);
    RynkBrep* brep = nullptr;
    ASSERT_EQ(p->getBrep(brep), 1);
    // The bare wire statement counts too: line, circle, ellipse, spline and the empty one make
    // five.
    EXPECT_EQ(brep->numEntities(RynkTypeId::Wire), 5);
    EXPECT_EQ(brep->numEntities(RynkTypeId::Face), 4);
    // Faces keep their edges; every getter refuses an index out of range.
    RynkEntity* entity = nullptr;
    // Both shells belong to the first region, as they follow it and come before the second. With
    // two regions, index 2 is the first that must be refused.
    ASSERT_EQ(brep->getSubEntity(RynkRegion::classTypeID, 0, entity), 1);
    auto* region = static_cast<RynkRegion*>(entity);
    // These calls may reuse the entity variable because the region was taken from it beforehand.
    EXPECT_EQ(brep->getSubEntity(RynkRegion::classTypeID, 2, entity), 0);
    EXPECT_EQ(brep->getSubEntity(RynkRegion::classTypeID, -1, entity), 0);
    RynkShell* shell = nullptr;
    EXPECT_EQ(region->getShell(2, shell), 0);
    ASSERT_EQ(region->getShell(0, shell), 1);
    RynkFace* face = nullptr;
    EXPECT_EQ(shell->getFace(3, face), 0);
    // Index 1 is the face written as 2:20,21, so it has two edges and its edge at index 1 has id
    // 21.
    ASSERT_EQ(shell->getFace(1, face), 1);
    int edges = 0, edgeId = 0;
    face->numEdges(edges);
    EXPECT_EQ(edges, 2);
    RynkEdge* edge = nullptr;
    ASSERT_EQ(face->getEdge(1, edge), 1);
    EXPECT_EQ(edge->getId(edgeId), 1);
    EXPECT_EQ(edgeId, 21);
    EXPECT_EQ(face->getEdge(2, edge), 0);
    EXPECT_EQ(face->getEdge(-1, edge), 0);
    EXPECT_EQ(p->hasMeshableBrep(), 1);
    int flag = 0, tag = 0, type = 0;
    p->getKernelBrepFlag(flag);
    EXPECT_EQ(flag, 1);
    // Bodies are numbered in the order of their statements: the point is 0 and the box is 1, so
    // index 2 doesn't exist.
    ASSERT_EQ(p->getKernelBody(1, tag), 1);
    EXPECT_EQ(GK_BODY_ask_type(tag, &type), GK_OK);
    EXPECT_EQ(type, GK_BODY_TYPE_solid);
    EXPECT_EQ(p->getKernelBody(2, tag), 0);
    // The ellipse has no end point.
    RynkWire* wire = nullptr;
    RynkWireGeometry* geometry = nullptr;
    // Wires count from 0, so index 2 is the ellipse, which was described with a start but no end.
    brep->getWire(wire, 2);
    ASSERT_EQ(wire->getGeometry(geometry), 1);
    EXPECT_EQ(geometry->isOfType(RynkTypeId::Ellipse), 1);
    EXPECT_EQ(geometry->point(RynkWireGeometry::End), nullptr);
    // The last wire was written without a shape: it exists, but has no geometry to give.
    brep->getWire(wire, 4);
    EXPECT_EQ(wire->getGeometry(geometry), 0);
    EXPECT_EQ(brep->removeEntity(RynkTypeId::Wire, 4), 1);
    EXPECT_EQ(brep->numEntities(RynkTypeId::Wire), 4);
}

TEST(Geometry, BadGeometryStatementsNameTheirLine)
{
    const char* cases[] = {
        "assembly \"A\"\n  brep\n",    "part \"P\"\n  wire circle start=1,2\n",
        "part \"P\"\n  wire spiral\n", "part \"P\"\n  body cone 1,2,3\n",
        "part \"P\"\n  box 1,2,3\n",   "part \"P\"\n  shell x\n",
        "part \"P\"\n  shell 1:\n",    "part \"P\"\n  shell 1:2,x\n",
        "part \"P\"\n  appearance face=0 colour=1,0,0\n", // no B-rep
        "part \"P\"\n  body box 0,0,0,1,1,1\n  appearance body=0 faces=6 colour=1,0,0\n",
        "part \"P\"\n  body box 0,0,0,1,1,1\n  appearance body=1 faces=0 colour=1,0,0\n",
        "part \"P\"\n  body box 0,0,0,1,1,1\n  appearance body=0 faces=0 colour=1,0\n",
    };
    for (const char* text : cases)
    {
        std::istringstream in(text);
        std::string error;
        // A plain pointer will do, as a refused description returns null and leaves nothing to
        // release.
        RynkHierarchy* root = RynkTextForm::make(in, error);
        EXPECT_EQ(root, nullptr) << text;
        EXPECT_TRUE(error.rfind("line 2: ", 0) == 0 || error.rfind("line 3: ", 0) == 0) << error;
    }
}

TEST(Geometry, FacesKeepTheirTexturesThroughAFile)
{
    Ref<RynkHierarchy> made(make("part \"P\"\n  region\n  shell 1 2\n  body box 0,0,0,1,1,1\n"));
    ASSERT_TRUE(made);
    std::string error;
    auto* part = static_cast<RynkPart*>(made.get());
    Ref<RynkTexImage> image(RynkEntityFactory::createTexImage(2));
    image->setName(RynkString("Grain"));
    image->setExternalFile(RynkString("grain.png"), true);
    RynkBrep* brep = nullptr;
    ASSERT_EQ(part->getBrep(brep), 1);
    // The image goes to one face of the B-rep and, further down, to one kernel face. Their
    // neighbours stay bare, so a texture that spreads or shifts to another face is noticed.
    rynk_format::facesOf(brep)[1]->setTexImage(image.get());
    int body = 0, n = 0, index = -1;
    gk_tag_t* faces = nullptr;
    ASSERT_EQ(part->getKernelBody(0, body), 1);
    ASSERT_EQ(GK_BODY_ask_faces(body, &n, &faces), GK_OK);
    // The index is that of the attribute within its face, so the first one added gets 0.
    ASSERT_EQ(RynkDOVFace::addAttrib(faces[3], image.get(), index), 1);
    EXPECT_EQ(index, 0);
    GK_MEMORY_free(faces);

    TempDir dir;
    ASSERT_TRUE(RynkFile::write(made.get(), dir.path(), "t.ryn", RynkFile::WriteOptions(), error)) << error;
    Ref<RynkHierarchy> read(RynkFile::read(dir.file("t.ryn"), error));
    ASSERT_TRUE(read) << error;
    auto* back = static_cast<RynkPart*>(read.get());
    ASSERT_EQ(back->getBrep(brep), 1);
    RynkTexImage* got = nullptr;
    ASSERT_EQ(rynk_format::facesOf(brep)[1]->getTexImage(got), 1);
    RynkString name;
    got->getName(name);
    EXPECT_EQ(name.toUtf8(), "Grain");
    EXPECT_EQ(rynk_format::facesOf(brep)[0]->getTexImage(got), 0);
    // Reading creates a new body, so its tag and its face tags are fetched again; position 3 still
    // means the same face because the order is kept.
    ASSERT_EQ(back->getKernelBody(0, body), 1);
    ASSERT_EQ(GK_BODY_ask_faces(body, &n, &faces), GK_OK);
    int count = -1;
    RynkDOVFace::numAttribs(faces[3], count);
    EXPECT_EQ(count, 1);
    RynkAttrib* attrib = nullptr;
    ASSERT_EQ(RynkDOVFace::getAttrib(faces[3], 0, attrib), 1);
    EXPECT_EQ(attrib->isOfType(RynkTypeId::TexImage), 1);
    // The face next to the textured one must have come back without an attribute.
    RynkDOVFace::numAttribs(faces[2], count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(RynkDOVFace::getAttrib(faces[3], 1, attrib), 0);
    GK_MEMORY_free(faces);
}

// Kernel face attributes are kept as spans of consecutive face tags: given in any order or broken by
// another attribute, each face still answers what it was given, also after a file.
TEST(Geometry, KernelFaceAttributesAnswerPerFaceInWhateverOrderTheyCame)
{
    // Attributes left by an earlier test would shift the counts and indices checked here.
    RynkDOVFace::clear();
    Ref<RynkHierarchy> made(make("part \"P\"\n  body box 0,0,0,1,1,1\n"));
    ASSERT_TRUE(made);
    std::string error;
    auto* part = static_cast<RynkPart*>(made.get());
    Ref<RynkMaterial> a(RynkEntityFactory::createMaterial(0));
    Ref<RynkMaterial> b(RynkEntityFactory::createMaterial(0));
    Ref<RynkMaterial> c(RynkEntityFactory::createMaterial(0));
    int body = 0, n = 0, index = -1;
    gk_tag_t* faces = nullptr;
    ASSERT_EQ(part->getKernelBody(0, body), 1);
    ASSERT_EQ(GK_BODY_ask_faces(body, &n, &faces), GK_OK);
    ASSERT_EQ(n, 6);
    // The tags are copied because the kernel's array is freed straight away, while they are needed
    // until the end of the test.
    const std::vector<gk_tag_t> tags(faces, faces + n);
    GK_MEMORY_free(faces);
    // The order is chosen to strain the spans: faces 1 to 3 get the first material in a row, face
    // 0 then joins in front, and face 5 takes another before 4 arrives. Face 5 next receives the
    // first material as its second attribute, so its index is 1. The last three rows put a third
    // material on faces 0, 2 and 3 but not on 1, which breaks the run.
    struct Given
    {
        // A position in the list of tags, not a tag itself.
        int face;
        RynkMaterial* material;
        int index; // the attribute's place among the face's
    } given[] = {{1, a.get(), 0}, {2, a.get(), 0}, {3, a.get(), 0}, {0, a.get(), 0},
                 {5, b.get(), 0}, {4, a.get(), 0}, {5, a.get(), 1}, {0, c.get(), 1}, {2, c.get(), 1},
                 {3, c.get(), 1}};
    for (const Given& g : given)
    {
        ASSERT_EQ(RynkDOVFace::addAttrib(tags[g.face], g.material, index), 1);
        EXPECT_EQ(index, g.index) << "face " << g.face;
    }
    // Per face, the materials it holds in order.
    const std::vector<std::vector<RynkMaterial*>> expected = {
        {a.get(), c.get()}, {a.get()}, {a.get(), c.get()}, {a.get(), c.get()}, {a.get()}, {b.get(), a.get()}};
    // Objects can be compared by address only before saving. Reading makes new materials, so then
    // just the kind of each attribute is checked, along with the counts.
    const auto check = [&](const std::vector<gk_tag_t>& on, bool sameObjects)
    {
        for (int f = 0; f < 6; ++f)
        {
            int count = -1;
            RynkDOVFace::numAttribs(on[f], count);
            // The count has to match before the loop below uses it to index the expected list. A
            // failure here leaves only the lambda, and the test goes on.
            ASSERT_EQ(count, static_cast<int>(expected[f].size())) << "face " << f;
            for (int k = 0; k < count; ++k)
            {
                RynkAttrib* got = nullptr;
                ASSERT_EQ(RynkDOVFace::getAttrib(on[f], k, got), 1);
                if (sameObjects)
                    EXPECT_EQ(got, expected[f][k]) << "face " << f << " attribute " << k;
                else
                    EXPECT_EQ(got->isOfType(RynkTypeId::Material), 1);
            }
        }
    };
    check(tags, true);

    TempDir dir;
    ASSERT_TRUE(RynkFile::write(made.get(), dir.path(), "k.ryn", RynkFile::WriteOptions(), error)) << error;
    // Emptying the table before the read ensures that the answers checked next come from the file
    // and not from the part still in memory.
    RynkDOVFace::clear();
    Ref<RynkHierarchy> read(RynkFile::read(dir.file("k.ryn"), error));
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(static_cast<RynkPart*>(read.get())->getKernelBody(0, body), 1);
    ASSERT_EQ(GK_BODY_ask_faces(body, &n, &faces), GK_OK);
    const std::vector<gk_tag_t> back(faces, faces + n);
    GK_MEMORY_free(faces);
    check(back, false);
    // Leaves no attributes behind for tests that run later in the same process.
    RynkDOVFace::clear();
}
