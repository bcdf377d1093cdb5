/*
 * Exports kernel bodies through RYNWriter and checks what becomes of them. Solids are stored in
 * parts by their kernel tags, wire edges turn into wires of a brep, and point bodies into point
 * sets, with coordinates scaled from the kernel's metres to the units of the node. The helpers at
 * the top make bodies and hang attributes on their edges; these attributes must be in place before
 * the export, which reads them. The export also leaves traces on the bodies themselves, a scale
 * attribute and materials on faces, so several tests look at the kernel again afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WriterSupport.h"
#include "common/DrawStyleAttribute.h"
#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkShape.h"
#include "support/StructureBuilder.h"

using namespace varnel60;
using structure_test::StructureBuilder;
using varnel_api::Handle;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
const double kPi = 3.14159265358979323846;

// Provides the kernel session and the entity factory. The session is left running for the tests
// that follow, while the factory is set up and shut down around each one.
class KernelBodyExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        double precision = 0;
        // Asking for the precision serves as a probe: its error code tells that no session runs
        // yet, so one is started once and not again.
        if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
        {
            gk_session_start_o_t o{};
            o.version = 1;
            ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
        }
        RynkEntityFactory::init(0, 0, nullptr);
    }
    void TearDown() override { RynkEntityFactory::fini(); }
};

varnel_api::Array<double> Values(std::initializer_list<double> values)
{
    varnel_api::Array<double> out;
    for (double v : values)
        out.Append(v);
    return out;
}

// A cube with one corner at the origin, its size in metres.
gk_tag_t Box(double size = 1)
{
    const double low[3] = {0, 0, 0}, high[3] = {size, size, size};
    gk_tag_t body = 0;
    EXPECT_EQ(GK_TEST_make_box(low, high, &body), GK_OK);
    return body;
}

// A body made of a single point, which the writer treats differently from solids and wires.
gk_tag_t PointBody(double x, double y, double z)
{
    gk_tag_t point = 0, body = 0;
    EXPECT_EQ(GK_POINT_create(x, y, z, &point), GK_OK);
    EXPECT_EQ(GK_POINT_make_minimum_body(point, &body), GK_OK);
    return body;
}

// A wire body of one edge over the curve's interval.
gk_tag_t WireBody(gk_tag_t curve, double low, double high, gk_tag_t* edge = nullptr)
{
    const gk_interval_t interval{{low, high}};
    const gk_curve_make_wire_body_o_t o{3, 1e-6, 1, 0, 0, 1, 1, 23460};
    gk_tag_t body = 0;
    int n = 0;
    gk_tag_t* edges = nullptr;
    int* indices = nullptr;
    EXPECT_EQ(GK_CURVE_make_wire_body_2(1, &curve, &interval, &o, &body, &n, &edges, &indices), GK_OK);
    // The edge has to be read before the arrays, which the kernel allocated, are given back below.
    if (edge && edges)
        *edge = edges[0];
    GK_MEMORY_free(edges);
    GK_MEMORY_free(indices);
    return body;
}

gk_tag_t KernelLine(double x, double y, double z, double dx, double dy, double dz)
{
    gk_line_sf_t sf{{{x, y, z}}, {{dx, dy, dz}}};
    gk_tag_t t = 0;
    EXPECT_EQ(GK_LINE_create(&sf, &t), GK_OK);
    return t;
}

// A circle around the z axis at the origin, with x as its reference direction.
gk_tag_t KernelCircle(double r)
{
    gk_circle_sf_t sf{{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, r};
    gk_tag_t t = 0;
    EXPECT_EQ(GK_CIRCLE_create(&sf, &t), GK_OK);
    return t;
}

// Degree 2, knots 2, 2, 2, 5, 7, 7, 7 (in metres).
gk_tag_t Quadratic()
{
    double vertices[] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0};
    // The multiplicities add up to 3 + 1 + 3 = 7 knots, which is what 4 vertices of degree 2 need:
    // 4 + 2 + 1.
    int mults[] = {3, 1, 3};
    double knots[] = {2, 5, 7};
    gk_bcurve_sf_t sf{};
    sf.degree = 2;
    sf.n_vertices = 4;
    sf.vertex_dim = 3;
    sf.vertices = vertices;
    sf.n_knots = 3;
    sf.knot_mult = mults;
    sf.knots = knots;
    sf.self_intersecting = GK_BCURVE_SELF_INT_unknown;
    gk_tag_t t = 0;
    EXPECT_EQ(GK_BCURVE_create(&sf, &t), GK_OK);
    return t;
}

// Returns the attribute definition of this name and creates it on first use, with a single field
// and for faces and edges. Definitions stay in the session that the tests share, so the lookup
// must come first.
gk_tag_t Definition(const char* name, int fieldType)
{
    gk_tag_t def = 0;
    GK_ATTDEF_find(name, &def);
    if (!def)
    {
        static const int owners[] = {GK_CLASS_face, GK_CLASS_edge};
        const int fields[] = {fieldType};
        gk_attdef_sf_t sf{name, GK_ATTDEF_CLASS_common, 2, owners, 1, fields};
        EXPECT_EQ(GK_ATTDEF_create(&sf, &def), GK_OK);
    }
    return def;
}

// Hangs an integer id on the edge, which the writer passes on as the id of the wire.
void SetId(gk_tag_t edge, int id)
{
    gk_tag_t attrib = 0;
    ASSERT_EQ(GK_ATTRIB_create_empty(edge, Definition("DOV_ENTITY_ID", GK_FIELD_TYPE_int), &attrib), GK_OK);
    GK_ATTRIB_set_ints(attrib, 0, 1, &id);
}

// The definition is looked up but not created here, so it has to exist in the session already. The
// number of values is free, which lets a case pass four of them.
void SetColour(gk_tag_t edge, std::vector<double> rgb)
{
    gk_tag_t def = 0, attrib = 0;
    GK_ATTDEF_find("KVR/VUDI_COLOUR", &def);
    ASSERT_EQ(GK_ATTRIB_create_empty(edge, def, &attrib), GK_OK);
    GK_ATTRIB_set_doubles(attrib, 0, static_cast<int>(rgb.size()), rgb.data());
}

// Field 0 takes the name of the style and field 1 the width; a null width leaves field 1 empty.
void SetStyle(gk_tag_t edge, const char* name, const double* width)
{
    gk_tag_t attrib = 0;
    ASSERT_EQ(GK_ATTRIB_create_empty(edge, rynadapter::GetDrawStyleAttributeDefinition(), &attrib), GK_OK);
    GK_ATTRIB_set_string(attrib, 0, name);
    if (width)
        GK_ATTRIB_set_doubles(attrib, 1, 1, width);
}

// Adds a representation with one compound representation per body, so PART_PER_COMPREP can split
// it body by body. A tag is not checked here, which lets a test pass bad ones.
Representation* DovRepresentation(ProductRevisionView* part, std::vector<gk_tag_t> bodies, const char* name = "Solid")
{
    Representation* rep = part->AddRepresentation();
    rep->SetName(String(name));
    rep->SetFormat(eRepresentationFormatTypeDOV);
    for (gk_tag_t body : bodies)
    {
        CompoundRep* compound = rep->AddCompoundRep();
        compound->SetFormat(eRepresentationFormatTypeDOV);
        compound->AddHandle(Handle::FromTag(body, String("DOV")));
    }
    return rep;
}

// Holds the result of an export and releases the root at the end of the scope. Copying it would
// release the root twice, so Export fills it through a reference.
struct Exported
{
    RynkUnitHierarchy* root = nullptr;
    varnel_api::Result result;
    ~Exported()
    {
        if (root)
            root->unref();
    }
    // Null without a root and also when the root is an assembly, so that callers can assert on it.
    RynkPart* Part() const { return root && root->isOfType(RynkTypeId::Part) ? static_cast<RynkPart*>(root) : nullptr; }
};

void Export(StructureBuilder& b, ProductRevisionView* top, Exported& out,
            std::initializer_list<std::pair<const char*, const char*>> settings = {})
{
    b.Root(top);
    WriterFixture f(settings);
    out.result = f.writer->Export(b.doc.get(), out.root);
}

// Counts instead of looking the property up, so that one written twice is noticed.
int CountProperty(RynkHierarchy* node, const char* key)
{
    int count = 0, n = 0;
    node->numProps(n);
    for (int i = 0; i < n; ++i)
    {
        RynkString name;
        RynkProperty* property = nullptr;
        if (node->getProp(i, name, property) && std::u16string(name.units()) == RynkString(key).units())
            ++count;
    }
    return count;
}

// Gathers the values of all scale attributes on the body, so a second attribute left on it shows
// up as an extra value.
std::vector<double> ScaleValues(gk_tag_t body)
{
    gk_tag_t def = 0;
    GK_ATTDEF_find("RYN_DOV_SCALE", &def);
    int n = 0;
    gk_tag_t* attribs = nullptr;
    GK_ENTITY_ask_attribs(body, def, &n, &attribs);
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
    {
        int count = 0;
        double* v = nullptr;
        GK_ATTRIB_ask_doubles(attribs[i], 0, &count, &v);
        values.insert(values.end(), v, v + count);
        // Each array of values is a separate kernel allocation, apart from the list of attributes
        // freed after the loop.
        GK_MEMORY_free(v);
    }
    GK_MEMORY_free(attribs);
    return values;
}
} // namespace

// The authoring mode decides where the solids go. Two representations of two solids each give one
// part with four bodies, or an assembly of two parts with two bodies each. One representation with
// two compound representations gives two parts with one body each. The mark is counted on the root
// as well as on each part below it.
TEST_F(KernelBodyExport, BodiesGoIntoThePartOrSubNodePartsWithOneDOVBrepMarkEach)
{
    struct Case
    {
        const char* mode;
        bool assembly;
        int reps;          // representations, each of two solids
        int subNodeParts;  // made below an assembly
    } cases[] = {
        {"SINGLE_PART", false, 2, 0},
        {"PART_PER_REP", true, 2, 2},
        {"PART_PER_COMPREP", true, 1, 2}, // one sub-node part per compound representation
    };
    for (const Case& c : cases)
    {
        StructureBuilder b;
        ProductRevisionView* part = b.Part("Block", b.LengthUnit("milli"));
        std::vector<gk_tag_t> bodies;
        for (int r = 0; r < c.reps; ++r)
        {
            bodies.push_back(Box());
            bodies.push_back(Box(2));
            // The bodies are kept in the order they were added, since the stored tags are later
            // compared with this list one by one.
            DovRepresentation(part, {bodies[bodies.size() - 2], bodies.back()}, r ? "Second" : "First");
        }
        Representation* other = part->AddRepresentation(); // a format nothing converts
        other->SetName(String("Facets"));
        Exported e;
        Export(b, part, e, {{"adapters/RYN/export/PartAuthoringMode", c.mode}});
        ASSERT_TRUE(e.result.Ok()) << c.mode;
        ASSERT_TRUE(e.root) << c.mode;
        EXPECT_EQ(CountProperty(e.root, "RYN_PROP_ORIGINATING_BREPTYPE"), 1) << c.mode;
        std::vector<int> stored;
        // Appends the tags of one part to the list, so a single part and a row of sub-node parts
        // can be compared in the same way.
        const auto take = [&stored](RynkPart* p)
        {
            const int* tags = nullptr;
            int n = 0;
            p->getKernelBodies(tags, n);
            stored.insert(stored.end(), tags, tags + n);
        };
        if (!c.assembly)
        {
            ASSERT_TRUE(e.Part());
            take(e.Part());
        }
        else
        {
            int children = 0;
            e.root->numChildren(children);
            // The representation without a format must not add a child here.
            ASSERT_EQ(children, c.subNodeParts) << c.mode;
            for (int i = 0; i < children; ++i)
            {
                RynkHierarchy* child = nullptr;
                e.root->getChild(i, child);
                ASSERT_TRUE(child->isOfType(RynkTypeId::Part));
                EXPECT_EQ(CountProperty(child, "RYN_PROP_ORIGINATING_BREPTYPE"), 1) << c.mode << " " << i;
                take(static_cast<RynkPart*>(child));
            }
        }
        EXPECT_EQ(stored, std::vector<int>(bodies.begin(), bodies.end())) << c.mode;
        // The part is in millimetres, so each body carries the length of one unit in metres,
        // 0.001.
        for (gk_tag_t body : bodies)
            EXPECT_EQ(ScaleValues(body), std::vector<double>{0.001}) << c.mode;
    }
}

// Each case is one edge with its own curve, id, colour and style. The line gives degree 1 with two
// points. The half circle gives five points of degree 2 in four dimensions, the fourth being the
// weight. The b-curve is cut to 3 to 6, which keeps its inner knot 5 and so needs four points
// again.
TEST_F(KernelBodyExport, WireEdgesBecomeWiresWithTheirCurvesIdsColoursAndStyles)
{
    const double width = 0.35;
    struct Case
    {
        const char* what;
        gk_tag_t curve;
        double low, high;
        int id;
        // Three values make a material; the four of the last case make none.
        std::vector<double> colour; // empty: none
        const char* style;          // null: none
        const double* width;
        int degree, points, dimension;
        // The style number follows the name: "dashed" gives 1, and "wavy" falls to 0. With a width
        // the weight is 4; without one the weight is 0 and the width -1.
        int expectedStyle, expectedWeight;
        float expectedWidth;
        bool material;
    } cases[] = {
        {"line", KernelLine(0, 0, 0, 1, 0, 0), 0, 2, 7, {1, 0, 0.5}, "invisble", &width, 1, 2, 3, 7, 4, 0.35f, true},
        {"circle", KernelCircle(1), 0, kPi, -1, {}, "dashed", nullptr, 2, 5, 4, 1, 0, -1.0f, false},
        {"b-curve part", Quadratic(), 3, 6, 12, {0.1, 0.2, 0.3, 0.4}, "wavy", &width, 2, 4, 3, 0, 4, 0.35f, false},
    };
    for (const Case& c : cases)
    {
        gk_tag_t edge = 0;
        const gk_tag_t body = WireBody(c.curve, c.low, c.high, &edge);
        if (c.id != -1)
            SetId(edge, c.id);
        if (!c.colour.empty())
            SetColour(edge, c.colour);
        if (c.style)
            SetStyle(edge, c.style, c.width);
        StructureBuilder b;
        ProductRevisionView* part = b.Part("Wires", b.LengthUnit("milli"));
        DovRepresentation(part, {body});
        Exported e;
        Export(b, part, e);
        ASSERT_TRUE(e.Part()) << c.what;
        RynkBrep* brep = nullptr;
        ASSERT_EQ(e.Part()->getBrep(brep), 1) << c.what;
        ASSERT_EQ(brep->numEntities(RynkTypeId::Wire), 1) << c.what;
        RynkWire* wire = nullptr;
        brep->getWire(wire, 0);
        // A start value that no case uses as its id, so an untouched output would not pass for a
        // real one.
        int id = -2;
        EXPECT_EQ(wire->getId(id), c.id == -1 ? 0 : 1) << c.what;
        if (c.id != -1)
        {
            EXPECT_EQ(id, c.id);
        }
        int degree = 0, count = 0, knotCount = 0, dimension = 0;
        const double *knots = nullptr, *points = nullptr;
        ASSERT_EQ(wire->getCurveData(degree, count, knots, knotCount, points, dimension), 1) << c.what;
        EXPECT_EQ(degree, c.degree) << c.what;
        EXPECT_EQ(count, c.points) << c.what;
        EXPECT_EQ(dimension, c.dimension) << c.what;
        // Whatever part of the curve the edge covers, the knots of the wire run from 0 to 1.
        EXPECT_EQ(knots[0], 0.0);
        EXPECT_EQ(knots[knotCount - 1], 1.0);
        // The curve runs from the edge's start to its end, in millimetres.
        gk_vector_t start{}, end{};
        GK_CURVE_eval(c.curve, c.low, &start);
        GK_CURVE_eval(c.curve, c.high, &end);
        // In four dimensions the points are stored multiplied by their weight, so the first and
        // last one are divided by it before they are compared with the curve.
        const double w0 = dimension == 4 ? points[3] : 1.0, w1 = dimension == 4 ? points[(count - 1) * 4 + 3] : 1.0;
        for (int k = 0; k < 3; ++k)
        {
            // The kernel evaluates in metres and the part is in millimetres, hence the 1000.
            EXPECT_NEAR(points[k] / w0, start.coord[k] * 1000, 1e-9) << c.what;
            EXPECT_NEAR(points[(count - 1) * dimension + k] / w1, end.coord[k] * 1000, 1e-9) << c.what;
        }
        int style = -1, weight = -1;
        float w = 0;
        // The return value tells whether the wire has a style at all, and the outputs mean
        // something only then.
        EXPECT_EQ(wire->getLineStyle(style, weight, w), c.style ? 1 : 0) << c.what;
        if (c.style)
        {
            EXPECT_EQ(style, c.expectedStyle) << c.what;
            EXPECT_EQ(weight, c.expectedWeight) << c.what;
            EXPECT_EQ(w, c.expectedWidth) << c.what;
        }
        RynkMaterial* material = nullptr;
        EXPECT_EQ(wire->getMaterial(material), c.material ? 1 : 0) << c.what;
        if (c.material)
        {
            // The diffuse colour is the edge's 1, 0, 0.5. The other channels are not plain copies
            // of it: specular red is 0.75 where the colour has 1, and ambient green is 0.2 where
            // it has 0.
            EXPECT_EQ(material->channel(RynkMaterial::Diffuse)[0], 1.0f);
            EXPECT_EQ(material->channel(RynkMaterial::Diffuse)[2], 0.5f);
            EXPECT_EQ(material->channel(RynkMaterial::Specular)[0], 0.75f);
            EXPECT_EQ(material->channel(RynkMaterial::Ambient)[1], 0.2f);
            float shininess = 0;
            material->getShininess(shininess);
            EXPECT_EQ(shininess, 15.000064f);
        }
    }
}

// Uses the whole curve, so knots and points can be compared exactly, in two units. The same part
// also holds a point body, which must be scaled by the same factor.
TEST_F(KernelBodyExport, KnotsAreNormalisedAndPointsScaledToTheNodesUnits)
{
    struct Case
    {
        const char* unit;
        // Units per metre: 1000 millimetres, or 1 / 0.0254 inches.
        double factor;
    } cases[] = {{"milli", 1000.0}, {"inches", 39.37007874015748}};
    for (const Case& c : cases)
    {
        const gk_tag_t wire = WireBody(Quadratic(), 2, 7);
        const gk_tag_t point = PointBody(0.5, -0.25, 2);
        StructureBuilder b;
        ProductRevisionView* part = b.Part("P", b.LengthUnit(c.unit));
        DovRepresentation(part, {wire, point});
        Exported e;
        Export(b, part, e);
        ASSERT_TRUE(e.Part()) << c.unit;
        RynkBrep* brep = nullptr;
        ASSERT_EQ(e.Part()->getBrep(brep), 1);
        RynkWire* w = nullptr;
        brep->getWire(w, 0);
        int degree = 0, count = 0, knotCount = 0, dimension = 0;
        const double *knots = nullptr, *points = nullptr;
        ASSERT_EQ(w->getCurveData(degree, count, knots, knotCount, points, dimension), 1);
        // The range 2 to 7 is mapped to 0 to 1, so the inner knot becomes (5 - 2) / (7 - 2) = 0.6
        // while the multiple knots at the ends stay multiple.
        EXPECT_EQ(std::vector<double>(knots, knots + knotCount), (std::vector<double>{0, 0, 0, 0.6, 1, 1, 1}));
        // Four points of three coordinates each. The last vertex (3, 1, 0) becomes (3000, 1000, 0)
        // in millimetres.
        EXPECT_EQ(std::vector<double>(points, points + 12),
                  (std::vector<double>{0, 0, 0, c.factor, c.factor, 0, 2 * c.factor, 0, 0, 3 * c.factor, c.factor, 0}));
        // The point body arrives as a shape of the part and not as an entity of its brep.
        RynkShape* shape = nullptr;
        ASSERT_EQ(e.Part()->getShape(0, 0, shape), 1) << c.unit;
        ASSERT_TRUE(shape->isOfType(RynkTypeId::PointSet));
        const float* xyz = nullptr;
        int n = 0;
        ASSERT_EQ(shape->getVertexData(0, xyz, n), 1);
        ASSERT_EQ(n, 1);
        // Shapes hold floats, so the expected value is rounded to float in the same way before an
        // exact comparison.
        EXPECT_EQ(xyz[0], static_cast<float>(0.5 * c.factor));
        EXPECT_EQ(xyz[1], static_cast<float>(-0.25 * c.factor));
        EXPECT_EQ(xyz[2], static_cast<float>(2 * c.factor));
        // The attribute holds the inverse of the factor, and wire bodies get it just as solids do.
        EXPECT_EQ(ScaleValues(wire), std::vector<double>{1 / c.factor}) << c.unit;
        EXPECT_EQ(CountProperty(e.root, "RYN_PROP_ORIGINATING_BREPTYPE"), 0) << "no solid, no mark";
    }
}

// The bodies belong to the kernel session and keep their attributes from one export to the next.
// The second export has to replace the scale of the first instead of adding another.
TEST_F(KernelBodyExport, ADocumentExportedTwiceKeepsOneScaleAttributePerBody)
{
    const gk_tag_t body = Box();
    StructureBuilder b;
    ProductRevisionView* part = b.Part("P", b.LengthUnit("milli"));
    DovRepresentation(part, {body});
    b.Root(part);
    for (const char* units : {"MILLIMETERS", "INCHES"})
    {
        // This setting outranks the part's own unit: the part is in millimetres, yet the second
        // run leaves the scale for inches.
        WriterFixture f({{"adapters/RYN/export/Units", units}});
        RynkUnitHierarchy* root = nullptr;
        ASSERT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
        ASSERT_TRUE(root);
        root->unref();
    }
    // One value, from the last run; a leftover of the first would stand here as 0.001.
    EXPECT_EQ(ScaleValues(body), std::vector<double>{0.0254});
}

// Mixes one good body with three handles that must be refused. The export goes on past each of
// them, so the part still gets the good body.
TEST_F(KernelBodyExport, BadBodiesAreNamedOrSkippedAndTheRestStillGoes)
{
    const gk_tag_t good = Box();
    gk_tag_t line = KernelLine(0, 0, 0, 1, 0, 0); // live, but no body
    StructureBuilder b;
    ProductRevisionView* part = b.Part("P");
    // 999999 stands for a tag that names nothing in the session.
    Representation* rep = DovRepresentation(part, {good, 999999, line}, "Mixed");
    // The tag itself is the good one, so if the type were ignored the body would be stored twice
    // and the comparison below would fail.
    rep->GetCompoundRep(0)->AddHandle(Handle::FromTag(good, String("RYN"))); // typed as no kernel body
    Exported e;
    Export(b, part, e);
    ASSERT_TRUE(e.Part());
    const int* tags = nullptr;
    int n = 0;
    e.Part()->getKernelBodies(tags, n);
    EXPECT_EQ(std::vector<int>(tags, tags + n), std::vector<int>{good});
    int named = 0;
    // The message names the representation, so it is matched together with the name "Mixed". Each
    // refused handle gives its own error of severity 2.
    for (const varnel_api::Error& error : e.result.Errors())
        if (error.text.ToUTF8().find("representation \"Mixed\" is no kernel body") != std::string::npos)
        {
            EXPECT_EQ(error.severity, 2);
            ++named;
        }
    EXPECT_EQ(named, 3) << "the missing tag, the line and the handle of another type";
}

// A root part without any representation is reported as having no geometry, and one with a solid
// is not. The report is looked for by its exact text.
TEST_F(KernelBodyExport, ARootPartIsJudgedByItsContent)
{
    struct Case
    {
        const char* what;
        bool withBody;
        bool empty;
    } cases[] = {{"a solid", true, false}, {"no representation", false, true}};
    for (const Case& c : cases)
    {
        StructureBuilder b;
        ProductRevisionView* part = b.Part("P");
        if (c.withBody)
            DovRepresentation(part, {Box()});
        Exported e;
        Export(b, part, e);
        bool reported = false;
        for (const varnel_api::Error& error : e.result.Errors())
            reported = reported || error.text == String("Model does not contain any geometry");
        EXPECT_EQ(reported, c.empty) << c.what;
    }
}

// Each case paints a box through an entity material and reads back from the kernel which faces got
// it. The same run checks the map of mapping geometries, which depends on the same option.
TEST_F(KernelBodyExport, EntityMaterialsAndTexturesGoToTheFacesTheyName)
{
    struct Case
    {
        const char* what;
        const char* option;
        int reference;     // -1: no entity reference, else the face of the box it names
        bool otherClass;   // the material reference names a texture
        std::vector<int> painted; // faces of the box with the material
        bool warned;
    } cases[] = {
        {"whole body", "TRUE", -1, false, {0, 1, 2, 3, 4, 5}, false},
        {"one face", "TRUE", 2, false, {2}, false},
        {"not a material", "TRUE", -1, true, {}, true},
        {"option off", "FALSE", -1, false, {}, false},
    };
    for (const Case& c : cases)
    {
        // A new box for each case, because materials stay on the faces and would be counted again
        // in the next one.
        const gk_tag_t body = Box();
        int n = 0;
        gk_tag_t* faces = nullptr;
        ASSERT_EQ(GK_BODY_ask_faces(body, &n, &faces), GK_OK);
        // Copied so that the kernel's array can be freed at once; the tags are needed again after
        // the export.
        std::vector<gk_tag_t> faceTags(faces, faces + n);
        GK_MEMORY_free(faces);
        StructureBuilder b;
        ProductRevisionView* part = b.Part("P");
        Representation* rep = DovRepresentation(part, {body});
        auto* texture = new Texture();
        texture->SetName(String("Grain"));
        b.doc->AddAttribOwner(texture);
        auto* material = new Material();
        material->SetDiffuse(Values({0.25, 0.5, 1.0}));
        b.doc->AddAttribOwner(material);
        EntityMaterial* entityMaterial = rep->AddEntityMaterial();
        // The reference accepts any object, so a texture can be put where a material belongs. The
        // writer then warns and paints nothing.
        if (c.otherClass)
            entityMaterial->SetMaterialRef(static_cast<varnel_api::Object*>(texture));
        else
            entityMaterial->SetMaterialRef(static_cast<varnel_api::Object*>(material));
        // Without a reference the material is meant for the whole body and reaches all six faces;
        // with one it reaches just the face named.
        if (c.reference >= 0)
            entityMaterial->AddEntityRef()->SetLocationURI(
                Handle::FromTag(faceTags[static_cast<std::size_t>(c.reference)], String("DOV")));
        // Two entity textures of one texture: the first mapping geometry is the texture's.
        MappingGeometry* first = nullptr;
        for (int t = 0; t < 2; ++t)
        {
            EntityTexture* entityTexture = rep->AddEntityTexture();
            entityTexture->SetTextureRef(texture);
            MappingGeometry* mapping = entityTexture->AddMappingGeometry();
            if (!first)
                first = mapping;
        }
        b.Root(part);
        // The writer is created here and not through the Export helper, because its map is read
        // after the export and the helper's writer would be gone by then.
        WriterFixture f({{"adapters/RYN/export/EntityAttributes", c.option}});
        RynkUnitHierarchy* root = nullptr;
        const varnel_api::Result result = f.writer->Export(b.doc.get(), root);
        // The root can go before the faces are checked, since their attributes are looked up by
        // kernel tag and not through the exported tree.
        if (root)
            root->unref();
        std::vector<int> painted;
        for (int i = 0; i < n; ++i)
        {
            int count = 0;
            RynkDOVFace::numAttribs(faceTags[static_cast<std::size_t>(i)], count);
            RynkAttrib* attrib = nullptr;
            // A painted face has exactly one attribute. Two would mean it was painted twice, and
            // the branch below reports that.
            if (count == 1 && RynkDOVFace::getAttrib(faceTags[static_cast<std::size_t>(i)], 0, attrib) == 1)
            {
                EXPECT_EQ(attrib->isOfType(RynkTypeId::Material), 1) << c.what;
                // The middle value of the diffuse colour, 0.5, tells that this is the material
                // from above.
                EXPECT_EQ(static_cast<RynkMaterial*>(attrib)->channel(RynkMaterial::Diffuse)[1], 0.5f) << c.what;
                painted.push_back(i);
            }
            else
                EXPECT_EQ(count, 0) << c.what << " face " << i;
        }
        EXPECT_EQ(painted, c.painted) << c.what;
        bool warned = false;
        // Severity 1 is the warning for a reference to something other than a material.
        for (const varnel_api::Error& error : result.Errors())
            warned = warned || (error.severity == 1 && error.text.ToUTF8().find("which is no material") != std::string::npos);
        EXPECT_EQ(warned, c.warned) << c.what;
        // The map goes by texture name. Both entity textures name "Grain", and the entry must stay
        // with the mapping geometry that came first; with the option off nothing is entered.
        auto& map = f.writer->GetMappingGeometryMap();
        if (c.option == std::string("TRUE"))
        {
            ASSERT_TRUE(map.Contains(String("Grain"))) << c.what;
            EXPECT_EQ(*map.Find(String("Grain")), first) << c.what;
        }
        else
            EXPECT_TRUE(map.IsEmpty()) << c.what;
    }
}
