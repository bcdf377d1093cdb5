/*
 * Turns a message identifier and its arguments into text and delivers it to the level's callback
 * or, for warnings and infos without one, to standard output. Creating a handler fills its format
 * table, adds it to a process-wide list that owns it and makes it current. Warning, Info and Debug
 * go through Report, which applies the switches and the suppression list before it looks up the
 * format. Restart resets switches and callbacks, so a request's own settings must be applied after
 * it.
 */
#include "messages/MessageHandler.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "messages/SignalHandler.h"
#include "ryntk/RynkInfo.h"

namespace rynadapter
{
using varnel_api::Allocator;

namespace
{
MessageHandler* g_currentHandler = nullptr;

// Handlers outlive their requests; they go only when the library is unloaded.
struct Handlers
{
    std::vector<MessageHandler*> made;
    ~Handlers()
    {
        // Cleared before the deletes, so that GetMessageHandler gives null rather than a deleted
        // handler.
        g_currentHandler = nullptr;
        for (MessageHandler* h : made)
            delete h;
    }
};

Handlers& KeptHandlers()
{
    static Handlers kept;
    return kept;
}

// Words are found as substrings and change only the switches they name; the rest keep their
// values. Later tests win, so "error none" leaves error off.
void SetSwitches(unsigned char* switches, const char* text, bool toolkitToo)
{
    if (!text)
        return;
    static const struct
    {
        const char* word;
        MessageHandler::Level level;
    } single[] = {{"error", MessageHandler::LevelError},
                  {"warning", MessageHandler::LevelWarning},
                  {"info", MessageHandler::LevelInfo},
                  {"debug", MessageHandler::LevelDebug}};
    for (const auto& s : single)
        if (std::strstr(text, s.word))
            switches[s.level] = 1;
    // Debug is left out: neither "all" nor "none" changes its switch.
    auto three = [switches](unsigned char on)
    {
        switches[MessageHandler::LevelError] = on;
        switches[MessageHandler::LevelWarning] = on;
        switches[MessageHandler::LevelInfo] = on;
    };
    if (std::strstr(text, "all"))
        three(1);
    if (std::strstr(text, "none"))
        three(0);
    // This text also contains "none", so the three switches are off already; what it adds is the
    // toolkit's own filters, set for console reporting only.
    if (std::strstr(text, "none_rynk_off"))
    {
        three(0);
        if (toolkitToo)
            for (int kind : {RynkInfo::Error, RynkInfo::Warning, RynkInfo::Message,
                             RynkInfo::Debug})
                RynkInfo::setFilter(kind);
    }
}
} // namespace

MessageHandler::MessageHandler(const char* const* rows, int rowCount, const char* const* suppressed,
                               int suppressedCount, const char* overrideFile, const char* signalHandlerText)
{
    Restart(signalHandlerText);
    Init(rows, rowCount, suppressed, suppressedCount, overrideFile);
}

// Serves both a new handler and one used again for a later request; the formats and the
// suppression list are not touched.
void MessageHandler::Restart(const char* signalHandlerText)
{
    SetSignalHandlerSwitch(signalHandlerText);
    if (SignalHandlerSwitch())
        InstallSignalHandler();
    for (int level = 0; level < 4; ++level)
    {
        m_console[level] = m_log[level] = 1;
        m_callbacks[level] = nullptr;
    }
}

void MessageHandler::Init(const char* const* rows, int rowCount, const char* const* suppressed,
                          int suppressedCount, const char* overrideFile)
{
    AddMessages(rows, rowCount);
    for (int i = 0; suppressed && i < suppressedCount; ++i)
        m_suppressed.push_back(suppressed[i]);
    // Read last, into the table that the catalogue rows have already filled.
    if (overrideFile)
        ReadMessageOverrides(overrideFile, m_formats);
}

void MessageHandler::AddMessages(const char* const* rows, int rowCount)
{
    // Row i takes two places: row 3 has its identifier at 6 and its format at 7.
    for (int i = 0; rows && i < rowCount; ++i)
        m_formats.Put(rows[2 * i], rows[2 * i + 1]);
}

void MessageHandler::Report(Level level, bool printWithoutCallback, const char* id, va_list args)
{
    // A message is dropped here only when both switches of its level are off.
    if (!id || (!m_console[level] && !m_log[level]))
        return;
    for (const char* s : m_suppressed)
        if (s && std::strcmp(s, id) == 0)
            return;

    char* format = nullptr;
    bool known = m_formats.Get(id, format);
    char* text = nullptr;
    if (known && format && *format)
    {
        // The 1000 bytes are for the expanded arguments and the terminator: a 24-character format
        // gets 1024 bytes, so at most 1023 characters of text.
        std::size_t size = std::strlen(format) + 1000;
        text = static_cast<char*>(Allocator::allocate(size));
        if (text)
            std::vsnprintf(text, size, format, args); // a longer text is cut
    }
    // An unknown identifier is reported as it stands; a known one with an empty format, or whose
    // buffer could not be allocated, gives an empty message.
    const char* message = !known ? id : text ? text : "";
    if (MessageCallback callback = m_callbacks[level])
        callback(message);
    else if (printWithoutCallback)
        std::printf("%s\n", message);
    // The text is gone once the callback has returned, so a callback that needs it longer must
    // copy it. Each buffer goes back to the allocator it belongs to.
    Allocator::deallocate(text);
    std::free(format);
}

void MessageHandler::Warning(const char* id, ...)
{
    va_list args;
    va_start(args, id);
    Report(LevelWarning, true, id, args);
    va_end(args);
}

void MessageHandler::Info(const char* id, ...)
{
    va_list args;
    va_start(args, id);
    Report(LevelInfo, true, id, args);
    va_end(args);
}

void MessageHandler::Debug(const char* id, ...)
{
    va_list args;
    va_start(args, id);
    // Passing false means a debug message without a callback is not printed.
    Report(LevelDebug, false, id, args);
    va_end(args);
}

void MessageHandler::ConsoleReporting(const char* text)
{
    SetSwitches(m_console, text, true);
}
void MessageHandler::LogReporting(const char* text)
{
    SetSwitches(m_log, text, false);
}

MessageHandler* CreateMessageHandler(const char* const* rows, int rowCount, const char* const* suppressed,
                                     int suppressedCount, const char* overrideFile,
                                     const char* signalHandlerText)
{
    // A missing signal text counts as "true".
    auto* handler = new MessageHandler(rows, rowCount, suppressed, suppressedCount, overrideFile,
                                       signalHandlerText ? signalHandlerText : "true");
    if (handler)
    {
        KeptHandlers().made.push_back(handler);
        g_currentHandler = handler;
    }
    return handler;
}

MessageHandler* GetMessageHandler()
{
    return g_currentHandler;
}

void MakeCurrentMessageHandler(MessageHandler* handler)
{
    // Changes only the pointer; ownership stays with the list that CreateMessageHandler fills.
    g_currentHandler = handler;
}

void CopyMessageCatalogue(const char* const* rows, int rowCount, char**& copy)
{
    // The extra element keeps the request above zero bytes for an empty catalogue, so null means
    // failure. Zeroed memory leaves null wherever a string is absent or could not be copied. The
    // caller frees the strings and the array with std::free.
    copy = static_cast<char**>(std::calloc(2 * static_cast<std::size_t>(rowCount) + 1, sizeof(char*)));
    if (!copy)
        return;
    for (int i = 0; i < 2 * rowCount; ++i)
    {
        if (!rows[i])
            continue;
        std::size_t size = std::strlen(rows[i]) + 1;
        copy[i] = static_cast<char*>(std::malloc(size));
        if (copy[i])
            std::memcpy(copy[i], rows[i], size);
    }
}

} // namespace rynadapter
