#pragma once

// A chunked bump allocator for raw elements of one type. Elements are never
// constructed, destroyed or freed one by one: the whole pool is emptied at once
// and its chunks are filled again in the same order, so per-face storage is
// recycled for the next face without heap traffic or fresh pages to fault in.
// The chunks a rewound pool does not keep go to the spare chunks of all threads.

#include "tessellation/SpareChunks.h"

#include <algorithm>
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
    // What a rewound pool keeps at most: the chunks a large face needs beyond are freed rather than held
    // by every thread that meshes.
    static constexpr uint64_t c_KeptBytes = 1 << 20;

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
        if (next == nullptr || n > uint64_t(limit - next))
        {
            AddChunk(n > chunkSize ? n : chunkSize);
        }
        T* result = next;
        next += n;
        return result;
    }

    // Opens a chunk of chunkSize elements and makes it current.
    void AddChunk() { AddChunk(chunkSize); }

    // Empties the pool and keeps its chunks up to c_KeptBytes (the first always): the first becomes
    // current, the others are opened again, in order, as the next requests need them. The chunks beyond
    // are given to the spare chunks, for the next large face on any thread.
    void Rewind()
    {
        uint64_t kept = 1, bytes = chunks.empty() ? 0 : chunks[0].size * sizeof(T);
        while (kept < chunks.size() && bytes + chunks[kept].size * sizeof(T) <= c_KeptBytes)
        {
            bytes += chunks[kept++].size * sizeof(T);
        }
        for (uint64_t i = kept; i < chunks.size(); ++i)
        {
            GiveSpareChunk(chunks[i].block, chunks[i].size * sizeof(T));
        }
        chunks.resize(std::min<uint64_t>(kept, chunks.size()));
        OpenFirst();
    }

    // Frees every chunk but the first, which becomes current and empty.
    void Reset()
    {
        FreeChunksFrom(1);
        OpenFirst();
    }

    uint64_t ChunkSize() const { return chunkSize; }
    // The chunks opened since the pool was last emptied.
    uint64_t ChunkCount() const { return inUse; }
    // The elements handed out from the current chunk.
    uint64_t Used() const { return inUse == 0 ? 0 : uint64_t(next - chunks[inUse - 1].block); }
    // The elements the iterator visits: every one of the chunks before the current, and those used of it.
    uint64_t Count() const { return earlier + Used(); }
    // The bytes of every chunk held, open or kept.
    uint64_t HeldBytes() const
    {
        uint64_t bytes = 0;
        for (const Chunk& chunk : chunks)
        {
            bytes += chunk.size * sizeof(T);
        }
        return bytes;
    }

    // Every element handed out, in allocation order: all of each chunk before the
    // last, then those used of the last.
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
            while (pool != nullptr && chunk + 1 < pool->inUse && index >= pool->chunks[chunk].size)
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
        return inUse == 0 ? PoolElementIterator(this, 0, 0) : PoolElementIterator(this, inUse - 1, Used());
    }

    // Visits the elements in the iterator's order, elements allocated during the visit included, without
    // its per-element chunk checks. Blocks never move, so a block stays valid while the chunk list grows.
    template <typename F> void ForEach(F&& visit)
    {
        for (uint64_t c = 0; c < inUse; ++c)
        {
            T* element = chunks[c].block;
            for (;;)
            {
                T* end = c + 1 < inUse ? chunks[c].block + chunks[c].size : next;
                if (element == end)
                {
                    break;
                }
                visit(*element++);
            }
        }
    }

private:
    // Opens the next kept chunk when it has the size asked for, else a new one in its place (so that the
    // chunks and their fill are as in a pool just made, whatever faces came before). Kept out of line:
    // Allocate is inlined wherever a record is made, and the rare new chunk need not be inlined with it.
    [[gnu::noinline]] void AddChunk(uint64_t size)
    {
        if (inUse < chunks.size() && chunks[inUse].size == size)
        {
            Open(inUse++);
            return;
        }
        if (size > SIZE_MAX / sizeof(T))
        {
            throw std::bad_alloc();
        }
        if (inUse == chunks.size())
        {
            chunks.reserve(chunks.size() + 1);
        }
        T* block = static_cast<T*>(TakeSpareChunk(size * sizeof(T)));
        if (block == nullptr)
        {
            block = static_cast<T*>(std::malloc(size * sizeof(T)));
        }
        if (block == nullptr)
        {
            throw std::bad_alloc();
        }
        if (inUse < chunks.size())
        {
            std::free(chunks[inUse].block);
            chunks[inUse] = {block, size};
        }
        else
        {
            chunks.push_back({block, size});
        }
        Open(inUse++);
    }

    // Makes the chunk current and empty; the one current until then counts whole.
    void Open(uint64_t chunk)
    {
        earlier += chunk == 0 ? 0 : chunks[chunk - 1].size;
        next = chunks[chunk].block;
        limit = next + chunks[chunk].size;
    }

    // The first chunk, when there is one, becomes current and empty.
    void OpenFirst()
    {
        inUse = chunks.empty() ? 0 : 1;
        next = limit = nullptr;
        earlier = 0;
        if (inUse != 0)
        {
            Open(0);
        }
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
    // Chunks [0, inUse) are open, the last of them current; those after are kept for reuse.
    uint64_t inUse = 0;
    // The current chunk's first free element and its end; null while no chunk is open.
    T* next = nullptr;
    T* limit = nullptr;
    // The elements of the open chunks before the current one.
    uint64_t earlier = 0;
};
