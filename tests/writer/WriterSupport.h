#pragma once
#include <initializer_list>
#include <memory>
#include <utility>

#include "config/OptionSchema.h"
#include "gelmorite/gk.h"
#include "varnel/Configuration.h"
#include "writer/RYNWriter.h"

namespace writer_test
{
// A kernel session for tests that make bodies (the first test starts it; none stops it).
inline bool EnsureKernelSession()
{
    double precision = 0;
    if (GK_SESSION_ask_precision(&precision) != GK_ERR_not_started)
        return true;
    gk_session_start_o_t o{};
    o.version = 1;
    return GK_SESSION_start(&o) == GK_OK;
}

// A writer over the schema's options with the given settings.
struct WriterFixture
{
    explicit WriterFixture(std::initializer_list<std::pair<const char*, const char*>> settings = {})
    {
        for (const auto& s : settings)
            config.Set(varnel_api::String(s.first), varnel_api::String(s.second));
        rynadapter::BuildConfigOptions(options, &config);
        writer = std::make_unique<rynadapter::RYNWriter>(&options, nullptr);
    }
    varnel_api::Configuration config;
    rynadapter::ConfigOptionList options;
    std::unique_ptr<rynadapter::RYNWriter> writer;
};
} // namespace writer_test
