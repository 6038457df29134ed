#pragma once

// The writer of the geometry stream of a frame. A batch owns a small ring of
// renderer vertex (and index) buffers that stay mapped; drawing code on any
// thread takes room in the current buffer, writes vertices and indices in place
// and commits them. A full buffer is drawn: in place on the main thread, or, for
// a worker's batch, handed to the main thread, which draws and maps it again and
// gives it back through the buffer's semaphore while the worker fills the next
// buffer of its ring. Batches live inside one draw callback and draw with the
// callback's render state and program.

#include "runtime/ThreadPool.h"

#include "platform/renderer/Handles.h"

#include <QSemaphore>

#include <cstdint>
#include <memory>
#include <vector>

struct RenderBuffer
{
    bgfx::DynamicVertexBufferHandle vertexBuffer;
    // Invalid for kinds without indices.
    bgfx::DynamicIndexBufferHandle indexBuffer;
    uint32_t drawState = 0xFFFFFFFF;
    // Added since the buffer was last drawn.
    uint64_t vertexCount = 0;
    uint64_t indexCount = 0;
    // Where the next vertices and indices go; null while not mapped.
    uint8_t* vertexPointer = nullptr;
    uint16_t* indexPointer = nullptr;
    // Worker batches only: released once the main thread has drawn the buffer.
    std::unique_ptr<QSemaphore> semaphore;
    // Handed to the main thread and not given back yet. Written by the worker.
    bool flushPending = false;
};

class RenderBatch
{
public:
    enum Primitive
    {
        c_Triangles = 0,
        c_Lines = 1,
        c_Points = 2,
    };

    // Threaded (semaphores, hand-over to the main thread) unless threadIndex is −1.
    explicit RenderBatch(int threadIndex);
    virtual ~RenderBatch();
    RenderBatch(const RenderBatch&) = delete;
    RenderBatch& operator=(const RenderBatch&) = delete;

    // Index buffers may be empty (a kind without indices) or one per vertex
    // buffer. Maps every buffer.
    bool Initialize(const std::vector<bgfx::DynamicVertexBufferHandle>& vertexBuffers, uint64_t maxVertices,
                    const std::vector<bgfx::DynamicIndexBufferHandle>& indexBuffers, uint64_t maxIndices,
                    const std::vector<uint32_t>& drawStates, uint32_t vertexSize, Primitive primitive);
    bool Initialize(bgfx::DynamicVertexBufferHandle vertexBuffer, uint64_t maxVertices,
                    bgfx::DynamicIndexBufferHandle indexBuffer, uint64_t maxIndices, uint32_t drawState,
                    uint32_t vertexSize, Primitive primitive);

    bool Lock(size_t index);
    bool Unlock(size_t index);
    // Room for vertexCount vertices and indexCount indices in the current buffer.
    // Indices are relative to the buffer start: callers add baseVertex.
    bool BeginAddToBatch(uint64_t vertexCount, uint64_t indexCount, void*& vertexPointer,
                         uint16_t** indexPointer = nullptr, uint16_t* baseVertex = nullptr);
    // Commits what was written; at most what was reserved.
    bool EndAddToBatch(uint64_t vertexCount, uint64_t indexCount);
    // Draws a buffer and, unless final, maps it again.
    bool Flush(size_t index, bool final);
    // Hands a full buffer to the main thread.
    void QueueFlushOnMainThread(size_t index);

    bool IsInitialized() const { return m_Initialized; }
    bool IsThreaded() const { return m_Threaded; }
    int GetThreadIndex() const { return m_ThreadIndex; }
    size_t GetBufferCount() const { return m_Buffers.size(); }
    Primitive GetPrimitive() const { return m_Primitive; }

    // Unbinds vertex arrays before workers' buffers are drawn in turn.
    static void InitMultiBufferDraw();

    // Where full buffers of worker batches go; QueueMainThreadWorkItem (the
    // display pool's queue) unless replaced. Replaced only while no worker runs.
    using FlushQueue = void (*)(MainThreadWorkItem* item);
    static void SetFlushQueue(FlushQueue queue);

protected:
    // Draws the current buffer and unmaps every buffer; the batch then refuses
    // every request. Runs at destruction; subclasses that must act after it call
    // it first.
    void Finish();

private:
    friend class FlushWorkItem;
    bool HasIndices() const { return m_MaxIndices != 0; }
    // Waits until the main thread has drawn the buffer of the index and given it back.
    void TakeBackFromMainThread(size_t index);

    std::vector<RenderBuffer> m_Buffers;
    size_t m_Current = 0;
    uint64_t m_MaxVertices = 0;
    uint64_t m_MaxIndices = 0;
    uint32_t m_VertexSize = 0;
    Primitive m_Primitive = c_Triangles;
    bool m_Initialized = false;
    bool m_Threaded = false;
    int m_ThreadIndex = -1;
    uint64_t m_LastVertexRequest = 0;
    uint64_t m_LastIndexRequest = 0;
};

// Draws one buffer of a worker's batch on the main thread and gives it back.
class FlushWorkItem : public MainThreadWorkItem
{
public:
    FlushWorkItem(RenderBatch* batch, size_t index) : m_Batch(batch), m_Index(index) {}
    void Exec() override;

private:
    RenderBatch* m_Batch;
    size_t m_Index;
};
