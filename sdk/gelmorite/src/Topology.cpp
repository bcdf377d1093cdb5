// Wire bodies from curves, edges and faces of bodies, boxes, and deleting what an entity owns.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Geometry.h"
#include "gelmorite/gk_test.h"

namespace gelmorite
{
// Deletes downwards: a body takes its edges, faces, vertices and points along, an edge its curve,
// a vertex its point. The lists of an owner that stays are not updated here. A tag that is not
// found is ignored.
void DeleteEntity(gk_tag_t tag)
{
    auto& entities = State().model.entities;
    // A compact point owns nothing.
    if (entities.eraseCompactPoint(tag))
        return;
    Entity* found = entities.find(tag);
    if (!found)
        return;
    // Moved out before the erase, because the lists are still needed once the entry is gone.
    Entity e = std::move(*found);
    entities.erase(tag);
    // Attributes are erased directly, as nothing further is followed from them.
    for (gk_tag_t a : e.attribs)
        entities.erase(a);
    // Frees the name, which would otherwise lead to a tag that no longer exists.
    if (e.cls == GK_CLASS_attdef && !e.texts.empty())
        State().model.attdefs.erase(e.texts[0]);
    if (e.cls == GK_CLASS_vertex)
        DeleteEntity(e.point);
    if (e.cls == GK_CLASS_edge)
        DeleteEntity(e.curve);
    if (e.cls == GK_CLASS_body)
    {
        // Edges do not delete their vertices, since several edges may share one. The body's own
        // list has each vertex once and removes it here.
        for (const auto* list : {&e.edges, &e.faces, &e.vertices})
            for (gk_tag_t owned : *list)
                DeleteEntity(owned);
        for (gk_tag_t owned : e.geoms)
            DeleteEntity(owned);
    }
}

namespace
{
// Vertices of a body being made, found by position within the tolerance through a grid of cells.
class VertexGrid
{
public:
    // The tolerance must be above zero, as positions are divided by the cell size. Cells are twice
    // the tolerance wide, just the reach from p - tolerance to p + tolerance, so a search looks at
    // no more than about two cells per axis. expected only sizes the table.
    VertexGrid(gk_tag_t body, double tolerance, std::size_t expected = 0)
        : m_body(body), m_tolerance(tolerance), m_cell(2 * tolerance)
    {
        m_cells.reserve(expected);
    }

