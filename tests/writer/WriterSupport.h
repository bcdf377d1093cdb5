#pragma once
#include <initializer_list>
#include <memory>
#include <utility>

#include "config/OptionSchema.h"
#include "varnel/Configuration.h"
#include "writer/RYNWriter.h"

namespace writer_test
{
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
