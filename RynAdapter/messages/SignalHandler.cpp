/*
 * Holds the process-wide signal handler switch and a handler that reports the signal number and
 * ends the process. Installing does not look at the switch, so testing it is up to the caller.
 */
#include "messages/SignalHandler.h"

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace rynadapter
{
namespace
{
int g_signalHandlerSwitch = 1;
}

void SetSignalHandlerSwitch(const char* text)
{
    if (!text)
        return;
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "TRUE") == 0)
        g_signalHandlerSwitch = 1;
    else if (std::strcmp(text, "false") == 0 || std::strcmp(text, "FALSE") == 0)
        g_signalHandlerSwitch = 0;
}

bool SignalHandlerSwitch()
{
    return g_signalHandlerSwitch != 0;
}

void CaughtSignalHandler(int signalNumber)
{
    // No stdio here: the signal may have arrived inside it.
    static const char prefix[] = " Caught signal = ";
    // The 16 extra bytes cover a sign, ten digits and the line feed.
    char text[sizeof prefix + 16];
    std::memcpy(text, prefix, sizeof prefix - 1);
    std::size_t n = sizeof prefix - 1;
    char digits[12];
    std::size_t d = 0;
    // Negating after the conversion to unsigned also works for the lowest int, whose negation
    // would overflow.
    unsigned value =
        signalNumber < 0 ? 0u - static_cast<unsigned>(signalNumber) : static_cast<unsigned>(signalNumber);
    // Digits come out lowest first, so 15 is stored as 5, 1 and copied back in reverse. The test
    // at the end gives 0 its one digit.
    do
    {
        digits[d++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (signalNumber < 0)
        text[n++] = '-';
    while (d > 0)
        text[n++] = digits[--d];
    text[n++] = '\n';
    ssize_t written = ::write(STDOUT_FILENO, text, n);
    (void)written;
    ::_exit(1);
}

void InstallSignalHandler()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = CaughtSignalHandler;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGABRT, SIGSEGV, SIGTERM})
        sigaction(signalNumber, &action, nullptr);
}

} // namespace rynadapter
