// Scene data of parts: of each box the part tessellates to, the sides whose faces have a texture image,
// one tri-strip set per texture.
#include "RynkSceneRecords.h"

#include <algorithm>
#include <map>

#include "RynkGeometryRecords.h"
#include "gelmorite/gk.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkMaterial.h"

namespace rynk_format
{
namespace
{
void u32s(Writer& w, const std::vector<std::uint32_t>& values)
{
    w.u32(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t v : values)
        w.u32(v);
}

// A count of items of `size` bytes each, held against what is left.
bool count(Reader& r, std::size_t size, std::uint32_t& n)
{
    n = r.u32();
    // Dividing what is left, instead of multiplying the count, cannot overflow. With 100 bytes
    // left and items of 4 bytes, 25 passes and 26 fails.
    return r.ok() && n <= r.left() / size;
}

bool readU32s(Reader& r, std::vector<std::uint32_t>& values)
{
    std::uint32_t n = 0;
    if (!count(r, 4, n))
        return false;
    values.resize(n);
    for (std::uint32_t& v : values)
        v = r.u32();
    return r.ok();
}

// The count in the record is of groups of `per` floats: a count of 8 with `per` 3 reads 24 floats.
// As in readU32s, the vector is sized only after the count has been held against the bytes left,
// so a damaged count cannot ask for a huge block.
bool readFloats(Reader& r, std::size_t per, std::vector<float>& values)
{
    std::uint32_t n = 0;
    if (!count(r, 4 * per, n))
        return false;
    values.resize(static_cast<std::size_t>(n) * per);
    for (float& v : values)
        v = r.f32();
    return r.ok();
}

// The texture of a face: the first texture image among its attributes.
bool textureName(RynkTexImage* image, RynkString& name)
{
    return image && image->getName(name) == 1;
}

bool kernelFaceTexture(int face, RynkString& name)
{
    int n = 0;
    RynkDOVFace::numAttribs(face, n);
    // The first texture image decides. If it has no name, the face counts as untextured and later
    // attributes are not looked at.
    for (int i = 0; i < n; ++i)
    {
        RynkAttrib* a = nullptr;
        if (RynkDOVFace::getAttrib(face, i, a) == 1 && a && a->isOfType(RynkTypeId::TexImage) == 1)
            return textureName(static_cast<RynkTexImage*>(a), name);
    }
    return false;
}

// What one side of a box shows. Two sides belong together when both members are equal, so all
// untextured sides, which have no name, fall into one group.
struct SideTexture
{
    bool textured = false;
    RynkString name;
};

// Side k (axis k / 2, upper side when k is odd) of the box stands for face k. Corners in strip order, as
// the part's box mesh has them, so that every side faces out.
void addBox(const double lower[3], const double upper[3], const std::vector<SideTexture>& faces,
            std::vector<RynkSceneSet>& sets, RynkSceneBox& all)
{
    for (int d = 0; d < 3; ++d)
    {
        const float low = static_cast<float>(lower[d]), high = static_cast<float>(upper[d]);
        // The first box sets the bounds and later ones widen them. `known` is raised only after
        // the loop, so that all three axes of the first box are taken as they are.
        all.box[d] = all.known ? std::min(all.box[d], low) : low;
        all.box[d + 3] = all.known ? std::max(all.box[d + 3], high) : high;
    }
    all.known = true;
    std::vector<std::pair<SideTexture, std::vector<int>>> groups;
    for (int k = 0; k < 6; ++k)
    {
        // A box with fewer than six faces leaves its remaining sides untextured.
        SideTexture t = k < static_cast<int>(faces.size()) ? faces[static_cast<std::size_t>(k)] : SideTexture();
        auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& g)
                                 { return g.first.textured == t.textured && g.first.name == t.name; });
        if (same == groups.end())
            groups.push_back({t, {k}});
        else
            same->second.push_back(k);
    }
    const double* c[2] = {lower, upper};
    for (const auto& [texture, sides] : groups)
    {
        // Untextured sides are nothing the scene data adds to the part's own tessellation.
        if (!texture.textured)
            continue;
        RynkSceneSet set;
        set.textured = texture.textured;
        set.texture = texture.name;
        set.bindings = RynkSceneSet::bindPositions | RynkSceneSet::bindTexCoords;
        std::map<int, std::uint32_t> corners; // corner bits (one per axis) to record
        for (int k : sides)
        {
            // For side 1 the axis is 0, u is 1 and v is 2, and the strip runs over corner bits 1,
            // 3, 5, 7. For side 0 it runs over 0, 4, 2, 6. Swapping a and b between lower and
            // upper sides is what turns both strips outward.
            const int axis = k / 2, side = k % 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int i = 0; i < 4; ++i)
            {
                const int a = side ? (i & 1) : ((i >> 1) & 1), b = side ? ((i >> 1) & 1) : (i & 1);
                const int bits = (side << axis) | (a << u) | (b << v);
                auto known = corners.find(bits);
                if (known == corners.end())
                {
                    // The count before the push is the index of the new record. Corners are shared
                    // within a set, so six sides of one texture make 8 records and 24 ids.
                    known = corners.emplace(bits, set.recordCount()).first;
                    for (int d = 0; d < 3; ++d)
                        set.positions.push_back(static_cast<float>(c[(bits >> d) & 1][d]));
                }
                set.ids.push_back(known->second);
            }
            // Each side ends its strip with the number of ids so far: 4 after the first side, 8
            // after the second.
            set.stripStarts.push_back(static_cast<std::uint32_t>(set.ids.size()));
        }
        sets.push_back(std::move(set));
    }
}

