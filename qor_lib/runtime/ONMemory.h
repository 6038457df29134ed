#pragma once

// The allocation functions the 3DM library calls for all its memory. A failed
// allocation calls the registered emergency function once, retries once, and
// then throws std::bad_alloc.

#include <cstddef>

extern "C"
{
    using ON_EmergencyFreeMemoryFunc = void (*)();

    void ON_SetEmergencyFreeMemoryFunc(ON_EmergencyFreeMemoryFunc function);

    // Size 0 (or count 0) gives null without allocating.
    void* onmalloc(std::size_t size);
    void* oncalloc(std::size_t count, std::size_t size);
    // A null block allocates; size 0 frees and gives null. On failure the old
    // block stays valid.
    void* onrealloc(void* block, std::size_t size);
    void onfree(void* block);
    // Block sizes are not kept: always 0.
    std::size_t onmsize(const void* block);

    void ON_MemoryManagerBegin();
    void ON_MemoryManagerEnd();
}

[[noreturn]] void ThrowBadAlloc();
