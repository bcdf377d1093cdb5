#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// Vertex records: a position each, and texture coordinates per channel once they are set.
class RynVtxRecPool
{
public:
    explicit RynVtxRecPool(std::vector<float> positions) : m_positions(std::move(positions)) {}
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_positions.size() / 3); }
    const std::vector<float>& positions() const { return m_positions; }
    // Records appended by splitting: record (size before splitting + k) copies splits()[k].
    const std::vector<std::uint32_t>& splits() const { return m_splits; }
    // Two floats per record; empty when the channel has none.
    const std::vector<float>& texCoords(int channel) const;
    bool appendSplit(std::uint32_t source);
    void setTexCoords(int channel, std::vector<float> uv);

private:
    std::vector<float> m_positions;
    std::vector<std::uint32_t> m_splits;
    std::vector<std::vector<float>> m_texCoords;
};

// A mesh over a pool of vertex records.
class RynTopoMesh
{
public:
    virtual ~RynTopoMesh() = default;
    const std::shared_ptr<RynVtxRecPool>& vtxRecPool() const { return m_pool; }
    std::uint32_t numVtxRecs() const { return m_pool ? m_pool->size() : 0; }

protected:
    explicit RynTopoMesh(std::shared_ptr<RynVtxRecPool> pool) : m_pool(std::move(pool)) {}

private:
    std::shared_ptr<RynVtxRecPool> m_pool;
};

// Strips of record ids: strip s is ids[starts[s]] up to ids[starts[s + 1]].
class RynTriStripTopoMesh final : public RynTopoMesh
{
public:
    RynTriStripTopoMesh(std::shared_ptr<RynVtxRecPool> pool, std::vector<std::uint32_t> starts,
                        std::vector<std::uint32_t> ids)
        : RynTopoMesh(std::move(pool)), m_starts(std::move(starts)), m_ids(std::move(ids))
    {
    }
    const std::vector<std::uint32_t>& stripStarts() const { return m_starts; }
    const std::vector<std::uint32_t>& stripIds() const { return m_ids; }

private:
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_ids;
};

// Faces of record ids: face f is vertices[starts[f]] up to vertices[starts[f + 1]].
class RynPolygonTopoMesh final : public RynTopoMesh
{
public:
    RynPolygonTopoMesh(std::shared_ptr<RynVtxRecPool> pool, std::vector<std::uint32_t> starts,
                       std::vector<std::uint32_t> vertices)
        : RynTopoMesh(std::move(pool)), m_starts(std::move(starts)), m_vertices(std::move(vertices))
    {
    }
    // The strips' triangles in order, every second one turned so that all face one way, over the same
    // pool. Null when the strip offsets do not start at 0, ascend and end at the id count.
    static std::shared_ptr<RynPolygonTopoMesh> fromStrips(const RynTriStripTopoMesh& strips);
    std::uint32_t numFaces() const { return m_starts.empty() ? 0 : static_cast<std::uint32_t>(m_starts.size() - 1); }
    const std::vector<std::uint32_t>& faceStarts() const { return m_starts; }
    const std::vector<std::uint32_t>& faceVertices() const { return m_vertices; }

private:
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_vertices;
};
