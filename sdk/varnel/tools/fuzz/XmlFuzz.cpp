// libFuzzer entry: any bytes given to the host's XML document reader are refused with an error, or read
// into a document that the writer writes and the reader reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "varnel/Object.h"
#include "varnel/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using varnel_api::Object;
    using varnel_api::XmlReader;
    using varnel_api::XmlWriter;
    varnel_api::Result result;
    std::unique_ptr<Object> document(
        XmlReader::ReadString(std::string(reinterpret_cast<const char*>(data), size), result));
    if (!document)
    {
        if (result.Ok())
            __builtin_trap(); // refused without saying why
        return 0;
    }
    const std::string written = XmlWriter::WriteString(*document);
    varnel_api::Result again;
    std::unique_ptr<Object> back(XmlReader::ReadString(written, again));
    if (!back || XmlWriter::WriteString(*back) != written)
        __builtin_trap();
    varnel_api::CollectRunTimeHandles(*back);
    return 0;
}
