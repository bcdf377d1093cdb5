/*
 * Routes message text by kind to output streams, using file-level arrays indexed by a kind's
 * position in kinds. The setters and post take kind as a bit mask, whereas the getters need
 * exactly one kind, so a mask of several yields nullptr or false. A filter stays on until reset.
 */
#include "ryntk/RynkInfo.h"

#include <ostream>

namespace
{
constexpr int kinds[] = {RynkInfo::Error, RynkInfo::Warning, RynkInfo::Message, RynkInfo::Debug};
std::ostream* g_streams[4] = {};
bool g_filtered[4] = {};
} // namespace

void RynkInfo::setStream(int kind, std::ostream* stream)
{
    for (int i = 0; i < 4; ++i)
        if (kind & kinds[i])
            g_streams[i] = stream;
}

std::ostream* RynkInfo::getStream(int kind)
{
    for (int i = 0; i < 4; ++i)
        if (kind == kinds[i])
            return g_streams[i];
    return nullptr;
}

void RynkInfo::setFilter(int kind)
{
    for (int i = 0; i < 4; ++i)
        if (kind & kinds[i])
            g_filtered[i] = true;
}

bool RynkInfo::isFiltered(int kind)
{
    for (int i = 0; i < 4; ++i)
        if (kind == kinds[i])
            return g_filtered[i];
    return false;
}

void RynkInfo::post(int kind, const char* text)
{
    // Each selected kind writes its own copy, so two kinds sharing a stream print the text twice.
    for (int i = 0; i < 4; ++i)
        if ((kind & kinds[i]) && g_streams[i] && !g_filtered[i])
            *g_streams[i] << (text ? text : "") << '\n' << std::flush;
}

void RynkInfo::reset()
{
    for (int i = 0; i < 4; ++i)
    {
        g_streams[i] = nullptr;
        g_filtered[i] = false;
    }
}