// The part's box, else that of what it tessellates to.
std::vector<RynkSceneSet> tessellatedScene(const RynkPart* constPart, RynkSceneBox& box)
{
    auto* part = const_cast<RynkPart*>(constPart);
    RynkSceneBox tessellated;
    std::vector<RynkSceneSet> sets;
    const int* tags = nullptr;
    int bodies = 0;
    part->getKernelBodies(tags, bodies);
    for (int b = 0; b < bodies; ++b)
    {
        int type = GK_BODY_TYPE_unset;
        gk_box_t box{};
        // Only solid and sheet bodies with a box take part; a body that fails a query is passed
        // over and the others still count.
        if (GK_BODY_ask_type(tags[b], &type) != GK_OK || (type != GK_BODY_TYPE_solid && type != GK_BODY_TYPE_sheet) ||
            GK_TOPOL_find_box(tags[b], &box) != GK_OK)
            continue;
        std::vector<SideTexture> faces;
        int n = 0;
        gk_tag_t* faceTags = nullptr;
        if (GK_BODY_ask_faces(tags[b], &n, &faceTags) == GK_OK)
        {
            // Faces map to box sides by their order, so those after the sixth have no side to
            // stand for.
            for (int f = 0; f < n && f < 6; ++f)
            {
                SideTexture t;
                t.textured = kernelFaceTexture(faceTags[f], t.name);
                faces.push_back(t);
            }
            GK_MEMORY_free(faceTags);
        }
        addBox(box.coord, box.coord + 3, faces, sets, tessellated);
    }
    RynkBrep* brep = nullptr;
    RynkPoint *lower = nullptr, *upper = nullptr;
    // The B-rep is used only when there are no kernel bodies at all. Its own bounding box comes
    // first, then the part's.
    if (bodies == 0 && part->getBrep(brep) == 1 && brep &&
        (brep->getBoundingBox(lower, upper) == 1 || part->getBoundingBox(lower, upper) == 1))
    {
        double a[3], b[3];
        lower->getCoordinates(a);
        upper->getCoordinates(b);
        std::vector<SideTexture> faces;
        for (RynkFace* face : facesOf(brep))
        {
            if (faces.size() == 6)
                break;
            SideTexture t;
            RynkTexImage* image = nullptr;
            face->getTexImage(image);
            t.textured = textureName(image, t.name);
            faces.push_back(t);
        }
        addBox(a, b, faces, sets, tessellated);
    }
    box = tessellated;
    // The part's own box, when it has one, replaces the box gathered from the bodies. It is
    // applied last for that reason, and it leaves the sets as they were made.
    if (part->getBoundingBox(lower, upper) == 1)
    {
        double a[3], b[3];
        lower->getCoordinates(a);
        upper->getCoordinates(b);
        for (int d = 0; d < 3; ++d)
        {
            box.box[d] = static_cast<float>(a[d]);
            box.box[d + 3] = static_cast<float>(b[d]);
        }
        box.known = true;
    }
    return sets;
}
} // namespace

