// The kernel-body example through `varnel-host export` and back through `varnel-host import`, number by
// number against the transmit file it started from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "gelmorite/gk.h"
#include "support/HostTool.h"
#include "support/TransmitFile.h"

using namespace host_tool;

namespace
{
// The path has no extension because the tests append .xml for the document and .dov for the
// transmit file that holds its bodies.
const std::string kExample = std::string(RYN_SOURCE_DIR) + "/examples/kernel-bodies";

// Bodies are looked up by type, so the tests do not depend on their order in a transmit file. The
// first match wins. Without one, a failure is recorded and the caller goes on with tag 0, because
// ADD_FAILURE does not end the test.
gk_tag_t BodyOfType(const std::vector<gk_tag_t>& bodies, int type)
{
    for (gk_tag_t body : bodies)
    {
        int t = 0;
        GK_BODY_ask_type(body, &t);
        if (t == type)
            return body;
    }
    ADD_FAILURE() << "no body of type " << type;
    return 0;
}

// The query is passed in because the kernel's calls for vertices, edges and faces share one
// signature. The kernel allocates the array, so it is copied and then freed here. A count of zero
// gives an empty vector.
std::vector<gk_tag_t> Listed(gk_code_t (*ask)(gk_tag_t, int*, gk_tag_t**), gk_tag_t body)
{
    int n = 0;
    gk_tag_t* tags = nullptr;
    EXPECT_EQ(ask(body, &n, &tags), GK_OK);
    std::vector<gk_tag_t> out(tags, tags + n);
    GK_MEMORY_free(tags);
    return out;
}

std::vector<double> Position(gk_tag_t vertex)
{
    gk_tag_t point = 0;
    gk_vector_t at{};
    GK_VERTEX_ask_point(vertex, &point);
    GK_POINT_ask(point, &at);
    return {at.coord[0], at.coord[1], at.coord[2]};
}

// An edge's curve as a clamped B-curve over the edge, knots running from 0 to 1.
struct Form
{
    int degree = 0, dimension = 0;
    std::vector<double> vertices, knots; // knots expanded
};

Form FormOf(gk_tag_t edge)
{
    gk_tag_t curve = 0, bcurve = 0;
    gk_interval_t interval{};
    GK_EDGE_ask_curve(edge, &curve);
    GK_EDGE_find_interval(edge, &interval);
    // Whatever kind of curve the edge has, this makes a B-curve of the part inside its interval,
    // so edges can be compared even if their curves are stored differently.
    EXPECT_EQ(GK_CURVE_make_bcurve(curve, interval, 0, 0, 1e-8, &bcurve, nullptr), GK_OK);
    gk_bcurve_sf_t sf{};
    EXPECT_EQ(GK_BCURVE_ask(bcurve, &sf), GK_OK);
    Form f;
    f.degree = sf.degree;
    f.dimension = sf.vertex_dim;
    // The control points lie in one flat array with vertex_dim numbers for each point, so
    // n_vertices times vertex_dim values have to be copied.
    f.vertices.assign(sf.vertices, sf.vertices + sf.n_vertices * sf.vertex_dim);
    // The kernel gives distinct knots with multiplicities. Knots 0 and 1 with multiplicities 3 and
    // 3 become 0 0 0 1 1 1.
    for (int i = 0; i < sf.n_knots; ++i)
        f.knots.insert(f.knots.end(), static_cast<std::size_t>(sf.knot_mult[i]), sf.knots[i]);
    // On a clamped curve the knot at index degree is the start, and the one as far from the end is
    // the finish: indexes 2 and 3 for degree 2 with six knots. Scaling by that span makes curves
    // with different parameter ranges comparable, provided the span is not zero.
    const double start = f.knots[static_cast<std::size_t>(f.degree)];
    const double span = f.knots[f.knots.size() - 1 - static_cast<std::size_t>(f.degree)] - start;
    for (double& k : f.knots)
        k = (k - start) / span;
    // The vectors hold copies by now. The three arrays belong to the caller, and the B-curve is a
    // temporary entity that would otherwise stay in the kernel session.
    GK_MEMORY_free(sf.vertices);
    GK_MEMORY_free(sf.knot_mult);
    GK_MEMORY_free(sf.knots);
    GK_ENTITY_delete(bcurve);
    return f;
}

// Single precision on the way: within 1e-6 of the value (a floor for values near 0).
void ExpectClose(const std::vector<double>& back, const std::vector<double>& sent, const std::string& what)
{
    // An ASSERT here leaves only this helper. It keeps the loop from indexing past the end of a
    // shorter result, while the calling test goes on.
    ASSERT_EQ(back.size(), sent.size()) << what;
    // A sent value of 0.05 allows a difference of 5e-8, and a sent 0 still allows 1e-9.
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_NEAR(back[i], sent[i], 1e-6 * std::max(std::fabs(sent[i]), 1e-3)) << what << " value " << i;
}

gk_tag_t Definition(const char* name)
{
    gk_tag_t def = 0;
    GK_ATTDEF_find(name, &def);
    return def;
}

// The edge's id, colour, style name and width as text.
std::string Attributes(gk_tag_t edge)
{
    std::string text;
    gk_tag_t attrib = 0;
    // Both the return code and the tag are tested, because a successful call may still give no
    // attribute.
    if (GK_ENTITY_ask_first_attrib(edge, Definition("DOV_ENTITY_ID"), &attrib) == GK_OK && attrib)
    {
        int id = 0;
        GK_ATTRIB_ask_nth_int(attrib, 0, 0, &id);
        text += "id " + std::to_string(id);
    }
    // Colour comes before style, which fixes the order of the text. An edge that lacks one of them
    // simply gets a shorter text.
    for (const char* name : {"KVR/VUDI_COLOUR", "TRANSLATOR/DRAW_STYLE"})
    {
        attrib = 0;
        if (GK_ENTITY_ask_first_attrib(edge, Definition(name), &attrib) != GK_OK || !attrib)
            continue;
        char* style = nullptr;
        // Only the draw style is expected to have a string in field 0. For the colour nothing is
        // added here, and its numbers follow directly.
        if (GK_ATTRIB_ask_string(attrib, 0, &style) == GK_OK && style)
            text += std::string(" ") + style;
        GK_MEMORY_free(style);
        int n = 0;
        double* values = nullptr;
        // The colour keeps its numbers in field 0, while the draw style has its name there and its
        // width in field 1.
        GK_ATTRIB_ask_doubles(attrib, std::string(name) == "KVR/VUDI_COLOUR" ? 0 : 1, &n, &values);
        for (int i = 0; i < n; ++i)
        {
            char number[32];
            // The %g format drops trailing zeros, so a component of 1.0 appears as 1 in the
            // expected texts.
            std::snprintf(number, sizeof number, " %g", values[i]);
            text += number;
        }
        GK_MEMORY_free(values);
    }
    return text;
}
} // namespace

