#pragma once
#include "varnel/Configuration.h"

namespace rynadapter
{

class MessageLog;

// Makes the process-wide log from the request's "adapters/RYN/logging/..." keys. The first request
// whose Switch is "ON" opens the log file and fixes the log for the rest of the process.
void SetupLogging(const varnel_api::Configuration* config);
// The process-wide log that drivers hand to their converters; null until a request carried Switch.
MessageLog* GetProcessMessageLog();

// Makes the request's MessageHandler (Read and Write).
void SetupMessageHandler(const varnel_api::Configuration* config);

} // namespace rynadapter
