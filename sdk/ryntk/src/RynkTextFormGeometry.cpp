// The text form of a part's geometry: its B-rep (wires, regions, shells of faces), box and kernel bodies.
#include "RynkTextFormGeometry.h"

#include "RynkLevelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#include "RynkDOVFaceRuns.h"
#include "RynkGeometryRecords.h"
#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkShape.h"
#include "ryntk/RynkTessAssociations.h"

namespace
{
// Accepts the text only if the whole of it is one number. The eof test refuses "1.5x" and also
// "1.5 " with a trailing blank, and empty text fails because there is nothing to extract.
bool number(const std::string& text, double& value)
{
    // Stream extraction does not dependably read these words, so they are matched first. They are
    // the spellings list() writes, which lets non-finite values come back from the text.
    if (text == "nan" || text == "inf" || text == "-inf")
    {
        value = text == "nan" ? NAN : (text == "inf" ? INFINITY : -INFINITY);
        return true;
    }
    std::istringstream s(text);
    // The classic locale fixes '.' as the decimal point, so a global locale that uses a comma
    // cannot change how the text is read. list() does the same when writing.
    s.imbue(std::locale::classic());
    return (s >> value) && s.eof();
}

// "a,b,c" with exactly n numbers (any count when n is 0).
bool numbers(const std::string& text, std::vector<double>& out, std::size_t n)
{
    out.clear();
    std::size_t start = 0;
    // The bound is <= so that an empty last piece is still visited and refused: "1,2," fails
    // instead of counting as two numbers, and so does empty text. For "1,2,3" the pieces start at
    // 0, 2 and 4, then start becomes 6, past the size of 5, and the loop ends.
    while (start <= text.size())
    {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        double v = 0;
        if (!number(text.substr(start, comma - start), v))
            return false;
        out.push_back(v);
        start = comma + 1;
    }
    // Callers that pass 0 check the count themselves, as vertexLists does with its multiple of
    // three. When false is returned, out may already hold the numbers before the bad piece.
    return n == 0 ? !out.empty() : out.size() == n;
}

// Writes the comma-separated form that numbers() reads. With n of 0 the result is an empty string,
// which numbers() refuses, so a caller that may have no values must leave the word out or write a
// placeholder such as "-".
std::string list(const double* v, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i)
            out += ',';
        if (std::isnan(v[i]))
            out += "nan";
        else if (std::isinf(v[i]))
            out += v[i] > 0 ? "inf" : "-inf";
        else
        {
            std::ostringstream s;
            s.imbue(std::locale::classic());
            // Seventeen significant digits are enough for any double to be read back as the same
            // value. The price is longer text: 0.1 is written as 0.10000000000000001.
            s.precision(17);
            s << v[i];
            out += s.str();
        }
    }
    return out;
}

// key=value arguments; false for a word without "=".
bool fields(const std::vector<std::string>& args, std::size_t from, std::map<std::string, std::string>& out,
            std::string& error)
{
    // Starting beyond the last argument is fine and yields no fields. Entries already in out are
    // kept, because the map is not cleared here.
    for (std::size_t i = from; i < args.size(); ++i)
    {
        const std::size_t eq = args[i].find('=');
        if (eq == std::string::npos)
        {
            error = "\"" + args[i] + "\" is not a key=value field";
            return false;
        }
        // Only the first '=' splits the word, so a value may contain further ones. When a key is
        // repeated, the last value wins.
        out[args[i].substr(0, eq)] = args[i].substr(eq + 1);
    }
    return true;
}

// Returns the part's B-rep, creating an empty one on first use, so wire, region and shell lines
// work without a brep line before them. The caller gets a borrowed pointer and must not unref it.
RynkBrep* brepOf(RynkPart* part)
{
    RynkBrep* brep = nullptr;
    if (part->getBrep(brep) == 1)
        return brep;
    brep = new RynkBrep;
    part->setBrep(brep);
    // Drops the reference that came with new. The part's own reference keeps the B-rep alive,
    // which is why the pointer can still be returned on the next line.
    brep->unref();
    return brep;
}

// Takes the lower corner first and then the upper one: "0,0,0,1,2,3" gives lower 0,0,0 and upper
// 1,2,3. Both arrays stay untouched when the text is refused.
bool box(const std::string& text, double lower[3], double upper[3])
{
    std::vector<double> v;
    if (!numbers(text, v, 6))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        lower[i] = v[static_cast<std::size_t>(i)];
        upper[i] = v[static_cast<std::size_t>(i) + 3];
    }
    return true;
}

