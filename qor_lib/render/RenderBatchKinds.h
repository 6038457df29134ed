#pragma once

// The seven kinds of render batch, each over its own vertex pool, program and
// primitive. A pass first selects the kind's render state (SetRenderState) and
// queues a draw callback; the callback creates batches of that kind, fills
// them and destroys them.

#include "render/RenderBatch.h"
#include "render/RenderBuffers.h"

#include <cstdint>

// A batch whose buffers come from the pools: slots 4t to 4t + 3 of a worker
// with thread index t, slot 0 otherwise. Its slots are held until it is gone.
class PooledRenderBatch : public RenderBatch
{
public:
    ~PooledRenderBatch() override;

protected:
    PooledRenderBatch(int threadIndex, bool multiBuffer, VertexPool pool, BatchKind kind,
                      const bgfx::VertexLayout& layout, bgfx::ProgramHandle program, bool withIndex,
                      Primitive primitive);

private:
    VertexPool m_Pool;
    bool m_WithIndex;
    std::vector<size_t> m_Slots;
};

class LineRenderBatch : public PooledRenderBatch
{
public:
    explicit LineRenderBatch(int threadIndex);
    // state 0: colour write, depth test less-or-equal, alpha blending, multisampling.
    static void SetRenderState(uint64_t state);
};

class AliasedLineRenderBatch : public PooledRenderBatch
{
public:
    AliasedLineRenderBatch();
    static void SetRenderState(uint64_t state);
};

class TextureVertexRenderBatch : public PooledRenderBatch
{
public:
    TextureVertexRenderBatch();
    static void SetRenderState(uint64_t state);
};

class MeshRenderBatch : public PooledRenderBatch
{
public:
    explicit MeshRenderBatch(int threadIndex);
    // writeAlpha: exact colours for the hit-test map (no multisampling).
    // keepBuffers: the caller sets the pending buffers itself.
    static void SetRenderState(bool writeAlpha, bool keepBuffers, bool noDepth);
};

class SolidColorDisplayMeshRenderBatch : public PooledRenderBatch
{
public:
    SolidColorDisplayMeshRenderBatch();
    static void SetRenderState(bool writeAlpha, bool keepBuffers, bool noDepth);
};

class SolidColorMeshRenderBatch : public PooledRenderBatch
{
public:
    SolidColorMeshRenderBatch();
    static void SetRenderState(bool noDepth);
};

class SolidColorPointRenderBatch : public PooledRenderBatch
{
public:
    SolidColorPointRenderBatch();
    static void SetRenderState();
};

// Whether the view shows hidden-line wireframe, where shaded faces only hide
// what lies behind them. Installed by the view script object; until then false.
using HiddenLineWireframeQuery = bool (*)();
void SetHiddenLineWireframeQuery(HiddenLineWireframeQuery query);
