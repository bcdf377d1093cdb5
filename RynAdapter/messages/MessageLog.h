#pragma once
#include <cstdarg>
#include <ostream>

namespace rynadapter
{

// A levelled log with four channels. A message is printed when its level is at or above its channel's
// threshold; a null stream means standard output. The streams are not owned.
class MessageLog
{
public:
    static constexpr int BufferSize = 1008;

    MessageLog() = default;
    explicit MessageLog(std::ostream* stream)
        : m_errorStream(stream), m_warningStream(stream), m_infoStream(stream), m_debugStream(stream)
    {
    }
    virtual ~MessageLog() = default;

    // Level and format of a catalogue message; both leave the output untouched for an unknown id.
    virtual void GetLevel(int id, int& level);
    virtual void GetFormat(int id, const char*& format);

    void ErrorF(int level, const char* format, va_list args);
    void WarningF(int level, const char* format, va_list args);
    void InfoF(int level, const char* format, va_list args);
    // Catalogue messages by id.
    void Error(int id, va_list args);
    void Info(int id, va_list args);

    void SetErrorLevel(int level) { m_errorLevel = level; }
    void SetWarningLevel(int level) { m_warningLevel = level; }
    void SetInfoLevel(int level) { m_infoLevel = level; }
    void SetDebugLevel(int level) { m_debugLevel = level; }

    int ErrorLevel() const { return m_errorLevel; }
    int WarningLevel() const { return m_warningLevel; }
    int InfoLevel() const { return m_infoLevel; }
    int DebugLevel() const { return m_debugLevel; }
    std::ostream* ErrorStream() const { return m_errorStream; }
    std::ostream* WarningStream() const { return m_warningStream; }
    std::ostream* InfoStream() const { return m_infoStream; }
    std::ostream* DebugStream() const { return m_debugStream; }

    // Formats into a working buffer of BufferSize bytes (a longer text is cut) and writes one line.
    static void Print(std::ostream* stream, const char* format, va_list args);

private:
    void Catalogued(std::ostream* stream, int threshold, int id, va_list args);

    std::ostream* m_errorStream = nullptr;
    std::ostream* m_warningStream = nullptr;
    std::ostream* m_infoStream = nullptr;
    std::ostream* m_debugStream = nullptr;
    int m_errorLevel = 0;
    int m_warningLevel = 0;
    int m_infoLevel = 0;
    int m_debugLevel = 0;
};

// The adapter's log: levels and formats come from the LogMessageCatalogue.
class RYNMessageLog : public MessageLog
{
public:
    using MessageLog::MessageLog;
    void GetLevel(int id, int& level) override;
    void GetFormat(int id, const char*& format) override;
};

} // namespace rynadapter
