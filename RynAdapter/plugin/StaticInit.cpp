// Everything the library sets up when it is loaded, in the order it must happen. Objects of one
// translation unit are constructed in definition order and destroyed in reverse at unload, which
// gives the unload order: stroke-font directory, third table copy, keep-alive storage, second table
// copy, schema directory, guard hook, first table copy, progress-callback holder, link node, toolkit.
#include "common/EntityKeepAliveList.h"
#include "common/ValidationTables.h"
#include "plugin/RYN.h"
#include "plugin/Toolkit.h"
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

// first, second and third validation-table copies: see order above
ValidationTables PMIWriterValidationTables;
ValidationTables ReaderValidationTables;
ValidationTables WriterValidationTables;

// Its destructor frees the list's storage and drops no reference: the toolkit may be gone by then.
varnel_api::Array<RynkEntity*> EntityKeepAliveList;

} // namespace rynadapter
