#pragma once
#include <memory>
#include <vector>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkTypes.h"

class RynkMaterial;
class RynkTexImage;

// Class type ids of the B-rep model (the toolkit's own range).
namespace RynkTypeId
{
enum : int
{
    Face = 7,
    Region = 330,
    Shell = 331,
    Point = 332,
    WireGeometry = 333,
    XYZCurve = 334,
    Edge = 335,
};
}

// A position held by a geometry or a box. Getters of optional points give null when the point is not set.
class RynkPoint : public RynkEntity
{
    RYNK_ENTITY_TYPE(RynkPoint, RynkEntity, RynkTypeId::Point)
public:
    RynkPoint() = default;
    RynkPoint(double x, double y, double z) : m_xyz{x, y, z} {}
    int getCoordinates(double xyz[3]) const
    {
        for (int i = 0; i < 3; ++i)
            xyz[i] = m_xyz[i];
        return 1;
    }

private:
    double m_xyz[3] = {0, 0, 0};
};

// Two optional corners.
class RynkBox
{
public:
    int getCorners(RynkPoint*& lower, RynkPoint*& upper);
    void setCorners(const double lower[3], const double upper[3]);
    void clear() { m_set = false; }
    bool isSet() const { return m_set; }

private:
    bool m_set = false;
    RynkPoint m_corners[2];
};

// The geometry of a wire: a line (79), circle (80), ellipse (81) or spline (RynkXYZCurve). Every field is
// optional; the kinds read the ones they have.
class RynkWireGeometry : public RynkRefCounted
{
    RYNK_ENTITY_CLASS(RynkWireGeometry, RynkRefCounted, RynkTypeId::WireGeometry)
public:
    enum PointRole
    {
        Start = 0,
        End = 1,
        Centre = 2
    };
    RynkPoint* point(int role) { return m_hasPoint[role] ? &m_points[role] : nullptr; }
    void setPoint(int role, double x, double y, double z);
    void clearPoint(int role) { m_hasPoint[role] = false; }

protected:
    RynkWireGeometry() = default;
    ~RynkWireGeometry() override = default;
    double m_axis[3] = {0, 0, 1};
    double m_refDirection[3] = {1, 0, 0};
    double m_radii[2] = {0, 0};

private:
    friend struct RynkGeometryAccess;
    RynkPoint m_points[3];
    bool m_hasPoint[3] = {false, false, false};
};

class RynkLine : public RynkWireGeometry
{
    RYNK_ENTITY_TYPE(RynkLine, RynkWireGeometry, RynkTypeId::Line)
public:
    RynkLine() = default;
    int getEndPoints(RynkPoint*& start, RynkPoint*& end);

private:
    ~RynkLine() override = default;
};

class RynkCircle : public RynkWireGeometry
{
    RYNK_ENTITY_TYPE(RynkCircle, RynkWireGeometry, RynkTypeId::Circle)
public:
    RynkCircle() = default;
    int getGeometry(RynkPoint*& start, RynkPoint*& end, RynkPoint*& centre, double axis[3]);
    void setAxis(const double axis[3]);

private:
    ~RynkCircle() override = default;
};

class RynkEllipse : public RynkWireGeometry
{
    RYNK_ENTITY_TYPE(RynkEllipse, RynkWireGeometry, RynkTypeId::Ellipse)
public:
    RynkEllipse() = default;
    int getGeometry(RynkPoint*& start, RynkPoint*& end, RynkPoint*& centre, double& firstRadius,
                    double& secondRadius, double axis[3], double refDirection[3]);
    void setShape(double firstRadius, double secondRadius, const double axis[3], const double refDirection[3]);

private:
    ~RynkEllipse() override = default;
};

// A spline: degree d, n control points of dimension 3 (or 4: weighted x, y, z and the weight) and a knot
// vector that should hold d + 1 + n values (the file keeps whatever it was given).
class RynkXYZCurve : public RynkWireGeometry
{
    RYNK_ENTITY_TYPE(RynkXYZCurve, RynkWireGeometry, RynkTypeId::XYZCurve)
public:
    RynkXYZCurve(int degree, int dimension, std::vector<double> knots, std::vector<double> points);
    // A curve of that degree and control-point count whose knots and points are set afterwards.
    RynkXYZCurve(int degree, int count);
    // 1 when `knotCount` is degree + count + 1 and the values are finite and do not decrease.
    int setKnots(const double* knots, int knotCount);
    // 1 when `count` is the curve's count and the dimension 3 or 4 (weighted x, y, z and the weight).
    int setControlPoints(const double* points, int count, int dimension);
    int getCurveData(int& degree, int& count, const double*& knots, int& knotCount, const double*& points,
                     int& dimension) const;

private:
    ~RynkXYZCurve() override = default;
    int m_degree;
    int m_dimension;
    int m_count = -1; // fixed by the second constructor
    std::vector<double> m_knots;
    std::vector<double> m_points;
};