TEST(KernelBodiesRoundTrip, TheExampleComesBackNumberByNumber)
{
    TempDir dir;
    const Outcome exported = Host("export '" + kExample + ".xml' '" + dir.path + "/bracket.ryn'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    // The setting has solids and point sets converted to kernel bodies, which back.dov must
    // contain for the comparison below.
    const Outcome imported = Host("--set adapters/RYN/import/ConvertRepresentations=BREP,POINTSET import '" +
                                  dir.path + "/bracket.ryn' '" + dir.path + "/back.xml'");
    ASSERT_EQ(imported.status, 0) << imported.output;

    // Both files are received into this process's kernel session, so the same queries can be put
    // to the bodies sent and the bodies returned.
    const std::vector<gk_tag_t> sent = transmit_file::Receive(kExample + ".dov");
    const std::vector<gk_tag_t> back = transmit_file::Receive(dir.path + "/back.dov");
    ASSERT_EQ(sent.size(), 3u);
    ASSERT_EQ(back.size(), 3u);

    // The solid exactly: its vertices, edges with their lines and intervals, and faces.
    const gk_tag_t solid = BodyOfType(sent, GK_BODY_TYPE_solid), solidBack = BodyOfType(back, GK_BODY_TYPE_solid);
    const auto vertices = Listed(GK_BODY_ask_vertices, solid), verticesBack = Listed(GK_BODY_ask_vertices, solidBack);
    ASSERT_EQ(verticesBack.size(), vertices.size());
    // Vertices are paired by index, so the kernel has to list them in the same order for both
    // bodies. No tolerance is allowed for the solid.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        EXPECT_EQ(Position(verticesBack[i]), Position(vertices[i])) << "vertex " << i;
    const auto edges = Listed(GK_BODY_ask_edges, solid), edgesBack = Listed(GK_BODY_ask_edges, solidBack);
    ASSERT_EQ(edgesBack.size(), edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
        gk_tag_t line = 0, lineBack = 0;
        gk_interval_t interval{}, intervalBack{};
        GK_EDGE_ask_curve(edges[i], &line);
        GK_EDGE_ask_curve(edgesBack[i], &lineBack);
        GK_EDGE_find_interval(edges[i], &interval);
        GK_EDGE_find_interval(edgesBack[i], &intervalBack);
        gk_line_sf_t sf{}, sfBack{};
        // This call fails if the edge's curve came back as something other than a line, and the
        // test then stops before it compares an unfilled structure.
        ASSERT_EQ(GK_LINE_ask(lineBack, &sfBack), GK_OK);
        GK_LINE_ask(line, &sf);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(sfBack.location.coord[k], sf.location.coord[k]) << "edge " << i;
            EXPECT_EQ(sfBack.direction.coord[k], sf.direction.coord[k]) << "edge " << i;
        }
        EXPECT_EQ(intervalBack.value[0], interval.value[0]);
        EXPECT_EQ(intervalBack.value[1], interval.value[1]);
    }
    // Faces are compared by number only, not by their surfaces.
    EXPECT_EQ(Listed(GK_BODY_ask_faces, solidBack).size(), Listed(GK_BODY_ask_faces, solid).size());

    // The wire: each edge's B-curve form (control points, weights, normalised knots) and attributes.
    const auto wires = Listed(GK_BODY_ask_edges, BodyOfType(sent, GK_BODY_TYPE_wire));
    const auto wiresBack = Listed(GK_BODY_ask_edges, BodyOfType(back, GK_BODY_TYPE_wire));
    ASSERT_EQ(wiresBack.size(), 3u);
    // Each text is the id, three colour components, the style name and the width. They are
    // compared letter by letter, so the spelling of the style names has to stay exactly as the
    // import writes it.
    const char* const attributes[] = {"id 101 1 0 0 dashed 0.5", "id 102 0 0.5 1 centerline 2",
                                      "id 103 0.25 0.75 0.5 invisble 1.25"};
    for (std::size_t i = 0; i < 3; ++i)
    {
        const Form form = FormOf(wires[i]), formBack = FormOf(wiresBack[i]);
        const std::string what = "wire edge " + std::to_string(i);
        EXPECT_EQ(formBack.degree, form.degree) << what;
        EXPECT_EQ(formBack.dimension, form.dimension) << what;
        ExpectClose(formBack.vertices, form.vertices, what + " control points");
        ExpectClose(formBack.knots, form.knots, what + " knots");
        // The centre line had no width: the import reads its style's width as 2.
        EXPECT_EQ(Attributes(wiresBack[i]), attributes[i]) << what;
    }

    // The point, in single precision.
    const auto point = Listed(GK_BODY_ask_vertices, BodyOfType(sent, GK_BODY_TYPE_point));
    const auto pointBack = Listed(GK_BODY_ask_vertices, BodyOfType(back, GK_BODY_TYPE_point));
    ASSERT_EQ(pointBack.size(), 1u);
    ExpectClose(Position(pointBack[0]), Position(point[0]), "point");
}

