/*
 * Attaches descriptive text properties to a toolkit node and translates reserved property names
 * into number codes. Each property is first checked against the writer's metadata key list, then
 * its value is gathered and attached by one shared helper. The user name and the clock are read
 * through a replaceable table of functions held in one file-wide pointer, so a replacement affects
 * every writer and must be installed before the properties are added.
 */
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::String;

namespace
{
// The login name of the session, else the name of the effective user.
bool SystemUserName(char* buffer, std::size_t size)
{
    // An empty login name counts as a failure, so the password database is tried next.
    if (getlogin_r(buffer, size) == 0 && buffer[0])
        return true;
    struct passwd entry;
    struct passwd* found = nullptr;
    char scratch[1024];
    // The call can return 0 and still find no entry, hence the separate test of found. The strings
    // of entry live in scratch, so the name is copied out before returning.
    if (getpwuid_r(geteuid(), &entry, scratch, sizeof scratch, &found) != 0 || !found || !found->pw_name)
        return false;
    std::size_t length = std::strlen(found->pw_name);
    // A name that does not fit is refused, not cut short.
    if (length == 0 || length >= size)
        return false;
    std::memcpy(buffer, found->pw_name, length + 1);
    return true;
}

std::time_t SystemNow()
{
    return std::time(nullptr);
}

const HeaderPropertySource kSystemSource = {SystemUserName, SystemNow};
const HeaderPropertySource* g_source = &kSystemSource;

// Room for 54 characters and the terminating zero.
constexpr std::size_t kUserNameBuffer = 55;

struct ReservedName
{
    const char* name;
    int code;
};
constexpr ReservedName kReservedNames[] = {
    {"__PLM_BV_UID", 1},      {"__CAD_ITEM_UID", 2},          {"__PLM_INST_TH_UID", 3},
    {"__CAD_INST_UID", 4},    {"RYN_PROP_NAME", 5},           {"__PLM_CLONE_STABLE_INST_UID", 6},
    {"__PLM_SUBSET_CSID", 7}, {"__PLM_MODELELEMENT_CSID", 8},
};

// A null list and a missing option both give an empty string, on which the caller leaves the
// property out.
String OptionText(ConfigOptionList* options, const char* key)
{
    ConfigOption* option = options ? options->Find(String(key)) : nullptr;
    return option ? option->GetStringValue() : String();
}

void AddStringProperty(RynkHierarchy* node, const char* key, const RynkString& value)
{
    RynkProperty* property = RynkEntityFactory::createProperty(RynkString(key), value, 1, 1);
    node->addProperty(property);
    property->unref();
}
} // namespace

void RYNWriter::SetHeaderPropertySource(const HeaderPropertySource* source)
{
    // Only the pointer is kept, so the source must outlive its use. Null restores the system
    // functions.
    g_source = source ? source : &kSystemSource;
}

bool RYNWriter::IsMetadataKeyKept(const String& key) const
{
    bool listed = false;
    for (const String& k : m_metadataKeys)
        if (k == key)
        {
            listed = true;
            break;
        }
    // In mode 1 the list excludes keys; in any other mode it admits them. An empty list thus keeps
    // every key in mode 1 and none otherwise.
    return m_metadataFilterMode == 1 ? !listed : listed;
}

void RYNWriter::AddFileHeaderProperties(RynkHierarchy* node, String fileName)
{
    if (!node)
        return;
    if (IsMetadataKeyKept(String("Ryn File Created By")))
    {
        char name[kUserNameBuffer] = "";
        // A replaced source might fill the buffer without a terminator, so one is looked for
        // before the text is read as a string.
        bool known = g_source->userName(name, sizeof name) && name[0] && std::memchr(name, 0, sizeof name);
        AddStringProperty(node, "Ryn File Created By", RynkString(known ? name : "Default_Id"));
    }
    const String translator = OptionText(m_optionList, "adapters/RYN/export/TranslatorVersion");
    if (IsMetadataKeyKept(String("Translator Version")) && !translator.IsEmpty())
        AddStringProperty(node, "Translator Version", RynkString(translator.Str()));
    if (IsMetadataKeyKept(String("Translation Date/time")))
    {
        std::time_t now = g_source->now();
        char text[64] = "";
        if (!ctime_r(&now, text))
            text[0] = '\0';
        std::size_t length = std::strlen(text);
        // ctime_r ends its text with a newline, which is cut off here.
        if (length && text[length - 1] == '\n')
            text[length - 1] = '\0';
        AddStringProperty(node, "Translation Date/time", RynkString(text));
    }
    const String source = OptionText(m_optionList, "adapters/RYN/export/CADSource");
    if (IsMetadataKeyKept(String("CAD Source")) && !source.IsEmpty())
        AddStringProperty(node, "CAD Source", RynkString(source.Str()));
    if (IsMetadataKeyKept(String("Ryn File Name")) && !fileName.IsEmpty())
    {
        AddStringProperty(node, "Ryn File Name", RynkString(ToRynkStringData(fileName)));
        node->removeAttribByName(RynkString("CATV5_FILENAME::"));
    }
    // This does not depend on the key filter: the node gets its file name even when the property
    // was filtered out.
    if (!fileName.IsEmpty() && (node->isOfType(RynkTypeId::Assembly) || node->isOfType(RynkTypeId::Part)))
        node->setFileName(RynkString(ToRynkStringData(fileName)));
}

int RYNWriter::GetReservedPropertyCode(const String& name)
{
    for (const ReservedName& reserved : kReservedNames)
        if (name == String(reserved.name))
            return reserved.code;
    // The codes in the table start at 1, which leaves 0 free to mean that the name is not
    // reserved.
    return 0;
}

} // namespace rynadapter
