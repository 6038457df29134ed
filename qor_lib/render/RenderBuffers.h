#pragma once

// The renderer buffers behind render batches, pooled by slot and kept for the
// life of the renderer: one vertex-buffer pool per vertex kind, one index-buffer
// pool shared by all kinds, and one list of draw states per batch kind. A slot is
// held by at most one live batch at a time. Main thread only.

#include "platform/renderer/Handles.h"
#include "platform/renderer/VertexLayout.h"

#include <cstddef>
#include <cstdint>

constexpr uint64_t c_BatchVertexCount = 10000;
constexpr uint64_t c_BatchIndexCount = 60000;

enum class VertexPool
{
    Line,
    AliasedLine,
    Texture,
    Mesh,
    SolidColor,
    Count
};

enum class BatchKind
{
    Line,
    AliasedLine,
    TextureVertex,
    DisplayMesh,
    SolidColorDisplayMesh,
    SolidColorPoint,
    SolidColorMesh,
    Count
};

// The slot's buffer, made (or remade when smaller) with room for the batch
// counts; invalid when the renderer cannot make it.
bgfx::DynamicVertexBufferHandle GetVertexBuffer(size_t slot, VertexPool pool,
                                                const bgfx::VertexLayout& layout);
bgfx::DynamicIndexBufferHandle GetIndexBuffer(size_t slot);
// The slot's draw state of a batch kind, made on first use.
uint32_t GetDrawStateId(size_t slot, BatchKind kind, bgfx::DynamicVertexBufferHandle vertexBuffer,
                        bgfx::DynamicIndexBufferHandle indexBuffer, bgfx::ProgramHandle program,
                        const bgfx::VertexLayout& layout);

// Marks a vertex slot (and, with withIndex, the index slot of the same number)
// as held; false, with a log line, when a live batch holds either already.
bool ClaimBatchSlot(VertexPool pool, size_t slot, bool withIndex);
void ReleaseBatchSlot(VertexPool pool, size_t slot, bool withIndex);

// Renderer shutdown: destroys every pooled buffer and forgets the draw states.
void DestroyRenderBatchBuffers();