    // Gives the first vertex found within the tolerance, or makes a point and a vertex for the
    // body. A vertex stays where its first point was: with tolerance 0.1, ends at 0 and 0.08 share
    // one, but an end at 0.16 is too far from 0 and gets its own.
    gk_tag_t At(const double p[3])
    {
        // Only the cells the tolerance around the point reaches: one or two along each axis.
        long long c[3], low[3], high[3];
        for (int i = 0; i < 3; ++i)
        {
            // c is the cell a new vertex is filed under; low and high bound the search. With
            // tolerance 0.5 the cells are 1 wide, so p = 0.3 lies in cell 0 and searches from
            // floor(-0.2) = -1 to floor(0.8) = 0.
            c[i] = static_cast<long long>(std::floor(p[i] / m_cell));
            low[i] = static_cast<long long>(std::floor((p[i] - m_tolerance) / m_cell));
            high[i] = static_cast<long long>(std::floor((p[i] + m_tolerance) / m_cell));
        }
        for (long long x = low[0]; x <= high[0]; ++x)
            for (long long y = low[1]; y <= high[1]; ++y)
                for (long long z = low[2]; z <= high[2]; ++z)
                {
                    const auto range = m_cells.equal_range(Key(x, y, z));
                    for (auto it = range.first; it != range.second; ++it)
                    {
                        const auto& [vertex, position] = it->second;
                        // The distance decides, not the cell: a cell reaches further than the
                        // tolerance, and different cells can share a key.
                        const double d = std::hypot(position[0] - p[0], position[1] - p[1], position[2] - p[2]);
                        if (d <= m_tolerance)
                            return vertex;
                    }
                }
        const gk_tag_t point = AddPoint(p, m_body);
        Entity vertex;
        vertex.cls = GK_CLASS_vertex;
        vertex.owner = m_body;
        vertex.point = point;
        const gk_tag_t tag = AddEntity(vertex);
        FindEntity(m_body)->vertices.push_back(tag);
        std::array<double, 3> at = {p[0], p[1], p[2]};
        // Filed under its own cell only; the search covers the neighbours, so one entry is enough.
        m_cells.emplace(Key(c[0], c[1], c[2]), std::make_pair(tag, at));
        return tag;
    }

private:
    // Mixes the cell numbers into one key. The cast to unsigned makes negative cells and overflow
    // well defined, and the different shifts keep swapped axes apart. Two cells with the same key
    // cost only extra distance tests in At.
    static std::uint64_t Key(long long x, long long y, long long z)
    {
        const auto h = [](long long v) { return static_cast<std::uint64_t>(v) * 0x9E3779B97F4A7C15ull; };
        return h(x) ^ (h(y) >> 1) ^ (h(z) << 1) ^ (h(z) >> 7);
    }
    gk_tag_t m_body;
    double m_tolerance, m_cell;
    // A multimap, as one cell can hold several vertices that lie further apart than the tolerance.
    std::unordered_multimap<std::uint64_t, std::pair<gk_tag_t, std::array<double, 3>>> m_cells;
};

// v0 must lie at interval[0] and v1 at interval[1]; nothing here checks it. They may be the same
// vertex, when the curve closes. The edge takes the curve over, so deleting the edge deletes the
// curve.
gk_tag_t MakeEdge(gk_tag_t body, gk_tag_t curve, const double interval[2], gk_tag_t v0, gk_tag_t v1)
{
    Entity edge;
    edge.cls = GK_CLASS_edge;
    edge.owner = body;
    edge.curve = curve;
    edge.vertices = {v0, v1};
    edge.values = {interval[0], interval[1]};
    const gk_tag_t tag = AddEntity(edge);
    // The owner is what makes GK_CURVE_make_wire_body_2 refuse this curve for a second body.
    FindEntity(curve)->owner = body;
    FindEntity(body)->edges.push_back(tag);
    return tag;
}

// Union-find over vertex tags, for the connectedness test.
gk_tag_t Root(std::unordered_map<gk_tag_t, gk_tag_t>& up, gk_tag_t v)
{
    // Each vertex must already be in the map, its own parent at first, since up[v] would add an
    // unknown one with parent 0. Every step also shortens the path: with 1 under 2, 2 under 3 and
    // 3 under 4, Root of 1 moves 1 to under 3 and returns 4.
    while (up[v] != v)
    {
        up[v] = up[up[v]];
        v = up[v];
    }
    return v;
}

// The box holds the three low values, then the three high ones. It must start inverted, low at
// infinity and high at minus infinity, so that the first point sets both.
void Widen(double box[6], const double p[3])
{
    for (int i = 0; i < 3; ++i)
    {
        box[i] = std::min(box[i], p[i]);
        box[3 + i] = std::max(box[3 + i], p[i]);
    }
}
} // namespace
} // namespace gelmorite

using namespace gelmorite;

