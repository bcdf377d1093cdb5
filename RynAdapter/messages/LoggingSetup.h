#pragma once
#include "varnel/Result.h"
#include "varnel/Configuration.h"

namespace rynadapter
{

class MessageLog;

// Makes the process-wide log from the request's "adapters/RYN/logging/..." keys. The first request
// whose Switch is "ON" opens the log file and fixes the log for the rest of the process.
// A log file that cannot be opened is a warning in the result; logging goes on without the file.
varnel_api::Result SetupLogging(const varnel_api::Configuration* config);
// The process-wide log that drivers hand to their converters; null until a request carried Switch.
MessageLog* GetProcessMessageLog();

// Makes the request's MessageHandler (Read and Write).
void SetupMessageHandler(const varnel_api::Configuration* config);

} // namespace rynadapter
