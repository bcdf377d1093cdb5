#pragma once

// Process-wide toolkit switches, numbered. Unset options read 0, except 28 and 49, which start on.
class RynkEnvironment
{
public:
    static constexpr int optionCount = 128;

    static void setOption(int option, int value);
    // 1 and the value for a known option number; 0 and `value` untouched otherwise.
    static int getOption(int option, int& value);
    static bool testOption(int option, int value);

    // Test support: every option back to its start value, and no call made to fail.
    static void reset();
    // Test support: the toolkit call of that name (as callFails names it) fails from now on, until reset.
    static void failCall(const char* name);
    static bool callFails(const char* name);
    // The same for a call that makes things of a type, or takes an index: also when "NAME TYPE" (or
    // "NAME INDEX") was made to fail.
    static bool callFails(const char* name, int type);
};
