#include "messages/LoggingSetup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "config/OptionSchema.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "messages/MessageLog.h"

namespace rynadapter
{
using varnel_api::Configuration;
using varnel_api::String;

namespace
{
MessageLog* g_messageLog = nullptr;
std::ofstream* g_logFile = nullptr; // null when the file did not open
bool g_loggingConfigured = false;

// Logs of earlier requests, the log file and the catalogue identifiers that handlers use as keys
// outlive every request; they go only when the library is unloaded.
struct LoggingState
{
    std::vector<MessageLog*> logs;
    std::ofstream* logFile = nullptr; // kept even when the file did not open
    std::vector<char**> identifiers;
    // The handler made for a request that named no override file.
    MessageHandler* plainHandler = nullptr;
    ~LoggingState()
    {
        g_messageLog = nullptr;
        g_logFile = nullptr;
        for (MessageLog* log : logs)
            delete log;
        delete logFile;
        for (char** rows : identifiers)
        {
            for (int i = 0; i < MessageCatalogueCount; ++i)
                std::free(rows[2 * i]);
            std::free(rows);
        }
    }
};

LoggingState& State()
{
    static LoggingState state;
    return state;
}

void Keep(MessageLog* log)
{
    State().logs.push_back(log);
}

bool Text(const Configuration& config, const char* key, String& value)
{
    return config.Get(String(key), value) != nullptr;
}

// Opening a FIFO for writing waits for a reader, for ever when there is none: only a file or a device
// such as /dev/null is opened as the log.
bool CanOpenWithoutBlocking(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info;
    const bool fits = ::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode));
    ::close(fd);
    return fits;
}

void ReadLevel(const Configuration& config, const char* key, int& level)
{
    String text;
    int value = 0;
    if (Text(config, key, text) && ScanInt(text, value))
        level = value;
}
} // namespace

MessageLog* GetProcessMessageLog()
{
    return g_messageLog;
}

varnel_api::Result SetupLogging(const Configuration* config)
{
    varnel_api::Result result;
    if (!config || g_loggingConfigured)
        return result;
    String logSwitch;
    if (!Text(*config, "adapters/RYN/logging/Switch", logSwitch))
        return result;

    if (logSwitch != String("ON"))
    {
        if (auto* log = new (std::nothrow) RYNMessageLog())
        {
            Keep(log);
            g_messageLog = log;
        }
        return result;
    }

    String fileName("RYNAdapter.log");
    Text(*config, "adapters/RYN/logging/FileName", fileName);
    const std::string path = fileName.ToUTF8();
    auto* file = CanOpenWithoutBlocking(path) ? new (std::nothrow) std::ofstream(path, std::ios::out | std::ios::trunc)
                                              : nullptr;
    State().logFile = file;
    g_logFile = file && file->is_open() ? file : nullptr;
    if (!g_logFile)
        result.AddError(1, 1, String("The log file '") + fileName + String("' cannot be opened: nothing is logged to it"));

    auto* log = new (std::nothrow) RYNMessageLog(g_logFile);
    if (!log)
        return result;
    Keep(log);
    int levels[4] = {1, 0, 0, 0};
    ReadLevel(*config, "adapters/RYN/logging/ErrorLevel", levels[0]);
    ReadLevel(*config, "adapters/RYN/logging/WarningLevel", levels[1]);
    ReadLevel(*config, "adapters/RYN/logging/InfoLevel", levels[2]);
    ReadLevel(*config, "adapters/RYN/logging/DebugLevel", levels[3]);
    log->SetErrorLevel(levels[0]);
    log->SetWarningLevel(levels[1]);
    log->SetInfoLevel(levels[2]);
    log->SetDebugLevel(levels[3]);
    g_messageLog = log;
    g_loggingConfigured = true;
    return result;
}

void SetupMessageHandler(const Configuration* config)
{
    void* pointer = nullptr;
    const auto* callbacks = config ? static_cast<const MessageCallbackArray*>(
                                         config->Get(String("adapters/RYN/logging/MessageHandlingFunctions"),
                                                     String("Callback functions"), pointer))
                                   : nullptr;

    String text;
    std::string messageFile;
    if (config && Text(*config, "adapters/RYN/logging/MessageFileName", text))
        messageFile = text.ToUTF8();

    std::string signalText = "FALSE";
    if (ConfigOptionText(config, "adapters/RYN/general/EnableSignalHandler", text))
        signalText = text.ToUTF8();

    MessageHandler* handler = State().plainHandler;
    if (messageFile.empty() && handler)
    {
        // Without an override file every request's handler would be made alike, and handlers outlive
        // their requests: the one made before serves again, set back as it was made, so that a process
        // making many requests keeps one handler, not one per request.
        handler->Restart(signalText.c_str());
        MakeCurrentMessageHandler(handler);
    }
    else
    {
        char** rows = nullptr;
        CopyMessageCatalogue(MessageCatalogue, MessageCatalogueCount, rows);
        handler = CreateMessageHandler(rows, rows ? MessageCatalogueCount : 0, MessageSuppressionTable,
                                       MessageSuppressionCount, messageFile.empty() ? nullptr : messageFile.c_str(),
                                       signalText.c_str());
        if (rows)
        {
            // The identifiers stay with the handler as its keys; the formats it has copied.
            for (int i = 0; i < MessageCatalogueCount; ++i)
            {
                std::free(rows[2 * i + 1]);
                rows[2 * i + 1] = nullptr;
            }
            State().identifiers.push_back(rows);
        }
        if (!handler)
            return;
        if (messageFile.empty())
            State().plainHandler = handler;
    }

    if (callbacks)
    {
        if (callbacks->Count() > 0)
            handler->SetDebugCallback((*callbacks)[0]);
        if (callbacks->Count() > 1)
            handler->SetInfoCallback((*callbacks)[1]);
        if (callbacks->Count() > 2)
            handler->SetWarningCallback((*callbacks)[2]);
        if (callbacks->Count() > 3)
            handler->SetErrorCallback((*callbacks)[3]);
    }
    if (config && Text(*config, "adapters/RYN/logging/LogReporting", text) && !text.IsEmpty())
        handler->LogReporting(text.ToUTF8().c_str());
    if (config && Text(*config, "adapters/RYN/logging/ConsoleReporting", text) && !text.IsEmpty())
        handler->ConsoleReporting(text.ToUTF8().c_str());
}

} // namespace rynadapter
