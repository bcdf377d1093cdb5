/*
 * Sends bodies out of the kernel as text and reads them back through file callbacks that work on
 * an in-memory store. That store, mf::S(), holds file contents and also records opens, close
 * actions and open streams, which the tests read to see what the kernel asked of its files.
 * Receiving gives bodies new tags, so they are compared by what can be read from them: Coordinates
 * for points, Describe for edges, curves and attributes. SetUp registers the callbacks and then
 * starts a session, and tests that check tag numbers or recorded opens depend on the exact calls
 * made before.
 */
#include <gtest/gtest.h>

#include "MemoryFiles.h"
#include <cmath>

#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"

namespace mf = memory_files;

namespace
{
class KernelTransmit : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works on a session that
    // did not start.
    void SetUp() override
    {
        const gk_frustrum_t f = mf::Frustrum();
        ASSERT_EQ(GK_SESSION_register_frustrum(&f), GK_OK);
        gk_session_start_o_t o{};
        o.version = 1;
        ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    }

    // Two bodies: one with two construction points, one bare.
    std::vector<gk_tag_t> Bodies()
    {
        gk_tag_t p = 0, a = 0, b = 0, first = 0, second = 0;
        // 0.1 has no exact binary form, and 1e-300 and 8e10 lie far apart in size, so text with
        // too few digits or a fixed number of decimals would change these values.
        GK_POINT_create(1.5, -2.25, 1e-300, &p);
        GK_POINT_make_minimum_body(p, &first);
        GK_POINT_create(0.1, 0.2, 0.3, &a);
        GK_POINT_create(-7, 8e10, 9, &b);
        const gk_tag_t geoms[] = {a, b};
        // The two loose points become construction geometry of the first body, which then yields
        // three points, or nine coordinates; the second body yields one point.
        GK_PART_add_geoms(first, 2, geoms);
        GK_POINT_create(0, 0, -0.0, &p);
        GK_POINT_make_minimum_body(p, &second);
        return {first, second};
    }

    // Vertex points come first, then construction points, three numbers each, in the order the
    // kernel returns them. Callers compare the lists with exact equality, so a point out of order
    // or a lost last digit shows up.
    static std::vector<double> Coordinates(gk_tag_t body)
    {
        std::vector<double> out;
        int n = 0;
        gk_tag_t* tags = nullptr;
        auto add = [&](gk_tag_t point)
        {
            gk_vector_t v{};
            EXPECT_EQ(GK_POINT_ask(point, &v), GK_OK);
            out.insert(out.end(), v.coord, v.coord + 3);
        };
        EXPECT_EQ(GK_BODY_ask_vertices(body, &n, &tags), GK_OK);
        for (int i = 0; i < n; ++i)
        {
            gk_tag_t point = 0;
            GK_VERTEX_ask_point(tags[i], &point);
            add(point);
        }
        // The vertex array is released before n and tags are used again for the construction
        // points; after that its address is gone.
        GK_MEMORY_free(tags);
        EXPECT_EQ(GK_PART_ask_geoms(body, &n, &tags), GK_OK);
        for (int i = 0; i < n; ++i)
            add(tags[i]);
        GK_MEMORY_free(tags);
        return out;
    }

    // Stores the text as in.dov, replacing what an earlier call left there, and receives it. Only
    // the returned array is freed: the bodies stay in the session and keep their tags, which
    // matters to a test that counts them. The count is handed on whether or not the receive
    // succeeded.
    gk_code_t Receive(const std::string& text, int* n = nullptr)
    {
        mf::S().files["in.dov"] = text;
        int count = 0;
        gk_tag_t* parts = nullptr;
        const gk_code_t code = GK_PART_receive("in.dov", nullptr, &count, &parts);
        GK_MEMORY_free(parts);
        if (n)
            *n = count;
        return code;
    }

    // One body with one vertex and one construction point: the last two numbers of the BODY line
    // are those counts, and the VERTEX and POINT lines must match them.
    const std::string kValid =
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 1\nVERTEX 1 2 3\nPOINT 4 5 6\nEND\n";
};
} // namespace

