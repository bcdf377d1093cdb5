// A part's bound, its representations and the kernel curves and wire bodies made of its B-rep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/EntityKeepAliveList.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"
#include "plugin/RYN.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkTextForm.h"
#include "support/HostRequest.h"

using namespace rynadapter;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

namespace
{
const double kPi = 3.14159265358979323846;

// The kernel session is started at most once and left running, while the toolkit is set up and
// closed around each test. Kernel objects and attribute definitions made in one test can therefore
// still be there in the next.
class PartGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        double precision = 0;
        gk_session_start_o_t o{};
        o.version = 1;
        // Asking for the precision serves only as a probe: the error code tells whether a session
        // runs already, and the precision itself is not used. From the second test in a process
        // on, the start is skipped.
        if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
        {
            ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
        }
        RynkEntityFactory::init(0, 0, nullptr);
    }
    void TearDown() override
    {
        // The order matters: the representations go first, then the entities still kept alive, and
        // the toolkit is closed last because releasing an entity still needs it. The list loop
        // takes entry 0 each time and ends only because every release shortens the list.
        for (varnel60::Representation* r : m_made)
            delete r;
        // What the "RynkBrep" handles hold goes as a Release would let it go.
        while (!EntityKeepAliveList.IsEmpty())
            ReleaseEntity(EntityKeepAliveList[0]);
        RynkEntityFactory::fini();
    }

    // A reader over the options given as key, text pairs.
    RYNReaderInternal& Reader(std::vector<std::pair<const char*, const char*>> entries = {})
    {
        // The options are read from the configuration and the reader gets a plain pointer to the
        // option list, so the fixture owns all three. Another call replaces them, and a reference
        // from an earlier call must not be used after that.
        m_config = std::make_unique<varnel_api::Configuration>();
        for (const auto& [key, text] : entries)
            m_config->Set(String(key), String(text));
        m_options = std::make_unique<ConfigOptionList>();
        BuildConfigOptions(*m_options, m_config.get());
        m_reader = std::make_unique<RYNReaderInternal>(m_options.get(), nullptr);
        // These values would otherwise come from a read in progress. The file name "f.ryn" comes
        // back in the external reference URIs that the tests compare.
        m_reader->CurrentUnits = RynkUnitsMeters;
        m_reader->CurrentFileName = String("f.ryn");
        m_reader->CurrentNodeName = String("P");
        return *m_reader;
    }

    // Representations the test owns.
    Array<varnel60::Representation*> Convert(RYNReaderInternal& reader, RynkPart* part, Result& out)
    {
        // The part is entered as its own source node, since no separate source hierarchy exists
        // here. The entry has to be there before the conversion starts.
        reader.SourceNodeMap.Add(part, part);
        Array<varnel60::Representation*> reps;
        reader.ConvertPartRepresentations(out, part, reps);
        // Each representation is noted for TearDown, so a test may leave early through an ASSERT
        // without losing one. A test must not delete what it gets from here.
        for (varnel60::Representation* r : reps)
            m_made.push_back(r);
        return reps;
    }

    // Members are destroyed in reverse order, so the reader goes before the option list it points
    // to.
    std::unique_ptr<varnel_api::Configuration> m_config;
    std::unique_ptr<ConfigOptionList> m_options;
    std::unique_ptr<RYNReaderInternal> m_reader;
    std::vector<varnel60::Representation*> m_made;
};

// Takes over the one reference that a create function returns and drops it at the end of the
// scope, also when an ASSERT leaves the test. It adds no reference of its own, so an entity held
// elsewhere must not be put in here without one to give away.
template <typename T> struct Held
{
    T* p;
    explicit Held(T* e) : p(e) {}
    ~Held() { p->unref(); }
    T* operator->() const { return p; }
};

// Takes over the caller's reference to the geometry, which may be null. The wire returned is
// borrowed: after the unref only the B-rep holds it, so it stays valid as long as the B-rep keeps
// it.
RynkWire* AddWire(RynkBrep* brep, RynkWireGeometry* geometry, int id)
{
    auto* wire = new RynkWire(id);
    wire->setGeometry(geometry);
    if (geometry)
        geometry->unref();
    brep->addWire(wire);
    wire->unref();
    return wire;
}

