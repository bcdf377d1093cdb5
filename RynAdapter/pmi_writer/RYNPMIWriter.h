#pragma once
#include <cstdint>

#include "common/RYNBase.h"
#include "varnel/Allocator.h"
#include "varnel/Containers.h"
#include "varnel/Geometry.h"
#include "varnel/Result.h"

class RynkUnitHierarchy;

namespace varnel60
{
class ConstructionGeometry;
class Curve;
class GeometryComposition;
class Point;
class ProductRevisionView;
class Surface;
} // namespace varnel60

namespace rynadapter
{

class RYNWriter;

// The state every PMI conversion of one export shares: identifier and default-name counters and the
// current target. The conversions themselves are the concrete writer's.
class RYNPMIWriter : public RYNBase, public varnel_api::Allocator
{
public:
    // One counter per kind of default name; tables and callout dimensions share `Table`.
    enum NameCounter
    {
        Balloon,
        DatumFeatureSymbol,
        DatumTarget,
        Dimension,
        Fastener,
        FeatureControlFrame,
        LineWeld,
        MeasurementPoint,
        Note,
        SpotWeld,
        SurfaceFinish,
        Locator,
        CuttingPlaneSymbol,
        Crosshatch,
        UserDefinedSymbol,
        ReferenceAxis,
        ReferencePlane,
        ReferencePoint,
        CoordinateSystem,
        ReferenceCircle,
        ReferenceCylinder,
        EMarking,
        MaterialSpec,
        PartSpec,
        ProcessSpec,
        CoordinateNote,
        Organisation,
        AttributeNote,
        CircleCentre,
        Region,
        BundleDressingNote,
        FitDesignation,
        Centerline,
        Chamfer,
        Section,
        Table,
        NameCounterCount
    };

    RYNPMIWriter(RYNWriter* owner, ConfigOptionList* options, MessageLog* log);
    RYNPMIWriter(const RYNPMIWriter&) = delete;
    RYNPMIWriter& operator=(const RYNPMIWriter&) = delete;
    virtual ~RYNPMIWriter();

    virtual varnel_api::Result ConvertNodePMI() = 0;
    virtual varnel_api::Result ConvertProductViews() = 0;
    virtual varnel_api::Result ConvertFolders() = 0;

    // The counter incremented, then its number.
    std::uint32_t NextName(NameCounter counter) { return ++m_nameCounters[counter]; }
    std::uint32_t GetNameCounter(NameCounter counter) const { return m_nameCounters[counter]; }

    // Units per metre of a length-unit code; 1.0 for a code outside the table. Always succeeds.
    static varnel_api::Result GetUnitsPerMetre(int units, double& factor);
    // The angle in degrees, 0 to 360, that turns `from` onto `to` about the axis.
    static void AngleAboutAxis(const varnel_api::Vector& from, const varnel_api::Vector& to,
                               const varnel_api::Vector& axis, double& degrees);
    // The angle of the up vector about the eye direction, from the reference up that the import uses
    // to rebuild it: world Y, or -Z / +Z when looking along +Y / -Y.
    static void EyeRotationAngle(const varnel_api::Vector& eyeDirection, const varnel_api::Vector& up,
                                 double& degrees);
    static void PointsEqual(const varnel_api::Vector& a, const varnel_api::Vector& b, double tolerance,
                            int& equal);
    static double Determinant3(const double m[9]);
    // Drawn text: only closed polylines, at least one of them filled.
    static bool IsClosedFilledComposition(const varnel60::GeometryComposition* composition);

    // Sorting of construction geometry into what a display draws; creates nothing.
    static void CollectConstructionGeometry(const varnel60::ConstructionGeometry* geometry,
                                            varnel_api::Array<varnel60::Curve*>& curves,
                                            varnel_api::Array<varnel60::Point*>& points,
                                            varnel_api::Array<varnel60::Surface*>& surfaces, std::uint32_t& count,
                                            varnel_api::Array<varnel60::GeometryComposition*>& texts);
    static void CollectCompositionGeometry(const varnel60::GeometryComposition* composition,
                                           varnel_api::Array<varnel60::Curve*>& curves,
                                           varnel_api::Array<varnel60::Point*>& points,
                                           varnel_api::Array<varnel60::Surface*>& surfaces, std::uint32_t& count);

    varnel60::ProductRevisionView* GetTargetView() const { return m_view; }
    RynkUnitHierarchy* GetTargetNode() const { return m_node; }
    int GetTargetId() const { return m_targetId; }
    int GetEntityCounter() const { return m_entityCounter; }
    int GetGroupCounter() const { return m_groupCounter; }

protected:
    // Handed by address to RYNWriter::SetPMIEntityId: it answers the value and increments it.
    int m_entityCounter = 1;
    std::uint32_t m_modelViewCounter = 0;
    int m_groupCounter = 0;
    std::uint32_t m_nameCounters[NameCounterCount] = {};
    varnel60::ProductRevisionView* m_view = nullptr;
    RynkUnitHierarchy* m_node = nullptr;
    int m_targetId = -1;
    ConfigOptionList* m_optionList;
    RYNWriter* m_owner;
};

} // namespace rynadapter