TEST_F(KernelTransmit, RoundTripGoesThroughTheFrustrumAndKeepsEveryCoordinate)
{
    const std::vector<gk_tag_t> bodies = Bodies();
    gk_transmit_o_t text{GK_FORMAT_text};
    ASSERT_EQ(GK_PART_transmit(2, bodies.data(), "out.dov", &text), GK_OK);
    // A transmit opens just the one file; the schema is named in the data but not written.
    ASSERT_EQ(mf::S().opens.size(), 1u);
    const mf::Open& w = mf::S().opens[0];
    EXPECT_TRUE(w.writing);
    EXPECT_EQ(w.guise, GK_GUISE_transmit);
    EXPECT_EQ(w.format, GK_FORMAT_text);
    EXPECT_EQ(w.name, "out.dov");
    EXPECT_EQ(w.part2, "SCH=GK_SCH_1;DOV=TEXT_1;");
    EXPECT_EQ(mf::S().closeActions, std::vector<int>{GK_CLOSE_keep});
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The first body's line ends in 1 2, for one vertex and two construction points.
    EXPECT_EQ(mf::S().files["out.dov"].rfind("DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 2\nBODY 5603 1 2\n", 0), 0u);

    int n = 0;
    gk_tag_t* received = nullptr;
    ASSERT_EQ(GK_PART_receive("out.dov", nullptr, &n, &received), GK_OK);
    ASSERT_EQ(n, 2);
    // Transmit file first (skipping a header), then the schema file by its key; missing schema is fine.
    ASSERT_EQ(mf::S().opens.size(), 3u);
    EXPECT_EQ(mf::S().opens[1].guise, GK_GUISE_transmit);
    EXPECT_EQ(mf::S().opens[1].skipOrPart2Length, 1);
    EXPECT_EQ(mf::S().opens[2].guise, GK_GUISE_schema);
    EXPECT_EQ(mf::S().opens[2].name, "GK_SCH_1");
    // The originals are still alive, so equal tags would mean that nothing new was made. Comparing
    // index by index also checks that parts arrive in the order they were sent.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NE(received[i], bodies[i]);
        EXPECT_EQ(Coordinates(received[i]), Coordinates(bodies[i]));
    }
    GK_MEMORY_free(received);
    EXPECT_TRUE(mf::S().streams.empty());
}

TEST_F(KernelTransmit, RefusesWhatItCannotWrite)
{
    const std::vector<gk_tag_t> bodies = Bodies();
    // Both the format and the class of the tag are checked before a file is opened, which the
    // empty list of opens below confirms.
    gk_transmit_o_t binary{GK_FORMAT_binary};
    EXPECT_EQ(GK_PART_transmit(1, bodies.data(), "x.dov", &binary), GK_ERR_unsupported);
    gk_tag_t point = 0;
    GK_POINT_create(0, 0, 0, &point);
    EXPECT_EQ(GK_PART_transmit(1, &point, "x.dov", nullptr), GK_ERR_wrong_class);
    EXPECT_TRUE(mf::S().opens.empty());

    // A write that fails discards the file.
    mf::S().failWritesAfter = 0;
    EXPECT_EQ(GK_PART_transmit(2, bodies.data(), "x.dov", nullptr), GK_ERR_file_write);
    // The two refusals above opened nothing, so the list holds the close of the failed write
    // alone.
    EXPECT_EQ(mf::S().closeActions, std::vector<int>{GK_CLOSE_discard});
    EXPECT_FALSE(mf::S().files.count("x.dov"));
}

