/*
 * Filters messages by level and prints those that pass, one line each, to the channel's stream or
 * to standard output. Messages that bring their own format are tested against the threshold at
 * once. Messages named by an id first get their level and then their format through two virtual
 * lookups, which find nothing in the base class and search the catalogue in RYNMessageLog.
 */
#include "messages/MessageLog.h"

#include <cstdio>

#include "messages/LogMessageCatalogue.h"

namespace rynadapter
{

void MessageLog::GetLevel(int, int&) {}
void MessageLog::GetFormat(int, const char*&) {}

void MessageLog::Print(std::ostream* stream, const char* format, va_list args)
{
    char buffer[BufferSize];
    // vsnprintf ends the text within the buffer, so at most 1007 characters of a message are
    // printed.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    if (stream)
        *stream << buffer << std::endl;
    else
        std::printf("%s\n", buffer);
}

void MessageLog::ErrorF(int level, const char* format, va_list args)
{
    if (level >= m_errorLevel)
        Print(m_errorStream, format, args);
}

void MessageLog::WarningF(int level, const char* format, va_list args)
{
    if (level >= m_warningLevel)
        Print(m_warningStream, format, args);
}

void MessageLog::InfoF(int level, const char* format, va_list args)
{
    if (level >= m_infoLevel)
        Print(m_infoStream, format, args);
}

// An id without a catalogue format prints nothing: there is nothing to fill the arguments into.
void MessageLog::Catalogued(std::ostream* stream, int threshold, int id, va_list args)
{
    // An unknown id keeps this -1 and so stays below a threshold of 0 or more.
    int level = -1;
    GetLevel(id, level);
    if (level < threshold)
        return;
    const char* format = nullptr;
    GetFormat(id, format);
    if (format)
        Print(stream, format, args);
}

void MessageLog::Error(int id, va_list args)
{
    Catalogued(m_errorStream, m_errorLevel, id, args);
}
void MessageLog::Info(int id, va_list args)
{
    Catalogued(m_infoStream, m_infoLevel, id, args);
}

void RYNMessageLog::GetLevel(int id, int& level)
{
    if (const LogMessage* m = FindLogMessage(id))
        level = m->level;
}

void RYNMessageLog::GetFormat(int id, const char*& format)
{
    if (const LogMessage* m = FindLogMessage(id))
        format = m->format;
}

} // namespace rynadapter
