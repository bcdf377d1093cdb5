/*
 * Converts bodies between the model and a line-based text, where each line is a record name
 * followed by words split by single spaces. BodyText walks the entities of each body and appends
 * records to a string, handing it to a spill callback as it grows. ReadBodies goes the other way
 * in stages: Parser turns the lines into plain Parsed structs, Definitions compares the attribute
 * names and types with the session, and only then does Build create entities. A file that fails
 * parsing or those checks is therefore refused before any of its bodies is built. Writer and
 * parser must agree on the order of records: vertices, points, edges each with curve and
 * attributes, faces with theirs, and last the attributes of the body.
 */
#include "DovText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>

#include "Geometry.h"

namespace gelmorite
{
namespace
{
// Upper limit for counts read from a file, so that a count accepted by ToInt also fits an int.
const long long kMaxCount = INT32_MAX;

// Without a format or precision, to_chars gives the shortest text that reads back as the same
// double, and it ignores the locale. That text takes at most 24 characters, so the 32-byte buffer
// is enough and r.ec need not be tested.
std::string Number(double value)
{
    char text[32];
    auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// Texts as one word: bytes outside '!'..'~' and '%' as %XX; the empty text as "%".
std::string Escape(const std::string& text)
{
    // A lone "%" can't be confused with an escaped percent sign, which comes out as "%25". An
    // empty word would not do, since Unescape rejects it.
    if (text.empty())
        return "%";
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and c >>
    // 4 would index outside hex. As an example, "a b%" becomes "a%20b%25".
    for (unsigned char c : text)
        if (c > ' ' && c < 0x7F && c != '%')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    return out;
}

// Reverses Escape and returns false for a malformed word. An empty word also fails, because out is
// still empty at the end; the empty text has to be written as "%".
bool Unescape(const std::string& word, std::string& out)
{
    out.clear();
    if (word == "%")
        return true;
    for (std::size_t i = 0; i < word.size(); ++i)
    {
        if (word[i] != '%')
        {
            out += word[i];
            continue;
        }
        // Two digits must follow the percent sign. In "a%2" the sign is at i = 1, and 1 + 2 >= 3
        // shows that the word ends too early.
        if (i + 2 >= word.size())
            return false;
        unsigned value = 0;
        auto r = std::from_chars(word.data() + i + 1, word.data() + i + 3, value, 16);
        // from_chars stops at the first character that isn't a hex digit and still reports
        // success, so "%2G" is caught only by comparing r.ptr with the end of the pair.
        if (r.ec != std::errc() || r.ptr != word.data() + i + 3)
            return false;
        out += static_cast<char>(value);
        i += 2;
    }
    return !out.empty();
}

// Accepts the word only if all of it is a decimal number within low..high, both included. "12x"
// fails on the r.ptr test, and "+5" fails because from_chars takes no plus sign. An out-of-range
// number has already been stored in out when false is returned, so callers must not use out after
// a failure.
bool ToInt(const std::string& word, long long low, long long high, long long& out)
{
    const char* end = word.data() + word.size();
    auto r = std::from_chars(word.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && !word.empty() && out >= low && out <= high;
}

bool ToDouble(const std::string& word, double& out)
{
    const char* end = word.data() + word.size();
    auto r = std::from_chars(word.data(), end, out, std::chars_format::general);
    // from_chars also understands "inf" and "nan"; isfinite keeps them out of the geometry.
    return r.ec == std::errc() && r.ptr == end && !word.empty() && std::isfinite(out);
}

// Appends one record with n numbers. The single space before each number is what Words splits on,
// so a second space would produce an empty word and a wrong word count.
void Line(std::string& out, const std::string& record, const double* values, int n)
{
    out += record;
    for (int i = 0; i < n; ++i)
        out += ' ' + Number(values[i]);
    out += '\n';
}

// Writes the attributes of one entity in the form that Parser::Attribs reads. The field types
// aren't stored in the attribute itself but come from its definition.
void WriteAttribs(std::string& out, const Entity& owner)
{
    for (gk_tag_t tag : owner.attribs)
    {
        const Entity* a = FindEntity(tag);
        // For an attribute entity, point holds the tag of its definition, as set in Attach.
        const Entity* def = FindEntity(a->point);
        // Layout of the definition's ints: the number of owner classes is at index 1, the classes
        // start at index 2, and the field types follow them. With two owner classes, the type of
        // field 0 is at index 4.
        const int owners = def->ints[1];
        out += "ATTRIB " + Escape(def->texts[0]) + ' ' + std::to_string(a->fields.size()) + '\n';
        for (std::size_t f = 0; f < a->fields.size(); ++f)
        {
            const AttribField& field = a->fields[f];
            switch (def->ints[2 + owners + f])
            {
            case GK_FIELD_TYPE_int:
                out += "INTS " + std::to_string(field.ints.size()) + '\n';
                for (int v : field.ints)
                    out += "V " + std::to_string(v) + '\n';
                break;
            case GK_FIELD_TYPE_double:
                out += "DOUBLES " + std::to_string(field.doubles.size()) + '\n';
                for (double v : field.doubles)
                    Line(out, "V", &v, 1);
                break;
            default:
                out += "STRING " + Escape(field.text) + '\n';
            }
        }
    }
}

// Writes one curve from its flat values array. The index arithmetic depends on how each curve
// class lays out values and ints.
void WriteCurve(std::string& out, const Entity& c)
{
    const double* v = c.values.data();
    switch (c.cls)
    {
    case GK_CLASS_line:
        Line(out, "LINE", v, 6);
        return;
    case GK_CLASS_circle:
    case GK_CLASS_ellipse:
        // The three basis vectors take values 0 to 8, so the radii start at 9: one for a circle,
        // two for an ellipse. The radii are written first, since the parser expects them on the
        // record that names the curve.
        Line(out, c.cls == GK_CLASS_circle ? "CIRCLE" : "ELLIPSE", v + 9, c.cls == GK_CLASS_circle ? 1 : 2);
        for (int i = 0; i < 3; ++i)
            Line(out, "BASIS", v + 3 * i, 3);
        return;
    default:
    {
        // The first eight ints are the header, in the order in which Parser::Curve fills
        // gk_bcurve_sf_t. Index 1 is the vertex count, 2 the numbers per vertex and 7 the knot
        // count; the knot multiplicities start at index 8.
        const std::vector<int>& n = c.ints;
        out += "BCURVE";
        for (int i = 0; i < 8; ++i)
            out += ' ' + std::to_string(n[static_cast<std::size_t>(i)]);
        out += '\n';
        for (int i = 0; i < n[1]; ++i)
            Line(out, "CP", v + static_cast<std::size_t>(i) * n[2], n[2]);
        // The knots follow the vertices in the same array: with 4 vertices of 3 numbers each, the
        // first knot is values[12]. The cast makes the product a size_t, so it can't overflow an
        // int.
        const double* knots = v + static_cast<std::size_t>(n[1]) * n[2];
        for (int i = 0; i < n[7]; ++i)
            out += "KNOT " + std::to_string(n[8 + static_cast<std::size_t>(i)]) + ' ' + Number(knots[i]) + '\n';
    }
    }
}

// An attribute as read, before any definition is consulted. types and fields have one entry per
// field in the same order, and types is what Definitions compares.
struct ParsedAttrib
{
    std::string name;
    std::vector<int> types;
    std::vector<AttribField> fields;
};

struct ParsedEdge
{
    // Positions in the vertex list of the same body, counted from 0; tags don't exist until Build
    // runs.
    long long v0 = 0, v1 = 0;
    double interval[2] = {0, 0};
    Entity curve;
    std::vector<ParsedAttrib> attribs;
};

// A body as plain data, free of tags, so it can be dropped when a later line turns out to be bad.
// A face carries nothing but its attributes, hence the list of lists.
struct ParsedBody
{
    int type = 0;
    std::vector<std::array<double, 3>> vertices, points;
    std::vector<ParsedEdge> edges;
    std::vector<std::vector<ParsedAttrib>> faces;
    std::vector<ParsedAttrib> attribs;
};

// Recursive descent over the lines, one method per construct. The methods return false at the
// first problem, and Bodies turns that into an error code through Result. After a failure the
// position in the input is undefined for further parsing, so every caller gives up at once.
class Parser
{
public:
    Parser(const NextLine& next, const std::set<std::string>& kinds) : m_next(next), m_kinds(kinds) {}

    gk_code_t Bodies(std::vector<ParsedBody>& out)
    {
        long long parts = 0;
        // At least one body is required. Counts are not used to reserve memory; the vectors grow
        // as records arrive, so a huge count in a short file simply runs out of lines.
        if (!Record("PARTS", 1) || !ToInt(m_w[1], 1, kMaxCount, parts))
            return Result();
        for (long long i = 0; i < parts; ++i)
        {
            ParsedBody body;
            if (!Body(body))
                return Result();
            out.push_back(std::move(body));
        }
        if (!Record("END", 0))
            return Result();
        std::string rest;
        bool broken = false;
        // Nothing may follow END. A further line is an error, and so is a source that reports
        // itself broken instead of finished.
        if (m_next(rest, broken) || broken)
            return GK_ERR_bad_file;
        return GK_OK;
    }

private:
    // Meaningful only after a failure: a well-formed record whose kind is absent from the given
    // set yields the schema error, other failures yield the bad file error.
    gk_code_t Result() const { return m_schema ? GK_ERR_schema : GK_ERR_bad_file; }

    // The next line is that record with n words after it (any count when n is -1).
    bool Record(const char* name, int n)
    {
        std::string line;
        bool broken = false;
        if (!m_next(line, broken) || broken)
            return false;
        m_w = Words(line);
        // m_w[0] is there even for an empty line, because Words returns at least one word.
        if (m_w[0] != name || (n >= 0 && m_w.size() != static_cast<std::size_t>(n) + 1))
            return false;
        // PARTS and END frame the file and are exempt from the set of kinds. The return expression
        // sets m_schema and yields false in one step.
        if (!m_kinds.count(name) && std::string(name) != "PARTS" && std::string(name) != "END")
            return !(m_schema = true);
        return true;
    }

    // Reads n numbers from the current words, starting at index from. It does no bounds check, so
    // the word count must have been verified first, usually by Record.
    bool Doubles(std::size_t from, double* out, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            if (!ToDouble(m_w[from + i], out[i]))
                return false;
        return true;
    }

    bool Point(const char* name, std::array<double, 3>& p) { return Record(name, 3) && Doubles(1, p.data(), 3); }

    // The BODY line is read here and not through Record because it has two valid lengths: 4 words,
    // or 7 when the edge, face and body attribute counts are given.
    bool Body(ParsedBody& b)
    {
        std::string line;
        bool broken = false;
        if (!m_next(line, broken) || broken)
            return false;
        m_w = Words(line);
        if (m_w[0] != "BODY" || (m_w.size() != 4 && m_w.size() != 7))
            return false;
        if (!m_kinds.count("BODY"))
            return !(m_schema = true);
        // The last three counts stay 0 for the short form, so the loops for edges and faces don't
        // run and Attribs reads nothing.
        long long type = 0, nv = 0, ng = 0, ne = 0, nf = 0, na = 0;
        if (!ToInt(m_w[1], GK_BODY_TYPE_solid, GK_BODY_TYPE_general, type) || !ToInt(m_w[2], 1, kMaxCount, nv) ||
            !ToInt(m_w[3], 0, kMaxCount, ng))
            return false;
        if (m_w.size() == 7 && (!ToInt(m_w[4], 0, kMaxCount, ne) || !ToInt(m_w[5], 0, kMaxCount, nf) ||
                                !ToInt(m_w[6], 0, kMaxCount, na)))
            return false;
        // A point body is one vertex; a wire body has edges and no faces.
        if ((type == GK_BODY_TYPE_point && (nv != 1 || ne || nf)) || (type == GK_BODY_TYPE_wire && (!ne || nf)))
            return false;
        b.type = static_cast<int>(type);
        for (long long i = 0; i < nv; ++i)
        {
            std::array<double, 3> p;
            if (!Point("VERTEX", p))
                return false;
            b.vertices.push_back(p);
        }
        for (long long i = 0; i < ng; ++i)
        {
            std::array<double, 3> p;
            if (!Point("POINT", p))
                return false;
            b.points.push_back(p);
        }
        for (long long i = 0; i < ne; ++i)
        {
            ParsedEdge e;
            long long n = 0;
            // The order of these conditions is the order of the lines in the file. Each Record or
            // Curve call replaces m_w, so the vertex positions, the interval and the attribute
            // count are taken from the EDGE line before Curve moves on. IntervalFits needs the
            // finished curve. Limiting the positions to nv - 1 is what lets Build index its vertex
            // list unchecked.
            if (!Record("EDGE", 5) || !ToInt(m_w[1], 0, nv - 1, e.v0) || !ToInt(m_w[2], 0, nv - 1, e.v1) ||
                !Doubles(3, e.interval, 2) || !ToInt(m_w[5], 0, kMaxCount, n) || !Curve(e.curve) ||
                !IntervalFits(e.curve, e.interval) || !Attribs(n, e.attribs))
                return false;
            b.edges.push_back(std::move(e));
        }
        for (long long i = 0; i < nf; ++i)
        {
            long long n = 0;
            // The entry is added first so that Attribs can fill it in place.
            b.faces.emplace_back();
            if (!Record("FACE", 1) || !ToInt(m_w[1], 0, kMaxCount, n) || !Attribs(n, b.faces.back()))
                return false;
        }
        return Attribs(na, b.attribs);
    }

    // Reads a curve of whichever kind comes next and fills c through the matching Make function,
    // whose result decides whether the curve is accepted. An unknown name is a bad file, while a
    // known name missing from m_kinds is a schema error.
    bool Curve(Entity& c)
    {
        std::string line;
        bool broken = false;
        if (!m_next(line, broken) || broken)
            return false;
        m_w = Words(line);
        // A copy, because reading the BASIS, CP and KNOT records overwrites m_w.
        const std::string kind = m_w[0];
        if (kind != "LINE" && kind != "CIRCLE" && kind != "ELLIPSE" && kind != "BCURVE")
            return false;
        if (!m_kinds.count(kind))
            return !(m_schema = true);
        const char* why = "";
        if (kind == "LINE")
        {
            gk_line_sf_t sf{};
            return m_w.size() == 7 && Doubles(1, sf.location.coord, 3) && Doubles(4, sf.direction.coord, 3) &&
                   MakeLine(sf, c, why);
        }
        if (kind == "CIRCLE" || kind == "ELLIPSE")
        {
            const std::size_t radii = kind == "CIRCLE" ? 1 : 2;
            double r[2] = {0, 0};
            // The radii must be read now, before the BASIS records replace the current words.
            if (m_w.size() != radii + 1 || !Doubles(1, r, radii))
                return false;
            gk_axis_set_t basis{};
            for (gk_vector_t* v : {&basis.location, &basis.axis, &basis.ref_direction})
                if (!Record("BASIS", 3) || !Doubles(1, v->coord, 3))
                    return false;
            if (kind == "CIRCLE")
                return MakeCircle(gk_circle_sf_t{basis, r[0]}, c, why);
            return MakeEllipse(gk_ellipse_sf_t{basis, r[0], r[1]}, c, why);
        }
        long long f[8];
        if (m_w.size() != 9)
            return false;
        for (int i = 0; i < 8; ++i)
            if (!ToInt(m_w[static_cast<std::size_t>(i) + 1], INT32_MIN, INT32_MAX, f[i]))
                return false;
        // The dimension check also protects the array p below, which has room for four numbers.
        if ((f[2] != 3 && f[2] != 4) || f[1] < 1 || f[7] < 1)
            return false;
        std::vector<double> vertices, knots;
        std::vector<int> mults;
        for (long long i = 0; i < f[1]; ++i)
        {
            double p[4];
            if (!Record("CP", static_cast<int>(f[2])) || !Doubles(1, p, static_cast<std::size_t>(f[2])))
                return false;
            vertices.insert(vertices.end(), p, p + f[2]);
        }
        for (long long i = 0; i < f[7]; ++i)
        {
            long long m = 0;
            double k = 0;
            if (!Record("KNOT", 2) || !ToInt(m_w[1], 1, INT32_MAX, m) || !Doubles(2, &k, 1))
                return false;
            mults.push_back(static_cast<int>(m));
            knots.push_back(k);
        }
        // sf only points into the three local vectors, so they have to be complete and stay
        // unchanged until MakeBCurve returns.
        gk_bcurve_sf_t sf{};
        sf.degree = static_cast<int>(f[0]);
        sf.n_vertices = static_cast<int>(f[1]);
        sf.vertex_dim = static_cast<int>(f[2]);
        sf.is_rational = f[3] != 0;
        sf.is_periodic = f[4] != 0;
        sf.is_closed = f[5] != 0;
        sf.self_intersecting = static_cast<int>(f[6]);
        sf.n_knots = static_cast<int>(f[7]);
        sf.vertices = vertices.data();
        sf.knot_mult = mults.data();
        sf.knots = knots.data();
        return MakeBCurve(sf, c, why);
    }

    // Reads exactly n attributes and appends them to out. It serves edges, faces and bodies alike,
    // and n = 0 succeeds without consuming a line.
    bool Attribs(long long n, std::vector<ParsedAttrib>& out)
    {
        for (long long i = 0; i < n; ++i)
        {
            ParsedAttrib a;
            long long fields = 0;
            if (!Record("ATTRIB", 2) || !Unescape(m_w[1], a.name) || !ToInt(m_w[2], 0, 1024, fields))
                return false;
            for (long long f = 0; f < fields; ++f)
            {
                std::string line;
                bool broken = false;
                if (!m_next(line, broken) || broken)
                    return false;
                m_w = Words(line);
                AttribField field;
                long long count = 0;
                // The result is false on every path here. m_schema is set only if the line has two
                // words and names one of the three field records; anything else remains a bad
                // file.
                if (m_w.size() != 2 || !m_kinds.count(m_w[0]))
                    return m_w.size() == 2 && (m_w[0] == "INTS" || m_w[0] == "DOUBLES" || m_w[0] == "STRING") &&
                           !(m_schema = true);
                if (m_w[0] == "STRING")
                {
                    // "%" stands for the empty text, which field.text already holds.
                    if (m_w[1] != "%" && !Unescape(m_w[1], field.text))
                        return false;
                    a.types.push_back(GK_FIELD_TYPE_string);
                }
                else if ((m_w[0] == "INTS" || m_w[0] == "DOUBLES") && ToInt(m_w[1], 0, kMaxCount, count))
                {
                    const bool ints = m_w[0] == "INTS";
                    a.types.push_back(ints ? GK_FIELD_TYPE_int : GK_FIELD_TYPE_double);
                    for (long long v = 0; v < count; ++v)
                    {
                        long long iv = 0;
                        double dv = 0;
                        // INTS and DOUBLES share the V record, so the type announced by the field
                        // line decides how its word is parsed. "V 1.5" is fine under DOUBLES but
                        // fails under INTS.
                        if (!Record("V", 1) || (ints ? !ToInt(m_w[1], INT32_MIN, INT32_MAX, iv) : !Doubles(1, &dv, 1)))
                            return false;
                        if (ints)
                            field.ints.push_back(static_cast<int>(iv));
                        else
                            field.doubles.push_back(dv);
                    }
                }
                else
                    return false;
                a.fields.push_back(std::move(field));
            }
            out.push_back(std::move(a));
        }
        return true;
    }

    // Both references must outlive the parser; ReadBodies uses it as a temporary within a single
    // expression.
    const NextLine& m_next;
    const std::set<std::string>& m_kinds;
    // Words of the line read last. Each new line replaces them, so values needed later must be
    // extracted before reading on.
    std::vector<std::string> m_w;
    bool m_schema = false;
};

// The definitions the attributes name: those of the session, checked against the data, or new ones made
// from it (owner classes as found in the file).
struct Definitions
{
    std::map<std::string, std::pair<std::vector<int>, std::set<int>>> wanted; // types, owner classes

    // Records that attributes with these names occur on an entity of ownerClass. The first use of
    // a name fixes its field types, and a later use with other types or another order returns
    // false. try_emplace leaves an existing entry alone, which is what makes the comparison
    // possible.
    bool Note(const std::vector<ParsedAttrib>& attribs, int ownerClass)
    {
        for (const ParsedAttrib& a : attribs)
        {
            auto [it, fresh] = wanted.try_emplace(a.name, a.types, std::set<int>());
            if (!fresh && it->second.first != a.types)
                return false;
            it->second.second.insert(ownerClass);
        }
        return true;
    }

    // Compares the wanted names with definitions the session already has; unknown names pass, as
    // Make will create them. The types must match in number and order. The owner classes need only
    // be a subset: a definition allowing edges and faces accepts a file that uses it on edges
    // alone.
    bool Check() const
    {
        for (const auto& [name, want] : wanted)
        {
            auto known = State().model.attdefs.find(name);
            if (known == State().model.attdefs.end())
                continue;
            const Entity* def = FindEntity(known->second);
            const int owners = def->ints[1];
            // Skips the two leading ints and the owner classes, leaving just the field types.
            const std::vector<int> types(def->ints.begin() + 2 + owners, def->ints.end());
            if (types != want.first)
                return false;
            for (int cls : want.second)
                if (std::find(def->ints.begin() + 2, def->ints.begin() + 2 + owners, cls) ==
                    def->ints.begin() + 2 + owners)
                    return false;
        }
        return true;
    }

    // Creates the definitions that the session lacks. It has to run after Check and before Build,
    // since Attach looks up each name with at, which throws if the name is missing.
    void Make() const
    {
        for (const auto& [name, want] : wanted)
        {
            if (State().model.attdefs.count(name))
                continue;
            // The creation call takes a plain array, so the set is copied into a vector that lives
            // through the call.
            const std::vector<int> owners(want.second.begin(), want.second.end());
            gk_attdef_sf_t sf{name.c_str(), GK_ATTDEF_CLASS_common, static_cast<int>(owners.size()), owners.data(),
                              static_cast<int>(want.first.size()), want.first.data()};
            gk_tag_t made = 0;
            GK_ATTDEF_create(&sf, &made);
        }
    }
};

// Creates the attribute entities for one owner and links both ways: the owner's tag in the
// attribute, the attribute's tag in the owner's list. File order is kept, so writing the body
// again gives the same sequence.
void Attach(gk_tag_t owner, const std::vector<ParsedAttrib>& attribs)
{
    for (const ParsedAttrib& a : attribs)
    {
        Entity e;
        e.cls = GK_CLASS_attrib;
        e.owner = owner;
        e.point = State().model.attdefs.at(a.name);
        e.fields = a.fields;
        const gk_tag_t tag = AddEntity(e);
        // The owner is looked up after AddEntity, so no pointer to it is held while the model
        // grows.
        FindEntity(owner)->attribs.push_back(tag);
    }
}

// Turns one parsed body into entities and returns its tag. The body entity is added first because
// its parts store that tag as their owner.
gk_tag_t Build(const ParsedBody& p)
{
    Entity made;
    made.cls = GK_CLASS_body;
    made.bodyType = p.type;
    const gk_tag_t body = AddEntity(made);
    // Keeps file order, so that the positions e.v0 and e.v1 can be translated into tags.
    std::vector<gk_tag_t> vertices;
    for (const auto& v : p.vertices)
    {
        Entity vertex;
        vertex.cls = GK_CLASS_vertex;
        vertex.owner = body;
        vertex.point = AddPoint(v.data(), body);
        vertices.push_back(AddEntity(vertex));
    }
    FindEntity(body)->vertices = vertices;
    for (const auto& g : p.points)
        FindEntity(body)->geoms.push_back(AddPoint(g.data(), body));
    for (const ParsedEdge& e : p.edges)
    {
        Entity curve = e.curve;
        // The curve belongs to the body, not to the edge, which refers to it by tag.
        curve.owner = body;
        Entity edge;
        edge.cls = GK_CLASS_edge;
        edge.owner = body;
        edge.curve = AddEntity(curve);
        edge.vertices = {vertices[static_cast<std::size_t>(e.v0)], vertices[static_cast<std::size_t>(e.v1)]};
        edge.values = {e.interval[0], e.interval[1]};
        const gk_tag_t tag = AddEntity(edge);
        FindEntity(body)->edges.push_back(tag);
        Attach(tag, e.attribs);
    }
    for (const auto& attribs : p.faces)
    {
        Entity face;
        face.cls = GK_CLASS_face;
        face.owner = body;
        const gk_tag_t tag = AddEntity(face);
        FindEntity(body)->faces.push_back(tag);
        Attach(tag, attribs);
    }
    Attach(body, p.attribs);
    return body;
}
} // namespace

// Splits at every single space without merging runs: "V  5" gives "V", "" and "5", which then
// fails the word count. The result is never empty, as even an empty line gives one empty word.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    // The comparison includes line.size() so that a trailing space yields a final empty word and
    // is noticed by the parser.
    while (at <= line.size())
    {
        std::size_t space = line.find(' ', at);
        if (space == std::string::npos)
            space = line.size();
        words.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return words;
}

// The record kinds that the parser checks against its set. PARTS and END are left out because
// Record accepts them regardless.
std::set<std::string> BuiltInRecords()
{
    return {"BODY", "VERTEX", "POINT", "EDGE", "FACE", "LINE", "CIRCLE", "ELLIPSE", "BASIS",
            "BCURVE", "CP", "KNOT", "ATTRIB", "INTS", "DOUBLES", "STRING", "V"};
}

// Appends the text of the bodies to out and returns false as soon as spill does. spill runs after
// a vertex, point, edge or face once out has reached spillAt, so out can exceed that size by a
// whole edge with its curve and attributes. If spill leaves out as long as it was, it is called
// again after each following item.
bool BodyText(const std::vector<gk_tag_t>& bodies, std::string& out, std::size_t spillAt, const TextSpill& spill)
{
    bool ok = true;
    const auto spillIfFull = [&]
    {
        if (ok && out.size() >= spillAt)
            ok = spill(out);
        return ok;
    };
    out += "PARTS " + std::to_string(bodies.size()) + '\n';
    for (gk_tag_t tag : bodies)
    {
        const Entity* b = FindEntity(tag);
        out += "BODY " + std::to_string(b->bodyType) + ' ' + std::to_string(b->vertices.size()) + ' ' +
               std::to_string(b->geoms.size());
        // A body with only vertices and points gets the short 4-word form, which the parser reads
        // as zero for the missing counts.
        if (!b->edges.empty() || !b->faces.empty() || !b->attribs.empty())
            out += ' ' + std::to_string(b->edges.size()) + ' ' + std::to_string(b->faces.size()) + ' ' +
                   std::to_string(b->attribs.size());
        out += '\n';
        std::map<gk_tag_t, std::size_t> index;
        for (gk_tag_t v : b->vertices)
        {
            // Since C++17 the right side of an assignment is evaluated first, so size() is taken
            // before v is inserted: the first vertex gets 0, the second 1.
            index[v] = index.size();
            Line(out, "VERTEX", State().model.entities.position(FindEntity(v)->point), 3);
            if (!spillIfFull())
                return false;
        }
        for (gk_tag_t g : b->geoms)
        {
            // The entries of geoms are point tags themselves, whereas a vertex reaches its point
            // through its point member.
            Line(out, "POINT", State().model.entities.position(g), 3);
            if (!spillIfFull())
                return false;
        }
        for (gk_tag_t t : b->edges)
        {
            const Entity* e = FindEntity(t);
            // Vertices are written as positions within this body, because tags have no meaning in
            // the file.
            out += "EDGE " + std::to_string(index[e->vertices[0]]) + ' ' + std::to_string(index[e->vertices[1]]) +
                   ' ' + Number(e->values[0]) + ' ' + Number(e->values[1]) + ' ' + std::to_string(e->attribs.size()) +
                   '\n';
            WriteCurve(out, *FindEntity(e->curve));
            WriteAttribs(out, *e);
            if (!spillIfFull())
                return false;
        }
        for (gk_tag_t t : b->faces)
        {
            const Entity* f = FindEntity(t);
            out += "FACE " + std::to_string(f->attribs.size()) + '\n';
            WriteAttribs(out, *f);
            if (!spillIfFull())
                return false;
        }
        WriteAttribs(out, *b);
    }
    out += "END\n";
    // Hands over what remains, however short, so the last text reaches spill even if spillAt was
    // never reached.
    return spill(out);
}

// Appends the tags of the new bodies to the list, in file order. Every error return comes before
// Make and Build, so on failure bodies is left as it was.
gk_code_t ReadBodies(const NextLine& next, const std::set<std::string>& kinds, std::vector<gk_tag_t>& bodies)
{
    std::vector<ParsedBody> parsed;
    if (gk_code_t code = Parser(next, kinds).Bodies(parsed))
        return code;
    // One instance covers the whole file, so the same attribute name must have the same field
    // types in all its bodies.
    Definitions definitions;
    for (const ParsedBody& b : parsed)
    {
        bool ok = definitions.Note(b.attribs, GK_CLASS_body);
        for (const ParsedEdge& e : b.edges)
            ok = definitions.Note(e.attribs, GK_CLASS_edge) && ok;
        for (const auto& f : b.faces)
            ok = definitions.Note(f, GK_CLASS_face) && ok;
        if (!ok)
            return GK_ERR_bad_file;
    }
    if (!definitions.Check())
        return GK_ERR_bad_file;
    definitions.Make();
    for (const ParsedBody& b : parsed)
        bodies.push_back(Build(b));
    return GK_OK;
}
} // namespace gelmorite
