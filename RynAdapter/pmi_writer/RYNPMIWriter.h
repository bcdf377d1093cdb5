#pragma once
#include <cstdint>

#include "common/RYNBase.h"
#include "varnel/Allocator.h"
#include "varnel/Result.h"

class RynkUnitHierarchy;

namespace varnel60
{
class ProductRevisionView;
}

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
