// The message override file: lines of the form
//     IDENTIFIER : "new format"
// that replace a catalogue format.
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "messages/MessageHandler.h"
#include "varnel/Stream.h"

namespace rynadapter
{
namespace
{

// The conversion specifications of a printf format, in order; false when one is malformed.
bool ConversionSpecifications(const std::string& format, std::vector<std::string>& specs)
{
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        std::size_t start = i++;
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("0123456789$-+ #'.*hlLqjzt", format[i]))
            ++i;
        if (i >= format.size() || !std::strchr("diouxXeEfFgGaAcspn", format[i]))
            return false;
        specs.push_back(format.substr(start, i - start + 1));
    }
    return true;
}

// The file is outside input: a new format must consume exactly the arguments the old one did, or a
// report would read arguments that were never passed.
bool SameArguments(const std::string& replacement, const std::string& original)
{
    std::vector<std::string> a, b;
    return ConversionSpecifications(replacement, a) && ConversionSpecifications(original, b) && a == b;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't'))
        {
            out += text[i + 1] == 'n' ? '\n' : '\t';
            ++i;
        }
        else
            out += text[i];
    }
    return out;
}

// The text between the first double quote and the closing one at the end of the line.
bool QuotedText(const std::string& line, std::string& text)
{
    std::size_t open = line.find('"');
    if (open == std::string::npos)
        return false;
    std::size_t end = line.size();
    if (end > open + 1 && line[end - 1] == '\n')
        --end;
    if (end > open + 1 && line[end - 1] == '\r')
        --end;
    if (end > open + 1 && line[end - 1] == '"')
        --end;
    text = line.substr(open + 1, end - open - 1);
    return true;
}

} // namespace

bool ReadMessageOverrides(const char* fileName, MessageTextMap& formats)
{
    if (!fileName)
        return false;
    std::string bytes, reason;
    if (!varnel_api::ReadRegularFile(fileName, bytes, reason))
        return false;

    std::map<std::string, std::string> originals;
    // Whole lines of any length: a line read in pieces would install a format cut short, and a piece from
    // inside a quoted text could pass for a line of its own.
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
    {
        if (!in.eof())
            line += '\n';
        // A NUL would cut the identifier or the format where the map reads them as C texts.
        if (line.size() == 1 || line.find("//") != std::string::npos || line.find(':') == std::string::npos ||
            line.find('\0') != std::string::npos)
            continue;
        std::size_t begin = line.find_first_not_of(" \t\r\n");
        if (begin == std::string::npos)
            continue;
        std::size_t end = line.find_first_of(" \t\r\n", begin);
        const std::string id = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        const char* key = formats.StoredKey(id.c_str());
        std::string quoted;
        if (!key || !QuotedText(line, quoted))
            continue;

        auto original = originals.find(id);
        if (original == originals.end())
        {
            char* current = nullptr;
            formats.Get(key, current);
            original = originals.emplace(id, current ? current : "").first;
            std::free(current);
        }
        const std::string replacement = Unescape(quoted);
        if (replacement != original->second && SameArguments(replacement, original->second))
        {
            formats.Remove(key);
            formats.Put(key, replacement.c_str());
        }
    }
    return true;
}

} // namespace rynadapter
