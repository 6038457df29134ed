/*
 * Routes allocation through the C heap and adds one retry after an emergency release. Blocks come
 * from malloc, calloc or realloc, so onfree and onrealloc must be given only such blocks.
 */
#include "runtime/ONMemory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<ON_EmergencyFreeMemoryFunc> s_EmergencyFreeMemoryFunc{nullptr};

// Runs `allocate`; when it fails, frees what can be rebuilt once and tries
// again. Never loops: a second failure throws.
template <typename Allocate> void* AllocateWithEmergencyRetry(Allocate allocate)
{
    if (void* block = allocate())
        return block;
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // replaces it.
    if (ON_EmergencyFreeMemoryFunc release = s_EmergencyFreeMemoryFunc.load())
    {
        release();
        if (void* block = allocate())
            return block;
    }
    ThrowBadAlloc();
}
} // namespace

void ThrowBadAlloc()
{
    throw std::bad_alloc();
}

void ON_SetEmergencyFreeMemoryFunc(ON_EmergencyFreeMemoryFunc function)
{
    s_EmergencyFreeMemoryFunc = function;
}

void* onmalloc(std::size_t size)
{
    // malloc(0) may return null, which the retry helper would take for a failure and throw.
    if (size == 0)
        return nullptr;
    return AllocateWithEmergencyRetry([size] { return std::malloc(size); });
}

void* oncalloc(std::size_t count, std::size_t size)
{
    if (count == 0 || size == 0)
        return nullptr;
    return AllocateWithEmergencyRetry([count, size] { return std::calloc(count, size); });
}

void* onrealloc(void* block, std::size_t size)
{
    if (block == nullptr)
        return onmalloc(size);
    if (size == 0)
    {
        std::free(block);
        return nullptr;
    }
    // A failed realloc leaves `block` allocated, so the retry can pass it again; the emergency
    // function must not free it.
    return AllocateWithEmergencyRetry([block, size] { return std::realloc(block, size); });
}

void onfree(void* block)
{
    if (block != nullptr)
        std::free(block);
}

std::size_t onmsize(const void*)
{
    return 0;
}

void ON_MemoryManagerBegin() {}

void ON_MemoryManagerEnd() {}
