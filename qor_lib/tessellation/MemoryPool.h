#pragma once

// A chunked bump allocator for raw elements of one type. Elements are never
// constructed, destroyed or freed one by one: the whole pool is reset at once
// (every chunk but the first freed), so per-face storage is recycled for the
// next face without heap traffic.

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

template <typename T> class MemoryPool
{
    struct Chunk
    {
        T* block = nullptr;
        uint64_t size = 0;
    };

public:
    explicit MemoryPool(uint64_t chunkSize) : chunkSize(chunkSize) {}
    ~MemoryPool() { FreeChunksFrom(0); }
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Storage for n consecutive elements. A request that does not fit the rest of
    // the current chunk opens a new one; one larger than a chunk gets a dedicated
    // chunk of its own size. Throws std::bad_alloc and leaves the pool unchanged
    // when memory runs out.
    T* Allocate(uint64_t n)
    {
        if (chunks.empty() || used + n > chunks.back().size)
        {
            AddChunk(n > chunkSize ? n : chunkSize);
        }
        T* result = chunks.back().block + used;
        used += n;
        return result;
    }

    // Appends a chunk of chunkSize elements and makes it current.
    void AddChunk() { AddChunk(chunkSize); }

    // Frees every chunk but the first, which becomes current and empty.
    void Reset()
    {
        FreeChunksFrom(1);
        used = 0;
    }

    uint64_t ChunkSize() const { return chunkSize; }
    uint64_t ChunkCount() const { return chunks.size(); }
    uint64_t Used() const { return used; }

    // Every element handed out, in allocation order: all of each chunk before the
    // last, then the first `used` of the last.
    class PoolElementIterator
    {
    public:
        PoolElementIterator() = default;
        PoolElementIterator(const MemoryPool* pool, uint64_t chunk, uint64_t index)
            : pool(pool), chunk(chunk), index(index)
        {
            SkipEmptyChunks();
        }
        T& operator*() const { return pool->chunks[chunk].block[index]; }
        T* operator->() const { return &**this; }
        PoolElementIterator& operator++()
        {
            ++index;
            SkipEmptyChunks();
            return *this;
        }
        friend bool operator==(const PoolElementIterator& a, const PoolElementIterator& b)
        {
            return a.pool == b.pool && a.chunk == b.chunk && a.index == b.index;
        }

    private:
        // Steps from the end of a chunk before the last to the next chunk.
        void SkipEmptyChunks()
        {
            while (pool != nullptr && chunk + 1 < pool->chunks.size() && index >= pool->chunks[chunk].size)
            {
                ++chunk;
                index = 0;
            }
        }

        const MemoryPool* pool = nullptr;
        uint64_t chunk = 0;
        uint64_t index = 0;
    };

    PoolElementIterator begin() const { return PoolElementIterator(this, 0, 0); }
    PoolElementIterator end() const
    {
        return chunks.empty() ? PoolElementIterator(this, 0, 0)
                              : PoolElementIterator(this, chunks.size() - 1, used);
    }

private:
    // Kept out of line: Allocate is inlined wherever a record is made, and the
    // rare new chunk need not be inlined with it.
    [[gnu::noinline]] void AddChunk(uint64_t size)
    {
        if (size > SIZE_MAX / sizeof(T))
        {
            throw std::bad_alloc();
        }
        chunks.reserve(chunks.size() + 1);
        T* block = static_cast<T*>(std::malloc(size * sizeof(T)));
        if (block == nullptr)
        {
            throw std::bad_alloc();
        }
        chunks.push_back({block, size});
        used = 0;
    }

    void FreeChunksFrom(uint64_t first)
    {
        for (uint64_t i = first; i < chunks.size(); ++i)
        {
            std::free(chunks[i].block);
        }
        if (first < chunks.size())
        {
            chunks.resize(first);
        }
    }

    std::vector<Chunk> chunks;
    uint64_t chunkSize;
    uint64_t used = 0;
};