TEST(KernelBodiesRoundTrip, BodiesNamedBesideTheDocumentMustBeThere)
{
    TempDir dir;
    // The document is kept as text so that each case can start from an unchanged copy.
    std::ifstream in(kExample + ".xml");
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream dov(kExample + ".dov");
    // The transmit file is copied beside the document so that the untouched body names still
    // resolve, and only the replaced one can cause the error.
    std::ofstream(dir.path + "/kernel-bodies.dov") << dov.rdbuf();
    // The cases are a file that does not exist, an index beyond the three bodies, a path that
    // leaves the document's directory, a name without an index and a prefix of another format.
    struct Case
    {
        const char* name;   // in place of the first body's
        const char* reason; // in the error
    } cases[] = {
        {"DOV:missing.dov#0", "cannot be read"},
        {"DOV:kernel-bodies.dov#7", "holds 3 bodies"},
        {"DOV:../kernel-bodies.dov#0", "beside the document"},
        {"DOV:kernel-bodies.dov", "beside the document"},
        {"RYN:kernel-bodies.dov#0", "only DOV bodies"},
    };
    for (const Case& c : cases)
    {
        std::string text = xml;
        const std::string first = "DOV:kernel-bodies.dov#0";
        // The example has to keep this exact name for its first body. If find missed it, replace
        // would throw std::out_of_range.
        text.replace(text.find(first), first.size(), c.name);
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the host starts.
        std::ofstream(dir.path + "/doc.xml") << text;
        const Outcome o = Host("export '" + dir.path + "/doc.xml' '" + dir.path + "/doc.ryn'");
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_NE(o.output.find(c.reason), std::string::npos) << c.name << ": " << o.output;
        EXPECT_NE(o.output.find("line 7"), std::string::npos) << c.name << ": " << o.output;
    }
}
