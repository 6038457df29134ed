/*
 * Geometry goes straight into mapped buffers: BeginAddToBatch gives out pointers into the current
 * buffer of the ring, the caller writes there, and EndAddToBatch moves pointers and counts on by
 * what was used. When a request no longer fits, the buffer is drawn and the ring steps on. On the
 * main thread Flush does this at once; on another thread a FlushWorkItem carries the buffer over,
 * and the semaphore brings it back emptied and mapped. Between hand-over and take-back the worker
 * must not touch that buffer's pointers or counts.
 */
#include "render/RenderBatch.h"

#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"
#include "runtime/Log.h"
#include "runtime/Thread.h"
#include "runtime/ThreadSanitizer.h"

#include <atomic>

namespace
{
// The largest vertex index a 16-bit index can reach.
constexpr uint64_t c_MaxIndexedVertices = 65535;

std::atomic<RenderBatch::FlushQueue> s_FlushQueue{&QueueMainThreadWorkItem};
} // namespace

RenderBatch::RenderBatch(int threadIndex) : m_Threaded(threadIndex != -1), m_ThreadIndex(threadIndex) {}

RenderBatch::~RenderBatch()
{
    Finish();
}

void RenderBatch::Finish()
{
    if (!m_Initialized)
        return;
    // Flush leaves a buffer with nothing to draw mapped, so the loop below unmaps it with the rest
    // of the ring. m_Initialized is cleared last because Flush and Unlock refuse without it; a
    // second Finish, as from the base destructor, then does nothing.
    Flush(m_Current, true);
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        if (m_Buffers[i].vertexPointer)
            Unlock(i);
    }
    m_Initialized = false;
}

bool RenderBatch::Initialize(const std::vector<bgfx::DynamicVertexBufferHandle>& vertexBuffers,
                             uint64_t maxVertices,
                             const std::vector<bgfx::DynamicIndexBufferHandle>& indexBuffers,
                             uint64_t maxIndices, const std::vector<uint32_t>& drawStates,
                             uint32_t vertexSize, Primitive primitive)
{
    m_Current = 0;
    m_MaxVertices = maxVertices;
    // Zero here is what HasIndices goes by, and it makes BeginAddToBatch refuse a request that
    // asks for indices.
    m_MaxIndices = indexBuffers.empty() ? 0 : maxIndices;
    m_VertexSize = vertexSize;
    m_Primitive = primitive;
    m_Buffers.clear();
    m_Buffers.resize(vertexBuffers.size());
    for (size_t i = 0; i < vertexBuffers.size(); ++i)
    {
        RenderBuffer& buffer = m_Buffers[i];
        buffer.vertexBuffer = vertexBuffers[i];
        buffer.indexBuffer = i < indexBuffers.size() ? indexBuffers[i] : bgfx::DynamicIndexBufferHandle();
        buffer.drawState = i < drawStates.size() ? drawStates[i] : bgfx::c_InvalidDrawState;
        if (m_Threaded)
            buffer.semaphore = std::make_unique<QSemaphore>(0);
    }
    // Set before the loop, since Lock refuses on an uninitialised batch. A buffer that fails to
    // map does not fail the call: its vertexPointer stays null and BeginAddToBatch returns false
    // when its turn comes.
    m_Initialized = true;
    for (size_t i = 0; i < m_Buffers.size(); ++i)
        Lock(i);
    return true;
}

bool RenderBatch::Initialize(bgfx::DynamicVertexBufferHandle vertexBuffer, uint64_t maxVertices,
                             bgfx::DynamicIndexBufferHandle indexBuffer, uint64_t maxIndices,
                             uint32_t drawState, uint32_t vertexSize, Primitive primitive)
{
    std::vector<bgfx::DynamicIndexBufferHandle> indexBuffers;
    if (bgfx::isValid(indexBuffer))
        indexBuffers.push_back(indexBuffer);
    return Initialize({vertexBuffer}, maxVertices, indexBuffers, maxIndices, {drawState}, vertexSize,
                      primitive);
}

