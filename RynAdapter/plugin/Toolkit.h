#pragma once
#include "varnel/Configuration.h"
#include "varnel/Result.h"

namespace rynadapter
{

// Starts the toolkit (and the kernel support, unless the host shares its kernel) for the process.
varnel_api::Result InitialiseToolkit(const varnel_api::Configuration& config);
// Stops what InitialiseToolkit started; nothing when the toolkit is not started. Never throws.
void StopToolkit();

bool ToolkitStarted();
bool KernelShared();

} // namespace rynadapter