// A curve of a B-rep with its identifier, material and line style. Holds a reference on its geometry and
// material.
class RynkWire : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkWire, RynkRefCounted, RynkTypeId::Wire)
public:
    explicit RynkWire(int id = -1) : m_id(id) {}
    // 1 with the geometry when there is one.
    int getGeometry(RynkWireGeometry*& geometry) const;
    void setGeometry(RynkWireGeometry* geometry);
    // The spline data when the geometry is a RynkXYZCurve (1), else 0; the arrays belong to the wire.
    int getCurveData(int& degree, int& count, const double*& knots, int& knotCount, const double*& points,
                     int& dimension) const;
    // 1 when the wire has an identifier (-1 means none).
    int getId(int& id) const;
    void setId(int id) { m_id = id; }
    int getMaterial(RynkMaterial*& material) const;
    void setMaterial(RynkMaterial* material);
    // Style code, weight code and width; 1 when a style was set.
    int getLineStyle(int& style, int& weight, float& width) const;
    void setLineStyle(int style, int weight, float width);

private:
    ~RynkWire() override;
    int m_id;
    RynkWireGeometry* m_geometry = nullptr;
    RynkMaterial* m_material = nullptr;
    bool m_styled = false;
    int m_style = 0, m_weight = 0;
    float m_width = -1.0f;
};

// An edge of a face, named by its identifier.
class RynkEdge : public RynkEntity
{
    RYNK_ENTITY_TYPE(RynkEdge, RynkEntity, RynkTypeId::Edge)
public:
    explicit RynkEdge(int id) : m_id(id) {}
    int getId(int& id) const;

private:
    int m_id;
};

// A face of a shell, named by its identifier, with the edges that bound it.
class RynkFace : public RynkEntity
{
    RYNK_ENTITY_TYPE(RynkFace, RynkEntity, RynkTypeId::Face)
public:
    explicit RynkFace(int id) : m_id(id) {}
    ~RynkFace() override;
    RynkFace(const RynkFace&) = delete;
    RynkFace& operator=(const RynkFace&) = delete;
    int getId(int& id) const;
    // The face's own material and texture image (each held with a reference; null clears). The getters
    // answer 1 when the face has one.
    void setMaterial(RynkMaterial* material);
    int getMaterial(RynkMaterial*& material) const;
    void setTexImage(RynkTexImage* image);
    int getTexImage(RynkTexImage*& image) const;
    int numEdges(int& count) const;
    int getEdge(int index, RynkEdge*& edge) const;
    RynkEdge* addEdge(int id);

private:
    int m_id;
    RynkMaterial* m_material = nullptr;
    RynkTexImage* m_texImage = nullptr;
    std::vector<std::unique_ptr<RynkEdge>> m_edges;
};

class RynkShell : public RynkEntity
{
    RYNK_ENTITY_TYPE(RynkShell, RynkEntity, RynkTypeId::Shell)
public:
    int numFaces(int& count) const;
    int getFace(int index, RynkFace*& face);
    RynkFace* addFace(int id);

private:
    std::vector<std::unique_ptr<RynkFace>> m_faces;
};

class RynkRegion : public RynkEntity
{
    RYNK_ENTITY_TYPE(RynkRegion, RynkEntity, RynkTypeId::Region)
public:
    int numShells(int& count) const;
    int getShell(int index, RynkShell*& shell);
    RynkShell* addShell();

private:
    std::vector<std::unique_ptr<RynkShell>> m_shells;
};

// The boundary representation of a part: wires, and regions of shells of faces. Holds a reference on each
// wire.
class RynkBrep : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkBrep, RynkRefCounted, RynkTypeId::Brep)
public:
    RynkBrep() = default;
    // Entities of a type: wires (39) and faces (7, over every region and shell).
    int numEntities(int type) const;
    int getWire(RynkWire*& wire, int index) const;
    // Removes the entity of the type at the index (wires); 1 when removed.
    int removeEntity(int type, int index);
    void addWire(RynkWire* wire);
    // Sub-entities by class: RynkWire::classTypeID or RynkRegion::classTypeID.
    int numSubEntities(int classType, int& count) const;
    int getSubEntity(int classType, int index, RynkEntity*& entity);
    RynkRegion* addRegion();
    // 1 with both corners when the box is set.
    int getBoundingBox(RynkPoint*& lower, RynkPoint*& upper) { return m_box.getCorners(lower, upper); }
    void setBoundingBox(const double lower[3], const double upper[3]) { m_box.setCorners(lower, upper); }

private:
    ~RynkBrep() override;
    std::vector<RynkWire*> m_wires;
    std::vector<std::unique_ptr<RynkRegion>> m_regions;
    RynkBox m_box;
};
