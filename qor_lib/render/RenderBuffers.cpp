/*
 * Keeps buffers and draw states alive from one batch to the next. A batch claims a slot, fetches
 * the buffers of that slot, which are made on first use, and gets a draw state for them; releasing
 * the slot keeps all of these for the next holder. The pools are plain vectors that grow without a
 * lock, so calls must not overlap.
 */
#include "render/RenderBuffers.h"

#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"
#include "runtime/Log.h"

#include <array>
#include <vector>

namespace
{
struct VertexBufferEntry
{
    bgfx::DynamicVertexBufferHandle handle;
    uint64_t capacity = 0;
    bool held = false;
};

struct IndexBufferEntry
{
    bgfx::DynamicIndexBufferHandle handle;
    uint64_t capacity = 0;
    bool held = false;
};

std::array<std::vector<VertexBufferEntry>, size_t(VertexPool::Count)> s_VertexPools;
// One index pool serves all vertex pools, so a line batch and a mesh batch, both with indices,
// cannot hold the same slot at the same time.
std::vector<IndexBufferEntry> s_IndexPool;
std::array<std::vector<uint32_t>, size_t(BatchKind::Count)> s_DrawStates;

template <typename Entry> Entry& EntryAt(std::vector<Entry>& pool, size_t slot)
{
    if (pool.size() <= slot)
        pool.resize(slot + 1);
    // Growing may move the entries, so the reference holds only until the pool grows again.
    return pool[slot];
}
} // namespace

bgfx::DynamicVertexBufferHandle GetVertexBuffer(size_t slot, VertexPool pool,
                                                const bgfx::VertexLayout& layout)
{
    VertexBufferEntry& entry = EntryAt(s_VertexPools[size_t(pool)], slot);
    // Capacity is 0 until a buffer exists and stays 0 if creation fails, so the next call tries
    // again. The layout counts only at creation: users of one pool must share it.
    if (entry.capacity < c_BatchVertexCount)
    {
        bgfx::destroyDynamicVertexBuffer(entry.handle);
        entry.handle =
            bgfx::createDynamicVertexBuffer(uint32_t(c_BatchVertexCount), layout, bgfx::c_BufferAllowMap);
        entry.capacity = bgfx::isValid(entry.handle) ? c_BatchVertexCount : 0;
    }
    return entry.handle;
}

bgfx::DynamicIndexBufferHandle GetIndexBuffer(size_t slot)
{
    IndexBufferEntry& entry = EntryAt(s_IndexPool, slot);
    if (entry.capacity < c_BatchIndexCount)
    {
        bgfx::destroyDynamicIndexBuffer(entry.handle);
        entry.handle = bgfx::createDynamicIndexBuffer(uint32_t(c_BatchIndexCount), bgfx::c_BufferAllowMap);
        entry.capacity = bgfx::isValid(entry.handle) ? c_BatchIndexCount : 0;
    }
    return entry.handle;
}

uint32_t GetDrawStateId(size_t slot, BatchKind kind, bgfx::DynamicVertexBufferHandle vertexBuffer,
                        bgfx::DynamicIndexBufferHandle indexBuffer, bgfx::ProgramHandle program,
                        const bgfx::VertexLayout& layout)
{
    std::vector<uint32_t>& list = s_DrawStates[size_t(kind)];
    if (list.size() <= slot)
        list.resize(slot + 1, bgfx::c_InvalidDrawState);
    uint32_t& id = list[slot];
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    // Once made, the id is returned whatever buffers or program are passed, so a kind must keep to
    // one program. Without a context it stays invalid and a later call tries again.
    if (id == bgfx::c_InvalidDrawState && context)
    {
        const bgfx::VertexBufferHandle stream = bgfx::getDynamicVertexBufferInternalHandle(vertexBuffer);
        const bgfx::VertexLayout* layouts[1] = {&layout};
        id = context->createDrawState(program, 1, &stream, layouts,
                                      bgfx::getDynamicIndexBufferInternalHandle(indexBuffer));
    }
    return id;
}

bool ClaimBatchSlot(VertexPool pool, size_t slot, bool withIndex)
{
    VertexBufferEntry& vertex = EntryAt(s_VertexPools[size_t(pool)], slot);
    IndexBufferEntry* index = withIndex ? &EntryAt(s_IndexPool, slot) : nullptr;
    // Two live batches on one slot would write into and draw the same buffer.
    if (vertex.held || (index && index->held))
    {
        QOR_LOG("Render buffer slot " << slot << " is in use by another batch");
        return false;
    }
    vertex.held = true;
    if (index)
        index->held = true;
    return true;
}

void ReleaseBatchSlot(VertexPool pool, size_t slot, bool withIndex)
{
    // Clears the flags without asking who set them, so only the holder may call this.
    EntryAt(s_VertexPools[size_t(pool)], slot).held = false;
    if (withIndex)
        EntryAt(s_IndexPool, slot).held = false;
}

// Batches must be gone by now, as they keep handles of their own. The slots stay in the pools with
// capacity 0, which makes the next request create their buffers anew.
void DestroyRenderBatchBuffers()
{
    for (IndexBufferEntry& entry : s_IndexPool)
    {
        bgfx::destroyDynamicIndexBuffer(entry.handle);
        entry.handle = {};
        entry.capacity = 0;
    }
    for (std::vector<VertexBufferEntry>& pool : s_VertexPools)
    {
        for (VertexBufferEntry& entry : pool)
        {
            bgfx::destroyDynamicVertexBuffer(entry.handle);
            entry.handle = {};
            entry.capacity = 0;
        }
    }
    // The draw states die with the back end; a renderer started again makes new ones.
    for (std::vector<uint32_t>& list : s_DrawStates)
        list.clear();
}