bool RenderBatch::Lock(size_t index)
{
    if (!m_Initialized || index >= m_Buffers.size())
        return false;
    RenderBuffer& buffer = m_Buffers[index];
    // The vertex buffer is mapped last, and a failure there undoes the index mapping, so a set
    // vertexPointer means that the whole buffer is mapped.
    if (bgfx::isValid(buffer.indexBuffer))
    {
        buffer.indexPointer = static_cast<uint16_t*>(bgfx::mapDynamicIndexBuffer(buffer.indexBuffer));
        if (!buffer.indexPointer)
        {
            QOR_LOG("Lock on the index buffer failed");
            return false;
        }
    }
    buffer.vertexPointer = static_cast<uint8_t*>(bgfx::mapDynamicVertexBuffer(buffer.vertexBuffer));
    if (!buffer.vertexPointer)
    {
        QOR_LOG("Lock on the vertex buffer failed");
        if (buffer.indexPointer)
        {
            bgfx::unmapDynamicIndexBuffer(buffer.indexBuffer);
            buffer.indexPointer = nullptr;
        }
        return false;
    }
    return true;
}

bool RenderBatch::Unlock(size_t index)
{
    if (!m_Initialized || index >= m_Buffers.size())
        return false;
    RenderBuffer& buffer = m_Buffers[index];
    bgfx::unmapDynamicVertexBuffer(buffer.vertexBuffer);
    if (bgfx::isValid(buffer.indexBuffer))
        bgfx::unmapDynamicIndexBuffer(buffer.indexBuffer);
    buffer.vertexPointer = nullptr;
    buffer.indexPointer = nullptr;
    return true;
}

bool RenderBatch::BeginAddToBatch(uint64_t vertexCount, uint64_t indexCount, void*& vertexPointer,
                                  uint16_t** indexPointer, uint16_t* baseVertex)
{
    if (!m_Initialized)
        return false;
    if (vertexCount > m_MaxVertices || vertexCount > c_MaxIndexedVertices || indexCount > m_MaxIndices)
    {
        QOR_LOG("Buffer passed to BeginAddToBatch too large");
        return false;
    }
    RenderBuffer* buffer = &m_Buffers[m_Current];
    // With indices the 16-bit reach limits the buffer too: at 65000 vertices a request for 600
    // would make 65600, over 65535, so the buffer is drawn first even if m_MaxVertices is larger.
    // This also keeps baseVertex within 16 bits.
    const bool full = buffer->vertexCount + vertexCount > m_MaxVertices ||
                      (HasIndices() && (buffer->vertexCount + vertexCount > c_MaxIndexedVertices ||
                                        buffer->indexCount + indexCount > m_MaxIndices));
    if (full)
    {
        if (IsMainThread())
        {
            Flush(m_Current, false);
        }
        else
        {
            buffer->flushPending = true;
            AnnotateHandOver(buffer);
            QueueFlushOnMainThread(m_Current);
        }
        m_Current = (m_Current + 1) % m_Buffers.size();
        buffer = &m_Buffers[m_Current];
    }
    if (buffer->flushPending)
        TakeBackFromMainThread(m_Current);
    if (!buffer->vertexPointer)
        return false;
    vertexPointer = buffer->vertexPointer;
    if (indexPointer)
        *indexPointer = buffer->indexPointer;
    if (baseVertex)
        *baseVertex = uint16_t(buffer->vertexCount);
    m_LastVertexRequest = vertexCount;
    m_LastIndexRequest = indexCount;
    return true;
}