extern "C"
{
    // Makes one edge per curve, in the order given, and joins ends that meet within the tolerance.
    // All checks on the input come before the first entity is added; later refusals go through
    // undo. The answers are cleared early, so a failure after that hands out nothing.
    gk_code_t GK_CURVE_make_wire_body_2(int n_curves, const gk_tag_t* curves, const gk_interval_t* intervals,
                                        const gk_curve_make_wire_body_o_t* o, gk_tag_t* body, int* n_edges,
                                        gk_tag_t** edges, int** edge_curve_index)
    {
        const char* fn = "GK_CURVE_make_wire_body_2";
        if (gk_code_t code = NeedSession(fn))
            return code;
        if (!body || !n_edges || !edges || !edge_curve_index)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answers");
        *body = 0;
        *n_edges = 0;
        *edges = nullptr;
        *edge_curve_index = nullptr;
        // Written as negated comparisons so that a tolerance that is not a number is refused as
        // well.
        if (!o || o->version != 3 || !(o->tolerance > 0) || !(o->tolerance <= 1.0))
            return Fail(fn, GK_ERR_bad_argument, "options of version 3 with a tolerance in (0, 1] expected");
        if (n_curves < 1 || !curves || !intervals)
            return Fail(fn, GK_ERR_bad_argument, "no curves");
        // Sorting a copy brings equal tags side by side and leaves the host's order alone. undo
        // uses the same list later.
        std::vector<gk_tag_t> seen(curves, curves + n_curves);
        std::sort(seen.begin(), seen.end());
        if (std::adjacent_find(seen.begin(), seen.end()) != seen.end())
            return Fail(fn, GK_ERR_wire_body, "a curve is given twice");
        for (int i = 0; i < n_curves; ++i)
        {
            const Entity* c = FindEntity(curves[i]);
            if (!c || !IsCurveClass(c->cls))
                return Fail(fn, GK_ERR_wrong_class, "not a curve", curves[i]);
            if (c->owner)
                return Fail(fn, GK_ERR_in_use, "the curve belongs to a body", curves[i]);
            if (!IntervalFits(*c, intervals[i].value))
                return Fail(fn, GK_ERR_wire_body, "the interval does not fit the curve", curves[i]);
        }
        // Ends first, so that a refusal changes nothing.
        std::vector<std::array<double, 6>> ends(static_cast<std::size_t>(n_curves));
        for (int i = 0; i < n_curves; ++i)
        {
            const Entity* c = FindEntity(curves[i]);
            EvalCurve(*c, intervals[i].value[0], ends[static_cast<std::size_t>(i)].data());
            EvalCurve(*c, intervals[i].value[1], ends[static_cast<std::size_t>(i)].data() + 3);
            // VertexGrid turns positions into whole cell numbers, which an infinite value or one
            // that is not a number does not have.
            for (double v : ends[static_cast<std::size_t>(i)])
                if (!std::isfinite(v))
                    return Fail(fn, GK_ERR_wire_body, "a curve end is not finite", curves[i]);
        }
        Entity made;
        made.cls = GK_CLASS_body;
        made.bodyType = GK_BODY_TYPE_wire;
        // The body has to exist before its vertices and edges, which are entered in its lists as
        // they are made.
        const gk_tag_t tag = AddEntity(made);
        VertexGrid grid(tag, o->tolerance, 2 * static_cast<std::size_t>(n_curves));
        std::vector<gk_tag_t> madeEdges;
        std::vector<int> index;
        std::unordered_map<gk_tag_t, gk_tag_t> up;
        up.reserve(2 * static_cast<std::size_t>(n_curves));
        for (int i = 0; i < n_curves; ++i)
        {
            const auto& end = ends[static_cast<std::size_t>(i)];
            // The start is looked up before the end, so vertex tags follow the order of the
            // curves. Curves from 0 to 1 and from 1 to 2 on an axis give three vertices, the
            // middle one shared.
            const gk_tag_t v0 = grid.At(end.data()), v1 = grid.At(end.data() + 3);
            madeEdges.push_back(MakeEdge(tag, curves[i], intervals[i].value, v0, v1));
            index.push_back(i);
            // emplace leaves a known vertex as it is. Assigning would cut a shared vertex off from
            // the curves already joined to it.
            up.emplace(v0, v0);
            up.emplace(v1, v1);
            // Links the roots rather than the vertices, which joins everything gathered on either
            // side.
            up[Root(up, v0)] = Root(up, v1);
        }
        // A refused body gives its curves back free.
        const auto undo = [&]()
        {
            // Curves must be let go from both sides before the delete: they lose their owner, and
            // the edges lose their curve. Otherwise DeleteEntity would follow the edges and delete
            // the host's curves.
            for (gk_tag_t c : seen)
                FindEntity(c)->owner = 0;
            for (gk_tag_t e : madeEdges)
                FindEntity(e)->curve = 0;
            DeleteEntity(tag);
        };
        if (!o->allow_disjoint)
        {
            // The map has at least one entry, since there is at least one curve. Root adds no keys
            // here, as every vertex is known, so the loop over the map stays valid.
            const gk_tag_t first = Root(up, up.begin()->first);
            for (const auto& entry : up)
                if (Root(up, entry.first) != first)
                {
                    undo();
                    return Fail(fn, GK_ERR_wire_body, "the curves do not form one wire");
                }
        }
        gk_code_t code = GK_OK;
        if (o->want_edges)
            code = HandOut(madeEdges, n_edges, edges);
        if (!code && o->want_indices)
        {
            // A count of its own, so that n_edges is not written by the second list.
            int n = 0;
            code = HandOut(index, &n, edge_curve_index);
        }
        if (code)
        {
            // The edge list may already be handed out when the index list fails. When it was not,
            // the pointer is null and the free does nothing.
            GK_MEMORY_free(*edges);
            *edges = nullptr;
            *n_edges = 0;
            undo();
            return code;
        }
        *n_edges = n_curves;
        *body = tag;
        return GK_OK;
    }

    gk_code_t GK_BODY_ask_edges(gk_tag_t body, int* n_edges, gk_tag_t** edges)
    {
        Entity* b = nullptr;
        if (gk_code_t code = Need("GK_BODY_ask_edges", body, GK_CLASS_body, b))
            return code;
        if (!n_edges || !edges)
            return Fail("GK_BODY_ask_edges", GK_ERR_bad_argument, "no place for the answer");
        // The host gets a list of its own and gives it back through GK_MEMORY_free.
        return HandOut(b->edges, n_edges, edges);
    }

    gk_code_t GK_BODY_ask_faces(gk_tag_t body, int* n_faces, gk_tag_t** faces)
    {
        Entity* b = nullptr;
        if (gk_code_t code = Need("GK_BODY_ask_faces", body, GK_CLASS_body, b))
            return code;
        if (!n_faces || !faces)
            return Fail("GK_BODY_ask_faces", GK_ERR_bad_argument, "no place for the answer");
        return HandOut(b->faces, n_faces, faces);
    }

    gk_code_t GK_EDGE_ask_curve(gk_tag_t edge, gk_tag_t* curve)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_EDGE_ask_curve", edge, GK_CLASS_edge, e))
            return code;
        if (!curve)
            return Fail("GK_EDGE_ask_curve", GK_ERR_bad_argument, "no place for the answer");
        *curve = e->curve;
        return GK_OK;
    }

    gk_code_t GK_EDGE_find_interval(gk_tag_t edge, gk_interval_t* interval)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_EDGE_find_interval", edge, GK_CLASS_edge, e))
            return code;
        if (!interval || e->values.size() != 2)
            return Fail("GK_EDGE_find_interval", GK_ERR_bad_argument, "the edge has no curve", edge);
        // These are the curve's parameters at the edge's first and second vertex, in that order.
        interval->value[0] = e->values[0];
        interval->value[1] = e->values[1];
        return GK_OK;
    }

    // Gives the vertices in the order of the interval; both are the same tag when the edge closes
    // on itself.
    gk_code_t GK_EDGE_ask_vertices(gk_tag_t edge, gk_tag_t vertices[2])
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_EDGE_ask_vertices", edge, GK_CLASS_edge, e))
            return code;
        if (!vertices || e->vertices.size() != 2)
            return Fail("GK_EDGE_ask_vertices", GK_ERR_bad_argument, "no place for the answer");
        vertices[0] = e->vertices[0];
        vertices[1] = e->vertices[1];
        return GK_OK;
    }

    // Takes in the vertices, the body's loose points and samples along curved edges. For curved
    // edges the box is therefore close rather than exact.
    gk_code_t GK_TOPOL_find_box(gk_tag_t body, gk_box_t* box)
    {
        const char* fn = "GK_TOPOL_find_box";
        Entity* b = nullptr;
        if (gk_code_t code = Need(fn, body, GK_CLASS_body, b))
            return code;
        if (!box)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answer");
        double out[6] = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
        const EntityTable& table = State().model.entities;
        // Straight edges need no more than this, since a line lies between its ends.
        for (gk_tag_t t : b->vertices)
            Widen(out, table.position(FindEntity(t)->point));
        for (gk_tag_t t : b->geoms)
            Widen(out, table.position(t));
        // Curved edges bulge between their vertices.
        for (gk_tag_t t : b->edges)
        {
            const Entity* edge = FindEntity(t);
            const Entity* curve = edge->curve ? FindEntity(edge->curve) : nullptr;
            if (!curve || curve->cls == GK_CLASS_line)
                continue;
            // 65 samples, both ends included: an interval from 0 to 2 is sampled every 0.03125.
            for (int i = 0; i <= 64; ++i)
            {
                double p[3];
                EvalCurve(*curve, edge->values[0] + (edge->values[1] - edge->values[0]) * i / 64.0, p);
                Widen(out, p);
            }
        }
        // With nothing to widen it, the box is still inverted, infinity against minus infinity,
        // and is refused here.
        if (!(out[0] <= out[3]))
            return Fail(fn, GK_ERR_bad_argument, "the body has nothing to box", body);
        std::memcpy(box->coord, out, sizeof out);
        return GK_OK;
    }

    // Makes a solid with 8 vertices, 12 edges on lines and 6 faces. Each upper coordinate must be
    // strictly greater than the lower one, which also refuses values that are not numbers.
    gk_code_t GK_TEST_make_box(const double lower[3], const double upper[3], gk_tag_t* body)
    {
        if (gk_code_t code = NeedSession("GK_TEST_make_box"))
            return code;
        if (!lower || !upper || !body || !(lower[0] < upper[0]) || !(lower[1] < upper[1]) || !(lower[2] < upper[2]))
            return Fail("GK_TEST_make_box", GK_ERR_bad_argument, "corners lower than upper expected");
        Entity made;
        made.cls = GK_CLASS_body;
        made.bodyType = GK_BODY_TYPE_solid;
        const gk_tag_t tag = AddEntity(made);
        VertexGrid grid(tag, 1e-9);
        gk_tag_t v[8];
        double corner[8][3];
        for (int i = 0; i < 8; ++i)
        {
            // Bit a of the corner's number picks the upper side on axis a: corner 5, binary 101,
            // is upper in x, lower in y and upper in z.
            for (int a = 0; a < 3; ++a)
                corner[i][a] = (i >> a) & 1 ? upper[a] : lower[a];
            v[i] = grid.At(corner[i]);
        }
        for (int i = 0; i < 8; ++i)
            for (int a = 0; a < 3; ++a)
                if (!((i >> a) & 1))
                {
                    // Corner j differs from i only along axis a. Starting only where that bit is
                    // clear gives each edge once, 8 * 3 / 2 = 12, running from lower to upper:
                    // corner 1 with axis 1 leads to corner 3.
                    const int j = i | (1 << a);
                    gk_line_sf_t sf{};
                    std::memcpy(sf.location.coord, corner[i], sizeof sf.location.coord);
                    // The rest of sf is zero, so this is a unit direction, and the interval below
                    // can be the plain side length.
                    sf.direction.coord[a] = 1;
                    gk_tag_t line = 0;
                    GK_LINE_create(&sf, &line);
                    const double interval[2] = {0, upper[a] - lower[a]};
                    MakeEdge(tag, line, interval, v[i], v[j]);
                }
        // The faces have an owner and a class but no geometry and no link to the edges; they are
        // there to be listed and to carry attributes.
        for (int f = 0; f < 6; ++f)
        {
            Entity face;
            face.cls = GK_CLASS_face;
            face.owner = tag;
            FindEntity(tag)->faces.push_back(AddEntity(face));
        }
        *body = tag;
        return GK_OK;
    }
}
