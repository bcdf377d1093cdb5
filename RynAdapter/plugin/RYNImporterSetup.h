#pragma once
#include "common/RYNBase.h"
#include "common/RynkEntityRef.h"

class RynkCADImporter;

namespace rynadapter
{

// The toolkit importer of one request, with the importer options of the request applied.
class RYNImporterSetup : public RYNBase
{
public:
    RYNImporterSetup(ConfigOptionList* options, MessageLog* log);
    RYNImporterSetup(const RYNImporterSetup&) = delete;
    RYNImporterSetup& operator=(const RYNImporterSetup&) = delete;

    // Null when the toolkit made no importer.
    RynkCADImporter* GetImporter() const;

private:
    ConfigOptionList* m_setupOptions;
    RynkEntityRef m_importer;
};

} // namespace rynadapter
