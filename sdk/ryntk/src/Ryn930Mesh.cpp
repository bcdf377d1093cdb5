// Vertex record pools and topology meshes of the file library.
#include <algorithm>

#include "ryn930/RynTopoMesh.h"

// Stores vertex records with texture coordinates per channel, and turns triangle strips into a
// polygon mesh over the same pool. Splits are copies of records appended behind the others, which
// keeps existing ids valid. A channel that was not set reads as a shared empty vector.
const std::vector<float>& RynVtxRecPool::texCoords(int channel) const
{
    static const std::vector<float> none;
    return channel >= 0 && static_cast<std::size_t>(channel) < m_texCoords.size()
               ? m_texCoords[static_cast<std::size_t>(channel)]
               : none;
}

bool RynVtxRecPool::appendSplit(std::uint32_t source)
{
    // Only records that are not splits themselves can be split. Each split raises both counts by
    // one, so with 10 records and 2 splits the limit stays 12 - 2 = 10.
    if (source >= size() - m_splits.size())
        return false;
    m_splits.push_back(source);
    for (int d = 0; d < 3; ++d)
        m_positions.push_back(m_positions[3 * std::size_t{source} + static_cast<std::size_t>(d)]);
    return true;
}

void RynVtxRecPool::setTexCoords(int channel, std::vector<float> uv)
{
    if (channel < 0)
        return;
    // Setting channel 2 first leaves 0 and 1 empty.
    if (static_cast<std::size_t>(channel) >= m_texCoords.size())
        m_texCoords.resize(static_cast<std::size_t>(channel) + 1);
    m_texCoords[static_cast<std::size_t>(channel)] = std::move(uv);
}

std::shared_ptr<RynPolygonTopoMesh> RynPolygonTopoMesh::fromStrips(const RynTriStripTopoMesh& strips)
{
    const std::vector<std::uint32_t>& starts = strips.stripStarts();
    const std::vector<std::uint32_t>& ids = strips.stripIds();
    if (starts.empty() || starts.front() != 0 || starts.back() != ids.size() ||
        !std::is_sorted(starts.begin(), starts.end()))
        return nullptr;
    std::vector<std::uint32_t> faceStarts{0}, vertices;
    std::size_t triangles = 0;
    for (std::size_t s = 0; s + 1 < starts.size(); ++s)
        triangles += starts[s + 1] - starts[s] >= 3 ? starts[s + 1] - starts[s] - 2 : 0;
    faceStarts.reserve(triangles + 1);
    vertices.reserve(3 * triangles);
    for (std::size_t s = 0; s + 1 < starts.size(); ++s)
        for (std::uint32_t t = starts[s]; t + 2 < starts[s + 1]; ++t)
        {
            // Every other triangle of a strip is wound the other way, so its first two ids are
            // swapped: a b c d gives a b c and c b d.
            const bool odd = (t - starts[s]) % 2 == 1;
            vertices.push_back(ids[odd ? t + 1 : t]);
            vertices.push_back(ids[odd ? t : t + 1]);
            vertices.push_back(ids[t + 2]);
            faceStarts.push_back(static_cast<std::uint32_t>(vertices.size()));
        }
    return std::make_shared<RynPolygonTopoMesh>(strips.vtxRecPool(), std::move(faceStarts), std::move(vertices));
}