// Reads a wire in two groups of fields divided by the kind word. In "wire id=3 style=1,2,0.5 line
// start=0,0,0" the scan stops at index 3, so f receives id and style, kind is "line", and g
// receives start.
bool wireLine(RynkPart* part, const std::vector<std::string>& args, std::string& error)
{
    std::size_t at = 1;
    std::map<std::string, std::string> f;
    // Leading fields, then the kind, then its fields.
    while (at < args.size() && args[at].find('=') != std::string::npos)
        ++at;
    // The copy ends just before the kind word, because fields() would refuse that word for having
    // no '='.
    if (!fields(std::vector<std::string>(args.begin(), args.begin() + static_cast<long>(at)), 1, f, error))
        return false;
    // A line with leading fields alone has an empty kind. It is valid and makes a wire without
    // geometry.
    const std::string kind = at < args.size() ? args[at] : "";
    std::map<std::string, std::string> g;
    if (!fields(args, at + 1, g, error))
        return false;
    // Both groups of fields have been split by now, so a malformed word adds no wire. The values
    // themselves are parsed after the wire has joined the B-rep, so an error from here on returns
    // false with the wire already in place.
    auto* wire = new RynkWire;
    brepOf(part)->addWire(wire);
    wire->unref();
    std::vector<double> v;
    int id = -1;
    if (f.count("id") && !(std::sscanf(f["id"].c_str(), "%d", &id) == 1))
        return (error = "bad wire id"), false;
    // The id is set even when the line has none, in which case it is -1.
    wire->setId(id);
    if (f.count("style"))
    {
        if (!numbers(f["style"], v, 3))
            return (error = "style needs style,weight,width"), false;
        // The three values share one list of doubles, so style and weight lose any fraction here,
        // while width keeps its own as a float.
        wire->setLineStyle(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<float>(v[2]));
    }
    if (f.count("colour"))
    {
        if (!numbers(f["colour"], v, 3))
            return (error = "colour needs r,g,b"), false;
        auto* material = new RynkMaterial(0);
        material->setDiffuse(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1.0f, 0);
        wire->setMaterial(material);
        material->unref();
    }
    RynkWireGeometry* geometry = nullptr;
    if (kind == "line")
        geometry = new RynkLine;
    else if (kind == "circle")
        geometry = new RynkCircle;
    else if (kind == "ellipse")
        geometry = new RynkEllipse;
    else if (kind == "spline")
    {
        // dim falls back to 3 but degree, knots and points are required. Looking up g["knots"] or
        // g["points"] without the key gives an empty string, which numbers() refuses, so no
        // separate count() test is needed for those two.
        std::vector<double> knots, points;
        int degree = 0, dim = 3;
        if (!g.count("degree") || std::sscanf(g["degree"].c_str(), "%d", &degree) != 1 ||
            (g.count("dim") && std::sscanf(g["dim"].c_str(), "%d", &dim) != 1) || !numbers(g["knots"], knots, 0) ||
            !numbers(g["points"], points, 0))
            return (error = "spline needs degree, knots and points (dim 3 or 4)"), false;
        geometry = new RynkXYZCurve(degree, dim, knots, points);
    }
    else if (!kind.empty())
        return (error = "unknown wire kind \"" + kind + "\""), false;
    // Only the empty kind gets here without geometry, since an unknown word has already returned
    // an error. Any fields of the geometry would have nothing to apply to.
    if (!geometry)
        return true;
    wire->setGeometry(geometry);
    // The wire now holds the geometry, so this reference can go while the pointer stays usable for
    // the points and axes below.
    geometry->unref();
    // The position in this array is the role number given to setPoint. printWire has the same
    // array and passes the same numbers to point(), so the two must keep one order.
    const char* roles[] = {"start", "end", "centre"};
    for (int role = 0; role < 3; ++role)
        if (g.count(roles[role]))
        {
            if (!numbers(g[roles[role]], v, 3))
                return (error = std::string(roles[role]) + " needs x,y,z"), false;
            geometry->setPoint(role, v[0], v[1], v[2]);
        }
    // A field that is absent keeps its default: the axis along z, the reference direction along x,
    // and zero radii. numbers() clears the vector first, so a given field replaces the default
    // completely.
    std::vector<double> axis = {0, 0, 1}, ref = {1, 0, 0}, radii = {0, 0};
    if ((g.count("axis") && !numbers(g["axis"], axis, 3)) || (g.count("ref") && !numbers(g["ref"], ref, 3)) ||
        (g.count("radii") && !numbers(g["radii"], radii, 2)))
        return (error = "axis and ref need x,y,z, radii r1,r2"), false;
    // The casts rely on kind having chosen the class allocated above. A circle takes the axis
    // alone, and an ellipse takes both radii and both directions; for other kinds these fields are
    // parsed but not used.
    if (kind == "circle")
        static_cast<RynkCircle*>(geometry)->setAxis(axis.data());
    if (kind == "ellipse")
        static_cast<RynkEllipse*>(geometry)->setShape(radii[0], radii[1], axis.data(), ref.data());
    return true;
}

// Kernel bodies need a session; the text form starts one when none runs.
bool session()
{
    // The precision is asked for only as a probe and its value is ignored. Any answer other than
    // "not started" means that a session is running and must not be started again.
    double precision = 0;
    if (GK_SESSION_ask_precision(&precision) != GK_ERR_not_started)
        return true;
    gk_session_start_o_t o{};
    o.version = 1;
    return GK_SESSION_start(&o) == GK_OK;
}

