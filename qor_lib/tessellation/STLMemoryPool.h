#pragma once

// A standard allocator whose storage comes from pools, for ordered sets and maps
// whose nodes are all released together. Allocators rebound to other types share
// one state and find their pool by element size; a pool resets itself when its
// last allocation is returned.

#include "tessellation/MemoryPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class STLPoolBase
{
public:
    virtual ~STLPoolBase() = default;
};

// The pool of one element size. Storage is handed out in units of the largest
// fundamental alignment so that any type of that size fits.
class STLPool : public STLPoolBase
{
    using Unit = std::max_align_t;

public:
    STLPool(uint64_t elementSize, uint64_t chunkSize)
        : elementSize(elementSize), pool(chunkSize * UnitsFor(elementSize))
    {
    }

    void* Allocate(uint64_t n)
    {
        void* result = pool.Allocate(n * UnitsFor(elementSize));
        ++liveCount;
        return result;
    }
    void Deallocate()
    {
        if (--liveCount == 0)
        {
            pool.Reset();
        }
    }

    const uint64_t elementSize;
    MemoryPool<Unit> pool;
    uint64_t liveCount = 0;

private:
    static uint64_t UnitsFor(uint64_t size) { return (size + sizeof(Unit) - 1) / sizeof(Unit); }
};

struct STLPoolSharedState
{
    std::unique_ptr<STLPool> primary;
    std::vector<std::shared_ptr<STLPool>> rebound;

    STLPool* FindOrAdd(uint64_t elementSize, uint64_t chunkSize)
    {
        if (primary->elementSize == elementSize)
        {
            return primary.get();
        }
        for (const std::shared_ptr<STLPool>& pool : rebound)
        {
            if (pool->elementSize == elementSize)
            {
                return pool.get();
            }
        }
        rebound.push_back(std::make_shared<STLPool>(elementSize, chunkSize));
        return rebound.back().get();
    }
};

template <typename T> class STLMemoryPool
{
    static_assert(alignof(T) <= alignof(std::max_align_t), "pool storage is aligned to max_align_t");

public:
    using value_type = T;

    explicit STLMemoryPool(uint64_t chunkSize)
        : chunkSize(chunkSize), state(std::make_shared<STLPoolSharedState>())
    {
        state->primary = std::make_unique<STLPool>(sizeof(T), chunkSize);
        pool = state->primary.get();
    }

    template <typename U>
    STLMemoryPool(const STLMemoryPool<U>& other)
        : chunkSize(other.chunkSize), state(other.state), pool(state->FindOrAdd(sizeof(T), chunkSize))
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(pool->Allocate(n)); }
    void deallocate(T*, std::size_t) { pool->Deallocate(); }

    // The pool that serves this allocator's element type.
    const STLPool& Pool() const { return *pool; }

    template <typename U> friend bool operator==(const STLMemoryPool& a, const STLMemoryPool<U>& b)
    {
        return a.state == b.state;
    }

    uint64_t chunkSize;
    std::shared_ptr<STLPoolSharedState> state;
    STLPool* pool;
};
