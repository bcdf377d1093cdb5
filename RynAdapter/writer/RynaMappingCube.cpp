/*
 * Gives a mesh cube-mapped texture coordinates by projecting each face along one axis. Positions
 * are transformed first, then each face picks its axis and normal, and its corners take two of the
 * three coordinates as u and v. Neighbouring faces may project differently, so a vertex record
 * serves only the first corner that uses it and later corners get split records. The pool is split
 * and given the coordinates only after all faces have succeeded.
 */
#include "writer/RynaMappingCube.h"

#include <new>
#include <vector>

void RynaMappingCube::queryRef(RynBase*& out)
{
    // The pointer goes out with a reference added, which the receiver has to release.
    out = this;
    ref();
}

void RynaMappingCube::queryNotifier(RynNotifyBase*& out)
{
    out = this;
    ref();
}

namespace
{
// Scratch vectors the library cannot give are its standard exception, naming the vector.
template <typename T> void scratch(std::vector<T>& v, std::size_t size, const T& value, const char* name)
{
    try
    {
        v.assign(size, value);
    }
    catch (const std::bad_alloc&)
    {
        throw RynStdException("RynaMappingCube::_compTexCoords", name);
    }
}

// Checks that the offsets start at 0, never decrease and end at the id count, and that ids stay
// below the record count; the face loop indexes without further checks. Starts {0,3,6} need
// exactly six ids.
bool facesFit(const std::vector<std::uint32_t>& starts, const std::vector<std::uint32_t>& ids, std::uint32_t records)
{
    if (starts.empty() || starts.front() != 0 || starts.back() != ids.size())
        return false;
    for (std::size_t f = 0; f + 1 < starts.size(); ++f)
        if (starts[f + 1] < starts[f])
            return false;
    for (std::uint32_t id : ids)
        if (id >= records)
            return false;
    return true;
}
} // namespace

bool RynaMappingCube::_compTexCoords(std::shared_ptr<RynTopoMesh>& mesh, const double matrix[4][4], int& channel)
{
    if (!mesh)
    {
        RynError::raise("RynaMappingCube", "_compTexCoords", "iopTM", 1);
        return false;
    }
    auto strips = std::dynamic_pointer_cast<RynTriStripTopoMesh>(mesh);
    auto polygons = std::dynamic_pointer_cast<RynPolygonTopoMesh>(mesh);
    // Other mesh kinds count as success and leave the channel untouched.
    if (!strips && !polygons)
        return true;
    const std::shared_ptr<RynVtxRecPool> pool = mesh->vtxRecPool();
    if (!pool)
    {
        RynError::raise("RynaMappingCube", "_compTexCoords", "pVRP = iopTM->vtxRecPool( )", 5);
        return false;
    }
    float m[16];
    // Flattened row by row: matrix[1][2] lands in m[6].
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(matrix[i / 4][i % 4]);
    std::vector<float> positions;
    if (!s_transVtxCoords(mesh, m, positions))
        return false;
    // Strips are turned into polygons so that one face loop handles both kinds.
    if (strips && !(polygons = RynPolygonTopoMesh::fromStrips(*strips)))
        return false;

    const std::vector<std::uint32_t>& starts = polygons->faceStarts();
    const std::vector<std::uint32_t>& faceIds = polygons->faceVertices();
    const std::uint32_t records = mesh->numVtxRecs();
    if (!facesFit(starts, faceIds, records) || positions.size() != 3 * std::size_t{records})
        return false;

    std::vector<float> uv;
    std::vector<bool> used;
    std::vector<std::uint32_t> splits;
    // Sized for the worst case, where every corner needs a split, and trimmed after the loop.
    scratch(uv, 2 * (std::size_t{records} + faceIds.size()), 0.0f, "xAutovfSTCs._p");
    try
    {
        used.assign(records, false);
        splits.reserve(faceIds.size() > records ? faceIds.size() - records : 0);
    }
    catch (const std::bad_alloc&)
    {
        throw RynStdException("RynaMappingCube::_compTexCoords", "xAutoviSVRs._p");
    }

    for (std::size_t f = 0; f + 1 < starts.size(); ++f)
    {
        const std::uint32_t* face = faceIds.data() + starts[f];
        const int n = static_cast<int>(starts[f + 1] - starts[f]);
        int axis = -1;
        float normal[3];
        if (!s_findProjectAxis(positions, face, n, axis) ||
            !(n == 3 ? s_compTriNormal(positions, face, normal) : s_compPolyNormal(positions, face, n, normal)))
            return false;
        for (int k = 0; k < n; ++k)
        {
            const std::uint32_t r = face[k];
            std::uint32_t slot = r;
            // With 4 records and faces {0,1,2} and {0,2,3}, the second face finds 0 and 2 taken:
            // they get slots 4 and 5, splits becomes {0,2}, and 3 keeps its own slot.
            if (used[r])
            {
                slot = records + static_cast<std::uint32_t>(splits.size());
                // The library gives the faces their split records in this same order.
                splits.push_back(r);
            }
            else
                used[r] = true;
            // Positions exist only for original records, so they are read by r while the result
            // goes to slot.
            const float* p = positions.data() + 3 * std::size_t{r};
            float* out = uv.data() + 2 * std::size_t{slot};
            // Faces looking down their axis (up it, for y) take u mirrored: each reads as seen from outside.
            if (axis == 0)
            {
                // For normal x = -1, the point (5,2,3) gives u = -2, v = 3.
                out[0] = normal[0] < 0.0f ? -p[1] : p[1];
                out[1] = p[2];
            }
            else if (axis == 1)
            {
                out[0] = normal[1] > 0.0f ? -p[0] : p[0];
                out[1] = p[2];
            }
            else if (axis == 2)
            {
                out[0] = normal[2] < 0.0f ? -p[0] : p[0];
                out[1] = p[1];
            }
        }
    }
    uv.resize(2 * (std::size_t{records} + splits.size()));
    // Splitting comes first because uv already holds entries for the added records; if it fails,
    // no coordinates are set.
    return _splitVtxRecs(pool, splits, channel) && _setTexCoords(pool, uv, channel);
}
