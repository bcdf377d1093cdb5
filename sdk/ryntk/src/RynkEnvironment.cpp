/*
 * Holds a process-wide table of integer options and a set of names of calls that are to fail. The
 * options get their start values on first use; reset brings these back and empties the set. Code
 * that can be made to fail asks callFails first.
 */
#include "ryntk/RynkEnvironment.h"

#include <set>
#include <string>

namespace
{
int g_options[RynkEnvironment::optionCount];
bool g_started = false;
std::set<std::string>& failingCalls()
{
    static std::set<std::string> calls;
    return calls;
}

void startValues()
{
    for (int& option : g_options)
        option = 0;
    // On until a request switches them.
    g_options[28] = 1;
    g_options[49] = 1;
    g_started = true;
}

int* slot(int option)
{
    if (!g_started)
        startValues();
    // Out of range, setOption does nothing, and getOption returns 0 and leaves `value` as it was.
    if (option < 0 || option >= RynkEnvironment::optionCount)
        return nullptr;
    return &g_options[option];
}
} // namespace

void RynkEnvironment::setOption(int option, int value)
{
    if (int* s = slot(option))
        *s = value;
}

int RynkEnvironment::getOption(int option, int& value)
{
    int* s = slot(option);
    if (!s)
        return 0;
    value = *s;
    return 1;
}

bool RynkEnvironment::testOption(int option, int value)
{
    int* s = slot(option);
    return s && *s == value;
}

void RynkEnvironment::reset()
{
    startValues();
    failingCalls().clear();
}

void RynkEnvironment::failCall(const char* name)
{
    if (name)
        failingCalls().insert(name);
}

bool RynkEnvironment::callFails(const char* name)
{
    return name && !failingCalls().empty() && failingCalls().count(name) != 0;
}

bool RynkEnvironment::callFails(const char* name, int type)
{
    // The name "createGlyph 3" fails the call for type 3 only, "createGlyph" for every type.
    return callFails(name) ||
           (name && !failingCalls().empty() && failingCalls().count(std::string(name) + " " + std::to_string(type)));
}
