#pragma once
#include "common/RYNBase.h"
#include "common/RynkEntityRef.h"

class RynkCADExporter;

namespace rynadapter
{

// The toolkit exporter of one request, with the exporter options, the kernel-body sharing, the levels of
// detail and the host's progress callback applied.
class RYNExporterSetup : public RYNBase
{
public:
    RYNExporterSetup(ConfigOptionList* options, MessageLog* log);
    RYNExporterSetup(const RYNExporterSetup&) = delete;
    RYNExporterSetup& operator=(const RYNExporterSetup&) = delete;

    // Null when the toolkit made no exporter.
    RynkCADExporter* GetExporter() const;

private:
    void ApplyLevelsOfDetail(RynkCADExporter& exporter, int levels);

    ConfigOptionList* m_setupOptions;
    RynkEntityRef m_exporter;
};

} // namespace rynadapter