// Builds a kernel body from a point or from two box corners and hands its tag to the part. The
// session check comes first because the kernel calls below need a running session.
bool bodyLine(RynkPart* part, const std::vector<std::string>& args, std::string& error)
{
    std::vector<double> v;
    gk_tag_t body = 0;
    if (!session())
        return (error = "no kernel session"), false;
    // numbers() fills v as part of the condition. "point" with a count other than three therefore
    // falls through both branches to the usage error, and no kernel call is made.
    if (args.size() == 3 && args[1] == "point" && numbers(args[2], v, 3))
    {
        gk_tag_t point = 0;
        // Two steps are needed: first the bare point, then the smallest body that holds it. The ||
        // stops after a failed first call, so the second never sees a tag that was not created.
        if (GK_POINT_create(v[0], v[1], v[2], &point) != GK_OK || GK_POINT_make_minimum_body(point, &body) != GK_OK)
            return (error = "the kernel refused the point"), false;
    }
    else if (args.size() == 3 && args[1] == "box" && numbers(args[2], v, 6))
    {
        // The six values lie in one array, so the lower corner starts at v[0] and the upper corner
        // at v[3].
        if (GK_TEST_make_box(v.data(), v.data() + 3, &body) != GK_OK)
            return (error = "the kernel refused the box"), false;
    }
    else
        return (error = "body needs point x,y,z or box lx,ly,lz,ux,uy,uz"), false;
    part->addKernelBody(body);
    return true;
}

// Writes what wireLine reads, in the order it needs: id, style and colour, then the kind word,
// then the geometry's fields. Moving a field across the kind word would put it in the wrong group
// when read. A property whose getter does not return 1 is left out.
void printWire(RynkWire* wire, std::ostream& out)
{
    int id = -1;
    if (wire->getId(id) == 1)
        out << " id=" << id;
    int style = 0, weight = 0;
    float width = 0;
    if (wire->getLineStyle(style, weight, width) == 1)
    {
        // list() takes doubles, so the float is widened first. The widened value is exact, and a
        // width of 0.1f therefore appears as 0.10000000149011612.
        const double w = width;
        out << " style=" << style << ',' << weight << ',' << list(&w, 1);
    }
    RynkMaterial* material = nullptr;
    if (wire->getMaterial(material) == 1)
    {
        const double rgb[3] = {material->channel(RynkMaterial::Diffuse)[0], material->channel(RynkMaterial::Diffuse)[1],
                               material->channel(RynkMaterial::Diffuse)[2]};
        out << " colour=" << list(rgb, 3);
    }
    RynkWireGeometry* g = nullptr;
    // Without geometry no kind word is written, and wireLine reads such a line back as a wire with
    // no geometry.
    if (wire->getGeometry(g) != 1)
        return;
    int degree = 0, count = 0, knotCount = 0, dim = 0;
    const double *knots = nullptr, *points = nullptr;
    // Curve data is asked for before the type tests because the fallback below calls anything that
    // is not a line or circle an ellipse. The early return also keeps a spline away from the
    // start, end and centre fields.
    if (wire->getCurveData(degree, count, knots, knotCount, points, dim) == 1)
    {
        // points holds count times dim values: 4 points of dim 3 are written as 12 numbers. dim is
        // written as well, so the reader can divide the list again.
        out << " spline degree=" << degree << " dim=" << dim << " knots=" << list(knots, knotCount)
            << " points=" << list(points, static_cast<std::size_t>(count * dim));
        return;
    }
    out << (g->isOfType(RynkTypeId::Line) ? " line" : g->isOfType(RynkTypeId::Circle) ? " circle" : " ellipse");
    const char* roles[] = {"start", "end", "centre"};
    for (int role = 0; role < 3; ++role)
        if (RynkPoint* p = g->point(role))
        {
            double xyz[3];
            p->getCoordinates(xyz);
            out << ' ' << roles[role] << '=' << list(xyz, 3);
        }
    // getGeometry fills the points together with the axes, but s, e and c are not used: the points
    // were already written by role above.
    RynkPoint *s = nullptr, *e = nullptr, *c = nullptr;
    double axis[3], ref[3], r1 = 0, r2 = 0;
    if (g->isOfType(RynkTypeId::Circle) == 1)
    {
        static_cast<RynkCircle*>(g)->getGeometry(s, e, c, axis);
        out << " axis=" << list(axis, 3);
    }
    else if (g->isOfType(RynkTypeId::Ellipse) == 1)
    {
        static_cast<RynkEllipse*>(g)->getGeometry(s, e, c, r1, r2, axis, ref);
        const double radii[2] = {r1, r2};
        out << " radii=" << list(radii, 2) << " axis=" << list(axis, 3) << " ref=" << list(ref, 3);
    }
}

// Kinds of shapes and primitive sets by their word in the text form.
int shapeKind(const std::string& word)
{
// Each entry of the kind list becomes one if statement, so a kind added to that list is recognised
// without a change here. The macro stays defined until the end of primKind, which expands it over
// its own list. A result of 0 means an unknown word.
#define RYNK_KIND_WORD(Class, Family, Id, Word)                                                              \
    if (word == Word)                                                                                        \
        return Id;
    RYNK_SHAPE_KINDS(RYNK_KIND_WORD)
    return 0;
}