void writeSceneSet(Writer& w, std::uint32_t node, const RynkSceneSet& set)
{
    // The order and widths written here must match readSceneSet, which starts after the node
    // index. The texture name is present only when the flag byte is 1.
    w.begin(RecordSceneSet);
    w.u32(node);
    w.u32(set.bindings);
    w.u8(set.textured ? 1 : 0);
    if (set.textured)
        w.str(set.texture);
    w.u32(set.recordCount());
    for (std::size_t i = 0; i < set.recordCount() * std::size_t{3}; ++i)
        w.f32(set.positions[i]);
    u32s(w, set.stripStarts);
    u32s(w, set.ids);
    u32s(w, set.splits);
    // The count is of coordinate pairs, and a trailing odd float is left out, so that count and
    // content agree.
    w.u32(static_cast<std::uint32_t>(set.texCoords.size() / 2));
    for (std::size_t i = 0; i < set.texCoords.size() / 2 * 2; ++i)
        w.f32(set.texCoords[i]);
    w.end();
}

bool readSceneSet(Reader& r, RynkSceneSet& set, bool checked, std::string& error)
{
    set.bindings = r.u32();
    const std::uint8_t textured = r.u8();
    set.textured = textured == 1;
    if (set.textured)
        set.texture = r.str();
    // The reads are chained by &&, so the first failure stops the rest. A flag byte other than 0
    // or 1 is taken as damage.
    const bool ok = r.ok() && textured <= 1 && readFloats(r, 3, set.positions) && readU32s(r, set.stripStarts) &&
                    readU32s(r, set.ids) && readU32s(r, set.splits) && readFloats(r, 2, set.texCoords);
    if (!ok)
        return (error = "a scene set record is damaged"), false;
    if (!checked)
        return true;
    const std::uint32_t records = set.recordCount();
    // Strip starts are offsets into ids: the first is 0, none is smaller than the one before, and
    // the last equals the number of ids. Two strips of 4 ids have starts 0, 4, 8.
    bool fits = !set.stripStarts.empty() && set.stripStarts.front() == 0 && set.stripStarts.back() == set.ids.size() &&
                std::is_sorted(set.stripStarts.begin(), set.stripStarts.end());
    fits = fits && std::all_of(set.ids.begin(), set.ids.end(), [&](std::uint32_t id) { return id < records; }) &&
           std::all_of(set.splits.begin(), set.splits.end(), [&](std::uint32_t id) { return id < records; });
    // Texture coordinates are either absent or given as one pair per record followed by one per
    // split, so 8 records with 2 splits need 20 floats.
    fits = fits && (set.texCoords.empty() || set.texCoords.size() == 2 * (std::size_t{records} + set.splits.size()));
    if (!fits)
        return (error = "a scene set's strips, splits or texture coordinates do not fit its vertex records"), false;
    return true;
}

bool readSceneBox(Reader& r, RynkSceneBox& box, std::string& error)
{
    for (float& v : box.box)
        v = r.f32();
    box.known = r.ok();
    return box.known || ((error = "a scene box record is damaged"), false);
}

void writePartScene(Writer& w, std::uint32_t node, const RynkPart* part)
{
    // Scene data read (or given) stays as it is; a part without any gets that of its textured faces.
    RynkSceneBox box = part->sceneBox();
    std::vector<RynkSceneSet> made;
    const bool stored = !part->sceneSets().empty() || box.known;
    // When nothing is stored, tessellatedScene fills both `made` and `box`. If it finds no
    // textured side, nothing is written, not even the box it worked out.
    if (!stored && (made = tessellatedScene(part, box)).empty())
        return;
    const std::vector<RynkSceneSet>& sets = stored ? part->sceneSets() : made;
    if (box.known)
    {
        w.begin(RecordSceneBox);
        w.u32(node);
        for (float v : box.box)
            w.f32(v);
        w.end();
    }
    for (const RynkSceneSet& set : sets)
        writeSceneSet(w, node, set);
}
} // namespace rynk_format
