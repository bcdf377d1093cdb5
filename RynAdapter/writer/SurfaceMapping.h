#pragma once
#include "varnel/Containers.h"
#include "varnel/Result.h"
#include "varnel/String.h"

namespace varnel60
{
class MappingGeometry;
}

namespace rynadapter
{

// Reopens the saved file directory + fileName and generates texture coordinates for the textures the
// map names.
varnel_api::Result
ApplySurfaceMappings(const varnel_api::String& directory, const varnel_api::String& fileName,
                     const varnel_api::Map<varnel_api::String, varnel60::MappingGeometry*>& map);

} // namespace rynadapter
