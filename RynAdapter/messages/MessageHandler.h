#pragma once
#include <cstdarg>
#include <vector>

#include "messages/MessageTextMap.h"
#include "varnel/Allocator.h"
#include "varnel/Containers.h"

namespace rynadapter
{

// A host function that receives one message text.
using MessageCallback = void (*)(const char* text);
// What "adapters/RYN/logging/MessageHandlingFunctions" points to (entry type "Callback functions"):
// the debug, info, warning and error callbacks, in that order.
using MessageCallbackArray = varnel_api::Array<MessageCallback>;

// Reports named messages: the identifier's format, filled with the arguments, goes to the host's
// callback of the level or to standard output.
class MessageHandler : public varnel_api::Allocator
{
public:
    enum Level
    {
        LevelError = 0,
        LevelWarning = 1,
        LevelInfo = 2,
        LevelDebug = 3
    };

    // rows: flat {identifier, format} pairs; the identifiers must outlive the handler, the formats are
    // copied. Suppressed identifiers are borrowed too.
    MessageHandler(const char* const* rows, int rowCount, const char* const* suppressed, int suppressedCount,
                   const char* overrideFile, const char* signalHandlerText);
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    void Init(const char* const* rows, int rowCount, const char* const* suppressed, int suppressedCount,
              const char* overrideFile);
    // Back to the state the constructor leaves, for a handler that serves another request: no callbacks,
    // every switch on, the signal handler switch of the text. The formats stay.
    void Restart(const char* signalHandlerText);
    void AddMessages(const char* const* rows, int rowCount);

    void Warning(const char* id, ...);
    void Info(const char* id, ...);
    // Only ever goes to the debug callback.
    void Debug(const char* id, ...);

    // Kept, never called: errors go to results and the message log.
    void SetErrorCallback(MessageCallback f) { m_callbacks[LevelError] = f; }
    void SetWarningCallback(MessageCallback f) { m_callbacks[LevelWarning] = f; }
    void SetInfoCallback(MessageCallback f) { m_callbacks[LevelInfo] = f; }
    void SetDebugCallback(MessageCallback f) { m_callbacks[LevelDebug] = f; }
    MessageCallback GetCallback(Level level) const { return m_callbacks[level]; }

    // Switch words: "error", "warning", "info", "debug", "all", "none", "none_rynk_off".
    void ConsoleReporting(const char* text);
    void LogReporting(const char* text);
    bool ConsoleSwitch(Level level) const { return m_console[level] != 0; }
    bool LogSwitch(Level level) const { return m_log[level] != 0; }

    const MessageTextMap& Formats() const { return m_formats; }

private:
    void Report(Level level, bool printWithoutCallback, const char* id, va_list args);

    std::vector<const char*> m_suppressed;
    MessageTextMap m_formats;
    // Set by Restart, which the constructor calls.
    unsigned char m_console[4];
    unsigned char m_log[4];
    MessageCallback m_callbacks[4];
};

// Makes a handler on the host allocator and makes it the current one (when it could be made).
MessageHandler* CreateMessageHandler(const char* const* rows, int rowCount, const char* const* suppressed,
                                     int suppressedCount, const char* overrideFile,
                                     const char* signalHandlerText);
MessageHandler* GetMessageHandler();
void MakeCurrentMessageHandler(MessageHandler* handler);

// A C-heap copy: 2 * rowCount texts, each copied..
void CopyMessageCatalogue(const char* const* rows, int rowCount, char**& copy);

// Applies the override file to the formats; false when it could not be opened.
bool ReadMessageOverrides(const char* fileName, MessageTextMap& formats);

} // namespace rynadapter
