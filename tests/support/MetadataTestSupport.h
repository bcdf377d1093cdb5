#pragma once
// Shared by the node metadata tests: hierarchies from the toolkit's text form, and the handler's warnings.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "messages/LoggingSetup.h"
#include "messages/MessageHandler.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkTextForm.h"

namespace metadata_test
{
// The caller owns one reference of the root.
inline RynkHierarchy* Make(const std::string& text)
{
    std::istringstream in(text);
    std::string error;
    RynkHierarchy* root = RynkTextForm::make(in, error);
    EXPECT_TRUE(root) << error;
    return root;
}

inline std::vector<std::string>& Warnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

// A fresh message handler for the configuration whose warnings go to Warnings(), emptied.
inline void CollectWarnings(const varnel_api::Configuration& config)
{
    rynadapter::SetupMessageHandler(&config);
    rynadapter::GetMessageHandler()->SetWarningCallback([](const char* text) { Warnings().push_back(text); });
    Warnings().clear();
}
} // namespace metadata_test
