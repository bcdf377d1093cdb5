#pragma once

namespace rynadapter
{

struct PMITessFrameContext;

// Test support: what the PMI writer calls in place of TessellatePMIAnnotation (null restores it).
// Returns the previous one.
using FrameTessellator = void (*)(const PMITessFrameContext& context);
FrameTessellator SetFrameTessellator(FrameTessellator tessellator);

} // namespace rynadapter