// The new line carries one reference, which AddWire gives up once the wire has the geometry.
RynkWireGeometry* Line(double x0, double y0, double z0, double x1, double y1, double z1)
{
    auto* line = new RynkLine;
    line->setPoint(RynkWireGeometry::Start, x0, y0, z0);
    line->setPoint(RynkWireGeometry::End, x1, y1, z1);
    return line;
}

// A quarter of the unit circle about the z axis, from (1,0,0) to (0,1,0). Without the centre point
// the reader cannot make a curve of it, which the attribute test uses to get a wire that is left
// out.
RynkWireGeometry* Circle(bool withCentre)
{
    auto* circle = new RynkCircle;
    circle->setPoint(RynkWireGeometry::Start, 1, 0, 0);
    circle->setPoint(RynkWireGeometry::End, 0, 1, 0);
    if (withCentre)
        circle->setPoint(RynkWireGeometry::Centre, 0, 0, 0);
    const double axis[3] = {0, 0, 1};
    circle->setAxis(axis);
    return circle;
}

// A part with a B-rep of two lines and two box bodies.
RynkPart* PartWithGeometry()
{
    // The reference from the create call passes to the caller, who puts it in a Held.
    RynkPart* part = RynkEntityFactory::createPart(RynkString("P"));
    auto* brep = new RynkBrep;
    AddWire(brep, Line(0, 0, 0, 1, 0, 0), 1);
    AddWire(brep, Line(1, 0, 0, 1, 1, 0), 2);
    part->setBrep(brep);
    brep->unref();
    for (double size : {1.0, 2.0})
    {
        // Cubes of side 1 and 2 with a corner at the origin. They are added in this order, which
        // gives them the body indices 0 and 1 in the URIs.
        const double lower[3] = {0, 0, 0}, upper[3] = {size, size, size};
        gk_tag_t body = 0;
        GK_TEST_make_box(lower, upper, &body);
        part->addKernelBody(body);
    }
    return part;
}

// Gives name/count pairs joined by commas, where the count is that of the compound
// representations. A B-rep without any and a body representation with two read
// "RynkBrep/0,DOVBrep/2", and an empty array gives an empty string.
std::string Names(const Array<varnel60::Representation*>& reps)
{
    std::string out;
    for (varnel60::Representation* r : reps)
        out += (out.empty() ? "" : ",") + r->GetName().ToUTF8() + "/" + std::to_string(r->NumberOfCompoundReps());
    return out;
}

// The curve made of a spline wire: its vertex count and multiplicities, or "none".
std::string SplineOutcome(RYNReaderInternal& reader, int degree, int dim, std::vector<double> knots,
                          std::vector<double> points, int* closed = nullptr)
{
    auto* wire = new RynkWire;
    auto* curve = new RynkXYZCurve(degree, dim, std::move(knots), std::move(points));
    wire->setGeometry(curve);
    curve->unref();
    // The tag starts at -1, so "none" can only come from a call that wrote 0 itself. A call that
    // left the tag alone would fail in the query below instead.
    int tag = -1;
    const Result result = reader.CreateKernelBCurve(wire, tag);
    wire->unref();
    // A spline that gives no curve is still no error, so the result has to be Ok in both cases.
    EXPECT_TRUE(result.Ok());
    if (!tag)
        return "none";
    gk_bcurve_sf_t sf{};
    EXPECT_EQ(GK_BCURVE_ask(tag, &sf), GK_OK);
    // The multiplicities follow the colon as digits without a separator: four vertices and two
    // distinct knots of multiplicity four give "4:44". This stays readable only while each
    // multiplicity is below ten.
    std::string out = std::to_string(sf.n_vertices) + ":";
    for (int i = 0; i < sf.n_knots; ++i)
        out += std::to_string(sf.knot_mult[i]);
    // Written only when a curve was made; for "none" the caller's value stays as it was.
    if (closed)
        *closed = sf.is_closed;
    // The kernel allocates these arrays for the caller, so they go back through its own free
    // function.
    GK_MEMORY_free(sf.vertices);
    GK_MEMORY_free(sf.knot_mult);
    GK_MEMORY_free(sf.knots);
    return out;
}

