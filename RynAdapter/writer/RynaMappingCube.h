#pragma once
#include <memory>

#include "ryn930/RynMapping.h"

// The box projection of tri-planar mappings: each face along its dominant axis, every vertex record
// shared by faces split so that each face keeps its own coordinates.
class RynaMappingCube final : public RynMappingTriPlanar
{
public:
    RynaMappingCube() = default;
    void queryRef(RynBase*& out) override;
    void queryNotifier(RynNotifyBase*& out) override;
    // Meshes other than tri-strip and polygon meshes are left as they are. False for a mesh whose
    // faces do not fit its records, or when the pool refuses the splits or coordinates.
    bool _compTexCoords(std::shared_ptr<RynTopoMesh>& mesh, const double matrix[4][4], int& channel) override;

private:
    ~RynaMappingCube() override = default;
};
