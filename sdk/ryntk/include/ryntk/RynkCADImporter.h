#pragma once
#include "ryntk/RynkEntity.h"
#include "ryntk/RynkOptionCall.h"
#include "ryntk/RynkString.h"
#include "ryntk/RynkTypes.h"

class RynkHierarchy;

// Reads a RYN file and the part files it refers to. Made by RynkEntityFactory::createCADImporter.
class RynkCADImporter : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkCADImporter, RynkRefCounted, RynkTypeId::CADImporter)
public:
    // Shape load: ALL_LODS 0, HIGH_LOD 1. B-rep load: TESS_ONLY 0, BREP_ONLY 1, TESS_AND_BREP 2,
    // TESS_XOR_BREP 3, NO_GEOM 4. Assembly: INSTANCE_ASSEMBLY 0, EXPLODE_ASSEMBLY 1. ULP load: OFF 0,
    // ON 1, TESSELLATE 2. PMI: 0 none, 1 parts, 2 assemblies, 3 both.
    void setShapeLoadOption(int value, int second);
    void setBrepLoadOption(int value);
    void setAssemblyOption(int value);
    void setPMIOption(int value);
    void setULPLoadOption(int value);
    const RynkOptionCalls& optionCalls() const { return m_calls; }

    // The root of the file's hierarchy (the caller owns one reference), or null; then lastError tells why
    // and the text went to the error stream of RynkInfo.
    RynkHierarchy* importFile(const RynkString& path);
    const RynkString& lastError() const { return m_error; }

    RynkCADImporter() = default;

private:
    ~RynkCADImporter() override;
    RynkOptionCalls m_calls;
    RynkString m_error;
};
