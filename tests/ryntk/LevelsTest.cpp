/*
 * Checks what a part stores besides its children: shapes and primitive sets by level, wireframes,
 * tessellation parameters, associations between faces and shapes, and transmit bodies. Valid
 * content is built in memory, saved and loaded through RynkFile, and compared by its text form.
 * Damaged content is written record by record with a Writer, wrapped into a file image and decoded
 * from memory, where the error text must name the right cause. Tests that call the GK kernel start
 * a session first.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkShape.h"
#include "ryntk/RynkTessAssociations.h"
#include "ryntk/RynkTextForm.h"
#include "support/RawRynFile.h"

using namespace ryntk_test;
using namespace rynk_format;

namespace
{
// Shapes without a level go to level 0, which therefore holds the strip and the point set. The
// polygon is on level 2, leaving level 1 empty. The nan coordinate and the escaped quotes in the
// label are there to survive the round trip.
const char* const kLevels = R"(part "P" units=2
  brep box=0,0,0,1,2,3
  shape tristrip 0,0,0,1,0,0,0,1,0,1,1,0 0,0,1,1,0,1,0,1,1
  shape point level=0 1,2,3,4,5,6 nan,8,9
  shape polygon level=2 - 0,0,0,1,0,0,1,1,0
  primset box level=0 1,2,3,4,5,6
  primset triprism level=1
  wireframe 0,0,0,1,0,0 0,0,0,0,1,0
  version 8,-1
  tess 40,0.02,0,0,0,0,0 flag=1 label="lod \"a\""
  tess 10,0.5,1,2,3,4,5
)";

// The first line of the dump is cut off and takes no part in comparisons. The text must contain a
// newline, since substr throws when find returns npos.
std::string dump(RynkHierarchy* root)
{
    std::ostringstream out;
    RynkTextForm::dump(root, out);
    const std::string text = out.str();
    return text.substr(text.find('\n'));
}

// Saves the hierarchy and loads it again, the text forms compared; null (a failure) when a step fails.
RynkHierarchy* saveAndLoad(RynkHierarchy* root, const TempDir& dir, const std::string& name)
{
    std::string error;
    // The writer takes the directory and the name apart, while the reader takes the joined path.
    if (!RynkFile::write(root, dir.path(), name, RynkFile::WriteOptions(), error))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }
    RynkHierarchy* read = RynkFile::read(dir.file(name), error);
    EXPECT_TRUE(read) << error;
    if (read)
    {
        // Differing dumps fail the test but the loaded root is still returned, so the caller's own
        // checks run too. The caller owns the returned reference.
        EXPECT_EQ(dump(read), dump(root));
    }
    return read;
}

// Puts the records behind a node table with a single node, so the reader has exactly one node the
// records can belong to.
std::string payload(const std::string& records)
{
    raw_ryn::Node part;
    part.kind = 36;
    return raw_ryn::payloadOf({part}, records);
}

// Frames one record: begin, a zero that the records in these tests share, the fields written by
// body, and end. The callers just supply the fields of their record type.
std::string record(Record type, const std::function<void(Writer&)>& body)
{
    Writer w;
    w.begin(type);
    w.u32(0);
    body(w);
    w.end();
    return w.bytes();
}

// Decodes the records and returns "read" if they are accepted, otherwise the error text. One
// string thus serves both kinds of expectation.
std::string refusal(const std::string& records)
{
    const std::string bytes = raw_ryn::image(payload(records));
    std::string error;
    // The bytes come from memory, and the directory argument names a place that is not expected to
    // exist.
    RynkHierarchy* root = RynkFile::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                           "/nonexistent-ryntk", error);
    // The root is released here; the return below just tests the pointer for null and does not
    // follow it.
    if (root)
        root->unref();
    return root ? "read" : error;
}
} // namespace

TEST(Levels, ShapesPrimitiveSetsWireframeAndTessellationSurviveSaveAndLoad)
{
    Ref<RynkHierarchy> made(make(kLevels));
    ASSERT_TRUE(made);
    TempDir dir;
    Ref<RynkHierarchy> read(saveAndLoad(made.get(), dir, "l.ryn"));
    ASSERT_TRUE(read);

    auto* part = static_cast<RynkPart*>(read.get());
    // The number of levels is the highest used level plus one: shapes on 0 and 2 give 3, and the
    // unused level 1 reports no shapes.
    EXPECT_EQ(part->numShapeLevels(), 3);
    EXPECT_EQ(part->numShapes(1), 0);
    RynkShape* shape = nullptr;
    ASSERT_EQ(part->getShape(0, 1, shape), 1);
    EXPECT_EQ(shape->isOfType(RynkTypeId::PointSet), 1);
    // isOfSubType answers for the family a type belongs to, where isOfType above is asked for the
    // type itself.
    EXPECT_EQ(shape->isOfSubType(RynkTypeId::ShapeFamily), 1);
    EXPECT_STREQ(shape->typeIDName(), "RynkPointSet");
    const float* xyz = nullptr;
    int count = 0;
    // Primitive 1 of the point set is "nan,8,9". The count is in vertices and not in floats, so
    // three coordinates give 1.
    ASSERT_EQ(shape->getVertexData(1, xyz, count), 1);
    EXPECT_EQ(count, 1);
    // NaN does not compare equal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(xyz[0]));
    RynkPrim* set = nullptr;
    ASSERT_EQ(part->getPrimSet(1, 0, set), 1);
    EXPECT_EQ(set->isOfType(RynkTypeId::TriPrismSet), 1);
    int first = 0, second = 0, levels = 0;
    part->getVersionPair(first, second);
    // The text gives the version pair 8 and -1, and 8 * 10 - 1 is 79. A lost sign would give 81.
    EXPECT_EQ(first * 10 + second, 79);
    part->numTessLevels(levels);
    EXPECT_EQ(levels, 2);
    RynkTessParams* params = nullptr;
    ASSERT_EQ(part->getTessParams(1, params), 1);
    float value = 0;
    // Parameters are numbered from 1: number 2 of the second level is the 0.5 in
    // "10,0.5,1,2,3,4,5".
    params->getParameter(2, value);
    EXPECT_FLOAT_EQ(value, 0.5f);

    // Getters refuse indices out of range and leave their out values.
    RynkShape* none = nullptr;
    EXPECT_EQ(part->getShape(-1, 0, none), 0);
    EXPECT_EQ(part->getShape(0, 2, none), 0);
    EXPECT_EQ(part->getShape(3, 0, none), 0);
    EXPECT_EQ(part->numShapes(-5), 0);
    EXPECT_EQ(shape->getVertexData(2, xyz, count), 0);
    EXPECT_EQ(shape->getVertexData(-1, xyz, count), 0);
    EXPECT_EQ(part->getPrimSet(2, 0, set), 0);
    EXPECT_EQ(part->getTessParams(2, params), 0);
    EXPECT_EQ(none, nullptr);
    // Levels run from 0 to maxLevels - 1, so maxLevels is the first one refused.
    EXPECT_EQ(part->addShape(RynkPart::maxLevels, shape), 0);
}

TEST(Levels, BrepAndKernelBrepTessellateIntoBoxMeshes)
{
    // The kernel calls below need a running session.
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
    Ref<RynkHierarchy> made(make(kLevels));
    auto* part = static_cast<RynkPart*>(made.get());
    RynkEntityList* mesh = nullptr;
    ASSERT_EQ(part->tessellateBrep(nullptr, mesh), 1);
    // tessellateBrep hands the caller a reference to the list, which the Ref releases at the end.
    Ref<RynkEntityList> held(mesh);
    ASSERT_EQ(mesh->count(), 1);
    // Reading one past the last entry gives null.
    EXPECT_EQ((*mesh)[1], nullptr);
    auto* strips = static_cast<RynkShape*>((*mesh)[0]);
    ASSERT_EQ(strips->isOfType(RynkTypeId::TriStripSet), 1);
    int faces = 0;
    strips->getNumPrimitives(faces);
    ASSERT_EQ(faces, 6);
    // Every side lies in one plane of the box and spans it.
    for (int f = 0; f < faces; ++f)
    {
        const float* xyz = nullptr;
        int n = 0;
        strips->getVertexData(f, xyz, n);
        ASSERT_EQ(n, 4);
        // The strips come in pairs per axis, low side first. Strip 3 has axis 3 / 2 = 1 and is the
        // high side, so its plane is y = 2, which is the upper corner of the box 0,0,0,1,2,3.
        const int axis = f / 2;
        const float plane = f % 2 ? (axis + 1.0f) : 0.0f;
        // Coordinates are packed as x, y, z, so 3 * k + axis picks the one that must be constant
        // over the strip's four vertices.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(xyz[3 * k + axis], plane) << f;
    }

    // Without kernel bodies there is nothing to tessellate; a point body is no solid.
    int value = -1;
    RynkEntityList* kernelMesh = nullptr;
    // This part has a B-rep of its own but no kernel body yet. The call must return 0 and leave
    // the list pointer null.
    EXPECT_EQ(part->tessellateKernelBrep(nullptr, kernelMesh, value), 0);
    EXPECT_EQ(kernelMesh, nullptr);
    gk_tag_t point = 0, pointBody = 0, box = 0;
    const double lower[3] = {0, 0, 0}, upper[3] = {4, 5, 6};
    ASSERT_EQ(GK_POINT_create(1, 1, 1, &point), GK_OK);
    ASSERT_EQ(GK_POINT_make_minimum_body(point, &pointBody), GK_OK);
    ASSERT_EQ(GK_TEST_make_box(lower, upper, &box), GK_OK);
    part->addKernelBody(pointBody);
    part->addKernelBody(box);
    // Two bodies were added, but the point body yields no mesh. The call still succeeds, with one
    // entry for the box.
    ASSERT_EQ(part->tessellateKernelBrep(nullptr, kernelMesh, value), 1);
    Ref<RynkEntityList> heldKernel(kernelMesh);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(kernelMesh->count(), 1);
    GK_ENTITY_delete(pointBody);
    GK_ENTITY_delete(box);
}

TEST(Levels, DamagedLevelRecordsAreRefused)
{
    // Writes a shape record whose counts can be made to lie. A primitive follows only when the
    // count is 1, and it holds one vertex of three floats whatever number of vertices it claims.
    auto shape = [](std::uint32_t level, std::uint16_t type, std::uint32_t primitives, std::uint32_t vertices)
    {
        return record(static_cast<Record>(40), [=](Writer& w) {
            w.u32(level);
            w.u16(type);
            w.u32(primitives);
            if (primitives == 1)
            {
                w.u32(vertices);
                for (int i = 0; i < 3; ++i)
                    w.f32(1.0f);
            }
        });
    };
    // Claims a number of values but writes none, so any number above zero asks for more than the
    // record has.
    auto prim = [](std::uint16_t type, std::uint32_t values)
    {
        return record(static_cast<Record>(41), [=](Writer& w) {
            w.u32(0);
            w.u16(type);
            w.u32(values);
        });
    };
    // Writes the level count without any level behind it, so a nonzero count cannot be met by the
    // record.
    auto tess = [](std::uint32_t levels)
    {
        return record(static_cast<Record>(43), [=](Writer& w) {
            w.i32(9);
            w.i32(0);
            w.u32(levels);
        });
    };
    const std::string wireframe = record(static_cast<Record>(42), [](Writer& w) { w.u32(0); });
    // The undamaged forms must be readable, otherwise the refusals below would prove nothing.
    // Level 255 is the last one accepted, the counterpart of 256 in the table.
    EXPECT_EQ(refusal(shape(255, 22, 1, 1) + prim(61, 0) + wireframe + tess(0)), "read");
    struct Case
    {
        const char* name;
        std::string records;
        const char* reason;
    } cases[] = {
        {"shape of an unknown type", shape(0, 25, 0, 0), "shape record is damaged"},
        {"level beyond what a part keeps", shape(256, 21, 0, 0), "shape record is damaged"},
        {"more primitives than the record", shape(0, 21, 0x40000000, 0), "shape record is damaged"},
        {"more vertices than the record", shape(0, 21, 1, 0x7fffffff), "shape record is damaged"},
        {"primitive set of a shape type", prim(21, 0), "primitive set record is damaged"},
        {"more values than the record", prim(56, 0xffffffff), "primitive set record is damaged"},
        {"second wireframe", wireframe + wireframe, "second wireframe"},
        {"more levels than the record", tess(200), "tessellation record is damaged"},
        {"more levels than a part keeps", tess(0x1000000), "tessellation record is damaged"},
    };
    // Some counts are large enough to break 32-bit arithmetic: 0x40000000 primitives with a
    // four-byte count each make 2^32 bytes, which wraps to 0 and would look as if it fitted.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string reason = refusal(c.records);
        // An accepted record returns "read", which contains none of the reasons, so wrongly
        // accepting a case fails here as well.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(Levels, AssociationsAndTransmitBodiesSurviveSaveAndLoadAndApplyOnlyWhereTheyFit)
{
    // The B-rep has faces 1 and 2. An association reads as face:level,index, so 2:1,0 ties face 2
    // to the first shape of level 1, the point set.
    Ref<RynkHierarchy> made(make(R"(part "P" units=2
  shell 1 2
  shape tristrip 0,0,0,1,0,0,0,1,0
  shape point level=1 1,2,3
  tessassoc 1:0,0 2:1,0
)"));
    ASSERT_TRUE(made);
    auto* part = static_cast<RynkPart*>(made.get());
    ASSERT_EQ(part->numTessAssociations(), 1);
    int units = 0;
    // Code 12 is out of range, so the call returns 0 and units keeps its value.
    EXPECT_EQ(RynkDOVEntityFactory::setUnits(12, units), 0);
    EXPECT_EQ(units, 0);
    ASSERT_EQ(RynkDOVEntityFactory::setUnits(RynkUnitsInches, units), 1);
    EXPECT_EQ(units, RynkUnitsInches);
    // The explicit length keeps the zero byte inside the string; without it the text would end
    // after "T". The bytes must come back from the file at full length.
    Ref<RynkTransmitBody> body(new RynkTransmitBody(std::string("T\0x", 3)));
    EXPECT_EQ(part->addTransmitBody(body.get(), units), 1);
    EXPECT_EQ(part->addTransmitBody(body.get(), units), 0); // held once
    int none = 0;
    // A body without bytes is still a body: it is stored, saved and counted.
    Ref<RynkTransmitBody> plain(new RynkTransmitBody(""));
    EXPECT_EQ(part->addTransmitBody(plain.get(), none), 1);

    TempDir dir;
    Ref<RynkHierarchy> read(saveAndLoad(made.get(), dir, "a.ryn"));
    ASSERT_TRUE(read);
    auto* back = static_cast<RynkPart*>(read.get());
    ASSERT_EQ(back->numTessAssociations(), 1);
    RynkTessAssociations* associations = nullptr;
    back->getTessAssociations(0, associations);
    const RynkTessAssociation* second = nullptr;
    ASSERT_EQ(associations->getAssociation(1, second), 1);
    RynkShape* shape = nullptr, *point = nullptr;
    ASSERT_EQ(second->getShape(shape), 1);
    back->getShape(1, 0, point);
    EXPECT_EQ(second->getFaceId(), 2);
    // The pointers are compared, not the contents: the association read from the file must refer
    // to the loaded part's own shape.
    EXPECT_EQ(shape, point);
    ASSERT_EQ(back->numTransmitBodies(), 2);
    RynkTransmitBody* got = nullptr;
    ASSERT_EQ(back->getTransmitBody(0, got, units), 1);
    EXPECT_EQ(got->bytes(), std::string("T\0x", 3));
    EXPECT_EQ(units, RynkUnitsInches);
    // units still holds inches from the call before, so finding it unknown shows that
    // getTransmitBody wrote it.
    back->getTransmitBody(1, got, units);
    EXPECT_EQ(units, RynkUnitsUnknown);

    // Applying needs every face in the B-rep and every shape in the part; a set applies once.
    Ref<RynkShape> stranger(rynkCreateShape(RynkTypeId::TriStripSet));
    // This part has a shape but no B-rep, so no face number can be found in it.
    Ref<RynkHierarchy> bare(make("part \"Q\"\n  shape tristrip 0,0,0,1,0,0,0,1,0\n"));
    // The face and shape are those of the set's second association; applied is what apply must
    // return for the target.
    struct Case
    {
        const char* what;
        RynkPart* target;
        int face;
        RynkShape* shape;
        bool applied;
    } cases[] = {
        {"face 3 is none of the B-rep's", part, 3, point, false},
        {"a shape of another part", part, 1, stranger.get(), false},
        {"no shape", part, 1, nullptr, false},
        {"no B-rep", static_cast<RynkPart*>(bare.get()), 1, nullptr, false},
    };
    RynkShape* own = nullptr;
    part->getShape(0, 0, own);
    for (const Case& c : cases)
    {
        Ref<RynkTessAssociations> set(new RynkTessAssociations);
        // The first association fits part, so in the cases that target it the second is what makes
        // apply fail. One bad entry must turn down the whole set.
        set->addAssociation(1, own);
        set->addAssociation(c.face, c.shape);
        EXPECT_EQ(set->apply(c.target), c.applied) << c.what;
        // A refused set must leave the target as it was: part keeps the one set from its text and
        // the bare part has none.
        EXPECT_EQ(c.target->numTessAssociations(), c.target == part ? 1 : 0) << c.what;
    }
    RynkTessAssociations* held = nullptr;
    part->getTessAssociations(0, held);
    // Applying a set the part already holds succeeds but must not add it a second time.
    EXPECT_TRUE(held->apply(part));
    EXPECT_EQ(part->numTessAssociations(), 1);
}

TEST(Levels, DamagedAssociationAndTransmitRecordsAreRefused)
{
    // Gives the part exactly one shape, at level 0 and index 0, without primitives. The
    // associations below can then name a shape that exists or one that does not.
    const std::string strip = record(static_cast<Record>(40), [](Writer& w) {
        w.u32(0);
        w.u16(21);
        w.u32(0);
    });
    // Writes the single association when the count is 1; another count is a claim with nothing
    // behind it.
    auto associations = [](std::uint32_t count, std::int32_t face, std::uint32_t level, std::uint32_t index)
    {
        return record(static_cast<Record>(44), [=](Writer& w) {
            w.u32(count);
            if (count == 1)
            {
                w.i32(face);
                w.u32(level);
                w.u32(index);
            }
        });
    };
    // One byte follows whatever count is given, so a count of 2 asks for one byte too many.
    auto transmit = [](std::int32_t units, std::uint32_t count)
    {
        return record(static_cast<Record>(45), [=](Writer& w) {
            w.i32(units);
            w.u32(count);
            w.u8(7);
        });
    };
    // Unit code 11 is the highest accepted, next to 12 in the table. A count of 0 is read too,
    // although a byte is left over in that record.
    EXPECT_EQ(refusal(transmit(11, 1) + transmit(0, 0)), "read");
    struct Case
    {
        const char* name;
        std::string records;
        const char* reason;
    } cases[] = {
        {"a shape the part does not have", strip + associations(1, 1, 0, 1), "names a shape its part does not have"},
        {"a level beyond what a part keeps", strip + associations(1, 1, 256, 0), "names a shape"},
        {"a face of no B-rep", strip + associations(1, 1, 0, 0), "name a face their part's B-rep does not have"},
        {"more associations than the record", associations(0x10000000, 0, 0, 0), "tessellation association record is damaged"},
        {"a unit beyond the codes", transmit(12, 1), "transmit body record is damaged"},
        {"more bytes than the record", transmit(2, 2), "transmit body record is damaged"},
    };
    // In the case without a B-rep the shape at 0,0 does exist, so the check of shapes passes and
    // the face is what gets refused.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string reason = refusal(c.records);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// A file many times the save's chunk, with records that straddle chunks and bodies larger than one, reads
// back byte for byte; a save that fails part-way leaves no file behind.
TEST(Levels, LargeFilesSaveInChunksAndReadBackWhole)
{
    // This test has no fixture, so it starts the toolkit here and ends it with fini on its last
    // line.
    RynkEntityFactory::init(0, 0, nullptr);
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
    {
        // The Refs live in an inner block so that their objects are released before fini.
        Ref<RynkPart> part(RynkEntityFactory::createPart(RynkString("Big")));
        std::vector<float> xyz(3 * 1031);
        // Fills the buffer with scattered values from 0 to about 1000. They are the same in every
        // run, and shifted or swapped data would not match.
        for (std::size_t k = 0; k < xyz.size(); ++k)
            xyz[k] = static_cast<float>((k * 2654435761u) % 100003) * 0.01f;
        for (int s = 0; s < 12; ++s)
        {
            Ref<RynkShape> shape(rynkCreateShape(s % 2 ? RynkTypeId::PointSet : RynkTypeId::TriStripSet));
            // Each primitive starts one float later and has three vertices fewer, so it stays
            // inside the buffer. The last one, p = 17, reads 980 vertices from float 17 and ends
            // at 2957 of 3093.
            for (int p = 0; p < 7 + s; ++p)
                shape->addPrimitive(xyz.data() + p, 1031 - 3 * p);
            part->addShape(s % 3, shape.get());
        }
        std::string large(3u << 20, '\0');
        // The pattern includes zero bytes, which must not end a body early.
        for (std::size_t k = 0; k < large.size(); ++k)
            large[k] = static_cast<char>((k * 131) >> 7);
        // The bodies have 3145728, 5 and 3144728 bytes, so a tiny one sits between two that are
        // larger than a chunk.
        for (const std::string& bytes : {large, std::string("small"), large.substr(1000)})
        {
            Ref<RynkTransmitBody> body(new RynkTransmitBody(bytes));
            int units = 0;
            part->addTransmitBody(body.get(), units);
        }
        // A kernel body whose transmit text is many times the save's chunk.
        constexpr int kPoints = 20000;
        // Dividing by 7 gives mostly values that need all digits of a double, for example 2/7 -
        // 100000 for i = 0 on axis 1. The exact comparison below fails if the file rounds them.
        auto coordinate = [](int i, int axis) { return (i + 1) * (axis + 1) / 7.0 - 1e5 * axis; };
        gk_tag_t body = 0;
        for (int i = 0; i < kPoints; ++i)
        {
            gk_tag_t point = 0;
            ASSERT_EQ(GK_POINT_create(coordinate(i, 0), coordinate(i, 1), coordinate(i, 2), &point), GK_OK);
            // The first point creates the body, and the others are added to it as geometry.
            ASSERT_EQ(i ? GK_PART_add_geoms(body, 1, &point) : GK_POINT_make_minimum_body(point, &body), GK_OK);
        }
        part->addKernelBody(body);
        TempDir dir;
        Ref<RynkHierarchy> read(saveAndLoad(part.get(), dir, "big.ryn"));
        ASSERT_TRUE(read);
        auto* back = static_cast<RynkPart*>(read.get());
        const int* bodies = nullptr;
        int bodyCount = 0;
        ASSERT_EQ(back->getKernelBodies(bodies, bodyCount), 1);
        ASSERT_EQ(bodyCount, 1);
        int n = 0;
        gk_tag_t* geoms = nullptr;
        ASSERT_EQ(GK_PART_ask_geoms(bodies[0], &n, &geoms), GK_OK);
        // The point the body was made from is not listed among its added geometry, so one fewer
        // comes back.
        ASSERT_EQ(n, kPoints - 1);
        // For that reason point i is found at geoms[i - 1]. The check also requires the order of
        // the points to survive.
        for (int i = 1; i < kPoints; ++i)
        {
            gk_vector_t at{};
            ASSERT_EQ(GK_POINT_ask(geoms[i - 1], &at), GK_OK);
            for (int axis = 0; axis < 3; ++axis)
                ASSERT_EQ(at.coord[axis], coordinate(i, axis)) << i;
        }
        // The kernel allocated this array for the caller, so it goes back through the kernel's own
        // free.
        GK_MEMORY_free(geoms);
        ASSERT_EQ(back->numTransmitBodies(), 3);
        for (int i = 0; i < 3; ++i)
        {
            RynkTransmitBody *got = nullptr, *sent = nullptr;
            int units = 0;
            back->getTransmitBody(i, got, units);
            part->getTransmitBody(i, sent, units);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of bytes; the
            // message gives the body's index instead.
            EXPECT_TRUE(got->bytes() == sent->bytes()) << "body " << i;
        }

        // A later part whose kernel bodies cannot be transmitted fails the save after the first part's
        // records went out.
        Ref<RynkAssembly> both(RynkEntityFactory::createAssembly("Both", 1, 1));
        both->addChild(part.get());
        Ref<RynkPart> broken(RynkEntityFactory::createPart(RynkString("Broken")));
        // No body has this tag. The part takes it without complaint, and the error comes up when
        // the save tries to transmit it.
        const int stale = 0x7ffffff;
        broken->addKernelBody(stale);
        both->addChild(broken.get());
        std::string error;
        EXPECT_FALSE(RynkFile::write(both.get(), dir.path(), "both.ryn", RynkFile::WriteOptions(), error));
        EXPECT_NE(error.find("could not transmit"), std::string::npos) << error;
        // Counts the directory's entries, so a partial both.ryn or a temporary file would raise
        // the number above 1.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "only big.ryn";
        GK_ENTITY_delete(body);
    }
    RynkEntityFactory::fini();
}
