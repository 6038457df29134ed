#include "tessellation/SpareChunks.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <mutex>
#include <new>

namespace
{
struct Block
{
    void* block;
    uint64_t bytes;
};

struct Store
{
    std::mutex lock;
    // Oldest first.
    std::deque<Block> blocks;
    uint64_t held = 0;
    // Whether any block is held, read without the lock: most chunks are opened while none is.
    std::atomic<bool> any{false};
};

// Never destroyed: pool threads may give blocks back until the program ends.
Store& TheStore()
{
    static Store* const store = new Store;
    return *store;
}
} // namespace

void* TakeSpareChunk(uint64_t bytes)
{
    Store& store = TheStore();
    if (!store.any.load(std::memory_order_relaxed))
        return nullptr;
    const std::lock_guard<std::mutex> guard(store.lock);
    for (auto it = store.blocks.rbegin(); it != store.blocks.rend(); ++it)
    {
        if (it->bytes != bytes)
            continue;
        void* const block = it->block;
        store.held -= bytes;
        store.blocks.erase(std::next(it).base());
        store.any = !store.blocks.empty();
        return block;
    }
    return nullptr;
}

void GiveSpareChunk(void* block, uint64_t bytes) noexcept
{
    if (bytes > c_SpareChunkBytes)
    {
        std::free(block);
        return;
    }
    Store& store = TheStore();
    const std::lock_guard<std::mutex> guard(store.lock);
    while (store.held + bytes > c_SpareChunkBytes)
    {
        std::free(store.blocks.front().block);
        store.held -= store.blocks.front().bytes;
        store.blocks.pop_front();
    }
    try
    {
        store.blocks.push_back({block, bytes});
    }
    catch (const std::bad_alloc&)
    {
        // Pools give blocks back as a face's tree is destroyed, where nothing may be thrown.
        std::free(block);
        return;
    }
    store.held += bytes;
    store.any = true;
}

void FreeSpareChunks()
{
    Store& store = TheStore();
    const std::lock_guard<std::mutex> guard(store.lock);
    for (const Block& held : store.blocks)
        std::free(held.block);
    store.blocks.clear();
    store.held = 0;
    store.any = false;
}
