/*
 * Writes and reads the materials and texture images put on single faces, both for B-rep parts and
 * for parts made of kernel bodies. Faces are stored by their index in the B-rep or body, not by
 * tag. B-rep appearances are set on their faces as soon as a record is read. Those of kernel
 * bodies are collected as pending entries and applied by applyKernelFaceAttribs once the tags of
 * the received bodies are known. The writing and reading functions mirror each other field by
 * field, so a change of order or width on one side needs the same change on the other.
 */
#include "RynkAppearanceRecords.h"

#include <algorithm>
#include <map>

#include "RynkDOVFaceRuns.h"
#include "RynkGeometryRecords.h"
#include "gelmorite/gk.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"

namespace rynk_format
{
// The fields up to the source byte are written for every image. What follows depends on the
// source: a description with its pixels, a file location with a flag, or nothing.
void writeTexImageFields(Writer& w, const RynkTexImage* t)
{
    RynkString name;
    t->getName(name);
    w.str(name);
    w.i32(t->getTextureType());
    int wrap[3] = {};
    // The flag tells the reader whether to apply the wrap. The three numbers follow in either
    // case, so the later fields keep their place.
    w.u8(t->getWrap(wrap[0], wrap[1], wrap[2]) ? 1 : 0);
    for (int v : wrap)
        w.i32(v);
    int mapType = 0;
    t->getMapType(mapType);
    w.i32(mapType);
    float extent[2] = {};
    w.u8(t->getExtent(extent[0], extent[1]) ? 1 : 0);
    w.f32(extent[0]);
    w.f32(extent[1]);
    RynkTexImage::Source source = t->getSource();
    w.u8(static_cast<std::uint8_t>(source));
    if (source == RynkTexImage::Described)
    {
        const RynkTexImageDescription* d = t->getDescription();
        int dims[4] = {};
        d->getDimension(dims[0], dims[1], dims[2], dims[3]);
        for (int v : dims)
            w.i32(v);
        w.i32(d->getBorder());
        int bits = 0, format = 0;
        d->getPixel(bits, format);
        w.i32(bits);
        w.i32(format);
        w.i32(d->getLevelCount());
        // The number of entries goes before the data, as the reader tests it against the rest of
        // the record before it allocates.
        w.u32(static_cast<std::uint32_t>(d->levelData().size()));
        for (int v : d->levelData())
            w.i32(v);
        w.u32(static_cast<std::uint32_t>(d->fileBytes().size()));
        for (char b : d->fileBytes())
            w.u8(static_cast<std::uint8_t>(b));
    }
    else if (source == RynkTexImage::ExternalFile)
    {
        RynkString location;
        bool flag = false;
        t->getExternalFile(location, flag);
        w.str(location);
        w.u8(flag ? 1 : 0);
    }
}

namespace
{
// Drops the creator's reference of a texture image being read, unless it is handed on.
struct ImageHolder
{
    explicit ImageHolder(RynkTexImage* image) : m_image(image) {}
    ~ImageHolder()
    {
        if (m_image)
            m_image->unref();
    }
    // Two holders of one image would both drop the same reference, so copying is ruled out.
    ImageHolder(const ImageHolder&) = delete;
    ImageHolder& operator=(const ImageHolder&) = delete;
    RynkTexImage* get() const { return m_image; }
    RynkTexImage* operator->() const { return m_image; }
    RynkTexImage* detach()
    {
        RynkTexImage* image = m_image;
        // Clearing the pointer keeps the destructor from dropping the reference that now belongs
        // to the caller.
        m_image = nullptr;
        return image;
    }

private:
    RynkTexImage* m_image;
};
} // namespace

// On success the caller receives the creator's reference. On failure the result is null, `error`
// holds the message, and the holder releases an image already created.
RynkTexImage* readTexImageFields(Reader& r, std::string& error)
{
    RynkString name = r.str();
    std::int32_t type = r.i32();
    std::uint8_t wrapSet = r.u8();
    std::int32_t wrap[3];
    for (std::int32_t& v : wrap)
        v = r.i32();
    std::int32_t mapType = r.i32();
    std::uint8_t extentSet = r.u8();
    float u = r.f32();
    float v = r.f32();
    std::uint8_t source = r.u8();
    // The fixed fields are read in one go and checked once here, before the first of them is used.
    if (!r.ok())
        return (error = "a texture image record is damaged"), nullptr;
    ImageHolder image(RynkEntityFactory::createTexImage(type));
    if (!image.get())
        return (error = "texture image \"" + name.toUtf8() + "\" has the unknown type " + std::to_string(type)), nullptr;
    image->setName(name);
    // An unset wrap leaves the new image as its factory made it; the numbers have been read only
    // to move past them.
    if (wrapSet)
        image->setWrap(wrap[0], wrap[1], wrap[2]);
    image->setMapType(mapType);
    if (extentSet)
        image->setExtent(u, v);
    if (source == RynkTexImage::Described)
    {
        std::int32_t dims[4];
        for (std::int32_t& d : dims)
            d = r.i32();
        std::int32_t border = r.i32();
        std::int32_t bits = r.i32();
        std::int32_t format = r.i32();
        std::int32_t levels = r.i32();
        std::uint32_t count = r.u32();
        // Each entry takes four bytes, so 40 bytes left allow at most 10. Dividing what is left,
        // instead of multiplying the count, cannot overflow, and a damaged count is refused before
        // the vector is sized by it.
        if (!r.ok() || count > r.left() / 4)
            return (error = "the pixels of texture image \"" + name.toUtf8() + "\" are longer than their record"), nullptr;
        std::vector<int> data(count);
        for (int& d : data)
            d = r.i32();
        std::uint32_t fileSize = r.u32();
        const unsigned char* bytes = nullptr;
        if (!r.ok() || !r.take(fileSize, bytes))
            return (error = "the image file of texture image \"" + name.toUtf8() + "\" is longer than its record"), nullptr;
        RynkTexImageDescription* description = RynkEntityFactory::createTexImageDescription();
        description->setDimension(dims[0], dims[1], dims[2], dims[3]);
        description->setBorder(border);
        description->setPixel(bits, format);
        description->setLevelCount(levels);
        description->setLevelData(0, data.data(), static_cast<int>(count));
        // The string takes its own copy of the bytes that `take` pointed to.
        description->setFileBytes(std::string(reinterpret_cast<const char*>(bytes), fileSize));
        image->setDescription(description);
        // The image has been given the description, so the creator's reference is dropped here.
        description->unref();
    }
    else if (source == RynkTexImage::ExternalFile)
    {
        RynkString location = r.str();
        std::uint8_t flag = r.u8();
        if (!r.ok() || !image->setExternalFile(location, flag != 0))
            return (error = "the image file reference of texture image \"" + name.toUtf8() + "\" is damaged"), nullptr;
    }
    else if (source != RynkTexImage::NoSource)
        return (error = "texture image \"" + name.toUtf8() + "\" has an unknown source"), nullptr;
    // From here on the caller has to unref the image.
    return image.detach();
}

namespace
{
// These numbers are stored in the records, so existing values must keep their meaning.
enum AppearanceKind : std::uint8_t
{
    AppearanceMaterial = 1,
    AppearanceTexImage = 2
};

bool isAppearance(const RynkEntity* e)
{
    // A null entity gives false, and so does an attribute of another type; writePartAppearance
    // passes over runs that carry one.
    return e && (e->isOfType(RynkTypeId::Material) == 1 || e->isOfType(RynkTypeId::TexImage) == 1);
}

// The kind, then the fields of record 7 (a face's material names no pattern) or of record 8.
void writeAppearance(Writer& w, const RynkAttrib* a)
{
    if (a->isOfType(RynkTypeId::Material) == 1)
    {
        w.u8(AppearanceMaterial);
        // The -1 stands for no crosshatch pattern, and readAppearance rejects a material with
        // another value.
        writeMaterialFields(w, static_cast<const RynkMaterial*>(a), -1);
        return;
    }
    w.u8(AppearanceTexImage);
    writeTexImageFields(w, static_cast<const RynkTexImage*>(a));
}

// The attribute returned carries a reference the caller must drop; both readers put it into a
// Holder at once.
RynkAttrib* readAppearance(Reader& r, std::string& error)
{
    const std::uint8_t kind = r.u8();
    if (!r.ok() || (kind != AppearanceMaterial && kind != AppearanceTexImage))
        return (error = "a face appearance has an unknown kind"), nullptr;
    if (kind == AppearanceTexImage)
        return readTexImageFields(r, error);
    std::int32_t pattern = 0;
    RynkMaterial* material = readMaterialFields(r, pattern);
    if (!material)
        return (error = "a face material is damaged"), nullptr;
    if (pattern != -1)
    {
        // The material already exists at this point and has to be released before the failure is
        // reported.
        material->unref();
        return (error = "a face material names a crosshatch pattern"), nullptr;
    }
    return material;
}

// Drops the reference on leaving the scope, whichever return is taken. Setting `attrib` to null
// first hands the reference on, as readKernelFaceAttribs does.
struct Holder
{
    RynkAttrib* attrib;
    ~Holder()
    {
        if (attrib)
            attrib->unref();
    }
};
} // namespace

// The B-rep faces come first, with one record for each material or image found. After them each
// kernel body is matched against the shared face runs, giving one record for each pair of run and
// body that have faces in common.
void writePartAppearance(Writer& w, std::uint32_t node, RynkPart* part)
{
    RynkBrep* brep = nullptr;
    if (part->getBrep(brep) == 1 && brep)
    {
        const std::vector<RynkFace*> faces = facesOf(brep);
        // The index counts in the order of facesOf, and readFaceAppearance looks it up in the same
        // order.
        for (std::size_t i = 0; i < faces.size(); ++i)
        {
            RynkMaterial* material = nullptr;
            RynkTexImage* image = nullptr;
            faces[i]->getMaterial(material);
            faces[i]->getTexImage(image);
            // The casts give both pointers one type, which the braced list needs. A face with both
            // a material and an image yields two records, and one with neither yields none.
            for (RynkAttrib* a : {static_cast<RynkAttrib*>(material), static_cast<RynkAttrib*>(image)})
            {
                if (!a)
                    continue;
                w.begin(RecordFaceAppearance);
                w.u32(node);
                w.u32(static_cast<std::uint32_t>(i));
                writeAppearance(w, a);
                w.end();
            }
        }
    }
    const std::vector<RynkDOVFaceRun>& runs = rynkDOVFaceRuns();
    const int* tags = nullptr;
    int count = 0;
    if (runs.empty() || part->getKernelBodies(tags, count) != 1)
        return;
    for (int b = 0; b < count; ++b)
    {
        int n = 0;
        gk_tag_t* faces = nullptr;
        if (GK_BODY_ask_faces(tags[b], &n, &faces) != GK_OK)
            continue;
        // A body's faces come with rising tags; only otherwise is a sorted copy made to find them in.
        const bool rising = std::is_sorted(faces, faces + n);
        std::vector<std::pair<int, std::uint32_t>> byTag; // face tag, index in the body
        if (!rising)
        {
            byTag.reserve(static_cast<std::size_t>(n));
            for (int f = 0; f < n; ++f)
                byTag.emplace_back(faces[f], static_cast<std::uint32_t>(f));
            // Tags 40, 12, 31 become (12,1), (31,2), (40,0), so a search for 31 still yields the
            // face's index in the body, 2.
            std::sort(byTag.begin(), byTag.end());
        }
        // Calls `found` with the body's index of each face of the run that is the body's.
        const auto eachIndex = [&](const RynkDOVFaceRun& run, const auto& found)
        {
            run.eachFace([&](int face) {
                if (rising)
                {
                    // This finds the first tag not below the wanted one, so equality must still be
                    // tested: a run may hold faces of other bodies.
                    const gk_tag_t* at = std::lower_bound(faces, faces + n, face);
                    if (at != faces + n && *at == face)
                        found(static_cast<std::uint32_t>(at - faces));
                }
                else
                {
                    // Index 0 makes the search pair the smallest possible for its tag, so the
                    // search cannot land behind the entry wanted.
                    auto at = std::lower_bound(byTag.begin(), byTag.end(), std::make_pair(face, std::uint32_t(0)));
                    if (at != byTag.end() && at->first == face)
                        found(at->second);
                }
            });
        };
        for (const RynkDOVFaceRun& run : runs)
        {
            std::uint32_t count = 0;
            // A first pass only counts, because the number of faces and the length of the raw part
            // are needed before the indices go out.
            eachIndex(run, [&count](std::uint32_t) { ++count; });
            // Runs without a face in this body are left out; the reader would refuse a record with
            // a count of zero.
            if (count == 0 || !isAppearance(run.attrib))
                continue;
            w.begin(RecordKernelFaceAttribs);
            w.u32(node);
            w.u32(static_cast<std::uint32_t>(b));
            writeAppearance(w, run.attrib);
            w.u32(count);
            // The indices go out in small pieces: a body of many faces is not listed twice.
            w.endWithRaw(4 * static_cast<std::uint64_t>(count), [&](const auto& put)
            {
                Writer piece;
                // Once a piece has failed, `ok` stays false and nothing more is put, though the
                // walk over the run goes on to its end.
                bool ok = true;
                eachIndex(run, [&](std::uint32_t i)
                {
                    piece.u32(i);
                    // A piece goes out at 4096 bytes, which is 1024 indices. For 2500 indices that
                    // makes two full pieces and a last one of 1808 bytes.
                    if (piece.size() >= 4096)
                    {
                        ok = ok && put(piece.bytes().data(), piece.bytes().size());
                        piece.clear();
                    }
                });
                // Sends what is left after the last full piece. The sum of the pieces has to equal
                // the 4 * count bytes announced above.
                return ok && put(piece.bytes().data(), piece.bytes().size());
            });
        }
        // The lookup reads this array for every run, so it can be freed only after the last of
        // them.
        GK_MEMORY_free(faces);
    }
}

// The reader must already stand behind the node number, which is written first but not read here.
bool readFaceAppearance(Reader& r, RynkPart* part, std::string& error)
{
    const std::uint32_t index = r.u32();
    RynkBrep* brep = nullptr;
    if (!r.ok() || part->getBrep(brep) != 1 || !brep)
        return (error = "a face appearance names a part without a B-rep"), false;
    const std::vector<RynkFace*> faces = facesOf(brep);
    if (index >= faces.size())
        return (error = "a face appearance names face " + std::to_string(index) + " of " +
                        std::to_string(faces.size())),
               false;
    // The holder drops the reading reference after the face has been given the attribute, and on
    // failure as well.
    Holder held{readAppearance(r, error)};
    if (!held.attrib)
        return false;
    if (held.attrib->isOfType(RynkTypeId::Material) == 1)
        faces[index]->setMaterial(static_cast<RynkMaterial*>(held.attrib));
    else
        faces[index]->setTexImage(static_cast<RynkTexImage*>(held.attrib));
    return true;
}

// The node number must have been read already. The body and face indices are not checked here;
// they wait in `pending` until applyKernelFaceAttribs sees the bodies.
bool readKernelFaceAttribs(Reader& r, RynkPart* part, std::vector<PendingFaceAttribs>& pending, std::string& error)
{
    const std::uint32_t body = r.u32();
    if (!r.ok())
        return (error = "a kernel face appearance is damaged"), false;
    Holder held{readAppearance(r, error)};
    if (!held.attrib)
        return false;
    const std::uint32_t count = r.u32();
    // Four bytes for each index bound the count, so a damaged one cannot reserve more than the
    // record could hold.
    if (!r.ok() || count == 0 || count > r.left() / 4)
        return (error = "the faces of a kernel face appearance are longer than their record"), false;
    PendingFaceAttribs entry{part, body, held.attrib, {}};
    entry.faces.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        entry.faces.push_back(r.u32());
    // The reference now belongs to the pending entry, so the holder must not drop it.
    held.attrib = nullptr;
    pending.push_back(std::move(entry));
    return true;
}

// Works in two passes: the first turns each stored index into a face tag, the second adds the
// attributes. The entries are not changed and their references are not dropped here, which leaves
// both to the caller.
bool applyKernelFaceAttribs(const std::vector<PendingFaceAttribs>& pending,
                            const std::vector<std::pair<RynkPart*, std::vector<int>>>& received, std::string& error)
{
    std::map<RynkPart*, const std::vector<int>*> bodies;
    // The map points into `received` without copying. For a part listed twice, the later list is
    // used.
    for (const auto& entry : received)
        bodies[entry.first] = &entry.second;
    // Every face first, so that a damaged record gives nothing.
    std::vector<std::vector<int>> tags(pending.size());
    for (std::size_t p = 0; p < pending.size(); ++p)
    {
        const PendingFaceAttribs& entry = pending[p];
        auto found = bodies.find(entry.part);
        if (found == bodies.end() || entry.body >= found->second->size())
            return (error = "a kernel face appearance names body " + std::to_string(entry.body) +
                            ", which its part does not have"),
                   false;
        int n = 0;
        gk_tag_t* faces = nullptr;
        GK_BODY_ask_faces((*found->second)[entry.body], &n, &faces);
        for (std::uint32_t f : entry.faces)
        {
            if (f >= static_cast<std::uint32_t>(n))
            {
                GK_MEMORY_free(faces);
                return (error = "a kernel face appearance names face " + std::to_string(f) + " of a body of " +
                                std::to_string(n)),
                       false;
            }
            // With body tags 40, 41, 45, stored faces 0 and 2 become 40 and 45. This relies on the
            // received body listing its faces in the order they had when written.
            tags[p].push_back(faces[f]);
        }
        GK_MEMORY_free(faces);
    }
    // Reached only when all the entries have resolved, so a bad index in the last record still
    // leaves the faces untouched.
    for (std::size_t p = 0; p < pending.size(); ++p)
        for (int face : tags[p])
        {
            int index = 0;
            RynkDOVFace::addAttrib(face, pending[p].attrib, index);
        }
    return true;
}
} // namespace rynk_format
