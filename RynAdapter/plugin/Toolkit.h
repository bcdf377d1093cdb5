#pragma once
#include "varnel/Configuration.h"
#include "varnel/Result.h"

namespace rynadapter
{

// The entry type under which the host hands its output streams (std::ostream) for the toolkit's messages.
constexpr const char* InfoStreamEntryType = "Output stream";

// Starts the toolkit (and the kernel support, unless the host shares its kernel) once for the process and
// routes the toolkit's message streams. Nothing when the configuration says the host runs the toolkit.
varnel_api::Result InitialiseToolkit(const varnel_api::Configuration* config);
// Stops what InitialiseToolkit started; nothing when the toolkit is not started. Never throws.
void StopToolkit();

// The per-request toolkit switches. True when option 28 was on and has been switched off: the caller
// switches it back on when it has finished with the toolkit.
bool SetToolkitEnvironment(const varnel_api::Configuration* config);
// Hands the host's output streams to the toolkit's message kinds.
void SetupToolkitInfoStreams(const varnel_api::Configuration* config);

// Around each toolkit import and export: the kernel's file roles go to the toolkit's own while it works.
// Not nested: one saved frustrum.
void InstallToolkitFrustrum();
void RestoreKernelFrustrum();

bool ToolkitStarted();
bool KernelShared();

} // namespace rynadapter
