// Routes the library's allocator hooks through counters for the life of a
// test, and can make the next allocations fail.
#pragma once

#include "runtime/alloc.h"

#include <cstdlib>

struct allocation_counts
{
    int malloc_calls = 0;
    int calloc_calls = 0;
    int realloc_calls = 0;
    int free_calls = 0;
    // Blocks handed out and not yet released.
    int live = 0;
    // Number of allocations to let through before failing; -1 never fails.
    int fail_after = -1;
};

class CountingAllocator
{
public:
    CountingAllocator()
    {
        counts() = {};
        set_malloc_hook(count_malloc);
        set_calloc_hook(count_calloc);
        set_realloc_hook(count_realloc);
        set_free_hook(count_free);
    }
    ~CountingAllocator()
    {
        set_malloc_hook(std::malloc);
        set_calloc_hook(std::calloc);
        set_realloc_hook(std::realloc);
        set_free_hook(std::free);
    }
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    static allocation_counts& counts()
    {
        static allocation_counts c;
        return c;
    }
    // Lets n more allocations succeed, then fails every further one.
    void fail_after(int n) { counts().fail_after = n; }

private:
    static bool may_allocate()
    {
        auto& c = counts();
        if (c.fail_after == 0)
            return false;
        if (c.fail_after > 0)
            --c.fail_after;
        return true;
    }
    static void* handed_out(void* block)
    {
        if (block)
            ++counts().live;
        return block;
    }
    static void* count_malloc(size_t bytes)
    {
        ++counts().malloc_calls;
        return may_allocate() ? handed_out(std::malloc(bytes)) : nullptr;
    }
    static void* count_calloc(size_t n, size_t size)
    {
        ++counts().calloc_calls;
        return may_allocate() ? handed_out(std::calloc(n, size)) : nullptr;
    }
    static void* count_realloc(void* block, size_t bytes)
    {
        ++counts().realloc_calls;
        if (!may_allocate())
            return nullptr;
        // Growing nothing is a new block.
        return block ? std::realloc(block, bytes) : handed_out(std::realloc(block, bytes));
    }
    static void count_free(void* block)
    {
        if (block)
        {
            ++counts().free_calls;
            --counts().live;
        }
        std::free(block);
    }
};
