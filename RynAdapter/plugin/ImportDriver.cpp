#include <clocale>
#include <cstring>
#include <string>

#include "common/EntityKeepAliveList.h"
#include "config/ConfigOption.h"
#include "config/ConfigurationKeys.h"
#include "config/OptionSchema.h"
#include "messages/LoggingSetup.h"
#include "plugin/RYN.h"
#include "plugin/Toolkit.h"
#include "reader/RYNReaderExternal.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"

namespace varnel_adapter
{
using namespace varnel_api;

namespace
{
// Texts are converted in the user's character set while a Read runs: a process still in the "C"
// character-type locale is switched to the user's default for the call, and back on every way out.
class UserCharacterLocale
{
public:
    UserCharacterLocale()
    {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        if (current && std::strcmp(current, "C") == 0)
            m_switched = std::setlocale(LC_CTYPE, "") != nullptr;
    }
    ~UserCharacterLocale()
    {
        if (m_switched)
            std::setlocale(LC_CTYPE, "C");
    }
    UserCharacterLocale(const UserCharacterLocale&) = delete;
    UserCharacterLocale& operator=(const UserCharacterLocale&) = delete;

private:
    bool m_switched = false;
};

void* Slot(PluginProcessData* request, int index)
{
    void* pointer = nullptr;
    request->Get(index, pointer);
    return pointer;
}

// The hierarchy a Read converts: exactly one handle, of type "RYN". Anything else is refused with a reason,
// since converting nothing would look like success.
RynkHierarchy* RootOf(const Array<Handle>& handles, Result& result, bool& refused)
{
    refused = true;
    if (handles.Count() > 1)
    {
        result.AddError(
            2, 3, String::Format("Read converts one RYN hierarchy; %zu handles were given", handles.Count()));
        return nullptr;
    }
    const Handle& handle = handles[0];
    if (handle.GetType() != String("RYN"))
    {
        result.AddError(2, 3, String("Read converts a handle of type RYN, not of type \"") + handle.GetType() +
                               String("\""));
        return nullptr;
    }
    auto* entity = static_cast<RynkEntity*>(handle.GetPointer());
    if (!entity || entity->isOfSubType(RynkHierarchy::classTypeID) != 1)
    {
        result.AddError(2, 3, String("Read converts a RYN hierarchy; the handle of type RYN holds none"));
        return nullptr;
    }
    refused = false;
    return static_cast<RynkHierarchy*>(entity);
}

// One Read by a reader of the given kind; the document comes back through `document`.
template <typename Reader>
void ReadWith(RYN* adapter, rynadapter::ConfigOptionList& options, bool ownHierarchy, RynkHierarchy* root,
              Result& result, varnel60::Document*& document)
{
    Reader reader(&options, rynadapter::GetProcessMessageLog());
    // Only a hierarchy this Read loaded itself may lose what the walk takes off its nodes.
    reader.OwnHierarchy = ownHierarchy;
    Pointer location;
    if (adapter)
        adapter->ConstructPointer(location);
    const String basePath = location.GetBasePath();
    reader.SetBasePath(basePath.IsEmpty() ? String("./") : basePath);
    Result read;
    result.Merge(reader.Read(read, root, root, &document));
}

// "EXTERNAL" (exactly) keeps the geometry in the RYN files; anything else converts it.
bool UsesExternalReader(const Configuration* config)
{
    String text;
    return config && config->Get(String("adapters/RYN/import/Reader"), text) && text == String("EXTERNAL");
}
} // namespace

void RYN::DoRead(RYN* adapter, PluginProcessData* request)
{
    UserCharacterLocale locale;
    Result local;
    Result& result = Slot(request, SlotResult) ? *static_cast<Result*>(Slot(request, SlotResult)) : local;
    auto* config = static_cast<Configuration*>(Slot(request, SlotConfiguration));
    auto* handles = static_cast<Array<Handle>*>(Slot(request, SlotHandles));
    rynadapter::SetupMessageHandler(config);

    Array<Handle> working;
    if (handles && !handles->IsEmpty())
        working = *handles;
    else if (adapter)
    {
        rynadapter::NestedLoad = true;
        PluginProcessData load(OperationLoad);
        load.Set(SlotResult, &result);
        load.Set(SlotConfiguration, config);
        load.Set(SlotHandles, &working);
        adapter->Process(&load);
        rynadapter::NestedLoad = false;
    }
    // A Load that found nothing has said why.
    if (working.IsEmpty())
        return;
    bool refused = false;
    RynkHierarchy* root = RootOf(working, result, refused);
    if (refused)
        return;

    result.Merge(rynadapter::SetupLogging(config));
    result.Merge(rynadapter::InitialiseToolkit(config));
    if (!result.Ok())
        return;
    const bool option28Off = rynadapter::SetToolkitEnvironment(config);
    rynadapter::ConfigOptionList options;
    rynadapter::BuildConfigOptions(options, config);
    result.Merge(rynadapter::CheckConfigurationKeys(options, config));

    varnel60::Document* document = nullptr;
    {
        const bool own = !(handles && !handles->IsEmpty());
        if (UsesExternalReader(config))
            ReadWith<rynadapter::RYNReaderExternal>(adapter, options, own, root, result, document);
        else
            ReadWith<rynadapter::RYNReaderInternal>(adapter, options, own, root, result, document);
        rynadapter::ReleaseEntity(root);
        if (handles)
            handles->Append(document ? ObjectHandle(document) : Handle());
        else if (document)
        {
            // Nowhere to hand it over to, so nobody would release what it holds.
            rynadapter::ReleaseHandlesOf(*document);
            delete document;
        }
    }
    if (option28Off)
        RynkEnvironment::setOption(28, 1);
}

} // namespace varnel_adapter
