// Everything the library sets up when it is loaded, in the order it must happen. Objects of one
// translation unit are constructed in definition order and destroyed in reverse at unload, which
// gives the unload order: stroke-font directory, third table copy, keep-alive storage, second table
// copy, schema directory, guard hook, first table copy, progress-callback holder, link node, toolkit.
// Nothing here may touch the toolkit, the kernel, a log or an option: that waits for the first request.
#include "common/EntityKeepAliveList.h"
#include "common/ValidationTables.h"
#include "kernel/KernelSessionGuard.h"
#include "kernel/SchemaDirectory.h"
#include "plugin/ProgressCallback.h"
#include "plugin/RYN.h"
#include "plugin/Toolkit.h"
#include "pmi_tess/PMITessFrame.h"
#include "varnel/Plugin.h"

namespace rynadapter
{
namespace
{
struct ToolkitStopHook
{
    ~ToolkitStopHook() { StopToolkit(); }
};
ToolkitStopHook g_toolkitStopHook;

varnel_api::LinkNode g_linkNode(DescribePlugin, 1);
} // namespace

RYNCallbackDestroyer CallbackDestroyer;

// Copies of the validation tables, one beside each of their users: PMI writer, reader, writer.
ValidationTables PMIWriterValidationTables;

namespace
{
KernelSessionExitHook g_kernelSessionExitHook;
} // namespace
varnel_api::String SchemaDirectory;

ValidationTables ReaderValidationTables;

// Its destructor frees the list's storage and drops no reference: the toolkit may be gone by then.
EntityListings EntityKeepAliveList;

ValidationTables WriterValidationTables;

varnel_api::String PMITessFrame::s_fontsPath;

} // namespace rynadapter
