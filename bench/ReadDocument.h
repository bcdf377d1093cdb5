#pragma once
// A Read request as a host sends it: the document read is handed to `use`, then deleted and everything
// it held released again by the host's Release (the kernel bodies handed over deleted, as they are the
// host's).
#include <string>
#include <utility>
#include <vector>

#include "common/EntityKeepAliveList.h"
#include "gelmorite/gk.h"
#include "plugin/RYN.h"
#include "support/HostRequest.h"

namespace bench_read
{
// `use` answers whether what it did with the document succeeded.
template <typename Use>
bool ReadThenRelease(varnel_adapter::RYN& adapter, const std::string& path,
                     const std::vector<std::pair<const char*, const char*>>& settings, Use use)
{
    HostRequest read(varnel_adapter::OperationRead);
    for (const auto& setting : settings)
        read.config.Set(varnel_api::String(setting.first), varnel_api::String(setting.second));
    adapter.SetLocation(varnel_api::String(path.c_str()));
    adapter.Process(&read.data);
    bool ok = read.result.Ok() && !read.handles.IsEmpty();
    for (const varnel_api::Handle& handle : read.handles)
        if (varnel_api::Object* document = varnel_api::HandleObject(handle))
        {
            ok = use(document) && ok;
            HostRequest release(varnel_adapter::OperationRelease);
            release.handles = varnel_api::CollectRunTimeHandles(*document);
            delete document;
            for (const varnel_api::Handle& held : release.handles)
                if (held.GetType() == varnel_api::String("DOV"))
                    GK_ENTITY_delete(held.GetTag());
            if (!release.handles.IsEmpty())
                adapter.Process(&release.data);
        }
    // The Release gives back everything the Read kept: each iteration starts from nothing.
    return ok && rynadapter::EntityKeepAliveList.IsEmpty();
}
} // namespace bench_read
