#include "ryntk/RynkInfo.h"

namespace
{
int g_filtered = 0; // bits of the filtered stream kinds
}

void RynkInfo::setFilter(int kind)
{
    g_filtered |= kind;
}

bool RynkInfo::isFiltered(int kind)
{
    return kind != 0 && (g_filtered & kind) == kind;
}
