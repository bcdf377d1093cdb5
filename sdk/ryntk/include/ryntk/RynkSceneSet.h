#pragma once
#include <cstdint>
#include <vector>

#include "ryntk/RynkString.h"

// A tri-strip set of a part's scene data, as the file library sees it: vertex records (positions, the
// records made by splitting and their texture coordinates) and strips of record ids.
struct RynkSceneSet
{
    // Vertex-binding flags: positions per record; texture coordinates per record (0xF00, channel 0).
    static constexpr std::uint32_t bindPositions = 0x1;
    static constexpr std::uint32_t bindTexCoords = 0x100;

    std::uint32_t bindings = bindPositions;
    bool textured = false;
    // The texture image's name (the file library's "RYN_PROP_NAME").
    RynkString texture;
    // x, y, z per vertex record.
    std::vector<float> positions;
    // Strip s uses ids[stripStarts[s]] up to ids[stripStarts[s + 1]].
    std::vector<std::uint32_t> stripStarts{0};
    std::vector<std::uint32_t> ids;
    // Record (positions / 3 + k) is a copy of record splits[k].
    std::vector<std::uint32_t> splits;
    // u, v per record, split records included; empty without coordinates.
    std::vector<float> texCoords;

    std::uint32_t recordCount() const { return static_cast<std::uint32_t>(positions.size() / 3); }
};

// The box of a part's scene data: minimum x, y, z, then maximum.
struct RynkSceneBox
{
    bool known = false;
    float box[6] = {0, 0, 0, 0, 0, 0};
};