TEST_F(KernelTransmit, SchemaFileListsTheRecordsTheDataMayUse)
{
    // The cases are a full list, a list without a record the data uses, a header naming another
    // schema, and a line without the RECORD word.
    struct Case
    {
        const char* schema;
        gk_code_t expected;
    } cases[] = {
        {"SCHEMA GK_SCH_1\nRECORD BODY\nRECORD VERTEX\nRECORD POINT\n", GK_OK},
        {"SCHEMA GK_SCH_1\nRECORD BODY\nRECORD VERTEX\n", GK_ERR_schema}, // data has a POINT
        {"SCHEMA GK_SCH_2\nRECORD BODY\n", GK_ERR_schema},
        {"SCHEMA GK_SCH_1\nBODY\n", GK_ERR_schema},
    };
    for (const Case& c : cases)
    {
        // The file is stored under the name on the data's SCHEMA line, as that is the key the
        // kernel opens. A schema that is not found is accepted, so without this entry nothing
        // would be checked.
        mf::S().files["GK_SCH_1"] = c.schema;
        EXPECT_EQ(Receive(kValid), c.expected) << c.schema;
        EXPECT_TRUE(mf::S().streams.empty()) << "schema and transmit file are closed";
    }
}

TEST_F(KernelTransmit, TruncatedOrHostileDataGivesAnErrorAndCreatesNothing)
{
    int n = -1;
    // The unchanged text has to pass first, or the refusals below would prove nothing. It also
    // uses up four tags, which the count at the end includes.
    ASSERT_EQ(Receive(kValid, &n), GK_OK);
    ASSERT_EQ(n, 1);
    // Every proper prefix of a valid file is refused.
    for (std::size_t length = 0; length < kValid.size() - 1; ++length)
        EXPECT_EQ(Receive(kValid.substr(0, length)), GK_ERR_bad_file) << length;

    // These cover a wrong version, a schema name that is a path, counts that are negative or
    // larger than the data behind them, a vertex count or body type that does not fit, numbers
    // that are not finite or have stray characters, and text after END. 1e999 is beyond the range
    // of a double, as is the number of 100000 digits.
    const std::string hostile[] = {
        "DOV-TEXT 2\nSCHEMA GK_SCH_1\nPARTS 1\n",
        "DOV-TEXT 1\nSCHEMA ../../etc/x\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 2147483647\nBODY 5603 1 0\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 2147483647\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 -1\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5604 1 0\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 2 0\nVERTEX 0 0 0\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 nan 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 1e999 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0 0x\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0 0\nEND\nPARTS 1\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0 0\nEND\n" + std::string(300, 'x'),
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX " + std::string(100000, '1') +
            " 0 0\nEND\n",
    };
    const std::string wire = "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5604 2 0 1 0 0\nVERTEX 0 0 0\nVERTEX 1 0 0\n";
    // EDGE gives the start and end vertex, the interval and the number of attributes: 0 1 0 1 0
    // runs from vertex 0 to vertex 1 over [0, 1] with none. The interval up to 7 exceeds a
    // circle's period of about 6.283. The BCURVE has degree 1 and two control points, so its knot
    // multiplicities should add up to 2 + 1 + 1 = 4, but 2 and 1 give 3.
    const std::string curves[] = {
        "EDGE 0 2 0 1 0\nLINE 0 0 0 1 0 0\n",                               // no vertex 2
        "EDGE 0 1 1 0 0\nLINE 0 0 0 1 0 0\n",                               // reversed interval
        "EDGE 0 1 0 1 0\nLINE 0 0 0 0 0 0\n",                               // no direction
        "EDGE 0 1 0 1 0\nCIRCLE 0\nBASIS 0 0 0\nBASIS 0 0 1\nBASIS 1 0 0\n", // zero radius
        "EDGE 0 1 0 7 0\nCIRCLE 1\nBASIS 0 0 0\nBASIS 0 0 1\nBASIS 1 0 0\n", // more than a period
        "EDGE 0 1 0 1 0\nBCURVE 1 2 3 0 0 0 8550 2\nCP 0 0 0\nCP 1 0 0\nKNOT 2 0\nKNOT 1 1\n",
        "EDGE 0 1 0 1 1\nLINE 0 0 0 1 0 0\nATTRIB %G1 0\n",                 // bad escape
        "EDGE 0 1 0 1 1\nLINE 0 0 0 1 0 0\nATTRIB A 1\nINTS 2\nV 1\n",      // values missing
    };
    for (const std::string& edge : curves)
        EXPECT_EQ(Receive(wire + edge + "END\n", &n), GK_ERR_bad_file) << edge;
    ASSERT_EQ(Receive(wire + "EDGE 0 1 0 1 0\nLINE 0 0 0 1 0 0\nEND\n", &n), GK_OK) << "the fixture is sound";
    // The wire body, after the session's colour definition and the first valid receive's four entities.
    EXPECT_EQ(GK_ENTITY_delete(6), GK_OK);
    for (const std::string& text : hostile)
        EXPECT_EQ(Receive(text, &n), GK_ERR_bad_file) << text.substr(0, 120);

    // Nothing was built by the refused files: the next tag follows the one valid receive.
    gk_tag_t point = 0;
    // Tag 6 was deleted above and is not handed out again, so the new point gets 13. A refused
    // file that had used up tags would push the number higher.
    ASSERT_EQ(GK_POINT_create(0, 0, 0, &point), GK_OK);
    gk_logical_t alive = 0;
    for (gk_tag_t t = 1; t < point; ++t)
        ASSERT_EQ(GK_ENTITY_is(t, &alive), GK_OK);
    EXPECT_EQ(point, 13); // the colour definition, 4 of the first valid file and 7 of the wire (body, 2
                          // points, 2 vertices, edge, line), then this
}

