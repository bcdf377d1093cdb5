/*
 * Counts init calls not yet matched by fini, never going below zero.
 */
#include "gelmorite/GelmorSupt.h"

namespace
{
int g_initCount = 0;
}

void GelmorSupt::init(bool)
{
    ++g_initCount;
}

void GelmorSupt::fini(bool)
{
    if (g_initCount > 0)
        --g_initCount;
}

int GelmorSupt::initCount()
{
    return g_initCount;
}
