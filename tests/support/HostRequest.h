#pragma once
#include "varnel/varnel_api.h"

// A request as a host builds it: the result, configuration and handle array in their slots.
struct HostRequest
{
    varnel_api::PluginProcessData data;
    varnel_api::Result result;
    varnel_api::Configuration config;
    varnel_api::Array<varnel_api::Handle> handles;

    explicit HostRequest(int code) : data(code)
    {
        data.Set(varnel_api::SlotResult, &result);
        data.Set(varnel_api::SlotConfiguration, &config);
        data.Set(varnel_api::SlotHandles, &handles);
    }
};