namespace
{
// Curve classes, intervals and standard-form numbers of a body's edges, and each edge's attributes as text.
std::vector<std::string> Describe(gk_tag_t body)
{
    // The body type comes first, then one string for each edge. No tag goes into the text, so
    // descriptions taken in different sessions can be compared.
    std::vector<std::string> out;
    int type = 0, n = 0;
    GK_BODY_ask_type(body, &type);
    out.push_back("type " + std::to_string(type));
    gk_tag_t* edges = nullptr;
    GK_BODY_ask_edges(body, &n, &edges);
    for (int k = 0; k < n; ++k)
    {
        gk_tag_t curve = 0;
        gk_interval_t interval{};
        int cls = 0;
        GK_EDGE_ask_curve(edges[k], &curve);
        GK_EDGE_find_interval(edges[k], &interval);
        GK_ENTITY_ask_class(curve, &cls);
        // std::to_string writes six decimals, so 1.0 / 3 appears as 0.333333 and 1e-300 as
        // 0.000000; descriptions agree to that precision.
        std::string text = std::to_string(cls) + " [" + std::to_string(interval.value[0]) + "," +
                           std::to_string(interval.value[1]) + "]";
        // The curve is sampled at the start and the middle of the interval, for example at 0 and
        // 0.75 for [0, 1.5], so a changed shape shows as well as a changed interval.
        for (double t : {interval.value[0], 0.5 * (interval.value[0] + interval.value[1])})
        {
            gk_vector_t p{};
            GK_CURVE_eval(curve, t, &p);
            for (double c : p.coord)
                text += " " + std::to_string(c);
        }
        int na = 0;
        gk_tag_t* attribs = nullptr;
        GK_ENTITY_ask_attribs(edges[k], 0, &na, &attribs);
        for (int a = 0; a < na; ++a)
        {
            // Field types belong to the definition, not to the attribute, so the definition is
            // fetched first and its types choose which getter is called for each field.
            gk_tag_t def = 0;
            GK_ATTRIB_ask_attdef(attribs[a], &def);
            int cls2 = 0, no = 0, nf = 0;
            int *owners = nullptr, *types = nullptr;
            GK_ATTDEF_ask(def, &cls2, &no, &owners, &nf, &types);
            for (int f = 0; f < nf; ++f)
            {
                int count = 0;
                int* ints = nullptr;
                double* doubles = nullptr;
                char* string = nullptr;
                // The letter before a value keeps the types apart: an int 101 reads i101, a double
                // 0.1 reads d0.100000. Pointers for the types not asked for stay null and go
                // through the same frees below.
                if (types[f] == GK_FIELD_TYPE_int && GK_ATTRIB_ask_ints(attribs[a], f, &count, &ints) == GK_OK)
                    for (int i = 0; i < count; ++i)
                        text += " i" + std::to_string(ints[i]);
                if (types[f] == GK_FIELD_TYPE_double &&
                    GK_ATTRIB_ask_doubles(attribs[a], f, &count, &doubles) == GK_OK)
                    for (int i = 0; i < count; ++i)
                        text += " d" + std::to_string(doubles[i]);
                if (types[f] == GK_FIELD_TYPE_string && GK_ATTRIB_ask_string(attribs[a], f, &string) == GK_OK)
                    text += " s'" + std::string(string) + "'";
                GK_MEMORY_free(ints);
                GK_MEMORY_free(doubles);
                GK_MEMORY_free(string);
            }
            GK_MEMORY_free(owners);
            GK_MEMORY_free(types);
        }
        GK_MEMORY_free(attribs);
        out.push_back(text);
    }
    GK_MEMORY_free(edges);
    return out;
}

gk_tag_t Define(const char* name, int type)
{
    // The definition has a single field of the given type and may sit on edges and faces. The
    // structure points at locals, so it is good for this call only.
    const int owners[] = {GK_CLASS_edge, GK_CLASS_face};
    gk_attdef_sf_t sf{name, GK_ATTDEF_CLASS_common, 2, owners, 1, &type};
    gk_tag_t def = 0;
    EXPECT_EQ(GK_ATTDEF_create(&sf, &def), GK_OK);
    return def;
}
} // namespace

