#pragma once
#include <cstdarg>

#include "varnel/Result.h"

namespace rynadapter
{

class ConfigOptionList;
class MessageLog;

// Base of the converters: the request's options and the process-wide log, both borrowed.
class RYNBase
{
public:
    RYNBase(ConfigOptionList* options, MessageLog* log) : m_options(options), m_log(log) {}

    ConfigOptionList* GetOptions() const { return m_options; }
    MessageLog* GetLog() const { return m_log; }

    // Logging helpers; nothing without a log.
    void Info(int id, ...);
    void InfoF(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void WarningF(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Merges an error whose code is the catalogue id and whose text is the id's format filled with the
    // arguments into `collected`, logs it when there is a log, and returns a copy of `collected`.
    varnel_api::Result ReportError(varnel_api::Result& collected, int id, ...);
    // The same with a severity: an error of severity 1 or 2 is recorded without stopping the conversion.
    varnel_api::Result ReportErrorWithSeverity(varnel_api::Result& collected, int severity, int id, ...);
    // Logs the catalogue message as ReportError does, for a failure the caller records in a milder form.
    void LogError(int id, ...);

private:
    void Report(varnel_api::Result& collected, int severity, int id, va_list args);

public:

protected:
    ConfigOptionList* m_options;
    MessageLog* m_log;
};

// Merges a step whose failure the conversion goes on after: its errors arrive as warnings (severity 2
// at most), so that they are reported without ending the request.
void MergeAsWarnings(varnel_api::Result& out, const varnel_api::Result& step);

} // namespace rynadapter
