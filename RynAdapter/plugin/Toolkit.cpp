/*
 * Starts, configures and stops the toolkit, and swaps the kernel's file functions while the
 * toolkit works. File-level flags remember whether this code did the start and whether the kernel
 * is shared, and the stop undoes only what they record. The start happens once, while message
 * streams are routed again on each call that gets past the host check.
 */
#include "plugin/Toolkit.h"

#include <cstdlib>
#include <ostream>

#include "common/PMICodePage.h"
#include "gelmorite/GelmorSupt.h"
#include "gelmorite/gk.h"
#include "ryntk/RynFrustrum.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkInfo.h"

namespace rynadapter
{
using varnel_api::Configuration;
using varnel_api::String;

namespace
{
bool g_toolkitStarted = false;
bool g_kernelShared = false;
gk_frustrum_t g_savedFrustrum{};

constexpr int kCadProperties = 49, kOption28 = 28, kOption6 = 6;

String Text(const Configuration& config, const char* key)
{
    String value;
    config.Get(String(key), value);
    return value;
}

std::ostream* StreamEntry(const Configuration& config, const char* key)
{
    // Stays null when the entry yields nothing, which callers take as no stream. The cast from
    // void* needs the host to have stored a std::ostream pointer, not one to a derived class.
    void* pointer = nullptr;
    config.Get(String(key), String(InfoStreamEntryType), pointer);
    return static_cast<std::ostream*>(pointer);
}
} // namespace

varnel_api::Result InitialiseToolkit(const Configuration* config)
{
    varnel_api::Result result;
    ResetPMICodePage();
    if (config)
    {
        // The second key counts only when the first is empty: "FALSE" under the first wins over
        // "TRUE" under the second. On "TRUE" g_toolkitStarted stays false, so StopToolkit leaves
        // the host's toolkit running.
        String initialised = Text(*config, "adapters/RYN/RynTk/Initialised");
        if (initialised.IsEmpty())
            initialised = Text(*config, "adapters/RYN/Initialised");
        if (initialised == String("TRUE"))
            return result; // the host runs the toolkit
    }
    // Read raw, not through the option schema, whose row is "CADPART": the two are independent.
    const bool shareKernel = config && Text(*config, "adapters/RYN/export/DOVSharingOption") == String("CADPart");
    if (!g_toolkitStarted)
    {
        // The first start decides the kernel sharing for the whole process.
        if (shareKernel)
        {
            RynkEntityFactory::init(RynkEntityFactory::gelmoriteOption, RynkEntityFactory::environmentOption,
                                    nullptr);
            g_kernelShared = true;
        }
        else
        {
            RynkEntityFactory::init(0, 0, nullptr);
            GelmorSupt::init(false);
        }
        g_toolkitStarted = true;
    }
    SetupToolkitInfoStreams(config);
    return result;
}

void StopToolkit()
{
    if (!g_toolkitStarted)
        return;
    try
    {
        // Shut down in reverse order of the start, and GelmorSupt only if it was started here.
        if (!g_kernelShared)
            GelmorSupt::fini(false);
        RynkEntityFactory::fini();
    }
    catch (...)
    {
        // Also runs from an exit hook, which may not throw.
        std::abort();
    }
    // With both flags cleared a second stop does nothing, and a later InitialiseToolkit can start
    // afresh.
    g_toolkitStarted = false;
    g_kernelShared = false;
}

bool SetToolkitEnvironment(const Configuration* config)
{
    if (config)
        RynkEnvironment::setOption(kCadProperties,
                                   Text(*config, "adapters/RYN/RynTk/CadPropertiesEnabled") == String("FALSE") ? 0 : 1);
    int value = 0;
    // Reports only a change made by this call: a nested call finds 0 and returns false, so the
    // outer caller alone restores the option.
    RynkEnvironment::getOption(kOption28, value);
    const bool switchedOff = value != 0;
    if (switchedOff)
        RynkEnvironment::setOption(kOption28, 0);
    RynkEnvironment::setOption(kOption6, 2);
    return switchedOff;
}

void SetupToolkitInfoStreams(const Configuration* config)
{
    if (!config)
        return;
    // One stream for all kinds takes precedence; the separate entries are then not read.
    if (std::ostream* all = StreamEntry(*config, "adapters/RYN/RynTk/InfoStreams/All"))
    {
        for (int kind : {RynkInfo::Debug, RynkInfo::Message, RynkInfo::Error, RynkInfo::Warning})
            RynkInfo::setStream(kind, all);
        return;
    }
    const struct
    {
        const char* key;
        int kind;
    } entries[] = {
        {"adapters/RYN/RynTk/InfoStreams/Error", RynkInfo::Error},
        {"adapters/RYN/RynTk/InfoStreams/Message", RynkInfo::Message},
        {"adapters/RYN/RynTk/InfoStreams/Warning", RynkInfo::Warning},
        {"adapters/RYN/RynTk/InfoStreams/Debug", RynkInfo::Debug},
    };
    for (const auto& entry : entries)
        if (std::ostream* stream = StreamEntry(*config, entry.key))
            RynkInfo::setStream(entry.kind, stream);
}

void InstallToolkitFrustrum()
{
    // Starting from a copy keeps the kernel's own functions in the members not replaced below. A
    // second install before the restore would save the toolkit's functions as the kernel's.
    GK_SESSION_ask_frustrum(&g_savedFrustrum);
    gk_frustrum_t toolkit = g_savedFrustrum;
    toolkit.start = startFileFrustrum;
    toolkit.abort = abortFileFrustrum;
    toolkit.stop = stopFileFrustrum;
    toolkit.open_read = openReadFrustrumFile;
    toolkit.open_write = openWriteFrustrumFile;
    toolkit.close = closeFrustrumFile;
    toolkit.read = readFromFrustrumFile;
    toolkit.write = writeToFrustrumFile;
    GK_SESSION_register_frustrum(&toolkit);
}

void RestoreKernelFrustrum()
{
    GK_SESSION_register_frustrum(&g_savedFrustrum);
}

bool ToolkitStarted() { return g_toolkitStarted; }
bool KernelShared() { return g_kernelShared; }

} // namespace rynadapter
