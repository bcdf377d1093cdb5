// libFuzzer entry: any bytes given as the host's configuration file and as the message override file are
// read or refused, and every option then answers in each of its forms.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/ConfigOption.h"
#include "config/ConfigurationKeys.h"
#include "config/OptionSchema.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "messages/MessageTextMap.h"
#include "varnel/Configuration.h"

namespace
{
// The bytes as a regular file with a path, without leaving anything on disk.
struct MemoryFile
{
    int fd = ::memfd_create("configuration-fuzz", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    MemoryFile(const std::uint8_t* data, std::size_t size)
    {
        for (std::size_t done = 0; fd >= 0 && done < size;)
        {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
    }
    ~MemoryFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace rynadapter;
    MemoryFile file(data, size);
    if (file.fd < 0)
        return 0;

    varnel_api::Configuration config;
    std::string error;
    if (config.ReadFile(file.path.c_str(), error))
    {
        ConfigOptionList options;
        BuildConfigOptions(options, &config);
        CheckConfigurationKeys(options, &config);
        for (std::size_t i = 0; i < options.Count(); ++i)
        {
            const ConfigOption* option = options.At(i);
            option->GetStringValue();
            option->GetStringArrayValue();
            option->GetEnumValue();
            option->GetIntValue();
            option->GetFloatValue();
        }
        varnel_api::String choice;
        GetPMIOption(options, choice);
    }
    else if (error.empty())
        __builtin_trap(); // refused without saying why

    MessageTextMap formats;
    for (int i = 0; i < MessageCatalogueCount; ++i)
        formats.Put(MessageCatalogue[2 * i], MessageCatalogue[2 * i + 1]);
    ReadMessageOverrides(file.path.c_str(), formats);
    for (int i = 0; i < MessageCatalogueCount; ++i)
    {
        char* text = nullptr;
        formats.Get(MessageCatalogue[2 * i], text);
        std::free(text);
    }
    return 0;
}
