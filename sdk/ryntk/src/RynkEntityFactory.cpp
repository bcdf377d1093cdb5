#include "ryntk/RynkEntityFactory.h"

#include <cstdlib>

namespace
{
int g_initCount = 0;
long g_deletedBlocks = 0;
} // namespace

void RynkEntityFactory::init(int, int, void*) { ++g_initCount; }

void RynkEntityFactory::fini()
{
    if (g_initCount > 0)
        --g_initCount;
}

int RynkEntityFactory::initCount() { return g_initCount; }

void* RynkEntityFactory::allocateMemory(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void RynkEntityFactory::deleteMemory(void* block)
{
    if (!block)
        return;
    ++g_deletedBlocks;
    std::free(block);
}

long RynkEntityFactory::deletedBlocks() { return g_deletedBlocks; }
