#pragma once
#include <vector>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkOptionCall.h"
#include "ryntk/RynkString.h"
#include "ryntk/RynkTypes.h"

class RynkHierarchy;
class RynkTessParams;

// Writes a hierarchy to RYN files. Made by RynkEntityFactory::createCADExporter.
class RynkCADExporter : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkCADExporter, RynkRefCounted, RynkTypeId::CADExporter)
public:
    // Status during an export: a short text and the fraction done (0 to 1).
    using StatusCallback = void (*)(const char* status, float fraction, void* userData);

    // Option constants (see FORMAT.md for those that change what is written): target type ASSEMBLY_ONLY
    // 1, PARTS_ONLY 2, ASSEMBLY_AND_PARTS 3; file format PER_PART 4,
    // HOV_SHATTER 5, FULL_SHATTER 6, MONOLITHIC 7, CUSTOM 8; precision SINGLE 31, DOUBLE 32.
    void setOption(int option);
    void setNumLevelsOfDetail(int count);
    // Keeps a reference on the parameters.
    void setTessParams(int level, RynkTessParams* params);
    void setSeamSewingTolerance(float value);
    void setAdvancedCompressionLevel(float value);
    void setPrecision(float value);
    void setOutputDirectory(const RynkString& directory);
    void setCommonPartsDirectory(const RynkString& directory);
    void setStatusCallback(StatusCallback callback, void* userData);
    const RynkOptionCalls& optionCalls() const { return m_calls; }
    // The parameters kept for a level, or null.
    RynkTessParams* tessParams(int level) const;
    // Level counts above this are recorded and not kept.
    static constexpr int maxLevelsOfDetail = 256;

    // Writes the root to its file name inside the output directory ("./" unless set), and every node
    // below it that has a file name of its own to a part file of that name (unless MONOLITHIC was the
    // last file format set). True on success; otherwise lastError tells why. Either way the sharing
    // manager's groups are let go: they were made for this export.
    bool exportHierarchy(RynkHierarchy* root);
    // The same with the root's file given as a path (its directory is then the output directory).
    bool exportHierarchy(RynkHierarchy* root, const RynkString& path);
    const RynkString& lastError() const { return m_error; }

    RynkCADExporter() = default;

private:
    ~RynkCADExporter() override;
    bool write(RynkHierarchy* root, const std::string& directory, const std::string& fileName);
    RynkOptionCalls m_calls;
    std::vector<RynkTessParams*> m_levels;
    RynkString m_outputDirectory = RynkString("./");
    bool m_monolithic = false;
    bool m_partsReferredOnly = false;
    bool m_singlePrecision = false;
    StatusCallback m_callback = nullptr;
    void* m_userData = nullptr;
    RynkString m_error;
};
