/*
 * Turns the geometry of a part into records and back: its B-rep with wires, regions, shells and
 * faces, the edge ids of those faces, its bounding box, and the transmit text of its kernel
 * bodies. The fields carry no names, so a reader has to take them in the order and width in which
 * its writer put them, and a change to one side needs the same change to the other. Face edges are
 * matched to faces by position alone, so their record can only be read once the part has its
 * B-rep. Kernel text is streamed from the kernel into its record, while on the way back it is
 * first copied to a string and turned into body tags by a separate call. Readers compare counts
 * with the bytes left before they allocate or loop, and report failure through a false result and
 * an error text.
 */
#include "RynkGeometryRecords.h"

#include "RynFrustrumMemory.h"
#include "gelmorite/gk.h"

namespace rynk_format
{
namespace
{
// These values are the first byte of a geometry on the wire, so renumbering them would make
// existing records unreadable.
enum GeometryKind : std::uint8_t
{
    NoGeometry = 0,
    Spline = 1,
    LineKind = 79,
    CircleKind = 80,
    EllipseKind = 81
};

// Transmit text is kept whole, but not beyond what one record can carry.
constexpr std::uint32_t maxBodyText = maxPayload;

void put3(Writer& w, const double v[3])
{
    for (int i = 0; i < 3; ++i)
        w.f64(v[i]);
}

void get3(Reader& r, double v[3])
{
    for (int i = 0; i < 3; ++i)
        v[i] = r.f64();
}

void writeGeometry(Writer& w, RynkWireGeometry* g)
{
    if (!g)
    {
        w.u8(NoGeometry);
        return;
    }
    if (g->isOfType(RynkTypeId::XYZCurve) == 1)
    {
        int degree = 0, count = 0, knotCount = 0, dimension = 0;
        const double *knots = nullptr, *points = nullptr;
        if (static_cast<RynkXYZCurve*>(g)->getCurveData(degree, count, knots, knotCount, points, dimension) != 1)
        {
            w.u8(NoGeometry);
            return;
        }
        w.u8(Spline);
        w.i32(degree);
        w.i32(dimension);
        w.u32(static_cast<std::uint32_t>(knotCount));
        for (int i = 0; i < knotCount; ++i)
            w.f64(knots[i]);
        // Points go out as one flat run of coordinates: 4 points of dimension 3 give 12 values.
        // The reader gets the point count back by dividing by the dimension.
        const int values = count * dimension;
        w.u32(static_cast<std::uint32_t>(values));
        for (int i = 0; i < values; ++i)
            w.f64(points[i]);
        return;
    }
    // For the other kinds the type id itself is the kind byte, so the values 79 to 81 in
    // GeometryKind must stay equal to the ids that typeID() returns, or readGeometry turns the
    // geometry down.
    w.u8(static_cast<std::uint8_t>(g->typeID()));
    // One bit per role tells the reader which points follow. With points for roles 0 and 2 the
    // mask is 1 | 4 = 5, and two triples come after it instead of three.
    std::uint8_t mask = 0;
    for (int role = 0; role < 3; ++role)
        if (g->point(role))
            mask = static_cast<std::uint8_t>(mask | (1 << role));
    w.u8(mask);
    for (int role = 0; role < 3; ++role)
        if (RynkPoint* p = g->point(role))
        {
            double xyz[3];
            p->getCoordinates(xyz);
            put3(w, xyz);
        }
    // The three points are fetched here only because getGeometry returns them along with the
    // shape; they have already been written by role above. A line needs nothing beyond its points.
    RynkPoint *start = nullptr, *end = nullptr, *centre = nullptr;
    double axis[3], ref[3], r1 = 0, r2 = 0;
    if (g->isOfType(RynkTypeId::Circle) == 1)
    {
        static_cast<RynkCircle*>(g)->getGeometry(start, end, centre, axis);
        put3(w, axis);
    }
    else if (g->isOfType(RynkTypeId::Ellipse) == 1)
    {
        static_cast<RynkEllipse*>(g)->getGeometry(start, end, centre, r1, r2, axis, ref);
        w.f64(r1);
        w.f64(r2);
        put3(w, axis);
        put3(w, ref);
    }
}

// A new geometry (the caller's reference) or null; `none` when the wire has none.
RynkWireGeometry* readGeometry(Reader& r, bool& none)
{
    none = false;
    const std::uint8_t kind = r.u8();
    // The end of the data must not pass for a geometry that is absent, so `none` is set only if
    // the byte was really read. A null result with `none` false means damage.
    if (kind == NoGeometry)
        return (none = r.ok()), nullptr;
    if (kind == Spline)
    {
        const std::int32_t degree = r.i32(), dimension = r.i32();
        std::uint32_t knotCount = r.u32();
        // A knot takes 8 bytes, so with 80 bytes left at most 10 knots can be genuine. Checking
        // this before the vector is sized keeps a damaged count from causing a huge allocation.
        if (!r.ok() || knotCount > r.left() / 8)
            return nullptr;
        std::vector<double> knots(knotCount);
        for (double& k : knots)
            k = r.f64();
        std::uint32_t values = r.u32();
        // The dimension is tested before the remainder is taken, which rules out a division by
        // zero. With dimension 3, 12 values make 4 points, while 13 are refused.
        if (!r.ok() || values > r.left() / 8 || (dimension != 3 && dimension != 4) ||
            values % static_cast<std::uint32_t>(dimension) != 0)
            return nullptr;
        std::vector<double> points(values);
        for (double& p : points)
            p = r.f64();
        return r.ok() ? new RynkXYZCurve(degree, dimension, std::move(knots), std::move(points)) : nullptr;
    }
    if (kind != LineKind && kind != CircleKind && kind != EllipseKind)
        return nullptr;
    const std::uint8_t mask = r.u8();
    // Only three roles exist, so a bit above the lowest three can't come from writeGeometry.
    if (mask > 7)
        return nullptr;
    // The points precede the axis and radii on the wire, but the object is created only after
    // those are read, so the points wait here. Entries whose mask bit is clear stay uninitialised
    // and must not be used.
    double points[3][3];
    for (int role = 0; role < 3; ++role)
        if (mask & (1 << role))
            get3(r, points[role]);
    RynkWireGeometry* g = nullptr;
    double axis[3], ref[3];
    if (kind == LineKind)
        g = new RynkLine;
    else if (kind == CircleKind)
    {
        get3(r, axis);
        auto* circle = new RynkCircle;
        circle->setAxis(axis);
        g = circle;
    }
    else
    {
        const double r1 = r.f64(), r2 = r.f64();
        get3(r, axis);
        get3(r, ref);
        auto* ellipse = new RynkEllipse;
        ellipse->setShape(r1, r2, axis, ref);
        g = ellipse;
    }
    for (int role = 0; role < 3; ++role)
        if (mask & (1 << role))
            g->setPoint(role, points[role][0], points[role][1], points[role][2]);
    // One check covers the reads since the mask. If any fell short, the object may hold
    // meaningless numbers, so its only reference is released and the caller sees null without
    // `none`.
    if (!r.ok())
    {
        g->unref();
        return nullptr;
    }
    return g;
}

void writeBox(Writer& w, RynkPoint* lower, RynkPoint* upper)
{
    double xyz[3];
    lower->getCoordinates(xyz);
    put3(w, xyz);
    upper->getCoordinates(xyz);
    put3(w, xyz);
}

// Returns false so that a reader can set the error and fail in a single return statement.
bool damaged(std::string& error, const char* what)
{
    error = std::string("a ") + what + " record is damaged";
    return false;
}
} // namespace

// The pattern is passed in as an index rather than taken from the material; a caller without one
// passes -1, as wires do.
void writeMaterialFields(Writer& w, const RynkMaterial* m, std::int32_t patternIndex)
{
    RynkString name;
    m->getName(name);
    w.str(name);
    int inheritance = 0;
    m->getInheritance(inheritance);
    w.i32(inheritance);
    for (int c = 0; c < RynkMaterial::channelCount; ++c)
    {
        for (int i = 0; i < 4; ++i)
            w.f32(m->channel(c)[i]);
        w.i32(m->channelInheritance(c));
    }
    int alphaInheritance = 0;
    m->getDiffuseAlphaInheritance(alphaInheritance);
    w.i32(alphaInheritance);
    float shininess = 0.0f;
    m->getShininess(shininess);
    w.f32(shininess);
    w.i32(patternIndex);
}

// The caller owns the returned reference. All fields are read into locals first, so a short record
// yields null without a material having been created.
RynkMaterial* readMaterialFields(Reader& r, std::int32_t& patternIndex)
{
    RynkString name = r.str();
    std::int32_t inheritance = r.i32();
    float rgba[RynkMaterial::channelCount][4];
    std::int32_t channelInheritance[RynkMaterial::channelCount];
    for (int c = 0; c < RynkMaterial::channelCount; ++c)
    {
        for (float& v : rgba[c])
            v = r.f32();
        channelInheritance[c] = r.i32();
    }
    std::int32_t alphaInheritance = r.i32();
    float shininess = r.f32();
    patternIndex = r.i32();
    if (!r.ok())
        return nullptr;
    auto* material = new RynkMaterial(inheritance);
    material->setName(name);
    for (int c = 0; c < RynkMaterial::channelCount; ++c)
        material->setChannel(c, rgba[c], channelInheritance[c]);
    material->setDiffuseAlphaInheritance(alphaInheritance);
    material->setShininess(shininess);
    return material;
}

namespace
{
// The transmit text of the bodies goes to `take` as the kernel writes it; nothing of it is kept.
bool transmitBodies(const int* tags, int count, FrustrumBytes take, std::string& error)
{
    // Stays alive until the function returns, so it spans the kernel call and the dropping of the
    // memory file.
    FileRolesScope roles;
    const std::string key = frustrumMemoryKey();
    streamFrustrumMemoryFile(key, std::move(take));
    const gk_transmit_o_t options{GK_FORMAT_text};
    const gk_code_t code = GK_PART_transmit(count, tags, key.c_str(), &options);
    // Dropped before the code is looked at, so a failed transmit leaves no entry behind under this
    // key.
    dropFrustrumMemoryFile(key);
    if (code != GK_OK)
        error = "the kernel could not transmit the bodies of a part (code " + std::to_string(code) + ")";
    return code == GK_OK;
}
} // namespace

// A part without kernel bodies is a success that writes no record. Otherwise the kernel transmits
// the same tags twice, and both runs must give the same number of bytes.
bool writeKernelBodies(Writer& w, std::uint32_t node, const RynkPart* part, std::string& error)
{
    const int* tags = nullptr;
    int count = 0;
    if (part->getKernelBodies(tags, count) != 1 || count == 0)
        return true;
    // The text is measured first and then written straight into the record: a large body is never held
    // as a whole text, let alone twice.
    std::uint64_t size = 0;
    if (!transmitBodies(tags, count, [&size](const char*, std::size_t n) { size += n; return true; }, error))
        return false;
    // The same limits as in readKernelBodies, which accepts neither an empty text nor a longer
    // one. The sum is kept in 64 bits, and this check is what makes the cast to 32 bits below
    // lossless.
    if (size == 0 || size > maxBodyText)
    {
        error = "the transmit text of the bodies of a part is too large";
        return false;
    }
    // The record is begun only after the measuring run has succeeded, so a failure up to here
    // leaves nothing half written.
    w.begin(RecordKernelBodies);
    w.u32(node);
    // Tells two failures apart. If the kernel failed, transmitBodies has already set the error; if
    // it succeeded but the record was still not completed, the second text did not fit the
    // measured size.
    bool transmitted = true;
    const bool written = w.endWithProduced(static_cast<std::uint32_t>(size), [&](const FrustrumBytes& put)
                                           { return transmitted = transmitBodies(tags, count, put, error); });
    if (!written && transmitted)
        error = "the kernel wrote the bodies of a part differently a second time";
    return written;
}

// Lists the faces region by region, then shell by shell. This is the order in which
// writePartGeometry writes them and readBrep adds them, and face edges rely on it to find their
// face. The pointers are handed out without taking a reference, so they are for use while the
// B-rep lives.
std::vector<RynkFace*> facesOf(RynkBrep* brep)
{
    std::vector<RynkFace*> out;
    int regions = 0;
    brep->numSubEntities(RynkRegion::classTypeID, regions);
    for (int i = 0; i < regions; ++i)
    {
        RynkEntity* entity = nullptr;
        brep->getSubEntity(RynkRegion::classTypeID, i, entity);
        auto* region = static_cast<RynkRegion*>(entity);
        int shells = 0;
        region->numShells(shells);
        for (int s = 0; s < shells; ++s)
        {
            RynkShell* shell = nullptr;
            region->getShell(s, shell);
            int faces = 0;
            shell->numFaces(faces);
            for (int f = 0; f < faces; ++f)
            {
                RynkFace* face = nullptr;
                shell->getFace(f, face);
                out.push_back(face);
            }
        }
    }
    return out;
}

namespace
{

// Record 61, only when some face has edges (older readers skip it).
void writeFaceEdges(Writer& w, std::uint32_t node, RynkBrep* brep)
{
    const std::vector<RynkFace*> faces = facesOf(brep);
    bool any = false;
    for (RynkFace* face : faces)
    {
        int edges = 0;
        face->numEdges(edges);
        any = any || edges > 0;
    }
    if (!any)
        return;
    // Once one face has edges, all faces are listed, since position is the only link. Three faces
    // with 2, 0 and 1 edges give the count 3, then 2 and two ids, then 0, then 1 and one id.
    w.begin(RecordFaceEdges);
    w.u32(node);
    w.u32(static_cast<std::uint32_t>(faces.size()));
    for (RynkFace* face : faces)
    {
        int edges = 0;
        face->numEdges(edges);
        w.u32(static_cast<std::uint32_t>(edges));
        for (int e = 0; e < edges; ++e)
        {
            RynkEdge* edge = nullptr;
            face->getEdge(e, edge);
            int id = -1;
            edge->getId(id);
            w.i32(id);
        }
    }
    w.end();
}
} // namespace

// The B-rep and the part box are independent: either may be missing, and a part with neither
// writes nothing.
void writePartGeometry(Writer& w, std::uint32_t node, RynkPart* part)
{
    RynkBrep* brep = nullptr;
    if (part->getBrep(brep) == 1)
    {
        w.begin(RecordBrep);
        w.u32(node);
        RynkPoint *lower = nullptr, *upper = nullptr;
        const bool box = brep->getBoundingBox(lower, upper) == 1;
        w.u8(box ? 1 : 0);
        if (box)
            writeBox(w, lower, upper);
        const int wires = brep->numEntities(RynkTypeId::Wire);
        w.u32(static_cast<std::uint32_t>(wires));
        for (int i = 0; i < wires; ++i)
        {
            RynkWire* wire = nullptr;
            brep->getWire(wire, i);
            int id = -1;
            wire->getId(id);
            w.i32(id);
            int style = 0, weight = 0;
            float width = -1.0f;
            // This call also fills the three values written next. They are written even for a wire
            // without a style, then normally as the defaults 0, 0 and -1, so that the layout
            // doesn't depend on the flag.
            w.u8(wire->getLineStyle(style, weight, width) == 1 ? 1 : 0);
            w.i32(style);
            w.i32(weight);
            w.f32(width);
            RynkMaterial* material = nullptr;
            const bool hasMaterial = wire->getMaterial(material) == 1;
            w.u8(hasMaterial ? 1 : 0);
            if (hasMaterial)
                writeMaterialFields(w, material, -1);
            // Stays null if the wire has no geometry, which writeGeometry records as a single
            // NoGeometry byte.
            RynkWireGeometry* g = nullptr;
            wire->getGeometry(g);
            writeGeometry(w, g);
        }
        int regions = 0;
        brep->numSubEntities(RynkRegion::classTypeID, regions);
        w.u32(static_cast<std::uint32_t>(regions));
        for (int i = 0; i < regions; ++i)
        {
            RynkEntity* entity = nullptr;
            brep->getSubEntity(RynkRegion::classTypeID, i, entity);
            auto* region = static_cast<RynkRegion*>(entity);
            int shells = 0;
            region->numShells(shells);
            w.u32(static_cast<std::uint32_t>(shells));
            for (int s = 0; s < shells; ++s)
            {
                RynkShell* shell = nullptr;
                region->getShell(s, shell);
                int faces = 0;
                shell->numFaces(faces);
                w.u32(static_cast<std::uint32_t>(faces));
                for (int f = 0; f < faces; ++f)
                {
                    RynkFace* face = nullptr;
                    shell->getFace(f, face);
                    int faceId = -1;
                    face->getId(faceId);
                    w.i32(faceId);
                }
            }
        }
        w.end();
        // Opens a record of its own, so it has to wait for the end of the B-rep record. It also
        // has to come after it, because readFaceEdges needs the faces to exist.
        writeFaceEdges(w, node, brep);
    }
    RynkPoint *lower = nullptr, *upper = nullptr;
    if (part->getBoundingBox(lower, upper) == 1)
    {
        w.begin(RecordPartBox);
        w.u32(node);
        writeBox(w, lower, upper);
        w.end();
    }
}

// Builds the whole B-rep apart from the part and attaches it only at the end, so a damaged record
// leaves the part without one.
bool readBrep(Reader& r, RynkPart* part, std::string& error)
{
    RynkBrep* existing = nullptr;
    if (part->getBrep(existing) == 1)
    {
        error = "a part has a second B-rep record";
        return false;
    }
    auto* brep = new RynkBrep;
    // Every way out from here goes through this lambda, which gives up the local reference exactly
    // once. On success the part is given the B-rep first, so that it outlives the release; on
    // failure the release discards what was built so far.
    auto give = [&](bool ok)
    {
        if (ok)
            part->setBrep(brep);
        brep->unref();
        return ok || damaged(error, "B-rep");
    };
    const std::uint8_t box = r.u8();
    if (box > 1)
        return give(false);
    if (box)
    {
        double lower[3], upper[3];
        get3(r, lower);
        get3(r, upper);
        brep->setBoundingBox(lower, upper);
    }
    // The smallest wire is 18 bytes.
    const std::uint32_t wires = r.u32();
    // The fields up to the material flag take 4 + 1 + 4 + 4 + 4 + 1 bytes. With 180 bytes left, a
    // count above 10 is therefore refused before the loop starts.
    if (!r.ok() || wires > r.left() / 18)
        return give(false);
    for (std::uint32_t i = 0; i < wires; ++i)
    {
        auto* wire = new RynkWire(r.i32());
        brep->addWire(wire);
        // The wire is still filled in below, which relies on the B-rep holding it from addWire on.
        // Releasing it here means the early returns need no cleanup for it.
        wire->unref();
        const std::uint8_t styled = r.u8();
        const std::int32_t style = r.i32(), weight = r.i32();
        const float width = r.f32();
        // The flag is judged only after style, weight and width have been read, since they are
        // present in either case; they are applied only if it is 1.
        if (styled > 1)
            return give(false);
        if (styled)
            wire->setLineStyle(style, weight, width);
        const std::uint8_t hasMaterial = r.u8();
        if (hasMaterial > 1)
            return give(false);
        if (hasMaterial)
        {
            std::int32_t pattern = 0;
            RynkMaterial* material = readMaterialFields(r, pattern);
            if (!material)
                return give(false);
            wire->setMaterial(material);
            material->unref();
            // Wires are written with pattern index -1, so any other value means the record is
            // damaged. The material has been released by now, so this return leaks nothing.
            if (pattern != -1)
                return give(false);
        }
        bool none = false;
        RynkWireGeometry* g = readGeometry(r, none);
        // Null is fine if the wire was written without geometry, and is then passed on to
        // setGeometry. Null without `none` is damage.
        if (!g && !none)
            return give(false);
        wire->setGeometry(g);
        if (g)
            g->unref();
    }
    const std::uint32_t regions = r.u32();
    // Each region begins with a 4-byte shell count, so 40 bytes can hold at most 10 regions. The
    // shell and face counts below are bounded in the same way.
    if (!r.ok() || regions > r.left() / 4)
        return give(false);
    for (std::uint32_t i = 0; i < regions; ++i)
    {
        RynkRegion* region = brep->addRegion();
        const std::uint32_t shells = r.u32();
        if (!r.ok() || shells > r.left() / 4)
            return give(false);
        for (std::uint32_t s = 0; s < shells; ++s)
        {
            RynkShell* shell = region->addShell();
            const std::uint32_t faces = r.u32();
            if (!r.ok() || faces > r.left() / 4)
                return give(false);
            for (std::uint32_t f = 0; f < faces; ++f)
                shell->addFace(r.i32());
        }
    }
    // The last face ids are read without a check of their own, so the reader's final state decides
    // whether the B-rep is attached.
    return give(r.ok());
}

bool readFaceEdges(Reader& r, RynkPart* part, std::string& error)
{
    RynkBrep* brep = nullptr;
    if (part->getBrep(brep) != 1)
    {
        error = "face edges name a part without B-rep";
        return false;
    }
    const std::vector<RynkFace*> faces = facesOf(brep);
    const std::uint32_t count = r.u32();
    // With any other count the edges would end up on the wrong faces, as the record doesn't name
    // the faces it belongs to.
    if (!r.ok() || count != faces.size())
    {
        error = "face edges do not match the faces of the B-rep";
        return false;
    }
    for (RynkFace* face : faces)
    {
        int had = 0;
        face->numEdges(had);
        const std::uint32_t edges = r.u32();
        // A face that already has edges shows that such a record was applied before; adding to it
        // would mix two lists.
        if (!r.ok() || had != 0 || edges > r.left() / 4)
        {
            error = "the face edges record is damaged";
            return false;
        }
        for (std::uint32_t e = 0; e < edges; ++e)
            face->addEdge(r.i32());
    }
    if (!r.ok())
    {
        error = "the face edges record is damaged";
        return false;
    }
    return true;
}

bool readPartBox(Reader& r, RynkPart* part, std::string& error)
{
    double lower[3], upper[3];
    get3(r, lower);
    get3(r, upper);
    // One check after all six numbers is enough, because the part's box isn't touched until they
    // are known to be complete.
    if (!r.ok())
        return damaged(error, "part box");
    part->setBoundingBox(lower, upper);
    return true;
}

bool readKernelBodies(Reader& r, std::string& dov, std::string& error)
{
    const std::uint32_t length = r.u32();
    const unsigned char* bytes = nullptr;
    // The length is checked against its limits before the bytes are asked for, and take refuses if
    // it can't supply them. The text is only copied here; whether the kernel accepts it shows in
    // receiveKernelBodies.
    if (!r.ok() || length == 0 || length > maxBodyText || !r.take(length, bytes))
        return damaged(error, "kernel body");
    dov.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

// Offers the text to the kernel as a file in memory and returns the tags of the bodies it creates.
// On failure `tags` is left as it was.
bool receiveKernelBodies(const std::string& dov, std::vector<int>& tags, std::string& error)
{
    FileRolesScope roles;
    const std::string key = frustrumMemoryKey();
    putFrustrumMemoryFile(key, dov);
    int count = 0;
    gk_tag_t* received = nullptr;
    const gk_receive_o_t options{GK_FORMAT_text};
    const gk_code_t code = GK_PART_receive(key.c_str(), &options, &count, &received);
    // The kernel has finished with the text once the call returns, so the entry goes whether or
    // not the call succeeded.
    dropFrustrumMemoryFile(key);
    if (code != GK_OK)
    {
        error = "the kernel bodies of a part cannot be received (code " + std::to_string(code) + ")";
        return false;
    }
    // The array belongs to the kernel's memory, so the tags are copied out before it is freed.
    tags.assign(received, received + count);
    GK_MEMORY_free(received);
    return true;
}
} // namespace rynk_format
