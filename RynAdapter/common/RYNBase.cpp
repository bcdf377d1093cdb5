/*
 * Passes printf-style messages to the log and turns errors into entries of a result. Both
 * reporting methods start the argument list and hand it to Report, which logs the error if there
 * is a log, finds the format for the id, fills it and adds the text to the collected result.
 */
#include "common/RYNBase.h"

#include <cstdarg>
#include <cstdio>

#include "messages/LogMessageCatalogue.h"
#include "messages/MessageLog.h"

namespace rynadapter
{

void RYNBase::Info(int id, ...)
{
    if (!m_log)
        return;
    va_list args;
    va_start(args, id);
    m_log->Info(id, args);
    va_end(args);
}

void RYNBase::InfoF(int level, const char* format, ...)
{
    if (!m_log)
        return;
    va_list args;
    va_start(args, format);
    m_log->InfoF(level, format, args);
    va_end(args);
}

void RYNBase::WarningF(int level, const char* format, ...)
{
    if (!m_log)
        return;
    va_list args;
    va_start(args, format);
    m_log->WarningF(level, format, args);
    va_end(args);
}

// Logging is off by default, so the error reaches the result with or without a log; only the
// logging depends on it.
void RYNBase::Report(varnel_api::Result& collected, int severity, int id, va_list args)
{
    const char* format = nullptr;
    if (m_log)
    {
        // Logging uses up the list it is given, and vsnprintf below needs the arguments again, so
        // the log gets a copy.
        va_list logged;
        va_copy(logged, args);
        m_log->Error(id, logged);
        va_end(logged);
        m_log->GetFormat(id, format);
    }
    else if (const LogMessage* m = FindLogMessage(id))
        format = m->format;

    // An id without a format leaves the text empty, but the error is still recorded; longer text
    // is cut to fit the buffer.
    char buffer[MessageLog::BufferSize] = "";
    if (format)
        std::vsnprintf(buffer, sizeof buffer, format, args);
    if (severity)
        collected.AddError(id, severity, varnel_api::String(buffer));
    else
        collected.Merge(varnel_api::Result(id, varnel_api::String(buffer)));
}

varnel_api::Result RYNBase::ReportError(varnel_api::Result& collected, int id, ...)
{
    va_list args;
    va_start(args, id);
    Report(collected, 0, id, args);
    va_end(args);
    return collected;
}

varnel_api::Result RYNBase::ReportErrorWithSeverity(varnel_api::Result& collected, int severity, int id, ...)
{
    va_list args;
    va_start(args, id);
    Report(collected, severity, id, args);
    va_end(args);
    return collected;
}

void RYNBase::LogError(int id, ...)
{
    if (!m_log)
        return;
    va_list args;
    va_start(args, id);
    m_log->Error(id, args);
    va_end(args);
}

void MergeAsWarnings(varnel_api::Result& out, const varnel_api::Result& step)
{
    // Severity 0 and anything from 3 up become 2, while 1 and 2 pass unchanged: errors of 0, 1 and
    // 4 arrive as 2, 1 and 2.
    for (const varnel_api::Error& e : step.Errors())
        out.AddError(e.code, e.severity == 0 || e.severity >= 3 ? 2 : e.severity, e.text);
}

} // namespace rynadapter