int primKind(const std::string& word)
{
    RYNK_PRIM_KINDS(RYNK_KIND_WORD)
#undef RYNK_KIND_WORD
    return 0;
}

// The inverse of shapeKind and primKind, searching both lists in turn. Reading and writing share
// the same lists, so the words cannot drift apart.
const char* kindWord(int type)
{
#define RYNK_WORD_OF(Class, Family, Id, Word)                                                                \
    if (type == Id)                                                                                          \
        return Word;
    RYNK_SHAPE_KINDS(RYNK_WORD_OF)
    RYNK_PRIM_KINDS(RYNK_WORD_OF)
#undef RYNK_WORD_OF
    return "?";
}

// `level=N` when it is the word at `at` (then skipped).
bool levelField(const std::vector<std::string>& args, std::size_t& at, int& level, std::string& error)
{
    // An absent level means level 0. at is then left where it is, so the caller reads that word as
    // data.
    level = 0;
    if (at >= args.size() || args[at].rfind("level=", 0) != 0)
        return true;
    char rest = 0;
    // The trailing %c catches leftovers: "level=3" converts one item, while "level=3x" converts
    // two and is refused. The offset 6 skips the letters of "level=".
    if (std::sscanf(args[at].c_str() + 6, "%d%c", &level, &rest) != 1 || level < 0 || level >= RynkPart::maxLevels)
        return (error = "level takes 0 to 255"), false;
    ++at;
    return true;
}

// Vertex lists, each x,y,z,...; "-" is a list without vertices.
template <typename Add> bool vertexLists(const std::vector<std::string>& args, std::size_t at, Add add,
                                         std::string& error)
{
    // Both buffers are reused for each list, so the pointer passed to add is good only during that
    // call. Lists before a malformed one have already been added when false is returned.
    std::vector<double> v;
    std::vector<float> xyz;
    for (; at < args.size(); ++at)
    {
        if (args[at] == "-")
        {
            // An empty list is still passed on, so the lists after it keep their positions.
            add(nullptr, 0);
            continue;
        }
        // Six numbers make two vertices, while seven are refused because the last vertex would be
        // incomplete.
        if (!numbers(args[at], v, 0) || v.size() % 3 != 0)
            return (error = "vertices come as x,y,z,..."), false;
        xyz.assign(v.begin(), v.end());
        add(xyz.data(), static_cast<int>(xyz.size() / 3));
    }
    return true;
}

// Exactly one of shape and wireframe is given and the other is null; the choice decides which
// getter supplies the vertices. count must come from that same object.
void printLists(std::ostream& out, int count, const RynkShape* shape, const RynkWireframe* wireframe)
{
    std::vector<double> v;
    for (int i = 0; i < count; ++i)
    {
        const float* xyz = nullptr;
        int n = 0;
        shape ? shape->getVertexData(i, xyz, n) : wireframe->getPolyline(i, xyz, n);
        v.assign(xyz, xyz + 3 * n);
        // An entry without vertices is written as "-", the word vertexLists turns back into an
        // empty list. An empty string here would lose the entry.
        out << ' ' << (n ? list(v.data(), v.size()) : "-");
    }
}

