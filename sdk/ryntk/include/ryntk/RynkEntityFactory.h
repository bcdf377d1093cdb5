#pragma once
#include <cstddef>

class RynkEntityFactory
{
public:
    static constexpr int gelmoriteOption = 1;
    static constexpr int environmentOption = 0;

    // Each init counts once; fini undoes one init. Neither throws.
    static void init(int gelmorite, int environment, void* reserved);
    static void fini();
    static int initCount();

    // Memory that the toolkit hands out (texts, arrays) is given back here.
    static void* allocateMemory(std::size_t size);
    static void deleteMemory(void* block);

    // Test support: calls of deleteMemory with a non-null block so far.
    static long deletedBlocks();
};
