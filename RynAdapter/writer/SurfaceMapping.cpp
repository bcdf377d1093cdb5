#include "writer/SurfaceMapping.h"

namespace rynadapter
{

// TODO(texture mapping): the pass over the saved file is still to come.
varnel_api::Result
ApplySurfaceMappings(const varnel_api::String&, const varnel_api::String&,
                     const varnel_api::Map<varnel_api::String, varnel60::MappingGeometry*>&)
{
    return varnel_api::Result();
}

} // namespace rynadapter