// Handles the statements for shapes, primitive sets, wireframe, tessellation associations, version
// and tessellation levels. The word tests run in turn, and what remains after "version" is treated
// as "tess", so a new word needs its own branch before that point.
bool levelLine(RynkPart* part, const std::vector<std::string>& args, std::string& error)
{
    const std::string& word = args[0];
    std::size_t at = 2;
    int level = 0;
    if (word == "shape")
    {
        const int kind = args.size() > 1 ? shapeKind(args[1]) : 0;
        if (!kind)
            return (error = "shape needs a kind: tristrip, point, linestrip or polygon"), false;
        if (!levelField(args, at, level, error))
            return false;
        RynkShape* shape = rynkCreateShape(kind);
        // The part receives the shape whether or not every list could be read; ok only decides the
        // result. In both cases the reference held here is released after the part has taken the
        // shape.
        const bool ok = vertexLists(args, at, [&](const float* xyz, int n) { shape->addPrimitive(xyz, n); }, error);
        part->addShape(level, shape);
        shape->unref();
        return ok;
    }
    if (word == "primset")
    {
        const int kind = args.size() > 1 ? primKind(args[1]) : 0;
        if (!kind)
            return (error = "primset needs a kind: box, cylinder, pyramid, sphere or triprism"), false;
        if (!levelField(args, at, level, error))
            return false;
        std::vector<double> v;
        // At most one word may follow the kind and level. With none, v stays empty and the set is
        // given an empty list of values, which matches what printLevels writes for such a set.
        if (at + 1 < args.size() || (at < args.size() && !numbers(args[at], v, 0)))
            return (error = "primset takes one list of values"), false;
        RynkPrim* set = rynkCreatePrim(kind);
        set->setValues(std::vector<float>(v.begin(), v.end()));
        part->addPrimSet(level, set);
        set->unref();
        return true;
    }
    if (word == "wireframe")
    {
        auto* wireframe = new RynkWireframe;
        // A wireframe has neither kind nor level, so its lists start right after the statement
        // word.
        const bool ok =
            vertexLists(args, 1, [&](const float* xyz, int n) { wireframe->addPolyline(xyz, n); }, error);
        part->setWireframe(wireframe);
        wireframe->unref();
        return ok;
    }
    if (word == "tessassoc")
    {
        // Each association is FACE:LEVEL,INDEX, naming a shape the part holds already.
        auto* entity = new RynkTessAssociations;
        for (std::size_t i = 1; i < args.size(); ++i)
        {
            int face = 0, shapeLevel = 0, index = 0;
            char rest = 0;
            RynkShape* shape = nullptr;
            // "5:0,2" links face 5 to the shape at index 2 of level 0. Exactly three conversions
            // are required, so trailing characters are refused. The shape lines must come earlier,
            // because the shape is looked up in the part at once.
            if (std::sscanf(args[i].c_str(), "%d:%d,%d%c", &face, &shapeLevel, &index, &rest) != 3 ||
                !part->getShape(shapeLevel, index, shape))
            {
                entity->unref();
                return (error = "tessassoc takes FACE:LEVEL,INDEX of shapes the part has"), false;
            }
            entity->addAssociation(face, shape);
        }
        // The associations are collected first and applied to the part together. A false result
        // means a face is missing from the B-rep, so the shell lines have to be read before this
        // one.
        const bool applied = entity->apply(part);
        entity->unref();
        return applied || ((error = "tessassoc names a face the part's B-rep does not have"), false);
    }
    std::vector<double> v;
    if (word == "version")
    {
        if (args.size() != 2 || !numbers(args[1], v, 2))
            return (error = "version needs first,second"), false;
        part->setVersionPair(static_cast<int>(v[0]), static_cast<int>(v[1]));
        return true;
    }
    std::map<std::string, std::string> f;
    // This message replaces the one fields() may have set, so a bad word after the numbers is
    // reported as a usage error of the whole statement.
    if (args.size() < 2 || !numbers(args[1], v, 7) || !fields(args, 2, f, error))
        return (error = "tess needs seven numbers, then flag= and label="), false;
    int flag = 0;
    if (f.count("flag") && std::sscanf(f["flag"].c_str(), "%d", &flag) != 1)
        return (error = "bad tess flag"), false;
    RynkTessParams* params = RynkEntityFactory::createTessParams(
        static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]),
        static_cast<float>(v[4]), static_cast<float>(v[5]), static_cast<float>(v[6]), flag,
        RynkString(f.count("label") ? f["label"].c_str() : ""));
    const int added = part->addTessParams(params);
    params->unref();
    // The part may refuse the entry, and the result of addTessParams is the only sign of it. The
    // local reference is released before that result is examined.
    return added == 1 || ((error = "a part keeps at most 256 tessellation levels"), false);
}

// Writes the statements levelLine reads. Shapes come before the associations that name them, and
// within a level they are written in index order, so adding them in turn restores the same level
// and index pairs.
void printLevels(RynkPart* part, std::ostream& out, const std::string& indent)
{
    for (int level = 0; level < part->numShapeLevels(); ++level)
        for (int i = 0; i < part->numShapes(level); ++i)
        {
            RynkShape* shape = nullptr;
            part->getShape(level, i, shape);
            int count = 0;
            shape->getNumPrimitives(count);
            out << indent << "shape " << kindWord(shape->typeID()) << " level=" << level;
            printLists(out, count, shape, nullptr);
            out << '\n';
        }
    for (int level = 0; level < part->numPrimLevels(); ++level)
        for (int i = 0; i < part->numPrimSets(level); ++i)
        {
            RynkPrim* set = nullptr;
            part->getPrimSet(level, i, set);
            const std::vector<double> v(set->values().begin(), set->values().end());
            out << indent << "primset " << kindWord(set->typeID()) << " level=" << level;
            if (!v.empty())
                out << ' ' << list(v.data(), v.size());
            out << '\n';
        }
    RynkWireframe* wireframe = nullptr;
    if (part->getWireframe(wireframe) == 1)
    {
        out << indent << "wireframe";
        printLists(out, wireframe->numPolylines(), nullptr, wireframe);
        out << '\n';
    }
    // Maps each shape to its level and index, so that an association, which holds a pointer, can
    // be written as text. The map is built only when the part has associations.
    const auto places = part->numTessAssociations() > 0 ? rynk_format::shapePlaces(part)
                                                         : std::unordered_map<const RynkShape*, std::pair<int, int>>();
    for (int e = 0; e < part->numTessAssociations(); ++e)
    {
        RynkTessAssociations* entity = nullptr;
        part->getTessAssociations(e, entity);
        int count = 0;
        entity->numAssociations(count);
        out << indent << "tessassoc";
        for (int i = 0; i < count; ++i)
        {
            const RynkTessAssociation* association = nullptr;
            RynkShape* shape = nullptr;
            entity->getAssociation(i, association);
            // An association that has no shape, or whose shape is not among the part's own, has no
            // place to name and is left out of the line.
            const auto place = association->getShape(shape) ? places.find(shape) : places.end();
            if (place != places.end())
                out << ' ' << association->getFaceId() << ':' << place->second.first << ',' << place->second.second;
        }
        out << '\n';
    }
    int first = 0, second = 0, levels = 0;
    part->getVersionPair(first, second);
    // The pair is written only when it differs from the current one, so its absence from the text
    // stands for the current version.
    if (first != RynkPart::currentVersion[0] || second != RynkPart::currentVersion[1])
        out << indent << "version " << first << ',' << second << '\n';
    part->numTessLevels(levels);
    for (int level = 0; level < levels; ++level)
    {
        RynkTessParams* params = nullptr;
        part->getTessParams(level, params);
        double v[7];
        for (int id = 1; id <= 7; ++id)
        {
            float value = 0;
            params->getParameter(id, value);
            // Parameter ids run from 1 to 7 but the array from 0 to 6, hence the shift. The seven
            // values are written as one list, with the flag and label following as fields.
            v[id - 1] = value;
        }
        int flag = 0;
        params->getFlagParameter(0, flag);
        out << indent << "tess " << list(v, 7) << " flag=" << flag;
        if (!params->label().isEmpty())
            out << " label=" << quotedText(params->label());
        out << '\n';
    }
}
} // namespace