bool RenderBatch::EndAddToBatch(uint64_t vertexCount, uint64_t indexCount)
{
    if (!m_Initialized)
        return false;
    // More than reserved would run past the room the buffer has.
    if (vertexCount > m_LastVertexRequest || indexCount > m_LastIndexRequest)
        return false;
    RenderBuffer& buffer = m_Buffers[m_Current];
    if (!buffer.vertexPointer)
        return false;
    buffer.vertexPointer += vertexCount * m_VertexSize;
    if (buffer.indexPointer)
        buffer.indexPointer += indexCount;
    buffer.vertexCount += vertexCount;
    buffer.indexCount += indexCount;
    // What is left of the reservation can still be committed: after a request for 100 vertices,
    // commits of 60 and 40 pass and a further one of 1 is refused.
    m_LastVertexRequest -= vertexCount;
    m_LastIndexRequest -= indexCount;
    return true;
}

bool RenderBatch::Flush(size_t index, bool final)
{
    if (!m_Initialized || index >= m_Buffers.size())
        return false;
    RenderBuffer& buffer = m_Buffers[index];
    const bool indexed = bgfx::isValid(buffer.indexBuffer);
    if (buffer.vertexCount == 0 || (indexed && buffer.indexCount == 0))
        return true;
    if (buffer.vertexPointer)
        Unlock(index);
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (context && buffer.drawState != bgfx::c_InvalidDrawState &&
        context->activateDrawState(buffer.drawState))
    {
        if (indexed)
            context->drawIndexed(uint32_t(buffer.indexCount), 0);
        else
            context->draw(uint32_t(buffer.vertexCount), 0);
    }
    // Counts go back to zero even if no draw state could be activated; that geometry is dropped.
    // Lock then sets the pointers to the buffer start again, matching the counts.
    buffer.vertexCount = 0;
    buffer.indexCount = 0;
    if (!final)
        Lock(index);
    return true;
}

void RenderBatch::TakeBackFromMainThread(size_t index)
{
    // The main thread draws the buffers it is handed in order, so once the second newest is back, every older
    // one is back too: waiting for it first makes the worker sleep once for all but one buffer of its ring
    // instead of once a buffer. Each wake-up of a sleeping thread costs the main thread a system call (in a
    // virtual machine an interrupt between processors, some microseconds), and the newest buffer left with
    // the main thread keeps it drawing while the worker refills the others.
    const auto takeBack = [this](size_t i)
    {
        RenderBuffer& buffer = m_Buffers[i];
        // A hand-over releases the semaphore once, so it may be acquired once. A buffer taken back
        // ahead of its turn has the flag cleared and is not waited for again.
        if (buffer.flushPending)
        {
            buffer.semaphore->acquire(1);
            AnnotateTakeOver(&buffer);
            buffer.flushPending = false;
        }
    };
    const size_t count = m_Buffers.size();
    // In a ring of 4 with m_Current 1, buffer 0 is the newest handed over and (1 + 4 - 2) % 4 = 3
    // the second newest. With two buffers the formula gives m_Current itself, so nothing is gained
    // below three.
    if (count >= 3)
        takeBack((m_Current + count - 2) % count);
    takeBack(index);
}

void RenderBatch::QueueFlushOnMainThread(size_t index)
{
    auto* item = new FlushWorkItem(this, index);
    AnnotateHandOver(item);
    s_FlushQueue.load()(item);
}

void RenderBatch::InitMultiBufferDraw()
{
    if (bgfx::RendererContextI* context = bgfx::GetRendererContext())
        context->initMultiBufferDraw();
}

void RenderBatch::SetFlushQueue(FlushQueue queue)
{
    s_FlushQueue = queue ? queue : &QueueMainThreadWorkItem;
}

void FlushWorkItem::Exec()
{
    AnnotateTakeOver(this);
    RenderBuffer& buffer = m_Batch->m_Buffers[m_Index];
    AnnotateTakeOver(&buffer);
    // Not final, so the buffer is mapped again for the worker. The release comes last and whatever
    // Flush returned: from then on the worker may write the buffer, and without it the worker
    // would wait forever.
    m_Batch->Flush(m_Index, false);
    AnnotateHandOver(&buffer);
    buffer.semaphore->release(1);
}