TEST_F(KernelTransmit, EveryCurveKindAndAttributeTravelsWithItsBody)
{
    // Read as weighted coordinates, the middle control point is (1, 1, 0) with weight 0.7071,
    // which makes the curve an exact quarter of the unit circle from (1, 0, 0) to (0, 1, 0). The
    // multiplicities 3 + 3 equal 3 control points + degree 2 + 1.
    const double w = std::sqrt(0.5);
    double vertices[] = {1, 0, 0, 1, w, w, 0, w, 0, 1, 0, 1};
    int mults[] = {3, 3};
    double knots[] = {0, 1};
    gk_bcurve_sf_t bsf{};
    bsf.degree = 2;
    bsf.n_vertices = 3;
    bsf.vertex_dim = 4;
    bsf.is_rational = 1;
    bsf.vertices = vertices;
    bsf.n_knots = 2;
    bsf.knot_mult = mults;
    bsf.knots = knots;
    // The line starts at (0, 1, 0), where the arc ends; the circle and the ellipse touch neither
    // of them nor each other.
    gk_line_sf_t lsf{{{0, 1, 0}}, {{0, 1, 0}}};
    gk_circle_sf_t csf{{{{5, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 0.25};
    gk_ellipse_sf_t esf{{{{0, 0, 3}}, {{0, 1, 0}}, {{0, 0, 1}}}, 2, 0.5};
    gk_tag_t curves[4] = {};
    ASSERT_EQ(GK_BCURVE_create(&bsf, &curves[0]), GK_OK);
    ASSERT_EQ(GK_LINE_create(&lsf, &curves[1]), GK_OK);
    ASSERT_EQ(GK_CIRCLE_create(&csf, &curves[2]), GK_OK);
    ASSERT_EQ(GK_ELLIPSE_create(&esf, &curves[3]), GK_OK);
    // The circle's interval is 6.28318 long, just short of 2 pi, so it is almost a full turn
    // without going beyond one period.
    const gk_interval_t intervals[] = {{{0, 1}}, {{0, 1.5}}, {{1, 1 + 2 * 3.14159}}, {{0.5, 2}}};
    const gk_curve_make_wire_body_o_t o{3, 1.0e-6, 1, 0, 0, 1, 1, 23460};
    gk_tag_t wire = 0;
    int n = 0;
    gk_tag_t* edges = nullptr;
    int* index = nullptr;
    ASSERT_EQ(GK_CURVE_make_wire_body_2(4, curves, intervals, &o, &wire, &n, &edges, &index), GK_OK);
    // The last name holds a space and a percent sign, which a format of space-separated words with
    // percent escapes has to encode.
    const gk_tag_t id = Define("DOV_ENTITY_ID", GK_FIELD_TYPE_int), colour = Define("COLOUR", GK_FIELD_TYPE_double),
                   style = Define("A STYLE%", GK_FIELD_TYPE_string);
    for (int k = 0; k < n; ++k)
    {
        gk_tag_t a = 0, b = 0, c = 0;
        const int value = 100 + k;
        const double rgb[] = {0.1 * k, 1.0 / 3, 1e-300};
        ASSERT_EQ(GK_ATTRIB_create_empty(edges[k], id, &a), GK_OK);
        GK_ATTRIB_set_ints(a, 0, 1, &value);
        ASSERT_EQ(GK_ATTRIB_create_empty(edges[k], colour, &b), GK_OK);
        GK_ATTRIB_set_doubles(b, 0, 3, rgb);
        // Only one edge gets the string, so the edges differ in their number of attributes. Its
        // line break would split the record if it were written as it is.
        if (k == 2)
        {
            ASSERT_EQ(GK_ATTRIB_create_empty(edges[k], style, &c), GK_OK);
            GK_ATTRIB_set_string(c, 0, "long dashed\n%");
        }
    }
    GK_MEMORY_free(edges);
    GK_MEMORY_free(index);
    const double lower[] = {0, 0, 0}, upper[] = {1, 2, 3};
    gk_tag_t box = 0;
    ASSERT_EQ(GK_TEST_make_box(lower, upper, &box), GK_OK);
    const std::vector<gk_tag_t> bodies = {wire, box, Bodies()[0]};
    // The descriptions are taken now because stopping the session ends the life of these tags.
    const std::vector<std::string> wireBefore = Describe(wire), boxBefore = Describe(box);
    const std::vector<double> pointsBefore = Coordinates(bodies[2]);
    ASSERT_EQ(GK_PART_transmit(3, bodies.data(), "all.dov", nullptr), GK_OK);

    // A fresh session knows none of the definitions: receiving makes them.
    ASSERT_EQ(GK_SESSION_stop(), GK_OK);
    // The callbacks are not registered again, so the receive below relies on the registration and
    // the stored file outlasting the stopped session.
    gk_session_start_o_t start{};
    start.version = 1;
    ASSERT_EQ(GK_SESSION_start(&start), GK_OK);
    gk_tag_t* received = nullptr;
    ASSERT_EQ(GK_PART_receive("all.dov", nullptr, &n, &received), GK_OK);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(Describe(received[0]), wireBefore);
    EXPECT_EQ(Describe(received[1]), boxBefore);
    EXPECT_EQ(Coordinates(received[2]), pointsBefore);
    // Describe looks at edges only, so the faces of the box are counted here.
    int faces = 0;
    gk_tag_t* faceTags = nullptr;
    GK_BODY_ask_faces(received[1], &faces, &faceTags);
    EXPECT_EQ(faces, 6);
    GK_MEMORY_free(faceTags);
    gk_tag_t def = 0;
    // Finding the definition by its original name shows that the escapes were undone.
    ASSERT_EQ(GK_ATTDEF_find("A STYLE%", &def), GK_OK);
    EXPECT_NE(def, 0);
    // Received again, the definitions are those of the session.
    gk_tag_t* twice = nullptr;
    ASSERT_EQ(GK_PART_receive("all.dov", nullptr, &n, &twice), GK_OK);
    EXPECT_EQ(Describe(twice[0]), wireBefore);
    GK_MEMORY_free(received);
    GK_MEMORY_free(twice);
}

TEST_F(KernelTransmit, MissingFileIsAnOpenFailure)
{
    // A file that cannot be opened has its own code, apart from the one for bad contents, and
    // leaves the caller no array to free.
    int n = 0;
    gk_tag_t* parts = nullptr;
    EXPECT_EQ(GK_PART_receive("absent.dov", nullptr, &n, &parts), GK_ERR_file_open);
    EXPECT_EQ(parts, nullptr);
}
