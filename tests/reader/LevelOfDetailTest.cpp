/*
 * Checks what the reader makes of a part's shapes, primitive sets, wireframe and B-rep at their
 * levels of detail: references into the source file, kernel bodies or generated meshes, as the
 * options decide. The first tests call single conversions, the later ones send a part parsed from
 * text through ConvertPartRepresentations and compare the resulting list. Tests that look into
 * kernel bodies start a kernel session first. Warnings and keep-alive entries are global state,
 * which the Reader helper clears when it is built and when it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/EntityKeepAliveList.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "gelmorite/gk.h"
#include "messages/LoggingSetup.h"
#include "messages/MessageHandler.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkShape.h"
#include "ryntk/RynkTextForm.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// Global because the warning callback is a plain function with no place for a context. A test that
// runs two conversions on one Reader must clear it in between to tell their warnings apart.
std::vector<std::string> g_warnings;
void Warned(const char* text)
{
    g_warnings.push_back(text);
}

// A reader over the options given ("KEY=VALUE" entries), warnings caught.
struct Reader
{
    varnel_api::Configuration config;
    // Declared before the reader, which works on a pointer to this list, so the list is destroyed
    // after it. Building the list again later changes what the existing reader does.
    ConfigOptionList options;
    std::unique_ptr<RYNReaderInternal> reader;

    explicit Reader(std::initializer_list<std::pair<const char*, const char*>> entries = {})
    {
        for (const auto& [key, value] : entries)
            config.Set(String(key), String(value));
        // Entries reach the reader through this call; a value set in config afterwards has no
        // effect until the list is built again.
        BuildConfigOptions(options, &config);
        reader = std::make_unique<RYNReaderInternal>(&options, nullptr);
        // The part name that appears in the locations, as in "part[@name='P']", and in error
        // texts.
        reader->CurrentNodeName = String("P");
        varnel_api::Configuration quiet;
        SetupMessageHandler(&quiet);
        GetMessageHandler()->SetWarningCallback(Warned);
        // Cleared last, so that a warning given during the set-up is not counted as one of the
        // test's.
        g_warnings.clear();
    }
    // Empties the global keep-alive list, or the entries of one case would be counted in the next.
    // The loop takes the first element each time and relies on ReleaseEntity to remove it from the
    // list.
    ~Reader()
    {
        while (!EntityKeepAliveList.IsEmpty())
            ReleaseEntity(EntityKeepAliveList[0]);
    }
};

// Two parallel arrays, as the conversions take them: indices[i] is the file index of items[i]. The
// destructor gives back the references from creation; entries in the keep-alive list are released
// separately by the Reader.
template <typename T> struct Items
{
    Array<T*> items;
    Array<int> indices;
    ~Items()
    {
        for (T* item : items)
            item->unref();
    }
};

// One of each shape kind, at the file indices 3, 5, 7, 9.
void FillShapes(Items<RynkShape>& shapes)
{
    const float xyz[6] = {0, 0, 0, 1, 1, 1};
    // Starting at 3 in steps of 2 keeps the file index different from the array position, so a
    // location built from the position would fail the comparison.
    int index = 3;
    for (int type : {21, 22, 23, 24})
    {
        RynkShape* shape = rynkCreateShape(type);
        shape->addPrimitive(xyz, 2);
        shapes.items.Append(shape);
        shapes.indices.Append(index);
        index += 2;
    }
}

void FillPrims(Items<RynkPrim>& sets)
{
    for (int type : {56, 58, 59, 60, 61})
    {
        sets.items.Append(rynkCreatePrim(type));
        // The count is taken before the append, so the sets get the indices 0 to 4, equal to their
        // positions.
        sets.indices.Append(static_cast<int>(sets.indices.Count()));
    }
}

std::string Location(varnel60::CompoundRep* compound)
{
    String text;
    compound->GetExternalRefURI(text);
    return text.ToUTF8();
}

// The compound representations as "name@location tail".
std::vector<std::string> Contents(varnel60::Representation* representation)
{
    std::vector<std::string> out;
    // A missing representation gives an empty list, so a case can expect {} when the level makes
    // nothing.
    if (!representation)
        return out;
    for (std::size_t i = 0; i < representation->NumberOfCompoundReps(); ++i)
    {
        varnel60::CompoundRep* compound = representation->GetCompoundRep(i);
        const std::string location = Location(compound);
        const std::size_t lod = location.find("/lod");
        // Keeps the tail from "/lod" on, for example
        // "RynkPointSet/lod[@index='0']/index[@index='5'])". A compound whose location names no
        // level is shown by its name alone.
        out.push_back(compound->GetName().ToUTF8() + (lod == std::string::npos ? "" : location.substr(lod)));
    }
    return out;
}
} // namespace

TEST(LevelOfDetail, OptionListsDecideWhatEachLevelHolds)
{
    const std::string tri = "RynkTriStripSet", point = "RynkPointSet", line = "RynkLineStripSet",
                      poly = "RynkPolygonSet";
    // Builds one expected line; the closing parenthesis ends the "#VARNEL(" that opens the full
    // location.
    auto at = [](const std::string& name, int level, int index)
    {
        return name + "/lod[@index='" + std::to_string(level) + "']/index[@index='" + std::to_string(index) + "'])";
    };
    // In the order in which FillPrims creates the sets, since warnings are compared in sequence.
    const std::string kindWarnings[] = {"Not Implemented Conversion from RynkBoxSet",
                                        "Not Implemented Conversion from RynkCylinderSet",
                                        "Not Implemented Conversion from RynkPyramidSet",
                                        "Not Implemented Conversion from RynkSphereSet",
                                        "Not Implemented Conversion from RynkTriPrismSet"};
    std::vector<std::string> primWarnings;
    // A set that cannot be converted warns twice, first for its kind and then for RynkPrim, so the
    // five sets give ten warnings.
    for (const std::string& w : kindWarnings)
        primWarnings.insert(primWarnings.end(), {w, "Not Implemented Conversion from RynkPrim"});
    // The point set is missing here because it is the one shape kind that does get converted.
    const std::vector<std::string> triLinePoly = {"Not Implemented Conversion from RynkTriStripSet",
                                                   "Not Implemented Conversion from RynkLineStripSet",
                                                   "Not Implemented Conversion from RynkPolygonSet"};
    const std::vector<std::string> allFour = {at(tri, 0, 3), at(point, 0, 5), at(line, 0, 7), at(poly, 0, 9)};
    // One pair of option lists with what level "level" must then hold; prims is the number of
    // primitive sets left. POLY stands for the four shape kinds together, so "POLY,BOXSET" keeps
    // all four shapes and one of the five sets. As a conversion, POLY leaves the point set alone,
    // while POINTSET or ALL at level 0 takes it out of the list. CYLINDERSET keeps all five sets
    // and adds just the two warnings of the cylinder.
    struct Case
    {
        const char* include; // null: the default
        const char* convert;
        int level;
        std::vector<std::string> shapes;
        std::size_t prims;
        std::vector<std::string> shapeWarnings, primWarnings;
    } cases[] = {
        {nullptr, nullptr, 1, {at(tri, 1, 3), at(point, 1, 5), at(line, 1, 7), at(poly, 1, 9)}, 5, {}, {}},
        {"TRISTRIPSET", nullptr, 0, {at(tri, 0, 3)}, 0, {}, {}},
        {"POLY,BOXSET", nullptr, 0, allFour, 1, {}, {}},
        // A level whose items are all filtered out makes no representation.
        {"TRIPRISMSET", nullptr, 0, {}, 1, {}, {}},
        {"BREP", nullptr, 0, {}, 0, {}, {}},
        // Point sets become kernel bodies at level 0 only; elsewhere they stay.
        {nullptr, "POINTSET", 0, {at(tri, 0, 3), at(line, 0, 7), at(poly, 0, 9)}, 5, {}, {}},
        {nullptr, "POINTSET", 2, {at(tri, 2, 3), at(point, 2, 5), at(line, 2, 7), at(poly, 2, 9)}, 5, {}, {}},
        // What is not built warns and stays a reference.
        {nullptr, "ALL", 0, {at(tri, 0, 3), at(line, 0, 7), at(poly, 0, 9)}, 5, triLinePoly, primWarnings},
        {nullptr, "POLY", 0, allFour, 5, triLinePoly, {}},
        {nullptr, "CYLINDERSET", 0, allFour, 5, {}, {kindWarnings[1], "Not Implemented Conversion from RynkPrim"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.include ? c.include : "(default)") + " / " + (c.convert ? c.convert : "(default)"));
        Reader r;
        if (c.include)
            r.config.Set(String("adapters/RYN/import/IncludeRepresentations"), String(c.include));
        if (c.convert)
            r.config.Set(String("adapters/RYN/import/ConvertRepresentations"), String(c.convert));
        // The reader was built with the default options; this second build is what makes the two
        // lists above take effect.
        BuildConfigOptions(r.options, &r.config);
        Items<RynkShape> shapes;
        FillShapes(shapes);
        Items<RynkPrim> sets;
        FillPrims(sets);
        Result out;
        // Both must start as null: when the filter leaves nothing, that is still their value after
        // the call.
        varnel60::Representation* shapeRep = nullptr;
        varnel60::Representation* primRep = nullptr;
        EXPECT_TRUE(r.reader->ConvertShapes(out, c.level, shapes.items, shapes.indices, shapeRep).Ok());
        EXPECT_EQ(g_warnings, c.shapeWarnings);
        // Without this the warnings of the shapes would be compared again as part of the primitive
        // sets' warnings.
        g_warnings.clear();
        EXPECT_TRUE(r.reader->ConvertPrimSets(out, c.level, sets.items, sets.indices, primRep).Ok());
        EXPECT_EQ(g_warnings, c.primWarnings);
        // The conversions hand the representations to the caller. Owned here, they are deleted at
        // the end of the case even if an assertion below leaves early.
        std::unique_ptr<varnel60::Representation> ownShapes(shapeRep), ownPrims(primRep);
        EXPECT_EQ(Contents(shapeRep), c.shapes);
        if (shapeRep)
        {
            EXPECT_EQ(shapeRep->GetName(), String::Format("RynkShape - LOD %d", c.level));
            EXPECT_EQ(shapeRep->GetFormat(), varnel60::eRepresentationFormatTypeRYN);
        }
        // Has to stop the test on a mismatch, because c.prims - 1 is used as an index below.
        ASSERT_EQ(primRep ? primRep->NumberOfCompoundReps() : 0, c.prims);
        if (primRep)
        {
            EXPECT_EQ(primRep->GetName(), String::Format("RynkPrim - LOD %d", c.level));
            // The set keeps the index it has in its level (the tri-prism set is the fifth).
            const std::string last = Location(primRep->GetCompoundRep(c.prims - 1));
            // With "POLY,BOXSET" the box set at index 0 is the one left. In the other cases the
            // last one is the tri-prism set, which keeps index 4 even when TRIPRISMSET has
            // filtered out the four before it.
            const int index = c.include && std::string(c.include) == "POLY,BOXSET" ? 0 : 4;
            EXPECT_EQ(last.substr(last.find("/lod")), at("", c.level, index));
            // The type must follow the "#VARNEL(RYN/" prefix directly, at position 12.
            EXPECT_EQ(last.find("type[@name='PRIM']"), std::string("#VARNEL(RYN/").size()) << last;
        }
        // One keep-alive element per handle.
        EXPECT_EQ(EntityKeepAliveList.Count(), c.shapes.size() + c.prims);
    }
}

TEST(LevelOfDetail, WireframeStaysAReferenceAlsoWhenItsConversionIsAsked)
{
    // Both settings must give the same reference; the one difference is the warning for WREP.
    for (const char* convert : {"NONE", "WREP"})
    {
        SCOPED_TRACE(convert);
        Reader r({{"adapters/RYN/import/ConvertRepresentations", convert}});
        auto* wireframe = new RynkWireframe;
        varnel60::Representation* made = nullptr;
        Result out;
        EXPECT_TRUE(r.reader->ConvertWireframe(out, wireframe, made).Ok());
        std::unique_ptr<varnel60::Representation> own(made);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetName(), String("RynkWrep"));
        String location;
        made->GetExternalRefURI(location);
        // The location ends at the part, with no level or index segment as the shapes have.
        EXPECT_EQ(location, String("#VARNEL(RYN/type[@name='WREP']/part[@name='P'])"));
        ASSERT_EQ(made->NumberOfHandles(), 1u);
        // The handle carries the wireframe itself, not a copy.
        EXPECT_EQ(made->GetHandle(0).GetPointer(), static_cast<void*>(wireframe));
        EXPECT_EQ(g_warnings, std::string(convert) == "WREP"
                                  ? std::vector<std::string>{"Not Implemented Conversion from RynkWrep to DOV"}
                                  : std::vector<std::string>{});
        // Drops the test's own reference; the entry in the keep-alive list stays until the Reader
        // is destroyed.
        wireframe->unref();
        EXPECT_EQ(EntityKeepAliveList.Count(), 1u);
    }
}

TEST(LevelOfDetail, PointBodiesTakeTheFiniteVerticesInOrderScaledToMetres)
{
    // Bodies can be made and asked only while a kernel session runs, so it is started before the
    // conversion.
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
    Reader r;
    r.reader->CurrentUnits = RynkUnitsMillimeters;
    RynkShape* shape = rynkCreateShape(RynkTypeId::PointSet);
    // Five points, of which the first of this primitive and the second of the next are not finite.
    // Left are (1000, 2000, 3000), (4000, 5000, 6000) and (7000, 8000, 9000), in that order.
    const float first[6] = {NAN, 0, 0, 1000, 2000, 3000};
    const float second[9] = {4000, 5000, 6000, 0, INFINITY, 0, 7000, 8000, 9000};
    shape->addPrimitive(first, 2);
    shape->addPrimitive(second, 3);
    Result out;
    int body = 0;
    // 2 is the number of primitives to read, 4 the index by which the error texts name the point
    // set.
    r.reader->MakePointBody(out, shape, 2, 4, body);
    // The shape can go before the checks: they read the kernel body and the errors, not the shape.
    shape->unref();
    ASSERT_NE(body, 0);
    // Two errors of severity 2 that name the part, the point set and the primitive; the result stays Ok.
    EXPECT_TRUE(out.Ok());
    ASSERT_EQ(out.NumberOfErrors(), 2u);
    EXPECT_EQ(out.GetError(0).severity, 2);
    // Points and primitives are numbered from 0, so this is the infinite y in the second point of
    // the second array.
    EXPECT_EQ(out.GetError(1).text,
              String("Point 1 of primitive 1 of point set 4 of part \"P\" has a coordinate that is not finite: it is "
                     "left out"));
    int type = 0, vertices = 0, geoms = 0;
    gk_tag_t *vertexTags = nullptr, *geomTags = nullptr;
    GK_BODY_ask_type(body, &type);
    EXPECT_EQ(type, GK_BODY_TYPE_point);
    ASSERT_EQ(GK_BODY_ask_vertices(body, &vertices, &vertexTags), GK_OK);
    ASSERT_EQ(GK_PART_ask_geoms(body, &geoms, &geomTags), GK_OK);
    // The first finite point becomes the body's vertex; the other two are attached to the body as
    // loose point geometry.
    ASSERT_EQ(vertices, 1);
    ASSERT_EQ(geoms, 2);
    gk_tag_t point = 0;
    gk_vector_t at{};
    GK_VERTEX_ask_point(vertexTags[0], &point);
    GK_POINT_ask(point, &at);
    // Millimetres become metres: 1000 gives 1.0 here, and the y of 8000 in the last point gives
    // 8.0 below.
    EXPECT_EQ(at.coord[0], 1.0);
    EXPECT_EQ(at.coord[2], 3.0);
    GK_POINT_ask(geomTags[1], &at);
    EXPECT_EQ(at.coord[1], 8.0);
    // The kernel allocated both arrays, so they go back through its own free function.
    GK_MEMORY_free(vertexTags);
    GK_MEMORY_free(geomTags);
    GK_ENTITY_delete(body);
}

TEST(LevelOfDetail, TopologyMeshesComeFromTheBrepOnlyWhenAsked)
{
    RynkPart* part = RynkEntityFactory::createPart(RynkString("P"));
    auto* brep = new RynkBrep;
    const double lower[3] = {0, 0, 0}, upper[3] = {1, 1, 1};
    // The bounding box is what the mesh is made from here; a later test shows that a B-rep without
    // one gives none.
    brep->setBoundingBox(lower, upper);
    part->setBrep(brep);
    // The part keeps the B-rep alive from here on.
    brep->unref();
    for (const char* generate : {"FALSE", "TRUE"})
    {
        SCOPED_TRACE(generate);
        Reader r({{"adapters/RYN/import/GenerateTopomesh", generate}});
        RynkEntityList* mesh = nullptr;
        Result out;
        // Without tessellation levels the defaults serve any level asked.
        EXPECT_TRUE(r.reader->GenerateTopomesh(out, part, mesh, 7).Ok());
        // With the option off the call still succeeds and leaves the pointer null.
        EXPECT_EQ(mesh != nullptr, std::string(generate) == "TRUE");
        if (mesh)
        {
            EXPECT_EQ(mesh->count(), 1);
            // The list belongs to the caller, who has to release it.
            mesh->unref();
        }
    }
    part->unref();
}

namespace
{
// Parses the text form into a hierarchy whose root must be a part, as the cast does not check it.
// On a parse error the test fails with the parser's message but runs on. The caller releases the
// part with unref.
RynkPart* MakePart(const std::string& text)
{
    std::istringstream in(text);
    std::string error;
    RynkHierarchy* made = RynkTextForm::make(in, error);
    EXPECT_TRUE(made) << error;
    return static_cast<RynkPart*>(made);
}

// The part's representations as "name[compound name@lod/index ...]", in order; the ring checked.
std::vector<std::string> Representations(Reader& r, RynkPart* part, Result& out)
{
    r.reader->SourceNodeMap.Add(part, part);
    Array<varnel60::Representation*> reps;
    r.reader->ConvertPartRepresentations(out, part, reps);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < reps.Count(); ++i)
    {
        std::string line = reps[i]->GetName().ToUTF8() + "[";
        for (std::size_t k = 0; k < reps[i]->NumberOfCompoundReps(); ++k)
        {
            varnel60::CompoundRep* compound = reps[i]->GetCompoundRep(k);
            const std::string location = Location(compound);
            const std::size_t index = location.find("/index[@index='");
            // 15 is the length of "/index[@index='", so the number up to the next quote is cut
            // out: "/index[@index='1']" gives "@1". A compound without that segment shows its bare
            // name, which is how a generated mesh is told from a kept shape.
            line += (k ? " " : "") + compound->GetName().ToUTF8() +
                    (index == std::string::npos ? "" : "@" + location.substr(index + 15, location.find('\'', index + 15) - index - 15));
        }
        lines.push_back(line + "]");
        if (reps.Count() > 1)
        {
            // Equivalent representations form a ring: of three, the first refers to the second,
            // the second to the third and the third back to the first. A single one is not
            // checked.
            EXPECT_EQ(reps[i]->ResolveEquivalentRef(), reps[(i + 1) % reps.Count()]) << line;
        }
    }
    // Deleted after the loop, because the ring check of one entry looks at the next one.
    for (varnel60::Representation* rep : reps)
        delete rep;
    return lines;
}

// Entries without "level=" belong to level 0. Indices count within a level and start again at 0,
// so the linestrip is index 0 of level 1 although two shapes come before it.
const char* const kPart = R"(part "P"
  wireframe 0,0,0,1,0,0
  primset box 1,2,3
  primset triprism level=1
  shape tristrip 0,0,0,1,0,0,0,1,0
  shape point 1,2,3 4,5,6
  shape linestrip level=1 0,0,0,1,1,1
)";
} // namespace

TEST(LevelOfDetail, PartRepresentationsComeInTheirOrder)
{
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
    // The order is wireframe, primitive sets by level, kernel bodies, shapes by level. ALL gives
    // the same list as POINTSET, since the other kinds are not built and stay references.
    struct Case
    {
        const char* convert;
        std::vector<std::string> expected;
    } cases[] = {
        {"NONE",
         {"RynkWrep[]", "RynkPrim - LOD 0[@0]", "RynkPrim - LOD 1[@0]",
          "RynkShape - LOD 0[RynkTriStripSet@0 RynkPointSet@1]", "RynkShape - LOD 1[RynkLineStripSet@0]"}},
        // The point set of level 0 becomes a body of "DOVBrep", which comes before the shape levels.
        {"POINTSET",
         {"RynkWrep[]", "RynkPrim - LOD 0[@0]", "RynkPrim - LOD 1[@0]", "DOVBrep[]",
          "RynkShape - LOD 0[RynkTriStripSet@0]", "RynkShape - LOD 1[RynkLineStripSet@0]"}},
        {"ALL",
         {"RynkWrep[]", "RynkPrim - LOD 0[@0]", "RynkPrim - LOD 1[@0]", "DOVBrep[]",
          "RynkShape - LOD 0[RynkTriStripSet@0]", "RynkShape - LOD 1[RynkLineStripSet@0]"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.convert);
        Reader r({{"adapters/RYN/import/ConvertRepresentations", c.convert}});
        RynkPart* part = MakePart(kPart);
        Result out;
        EXPECT_EQ(Representations(r, part, out), c.expected);
        EXPECT_TRUE(out.Ok());
        part->unref();
    }
}

TEST(LevelOfDetail, TopologyMeshesStandForTheTriStripSetsOfOldData)
{
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
    const std::string shapes = "  shape tristrip 0,0,0,1,0,0,0,1,0\n  shape point 1,2,3\n";
    const std::string brep = "  brep box=0,0,0,1,1,1\n  region\n  shell 1\n";
    const std::string kept = "RynkShape - LOD 0[RynkTriStripSet@0 RynkPointSet@1]";
    // The mesh takes the place of the tri-strip set and has no index in the file; the point set
    // beside it stays and keeps index 1.
    const std::string meshed = "RynkShape - LOD 0[RynkTriStripSet RynkPointSet@1]";
    // The mesh is used when the data is earlier than 9,0 and has a B-rep with a box or a solid
    // body, or when the B-rep is itself converted. Both version numbers count: 9,-1 is earlier
    // than 9,0.
    struct Case
    {
        const char* name;
        std::string part;
        const char* convert;
        std::string expected; // the last representation
    } cases[] = {
        {"current data, B-rep asks nothing", "part \"P\"\n  version 9,0\n" + brep + shapes, "NONE", kept},
        {"earlier data with a B-rep", "part \"P\"\n  version 8,0\n" + brep + shapes, "NONE", meshed},
        {"second number below 0", "part \"P\"\n  version 9,-1\n" + brep + shapes, "NONE", meshed},
        {"current data, converted B-rep with faces", "part \"P\"\n" + brep + shapes, "BREP", meshed},
        {"earlier data without B-rep or bodies", "part \"P\"\n  version 8,0\n" + shapes, "NONE", kept},
        {"earlier data with a solid body", "part \"P\"\n  version 8,0\n  body box 0,0,0,1,1,1\n" + shapes,
         "NONE", meshed},
        // Without a box the B-rep gives no mesh: the level keeps its shapes.
        {"earlier data, B-rep without a box", "part \"P\"\n  version 8,0\n  region\n  shell 1\n" + shapes, "NONE",
         kept},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Mesh generation is on in all cases, so the differences come from the part's data and the
        // conversion list.
        Reader r({{"adapters/RYN/import/GenerateTopomesh", "TRUE"}, {"adapters/RYN/import/ConvertRepresentations", c.convert}});
        RynkPart* part = MakePart(c.part.c_str());
        Result out;
        const std::vector<std::string> reps = Representations(r, part, out);
        ASSERT_FALSE(reps.empty());
        // The shapes of level 0 come last in the order, after any body from the B-rep, so the
        // other entries need no check.
        EXPECT_EQ(reps.back(), c.expected);
        part->unref();
    }
}

// A Read of its own hierarchy lets the toolkit drop a converted point set; a node converted again (here in
// other units) still gets every point, exactly as the set's floats give them.
TEST(LevelOfDetail, APointSetLeftToTheKernelConvertsAgainExactly)
{
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
    RynkShape* shape = rynkCreateShape(RynkTypeId::PointSet);
    // Very small, very large and inexact values, so that a detour through rounded or rescaled
    // coordinates would change at least some of them.
    const float first[6] = {0.1f, 2.5f, -3.3f, 1e-7f, 3e7f, 7.77f};
    const float second[3] = {-0.001f, 12345.678f, 1.0f / 3.0f};
    shape->addPrimitive(first, 2);
    shape->addPrimitive(second, 1);
    // The order matters: the run with 1 leaves the shared shape without primitives, so the run
    // with 0 has to come first.
    for (int own : {0, 1})
    {
        SCOPED_TRACE(own);
        Reader r;
        r.reader->OwnHierarchy = own;
        std::vector<gk_tag_t> bodies;
        for (RynkUnits units : {RynkUnitsMillimeters, RynkUnitsInches})
        {
            r.reader->CurrentUnits = units;
            double f = 0;
            Result ignored;
            r.reader->GetUnitFactor(ignored, units, f);
            // Asked anew in each pass, because a conversion may change the number the set reports.
            int count = 0;
            shape->getNumPrimitives(count);
            varnel60::Representation* main = new varnel60::Representation;
            Result out;
            ASSERT_TRUE(r.reader->ConvertPointSet(out, shape, count, main, 0).Ok());
            ASSERT_EQ(main->NumberOfCompoundReps(), 1u);
            const gk_tag_t body = main->GetCompoundRep(0)->GetHandle(0).GetTag();
            std::vector<double> at;
            int n = 0;
            gk_tag_t* tags = nullptr;
            gk_tag_t point = 0;
            gk_vector_t v{};
            ASSERT_EQ(GK_BODY_ask_vertices(body, &n, &tags), GK_OK);
            GK_VERTEX_ask_point(tags[0], &point);
            // Freed at once, because the next question overwrites the pointer.
            GK_MEMORY_free(tags);
            GK_POINT_ask(point, &v);
            at.insert(at.end(), v.coord, v.coord + 3);
            ASSERT_EQ(GK_PART_ask_geoms(body, &n, &tags), GK_OK);
            for (int i = 0; i < n; ++i)
            {
                GK_POINT_ask(tags[i], &v);
                at.insert(at.end(), v.coord, v.coord + 3);
            }
            GK_MEMORY_free(tags);
            std::vector<double> expected;
            for (float c : first)
                expected.push_back(c * f);
            for (float c : second)
                expected.push_back(c * f);
            // Compared without tolerance. The float is widened to double before it is multiplied,
            // and the body must hold exactly that product: the vertex first, then the two loose
            // points, nine values in all.
            EXPECT_EQ(at, expected);
            // The tag is kept so that both bodies live until the passes in both units are over;
            // deleting main does not replace deleting them.
            bodies.push_back(body);
            delete main;
        }
        for (gk_tag_t body : bodies)
            GK_ENTITY_delete(body);
        // Only a hierarchy of the Read's own gives its points up.
        int left = 0;
        shape->getNumPrimitives(left);
        EXPECT_EQ(left, own ? 0 : 2);
    }
    shape->unref();
}
