// A document exported to a RYN file from the command line and imported again, for the round trip tests.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/HostTool.h"
#include "support/SubtreeCompare.h"
#include "varnel/Object.h"

namespace round_trip
{
// Annotations are written and read only with PMI on.
const std::string kPMI = "--set adapters/RYN/general/PMIOption=PART_AND_ASM ";

inline std::string Example(const std::string& name)
{
    return std::string(RYN_SOURCE_DIR) + "/examples/" + name;
}

// The steps in a temporary directory: `source` exported to `ryn`, that imported to `back`; each step
// keeps the host's outcome, and the import reads both documents. Settings are "--set KEY=VALUE" options.
struct RoundTrip
{
    // A source left empty is written by the test, at `source` in the directory.
    explicit RoundTrip(const std::string& from = "")
        : source(from.empty() ? dir.path + "/source.xml" : from), ryn(dir.path + "/out.ryn"),
          back(dir.path + "/back.xml")
    {
    }

    ::testing::AssertionResult Export(const std::string& settings = "")
    {
        if (dir.path.empty())
            return ::testing::AssertionFailure() << "no temporary directory";
        exported = host_tool::Host(kPMI + settings + " export '" + source + "' '" + ryn + "'");
        if (exported.status != 0)
            return ::testing::AssertionFailure() << "export: " << exported.output;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Import(const std::string& settings = "")
    {
        imported = host_tool::Host(kPMI + settings + " import '" + ryn + "' '" + back + "'");
        if (imported.status != 0)
            return ::testing::AssertionFailure() << "import: " << exported.output << imported.output;
        original = subtree_compare::ReadDocument(source);
        returned = subtree_compare::ReadDocument(back);
        if (!original || !returned)
            return ::testing::AssertionFailure() << (original ? back : source) << " does not read cleanly";
        return ::testing::AssertionSuccess();
    }

    // Both steps with the same settings.
    ::testing::AssertionResult Run(const std::string& settings = "")
    {
        ::testing::AssertionResult done = Export(settings);
        return done ? Import(settings) : done;
    }

    host_tool::TempDir dir;
    std::string source, ryn, back;
    host_tool::Outcome exported, imported;
    std::unique_ptr<varnel_api::Object> original, returned;
};
} // namespace round_trip