// `appearance face=N colour=R,G,B[,A]` (face N of the B-rep) or `appearance body=B faces=I,J,...
// colour=...` (faces of kernel body B): a material of that diffuse colour.
bool appearanceLine(RynkPart* part, const std::vector<std::string>& args, std::string& error)
{
    std::map<std::string, std::string> f;
    std::vector<double> rgba;
    if (!fields(args, 1, f, error))
        return false;
    if (!f.count("colour") || !numbers(f["colour"], rgba, 0) || (rgba.size() != 3 && rgba.size() != 4))
        return (error = "appearance needs colour=r,g,b or r,g,b,a"), false;
    RynkMaterial* material = RynkEntityFactory::createMaterial(0);
    material->setDiffuse(static_cast<float>(rgba[0]), static_cast<float>(rgba[1]), static_cast<float>(rgba[2]),
                         rgba.size() == 4 ? static_cast<float>(rgba[3]) : 1.0f, 0);
    // Releases the local reference on each return below, whether it reports success or an error. A
    // face that was given the material has to hold a reference of its own.
    struct Release
    {
        RynkMaterial* m;
        ~Release() { m->unref(); }
    } release{material};
    std::vector<double> v;
    if (f.count("face"))
    {
        RynkBrep* brep = nullptr;
        if (!numbers(f["face"], v, 1) || part->getBrep(brep) != 1 || !brep)
            return (error = "appearance face= needs a face of the part's B-rep"), false;
        // The number in face= is a position in this list, not a face id. printGeometry numbers
        // faces from the same function, which keeps written and read numbers in agreement.
        const std::vector<RynkFace*> faces = rynk_format::facesOf(brep);
        // The range is tested on the double, before the cast, so a negative number cannot turn
        // into a huge index.
        if (v[0] < 0 || v[0] >= static_cast<double>(faces.size()))
            return (error = "the B-rep has no such face"), false;
        faces[static_cast<std::size_t>(v[0])]->setMaterial(material);
        return true;
    }
    std::vector<double> which;
    int body = 0;
    if (!f.count("body") || !numbers(f["body"], v, 1) || !f.count("faces") || !numbers(f["faces"], which, 0) ||
        v[0] < 0 || part->getKernelBody(static_cast<int>(v[0]), body) != 1)
        return (error = "appearance needs face=N, or body=B of the part's kernel bodies and faces=I,J,..."), false;
    int n = 0;
    gk_tag_t* faces = nullptr;
    // Face indices count in the order the kernel returns here, which is also the order
    // printGeometry uses for its faces= lists.
    GK_BODY_ask_faces(body, &n, &faces);
    bool ok = true;
    for (double i : which)
    {
        int index = 0;
        // Once one index fails, ok stays false and the && skips the rest, so later faces are not
        // touched. Faces handled before it keep the material.
        ok = ok && i >= 0 && i < n && RynkDOVFace::addAttrib(faces[static_cast<int>(i)], material, index) == 1;
    }
    // The kernel allocated this array, so it goes back through the kernel's own free, after
    // success and failure alike.
    GK_MEMORY_free(faces);
    return ok || ((error = "the kernel body has no such face"), false);
}

