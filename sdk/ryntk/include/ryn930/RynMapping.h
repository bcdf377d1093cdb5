#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ryn930/RynBase.h"
#include "ryn930/RynTopoMesh.h"

// A placement: a 4 x 4 matrix for row vectors (the translation in the last row).
class RynXform final : public RynBase
{
    RYN_CLASS_TYPE(RynXform)
public:
    void setMatrix(const double matrix[4][4]);
    const double (&matrix() const)[4][4] { return m_matrix; }

private:
    double m_matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// Projects texture coordinates onto the vertex records of a mesh. The transform given to
// _genTexCoords places the surface; positions are taken into the surface's space by its inverse and the
// surface's own matrix (its parameters), and _compTexCoords then sets the coordinates.
class RynMappingSurface : public RynNotifyBase
{
    RYN_CLASS_TYPE(RynMappingSurface)
public:
    void setCoordSystem(int system) { m_coordSystem = system; }
    int coordSystem() const { return m_coordSystem; }
    // False without a transform or mesh, for a transform that cannot be inverted, or when
    // _compTexCoords answers false.
    bool _genTexCoords(RynXform* xform, std::shared_ptr<RynTopoMesh>& mesh, int channel);
    // Appends one record per entry, a copy of the record the entry names (which must be one of the
    // records before splitting).
    static bool _splitVtxRecs(const std::shared_ptr<RynVtxRecPool>& pool, const std::vector<std::uint32_t>& splits,
                              int channel);
    // Two floats per record of the pool.
    static bool _setTexCoords(const std::shared_ptr<RynVtxRecPool>& pool, const std::vector<float>& uv, int channel);

protected:
    RynMappingSurface() = default;
    ~RynMappingSurface() override = default;
    // Keeps the parameter matrix; false when it cannot be inverted... or holds no number.
    bool setParamMatrix(const double matrix[4][4]);
    // Surface space from placed space: the parameter matrix, then the surface's scale.
    virtual void surfaceMatrix(double matrix[4][4]) const;
    // Texture coordinates of a position in surface space.
    virtual void project(const float position[3], float uv[2]) const;
    // Each record its projection (the plane, sphere and cylinder).
    virtual bool _compTexCoords(std::shared_ptr<RynTopoMesh>& mesh, const double matrix[4][4], int& channel);

    double m_params[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

private:
    int m_coordSystem = 0;
};

// u = x, v = y over a width and height.
class RynMappingPlane final : public RynMappingSurface
{
    RYN_CLASS_TYPE(RynMappingPlane)
public:
    bool setPlaneParams(const double matrix[4][4], double width, double height);

private:
    void surfaceMatrix(double matrix[4][4]) const override;
    void project(const float position[3], float uv[2]) const override;
    double m_width = 1, m_height = 1;
};

// Longitude over the horizontal angle, latitude over the vertical one.
class RynMappingSphere final : public RynMappingSurface
{
    RYN_CLASS_TYPE(RynMappingSphere)
public:
    bool setSphereParams(const double matrix[4][4], double horizontalAngle, double verticalAngle);

private:
    void project(const float position[3], float uv[2]) const override;
    double m_horizontal = 1, m_vertical = 1;
};

// Angle around z over the horizontal angle, height along z.
class RynMappingCylinder final : public RynMappingSurface
{
    RYN_CLASS_TYPE(RynMappingCylinder)
public:
    bool setCylinderParams(const double matrix[4][4], double horizontalAngle, double height);

private:
    void surfaceMatrix(double matrix[4][4]) const override;
    void project(const float position[3], float uv[2]) const override;
    double m_horizontal = 1, m_height = 1;
};

// Each face projected along its dominant axis, over a cube of the length.
class RynMappingTriPlanar : public RynMappingSurface
{
    RYN_CLASS_TYPE(RynMappingTriPlanar)
public:
    RynMappingTriPlanar() = default;
    bool setTriPlanarParams(const double matrix[4][4], double length);

    // Positions of the mesh's records through the matrix (16 floats, row by row), three floats each.
    static bool s_transVtxCoords(const std::shared_ptr<RynTopoMesh>& mesh, const float matrix[16],
                                 std::vector<float>& positions);
    // 0, 1 or 2: the axis the face's normal is most along. False for ids outside the positions or n < 3.
    static bool s_findProjectAxis(const std::vector<float>& positions, const std::uint32_t* ids, int n, int& axis);
    // Unit normals (zero for a face without area); false for ids outside the positions.
    static bool s_compTriNormal(const std::vector<float>& positions, const std::uint32_t* ids, float normal[3]);
    static bool s_compPolyNormal(const std::vector<float>& positions, const std::uint32_t* ids, int n,
                                 float normal[3]);

protected:
    ~RynMappingTriPlanar() override = default;
    void surfaceMatrix(double matrix[4][4]) const override;
    // Each record takes the projection of the first face that uses it (no records are split).
    bool _compTexCoords(std::shared_ptr<RynTopoMesh>& mesh, const double matrix[4][4], int& channel) override;

private:
    double m_length = 1;
};
