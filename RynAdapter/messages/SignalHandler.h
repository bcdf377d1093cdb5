#pragma once

namespace rynadapter
{

// "true"/"TRUE" switch it on, "false"/"FALSE" off; any other text (or null) leaves it. On at load.
void SetSignalHandlerSwitch(const char* text);
bool SignalHandlerSwitch();

// Installs CaughtSignalHandler for abort, segmentation fault and termination.
void InstallSignalHandler();

// Writes " Caught signal = N" and a line feed to standard output and ends the process with status 1.
// Only async-signal-safe calls.
void CaughtSignalHandler(int signalNumber);

} // namespace rynadapter