// Places each control point at the mean of the "degree" knots after its own, which makes the curve
// the straight line x(t) = t. For nearFirst with degree 2 the seven knots give four points, at x =
// 0, 5e-7, 0.5000005 and 1. A knot can thus be taken out without changing the shape.
std::vector<double> Greville(const std::vector<double>& knots, int degree)
{
    std::vector<double> points;
    for (std::size_t i = 0; i + degree + 1 < knots.size(); ++i)
    {
        double g = 0;
        for (int j = 1; j <= degree; ++j)
            g += knots[i + static_cast<std::size_t>(j)];
        points.insert(points.end(), {g / degree, 0, 0});
    }
    return points;
}
} // namespace

TEST_F(PartGeometry, KnotWalksKeepTheFormConsistent)
{
    RYNReaderInternal& reader = Reader();
    // Ten knots match the six points of "wavy" for a cubic, as 3 + 1 + 6 = 10. A cubic end needs
    // only four repetitions, so one knot and one point go at each end, which leaves eight knots
    // and four points: "4:44".
    const std::vector<double> fiveFold = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    // Four equal inner knots let a cubic come apart at 0.5, so no curve is expected even though
    // the points on both sides meet there.
    const std::vector<double> innerFourFold = {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    // The knot 1e-6 lies too near the first to stay distinct. With it goes one control point, so
    // seven knots and four points become six knots and three points: "3:33".
    const std::vector<double> nearFirst = {0, 0, 0, 1e-6, 1, 1, 1};
    const std::vector<double> two = {0, 0, 1, 1};
    // The inner knot is 5e-6 from both neighbours and so is near enough to each of them. It may be
    // taken out only once: five knots and three points become four knots and two points.
    const std::vector<double> three = {0, 0, 5e-6, 1e-5, 1e-5};
    std::vector<double> wavy = {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 1, 0, 4, 0, 0, 5, 2, 0};
    struct Case
    {
        // The name is printed when a case fails, and "expected" has the form that SplineOutcome
        // returns.
        const char* name;
        int degree;
        std::vector<double> knots, points;
        const char* expected;
    } cases[] = {
        // Surplus end repetitions drop control points (the first and last have no say in the curve).
        {"five-fold cubic ends", 3, fiveFold, wavy, "4:44"},
        {"four-fold inner knot of a cubic", 3, innerFourFold, Greville(innerFourFold, 3), "none"},
        {"a knot 1e-6 after the first goes", 2, nearFirst, Greville(nearFirst, 2), "3:33"},
        {"two distinct knots: none goes", 1, two, {0, 0, 0, 1, 0, 0}, "2:22"},
        {"three close knots: the inner one goes once", 1, three, Greville(three, 1), "2:22"},
        {"a knot count other than degree + 1 + points", 1, {0, 0, 1}, {0, 0, 0, 1, 0, 0}, "none"},
        {"degree 0", 0, {0, 1}, {0, 0, 0}, "none"},
        {"a non-finite point", 1, two, {0, 0, 0, NAN, 0, 0}, "none"},
        {"zero length", 1, two, {1, 1, 1, 1, 1, 1}, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplineOutcome(reader, c.degree, 3, c.knots, c.points), c.expected) << c.name;

    // A closed rational curve whose end vertices differ only by their weights.
    int closed = 0;
    // With dimension 4 the points are stored multiplied by their weights. The first is (1,0,0)
    // with weight 1 and the last (2,0,0) with weight 2, which is (1,0,0) again after the division.
    // The ends must be compared after dividing, or the curve would count as open.
    EXPECT_EQ(SplineOutcome(reader, 2, 4, {0, 0, 0, 0.5, 1, 1, 1}, {1, 0, 0, 1, 0, 2, 0, 2, -1, 0, 0, 1, 2, 0, 0, 2},
                            &closed),
              "4:313");
    EXPECT_EQ(closed, 1);
}

TEST_F(PartGeometry, ConicParametersAndWireBodyIntervals)
{
    // A unit circle about the origin with the x axis as reference direction, so the parameter is
    // the angle from x. The line below runs along x through (0,5,0), so its parameter is the x
    // coordinate.
    gk_circle_sf_t sf{{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 1};
    gk_tag_t circle = 0, full = 0, line = 0;
    ASSERT_EQ(GK_CIRCLE_create(&sf, &circle), GK_OK);
    ASSERT_EQ(GK_CIRCLE_create(&sf, &full), GK_OK);
    gk_line_sf_t lsf{{{0, 5, 0}}, {{1, 0, 0}}};
    ASSERT_EQ(GK_LINE_create(&lsf, &line), GK_OK);

    // Off the circle: the line from the centre meets it twice; the nearer meeting wins.
    double t = -1;
    // The line through the centre meets the circle at (1,0,0) and (-1,0,0), at distances 2.5 and
    // 0.5 from the point. The second one wins, which gives the parameter pi.
    const double behind[3] = {-1.5, 0, 0}, interval[2] = {0, 0};
    EXPECT_EQ(RYNReaderInternal::FindConicParameter(circle, GK_CLASS_circle, behind, interval, false, t), GK_OK);
    EXPECT_NEAR(t, kPi, 1e-12);
    // Just below the reference direction the start wraps from 2 pi to 0; an end below the start goes round.
    const double below[3] = {1.001, -1e-13, 0};
    EXPECT_EQ(RYNReaderInternal::FindConicParameter(circle, GK_CLASS_circle, below, interval, false, t), GK_OK);
    // The search itself returns the value next to 2 pi. Only the finished wire body, checked
    // further down, shows such a start as 0.
    EXPECT_NEAR(t, 2 * kPi, 1e-11);
    // The start is at 3 and the end point lies at an angle of about 0.00008, which is smaller. One
    // full turn is added, so that the end parameter comes after the start.
    const double startAt[2] = {3, 0};
    const double quarter[3] = {1.2, 0.0001, 0};
    RYNReaderInternal::FindConicParameter(circle, GK_CLASS_circle, quarter, startAt, true, t);
    EXPECT_NEAR(t, 2 * kPi + 0.0001 / 1.2, 1e-6);

    // A circle whose ends meet is whole; a line whose ends meet gets 0.1.
    int curves[] = {circle, full, line};
    // Each curve takes six numbers, its start point and then its end point, in the order of
    // "curves".
    double points[] = {1.001, -1e-13, 0, 0, 1.001, 0,  // quarter circle, the start found by the search
                       0, -1, 0, 0, -1, 0,            // full circle
                       2, 5, 0, 2, 5, 0};             // the line
    int body = 0, edgeCount = 0, code = -1;
    int *index = nullptr, *edges = nullptr;
    RYNReaderInternal::MakeWireBody(3, curves, points, body, edgeCount, index, edges, code);
    ASSERT_NE(body, 0) << code;
    ASSERT_EQ(edgeCount, 3);
    // Start and end parameters by input curve. The full circle starts at (0,-1,0), which is 1.5
    // pi, and ends one turn later at 3.5 pi; the line starts at x = 2 and gets the length 0.1.
    const double expected[3][2] = {{0, kPi / 2}, {1.5 * kPi, 3.5 * kPi}, {2, 2.1}};
    for (int k = 0; k < 3; ++k)
    {
        // An edge need not sit at the place of its curve in the input, so index[k] tells which
        // curve edge k was made from.
        gk_interval_t i{};
        GK_EDGE_find_interval(edges[k], &i);
        EXPECT_NEAR(i.value[0], expected[index[k]][0], 1e-9) << k;
        EXPECT_NEAR(i.value[1], expected[index[k]][1], 1e-6) << k;
    }
    GK_MEMORY_free(index);
    GK_MEMORY_free(edges);
}

TEST_F(PartGeometry, EdgesTakeTheAttributesOfTheWireTheyWereMadeFrom)
{
    RYNReaderInternal& reader = Reader({{"adapters/RYN/import/ConvertRepresentations", "BREP"}});
    int colourFields[] = {GK_FIELD_TYPE_double};
    int owners[] = {GK_CLASS_edge};
    gk_attdef_sf_t colourSf{"KVR/VUDI_COLOUR", GK_ATTDEF_CLASS_common, 1, owners, 1, colourFields};
    gk_tag_t colourDef = 0;
    // The definition is looked up first because the kernel session outlives a test and may have it
    // already. It has one field of doubles and is allowed on edges only.
    GK_ATTDEF_find("KVR/VUDI_COLOUR", &colourDef);
    if (!colourDef)
    {
        ASSERT_EQ(GK_ATTDEF_create(&colourSf, &colourDef), GK_OK);
    }

    Held<RynkPart> part(RynkEntityFactory::createPart(RynkString("P")));
    // The part holds the B-rep after the unref, so the pointer can still be used to count the
    // wires at the end.
    auto* brep = new RynkBrep;
    part->setBrep(brep);
    brep->unref();
    AddWire(brep, Line(3, 3, 3, 3, 3, 3), 7); // no length: removed on an own hierarchy
    AddWire(brep, Circle(false), 4);          // no centre: left out
    // The returned wire is still in the B-rep, so the material and line style set on it are seen
    // by the conversion.
    RynkWire* red = AddWire(brep, Line(0, 0, 0, 2, 0, 0), 5);
    auto* material = new RynkMaterial(0);
    material->setDiffuse(1, 0, 0, 1, 0);
    red->setMaterial(material);
    material->unref();
    red->setLineStyle(1, 1, 0.25f);
    AddWire(brep, Line(2, 0, 0, 2, 2, 0), 6); // no material anywhere: grey
    // Must be set before Convert, as the conversion is what removes the wire without length.
    reader.OwnHierarchy = 1;

    Result out;
    const Array<varnel60::Representation*> reps = Convert(reader, part.p, out);
    EXPECT_TRUE(out.Ok());
    ASSERT_EQ(out.NumberOfErrors(), 2u);
    EXPECT_NE(out.GetError(1).text.ToUTF8().find("(id 4) of part \"P\""), std::string::npos);
    EXPECT_EQ(out.GetError(1).severity, 2);
    // Of four wires the one without length is removed. The circle without a centre stays in the
    // B-rep and just gets no edge, which leaves three wires here and two edges in the body.
    EXPECT_EQ(brep->numEntities(RynkTypeId::Wire), 3);
    ASSERT_EQ(Names(reps), "DOVBrep/1");
    varnel60::CompoundRep* compound = reps[0]->GetCompoundRep(0);
    EXPECT_FALSE(compound->HasExternalRefURI()) << "a body the reader made is not in the RYN file";
    const int body = compound->GetHandle(0).GetTag();
    int n = 0;
    gk_tag_t* edges = nullptr;
    ASSERT_EQ(GK_BODY_ask_edges(body, &n, &edges), GK_OK);
    ASSERT_EQ(n, 2);
    gk_tag_t idDef = 0, styleDef = 0;
    GK_ATTDEF_find("DOV_ENTITY_ID", &idDef);
    GK_ATTDEF_find("TRANSLATOR/DRAW_STYLE", &styleDef);
    // Only the first colour component is compared: 1 for the red wire and 0.8 for the grey one.
    const double expectedRed[2] = {1, 0.8};
    for (int k = 0; k < n; ++k)
    {
        gk_tag_t attrib = 0;
        int id = -1;
        ASSERT_EQ(GK_ENTITY_ask_first_attrib(edges[k], idDef, &attrib), GK_OK);
        GK_ATTRIB_ask_nth_int(attrib, 0, 0, &id);
        // The edges come in the order of their wires, so edge 0 belongs to wire 5 and edge 1 to
        // wire 6.
        EXPECT_EQ(id, 5 + k);
        int count = 0;
        double* rgb = nullptr;
        GK_ENTITY_ask_first_attrib(edges[k], colourDef, &attrib);
        ASSERT_EQ(GK_ATTRIB_ask_doubles(attrib, 0, &count, &rgb), GK_OK);
        EXPECT_DOUBLE_EQ(rgb[0], expectedRed[k]);
        GK_MEMORY_free(rgb);
        GK_ENTITY_ask_first_attrib(edges[k], styleDef, &attrib);
        // The variable still holds the colour attribute from the query above, so this check relies
        // on the call writing 0 for an edge without a draw style.
        EXPECT_EQ(attrib != 0, k == 0) << "only the styled wire has a draw style";
        if (k == 0)
        {
            char* style = nullptr;
            double* width = nullptr;
            GK_ATTRIB_ask_string(attrib, 0, &style);
            GK_ATTRIB_ask_doubles(attrib, 1, &count, &width);
            EXPECT_STREQ(style, "dashed");
            EXPECT_EQ(width[0], 3.0);
            GK_MEMORY_free(style);
            GK_MEMORY_free(width);
        }
    }
    GK_MEMORY_free(edges);
}

TEST_F(PartGeometry, TheOptionListsDecideWhichRepresentationsThereAre)
{
    const char* include = "adapters/RYN/import/IncludeRepresentations";
    const char* convert = "adapters/RYN/import/ConvertRepresentations";
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> options;
        // Two compound representations are the two boxes; a third is the wire body made from the
        // B-rep when BREP is converted. With only DOV included, converting BREP adds nothing, so
        // the count stays at two.
        const char* expected;
    } cases[] = {
        {{}, "RynkBrep/0,DOVBrep/2"},
        {{{convert, "BREP"}}, "DOVBrep/3"},
        {{{include, "BREP"}}, "RynkBrep/0"},
        {{{include, "DOV"}, {convert, "BREP"}}, "DOVBrep/2"},
        {{{include, "brep"}}, ""}, // elements are compared exactly
        {{{include, "PART"}}, ""},
        {{{include, "POINTSET"}}, ""},
    };
    for (const Case& c : cases)
    {
        // A new reader for each case, so that none sees the source node map or the options of the
        // one before.
        RYNReaderInternal& reader = Reader(c.options);
        Held<RynkPart> part(PartWithGeometry());
        Result out;
        const Array<varnel60::Representation*> reps = Convert(reader, part.p, out);
        // A choice that leaves no representation at all is a valid outcome and not an error.
        EXPECT_TRUE(out.Ok());
        EXPECT_EQ(Names(reps), c.expected) << (c.options.empty() ? "defaults" : c.options.back().second);
        for (std::size_t i = 0; i < reps.Count(); ++i)
        {
            // Two or more make a ring; one alone refers to nothing.
            varnel_api::Object* next = reps[i]->ResolveEquivalentRef();
            // With two representations 0 refers to 1 and, as (1 + 1) % 2 = 0, 1 refers back to 0.
            EXPECT_EQ(next, reps.Count() > 1 ? reps[(i + 1) % reps.Count()] : nullptr);
        }
    }

    RYNReaderInternal& reader = Reader();
    Held<RynkPart> part(PartWithGeometry());
    Result out;
    const Array<varnel60::Representation*> reps = Convert(reader, part.p, out);
    ASSERT_EQ(reps.Count(), 2u);
    String uri;
    reps[0]->GetExternalRefURI(uri);
    EXPECT_EQ(uri, String("f.ryn#VARNEL(RYN/type[@name='BREP']/part[@name='P'])"));
    EXPECT_EQ(reps[0]->GetHandle(0).GetType(), String("RynkBrep"));
    // The handle points to the part, although its type says "RynkBrep". Code that takes the
    // pointer from the type name alone would cast it wrongly.
    EXPECT_EQ(reps[0]->GetHandle(0).GetPointer(), part.p);
    for (int i = 0; i < 2; ++i)
    {
        // The boxes each have a URI of their own, with an index that counts from 0 in the order
        // they were added.
        reps[1]->GetCompoundRep(static_cast<std::size_t>(i))->GetExternalRefURI(uri);
        EXPECT_EQ(uri, String("f.ryn#VARNEL(RYN/type[@name='DOV']/part[@name='P']/body[@index='") +
                           String::Format("%d", i) + String("'])"));
    }
}

TEST_F(PartGeometry, TheBoundComesFromTheFirstSourceThatHasOne)
{
    RYNReaderInternal& reader = Reader();
    struct Case
    {
        bool partBox, brepBox;
        // The order of the sources is the part's box, the B-rep's box, then the kernel bodies. The
        // first two come out as they were set. The bodies together span (-1,0,0) to (1,3,5), and
        // dividing by the factor 0.001 gives the last row.
        std::vector<double> expected;
    } cases[] = {
        {true, true, {1, 2, 3, 4, 5, 6}},
        {false, true, {-1, -2, -3, 7, 8, 9}},
        {false, false, {-1000, 0, 0, 1000, 3000, 5000}},
    };
    for (const Case& c : cases)
    {
        Held<RynkPart> part(RynkEntityFactory::createPart(RynkString("P")));
        const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, c0[3] = {-1, -2, -3}, c1[3] = {7, 8, 9};
        if (c.partBox)
            part->setBoundingBox(a, b);
        auto* brep = new RynkBrep;
        if (c.brepBox)
            brep->setBoundingBox(c0, c1);
        part->setBrep(brep);
        brep->unref();
        for (const auto& box : {std::vector<double>{0, 0, 0, 1, 1, 1}, std::vector<double>{-1, 2, 0, 0, 3, 5}})
        {
            gk_tag_t body = 0;
            GK_TEST_make_box(box.data(), box.data() + 3, &body);
            part->addKernelBody(body);
        }
        varnel60::ProductRevisionView view;
        reader.AddPartBound(part.p, &view, 0.001);
        // One bound is added even when several sources have a box; they are not merged.
        ASSERT_EQ(view.NumberOfBounds(), 1u);
        const varnel_api::Array<double> values = view.GetBound(0)->GetValues();
        ASSERT_EQ(values.Count(), 6u);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-9) << i;
    }
    // A part with no box, no B-rep and no body gets no bound at all, not an empty one.
    varnel60::ProductRevisionView none;
    Held<RynkPart> bare(RynkEntityFactory::createPart(RynkString("Bare")));
    reader.AddPartBound(bare.p, &none, 1.0);
    EXPECT_EQ(none.NumberOfBounds(), 0u);
}

TEST_F(PartGeometry, AReleaseOfTheDocumentsHandlesLeavesNothingKeptAlive)
{
    // mkdtemp writes the final name into this buffer, so it must be a writable array.
    char pattern[] = "/tmp/ryn-geometry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // Two parts with one wire each, which is why two "RynkBrep" handles are expected below.
    std::istringstream in("assembly \"A\"\n  part \"P\"\n    wire id=1 line start=0,0,0 end=1,0,0\n  part \"Q\"\n"
                          "    wire id=2 line start=0,0,0 end=0,1,0\n");
    std::string error;
    RynkHierarchy* made = RynkTextForm::make(in, error);
    ASSERT_NE(made, nullptr) << error;
    ASSERT_TRUE(RynkFile::write(made, dir, "a.ryn", RynkFile::WriteOptions(), error)) << error;
    made->unref();

    varnel_adapter::RYN adapter;
    adapter.SetLocation(String(dir + "/a.ryn"));
    HostRequest read(varnel_adapter::OperationRead);
    adapter.Process(&read.data);
    ASSERT_TRUE(read.result.Ok());
    ASSERT_EQ(read.handles.Count(), 1u);
    varnel_api::Object* document = varnel_api::HandleObject(read.handles[0]);
    ASSERT_NE(document, nullptr);
    // Collected while the document still exists, since the Release further down needs the handles
    // after it is deleted.
    const Array<varnel_api::Handle> held = varnel_api::CollectRunTimeHandles(*document);
    int breps = 0;
    for (const varnel_api::Handle& h : held)
        breps += h.GetType() == String("RynkBrep");
    EXPECT_EQ(breps, 2);
    EXPECT_FALSE(EntityKeepAliveList.IsEmpty());
    delete document;
    HostRequest release(varnel_adapter::OperationRelease);
    // All collected handles go into the request, whatever their type, as a host would pass them.
    // The list must then be empty without the help of TearDown.
    for (const varnel_api::Handle& h : held)
        release.handles.Append(h);
    adapter.Process(&release.data);
    EXPECT_TRUE(EntityKeepAliveList.IsEmpty());
    std::system(("rm -rf '" + dir + "'").c_str());
}