// Writes the tail of an appearance line; the caller has already written which face or faces it is
// for. An attribute that is not a texture image is cast to a material, so no other type may be
// passed.
void printAppearance(const RynkAttrib* a, std::ostream& out)
{
    RynkString name;
    a->getName(name);
    if (a->isOfType(RynkTypeId::TexImage) == 1)
    {
        out << " texture=\"" << name.toUtf8() << "\"";
        return;
    }
    const float* rgba = static_cast<const RynkMaterial*>(a)->channel(RynkMaterial::Diffuse);
    const double values[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    if (!name.isEmpty())
        out << " material=\"" << name.toUtf8() << "\"";
    // All four channels are written, alpha included, which appearanceLine accepts as the r,g,b,a
    // form.
    out << " colour=" << list(values, 4);
}

// Must agree with the branches of geometryLine: a word listed here that has no branch there would
// end up in bodyLine as a malformed body.
bool isGeometryStatement(const std::string& word)
{
    return word == "brep" || word == "wire" || word == "region" || word == "shell" || word == "box" ||
           word == "body" || word == "shape" || word == "primset" || word == "wireframe" || word == "version" ||
           word == "tess" || word == "tessassoc" || word == "appearance";
}

bool geometryLine(RynkHierarchy* node, const std::vector<std::string>& args, std::string& error)
{
    // The statement word is quoted in the message, so args must not be empty. A null node gets the
    // same answer as a node that is not a part.
    if (!node || node->isOfType(RynkTypeId::Part) != 1)
        return (error = "\"" + args[0] + "\" belongs to a part"), false;
    auto* part = static_cast<RynkPart*>(node);
    const std::string& word = args[0];
    double lower[3], upper[3];
    if (word == "brep")
    {
        std::map<std::string, std::string> f;
        if (!fields(args, 1, f, error))
            return false;
        // The B-rep is created even when no box is given, so a bare "brep" line is enough to give
        // the part an empty one.
        RynkBrep* brep = brepOf(part);
        if (f.count("box"))
        {
            if (!box(f["box"], lower, upper))
                return (error = "box needs six numbers"), false;
            brep->setBoundingBox(lower, upper);
        }
        return true;
    }
    if (word == "wire")
        return wireLine(part, args, error);
    if (word == "region")
    {
        brepOf(part)->addRegion();
        return true;
    }
    if (word == "shell")
    {
        RynkBrep* brep = brepOf(part);
        int regions = 0;
        brep->numSubEntities(RynkRegion::classTypeID, regions);
        RynkEntity* entity = nullptr;
        // A shell joins the region added last, so the order of region and shell lines decides the
        // nesting. With no region yet, one is made. The comma expression fetches the entity first
        // and then casts it.
        RynkRegion* region = regions ? (brep->getSubEntity(RynkRegion::classTypeID, regions - 1, entity),
                                        static_cast<RynkRegion*>(entity))
                                     : brep->addRegion();
        RynkShell* shell = region->addShell();
        // Each face is ID, or ID:E,E,... with the ids of its edges.
        for (std::size_t i = 1; i < args.size(); ++i)
        {
            const std::string& arg = args[i];
            const std::size_t colon = arg.find(':');
            int id = 0;
            char rest = 0;
            // Without a colon, substr takes the whole word. The extra %c refuses ids with anything
            // after the digits.
            if (std::sscanf(arg.substr(0, colon).c_str(), "%d%c", &id, &rest) != 1)
                return (error = "shell takes face ids"), false;
            RynkFace* face = shell->addFace(id);
            if (colon == std::string::npos)
                continue;
            std::size_t at = colon + 1;
            // The body runs at least once, so "7:" is refused for its empty edge list. For "7:1,2"
            // at starts at 2 and reads edge 1, moves to 4 and reads edge 2, then finds no further
            // comma and becomes npos, which ends the loop.
            do
            {
                const std::size_t comma = arg.find(',', at);
                int edge = 0;
                // For the last edge comma is npos, so the count comma - at is larger than what
                // remains, and substr cuts it to the end of the word.
                if (std::sscanf(arg.substr(at, comma - at).c_str(), "%d%c", &edge, &rest) != 1)
                    return (error = "a face's edges are ids separated by ','"), false;
                face->addEdge(edge);
                at = comma == std::string::npos ? comma : comma + 1;
            } while (at != std::string::npos);
        }
        return true;
    }
    if (word == "shape" || word == "primset" || word == "wireframe" || word == "version" || word == "tess" ||
        word == "tessassoc")
        return levelLine(part, args, error);
    if (word == "appearance")
        return appearanceLine(part, args, error);
    if (word == "box")
    {
        if (args.size() != 2 || !box(args[1], lower, upper))
            return (error = "box needs lx,ly,lz,ux,uy,uz"), false;
        // This box belongs to the part itself and is separate from the one set through "brep
        // box=".
        part->setBoundingBox(lower, upper);
        return true;
    }
    return bodyLine(part, args, error);
}

// Writes a part so that each line can refer to what came before it: faces before their appearance
// and the tessellation associations, and bodies before the appearance lines that name them by
// index. Nodes other than parts write nothing.
void printGeometry(RynkHierarchy* node, std::ostream& out, const std::string& indent)
{
    if (node->isOfType(RynkTypeId::Part) != 1)
        return;
    auto* part = static_cast<RynkPart*>(node);
    RynkPoint *lower = nullptr, *upper = nullptr;
    double a[3], b[3];
    if (part->getBoundingBox(lower, upper) == 1)
    {
        lower->getCoordinates(a);
        upper->getCoordinates(b);
        const double v[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
        out << indent << "box " << list(v, 6) << '\n';
    }
    RynkBrep* brep = nullptr;
    if (part->getBrep(brep) == 1)
    {
        out << indent << "brep";
        if (brep->getBoundingBox(lower, upper) == 1)
        {
            lower->getCoordinates(a);
            upper->getCoordinates(b);
            const double v[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
            out << " box=" << list(v, 6);
        }
        out << '\n';
        for (int i = 0; i < brep->numEntities(RynkTypeId::Wire); ++i)
        {
            RynkWire* wire = nullptr;
            brep->getWire(wire, i);
            out << indent << "wire";
            printWire(wire, out);
            out << '\n';
        }
        int regions = 0;
        brep->numSubEntities(RynkRegion::classTypeID, regions);
        for (int r = 0; r < regions; ++r)
        {
            RynkEntity* entity = nullptr;
            brep->getSubEntity(RynkRegion::classTypeID, r, entity);
            auto* region = static_cast<RynkRegion*>(entity);
            // A region line is followed directly by the shells it owns, because the reader
            // attaches each shell to the latest region.
            out << indent << "region\n";
            int shells = 0;
            region->numShells(shells);
            for (int s = 0; s < shells; ++s)
            {
                RynkShell* shell = nullptr;
                region->getShell(s, shell);
                out << indent << "shell";
                int faces = 0;
                shell->numFaces(faces);
                for (int f = 0; f < faces; ++f)
                {
                    RynkFace* face = nullptr;
                    int id = -1;
                    shell->getFace(f, face);
                    face->getId(id);
                    out << ' ' << id;
                    int edges = 0;
                    face->numEdges(edges);
                    for (int e = 0; e < edges; ++e)
                    {
                        RynkEdge* edge = nullptr;
                        int edgeId = -1;
                        face->getEdge(e, edge);
                        edge->getId(edgeId);
                        // The first edge follows a colon and the others a comma, giving "7:1,2". A
                        // face without edges is its id alone.
                        out << (e == 0 ? ':' : ',') << edgeId;
                    }
                }
                out << '\n';
            }
        }
    }
    if (brep)
    {
        const std::vector<RynkFace*> faces = rynk_format::facesOf(brep);
        for (std::size_t i = 0; i < faces.size(); ++i)
        {
            // A face can carry a material and a texture image at once, and each gets its own line,
            // the material first.
            RynkMaterial* material = nullptr;
            RynkTexImage* image = nullptr;
            for (const RynkAttrib* a : {faces[i]->getMaterial(material) ? static_cast<RynkAttrib*>(material) : nullptr,
                                        faces[i]->getTexImage(image) ? static_cast<RynkAttrib*>(image) : nullptr})
                if (a)
                {
                    out << indent << "appearance face=" << i;
                    printAppearance(a, out);
                    out << '\n';
                }
        }
    }
    printLevels(part, out, indent);
    const int* tags = nullptr;
    int count = 0;
    part->getKernelBodies(tags, count);
    for (int i = 0; i < count; ++i)
    {
        int type = 0;
        // The coordinates hold the lower corner and then the upper one. For a point body the first
        // three are the point itself. A solid is recorded by its bounding box alone. Other bodies,
        // and those the kernel cannot answer for, get a line starting with '#' in place of a
        // statement word.
        gk_box_t kernelBox{};
        if (GK_BODY_ask_type(tags[i], &type) != GK_OK || GK_TOPOL_find_box(tags[i], &kernelBox) != GK_OK)
            out << indent << "# kernel body " << tags[i] << '\n';
        else if (type == GK_BODY_TYPE_point)
            out << indent << "body point " << list(kernelBox.coord, 3) << '\n';
        else if (type == GK_BODY_TYPE_solid)
            out << indent << "body box " << list(kernelBox.coord, 6) << '\n';
        else
            out << indent << "# kernel body of type " << type << ", box " << list(kernelBox.coord, 6) << '\n';
    }
    // The appearance of the bodies' faces, run by run.
    for (int i = 0; i < count && !rynkDOVFaceRuns().empty(); ++i)
    {
        // The i of this loop is the body's position in the part, the number appearanceLine looks
        // up for body=.
        int n = 0;
        gk_tag_t* faces = nullptr;
        if (GK_BODY_ask_faces(tags[i], &n, &faces) != GK_OK)
            continue;
        for (const RynkDOVFaceRun& run : rynkDOVFaceRuns())
        {
            // Collects the positions of this body's faces that the run holds, such as "0,2,3", so
            // one line covers them all. A run with no face in this body leaves the string empty
            // and is skipped.
            std::string indices;
            for (int f = 0; f < n; ++f)
                if (run.holds(faces[f]))
                    indices += (indices.empty() ? "" : ",") + std::to_string(f);
            if (indices.empty())
                continue;
            out << indent << "appearance body=" << i << " faces=" << indices;
            printAppearance(run.attrib, out);
            out << '\n';
        }
        GK_MEMORY_free(faces);
    }
}
