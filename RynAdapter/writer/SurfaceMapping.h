#pragma once
#include "varnel/Containers.h"
#include "varnel/Result.h"
#include "varnel/String.h"

namespace varnel60
{
class MappingGeometry;
}
class RynNode;
class RynMappingSurface;

namespace rynadapter
{
using MappingGeometryMap = varnel_api::Map<varnel_api::String, varnel60::MappingGeometry*>;

// Reopens the saved file directory + fileName with its part files, generates texture coordinates for
// the textures the map names and saves it again; on any failure the file stays as exported and the
// result gets error 524.
varnel_api::Result ApplySurfaceMappings(const varnel_api::String& directory, const varnel_api::String& fileName,
                                        const MappingGeometryMap& map);

// Where a pass stopped: the texture and why.
struct SurfaceMappingFailure
{
    varnel_api::String texture;
    std::string reason;
};

// True when the node and every node below it were handled. `box` is the nearest part's box above the
// node (minimum x, y, z, then maximum).
bool ApplySurfaceMappingToNode(RynNode* node, const float box[6], const MappingGeometryMap& map,
                               SurfaceMappingFailure* failure = nullptr);

// The surface of the mapping's kind with its parameters, and the offset of its placement for the box.
// Null for a kind outside the four or parameters the surface refuses.
RynMappingSurface* MakeMappingSurface(const varnel60::MappingGeometry& mapping, const float box[6],
                                      double offset[3]);

} // namespace rynadapter
