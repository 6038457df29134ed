/*
 * Binds the batch machinery to the pools: each kind fixes a vertex pool, layout, program and
 * primitive, and the shared constructor claims slots, fetches their buffers and draw states and
 * maps them through Initialize. Destruction runs the other way, drawing what is left before the
 * slots are freed. Render states are separate static calls that end in SetBGFXState; creating a
 * batch does not select one, so the pass must do it first, for the same kind.
 */
#include "render/RenderBatchKinds.h"

#include "platform/renderer/Renderer.h"
#include "render/ShaderPrograms.h"
#include "render/VertexTypes.h"

#include <atomic>

namespace
{
constexpr size_t c_WorkerRingSize = 4;

constexpr uint64_t c_LineDefaultState =
    bgfx::state::WriteRgb | bgfx::state::DepthTestLequal | bgfx::state::BlendAlpha | bgfx::state::Msaa;
static_assert(c_LineDefaultState == 0x0100000006565021);
// Colour and alpha write and depth write only: what survives of a face in hidden-line wireframe.
constexpr uint64_t c_HiddenLineFaceMask = 0x0100000000000026;

std::atomic<HiddenLineWireframeQuery> s_HiddenLineWireframe{nullptr};

void SetBGFXState(uint64_t state, VertexPool pool, const bgfx::VertexLayout& layout, uint64_t primitive,
                  bool skipIndexBuffer, bool skipBuffers)
{
    bgfx::setState(state | primitive);
    if (skipBuffers)
        return;
    // Slot 0 stands for the kind here, whichever slots the batches later claim; those draw through
    // the draw states of their own buffers.
    bgfx::setVertexBuffer(0, GetVertexBuffer(0, pool, layout));
    if (!skipIndexBuffer)
        bgfx::setIndexBuffer(GetIndexBuffer(0));
}

void SetMeshState(bool writeAlpha, bool keepBuffers, bool noDepth)
{
    uint64_t state = noDepth ? bgfx::state::WriteRgb
                             : bgfx::state::WriteRgb | bgfx::state::WriteZ | bgfx::state::DepthTestLequal;
    state |= writeAlpha ? bgfx::state::WriteA : bgfx::state::Msaa;
    // Loaded once, so the test and the call see the same pointer. The mask can only clear flags: a
    // noDepth pass gains no depth write from it.
    const HiddenLineWireframeQuery hiddenLine = s_HiddenLineWireframe.load();
    if (hiddenLine && hiddenLine())
        state &= c_HiddenLineFaceMask;
    SetBGFXState(state, VertexPool::Mesh, g_DisplayMeshVertexDecl, 0, false, keepBuffers);
}
} // namespace

PooledRenderBatch::PooledRenderBatch(int threadIndex, bool multiBuffer, VertexPool pool, BatchKind kind,
                                     const bgfx::VertexLayout& layout, bgfx::ProgramHandle program,
                                     bool withIndex, Primitive primitive)
    : RenderBatch(multiBuffer ? threadIndex : -1), m_Pool(pool), m_WithIndex(withIndex)
{
    const bool worker = multiBuffer && threadIndex >= 0;
    const size_t count = worker ? c_WorkerRingSize : 1;
    std::vector<bgfx::DynamicVertexBufferHandle> vertexBuffers;
    std::vector<bgfx::DynamicIndexBufferHandle> indexBuffers;
    std::vector<uint32_t> drawStates;
    for (size_t i = 0; i < count; ++i)
    {
        // Thread 2 gets slots 4 * 2 + 0 to 3, that is 8 to 11. Thread 0 starts at slot 0, which a
        // batch without a ring uses too, so of two such batches alive in one pool the second is
        // refused that slot.
        const size_t slot = worker ? c_WorkerRingSize * size_t(threadIndex) + i : i;
        if (!ClaimBatchSlot(pool, slot, withIndex))
            continue;
        const bgfx::DynamicVertexBufferHandle vertexBuffer = GetVertexBuffer(slot, pool, layout);
        const bgfx::DynamicIndexBufferHandle indexBuffer =
            withIndex ? GetIndexBuffer(slot) : bgfx::DynamicIndexBufferHandle();
        // The claim is given back at once, and m_Slots lists only slots that made it into the
        // ring. A skipped slot makes the ring shorter, while the lists stay in step, as Initialize
        // pairs them by position.
        if (!bgfx::isValid(vertexBuffer) || (withIndex && !bgfx::isValid(indexBuffer)))
        {
            ReleaseBatchSlot(pool, slot, withIndex);
            continue;
        }
        m_Slots.push_back(slot);
        vertexBuffers.push_back(vertexBuffer);
        if (withIndex)
            indexBuffers.push_back(indexBuffer);
        drawStates.push_back(GetDrawStateId(slot, kind, vertexBuffer, indexBuffer, program, layout));
    }
    // With no buffer at all the batch stays uninitialised and refuses every request, where
    // BeginAddToBatch would otherwise index an empty ring.
    if (!vertexBuffers.empty())
        Initialize(vertexBuffers, c_BatchVertexCount, indexBuffers, withIndex ? c_BatchIndexCount : 0,
                   drawStates, layout.getStride(), primitive);
}

PooledRenderBatch::~PooledRenderBatch()
{
    // Must come before the release: a freed slot can be claimed by the next batch, which would
    // then map a buffer still in use here.
    Finish();
    for (size_t slot : m_Slots)
        ReleaseBatchSlot(m_Pool, slot, m_WithIndex);
}

LineRenderBatch::LineRenderBatch(int threadIndex)
    : PooledRenderBatch(threadIndex, true, VertexPool::Line, BatchKind::Line, LineVertex::ms_decl,
                        GetLineProgram(), true, c_Triangles)
{
}

void LineRenderBatch::SetRenderState(uint64_t state)
{
    SetBGFXState(state ? state : c_LineDefaultState, VertexPool::Line, LineVertex::ms_decl, 0, false, false);
}

AliasedLineRenderBatch::AliasedLineRenderBatch()
    : PooledRenderBatch(-1, false, VertexPool::AliasedLine, BatchKind::AliasedLine,
                        AliasedLineVertex::ms_decl, GetSolidColorProgram(), true, c_Lines)
{
}

void AliasedLineRenderBatch::SetRenderState(uint64_t state)
{
    // Flush does not look at the batch's primitive, so PtLines here is what makes the indices be
    // read in pairs.
    SetBGFXState(state, VertexPool::AliasedLine, AliasedLineVertex::ms_decl, bgfx::state::PtLines, false,
                 false);
}

TextureVertexRenderBatch::TextureVertexRenderBatch()
    : PooledRenderBatch(-1, false, VertexPool::Texture, BatchKind::TextureVertex, TextureVertex::ms_decl,
                        GetTextureMapProgram(), false, c_Triangles)
{
}

void TextureVertexRenderBatch::SetRenderState(uint64_t state)
{
    SetBGFXState(state, VertexPool::Texture, TextureVertex::ms_decl, 0, true, false);
}

MeshRenderBatch::MeshRenderBatch(int threadIndex)
    : PooledRenderBatch(threadIndex, true, VertexPool::Mesh, BatchKind::DisplayMesh, g_DisplayMeshVertexDecl,
                        GetDisplayMeshProgram(), true, c_Triangles)
{
}

void MeshRenderBatch::SetRenderState(bool writeAlpha, bool keepBuffers, bool noDepth)
{
    SetMeshState(writeAlpha, keepBuffers, noDepth);
}

// Shares pool and layout with MeshRenderBatch but needs its own BatchKind: draw states are cached
// by kind and slot, so with a common kind the first program used would stay in effect for both.
SolidColorDisplayMeshRenderBatch::SolidColorDisplayMeshRenderBatch()
    : PooledRenderBatch(-1, false, VertexPool::Mesh, BatchKind::SolidColorDisplayMesh,
                        g_DisplayMeshVertexDecl, GetDisplayMeshSolidColorProgram(), true, c_Triangles)
{
}

void SolidColorDisplayMeshRenderBatch::SetRenderState(bool writeAlpha, bool keepBuffers, bool noDepth)
{
    SetMeshState(writeAlpha, keepBuffers, noDepth);
}

SolidColorMeshRenderBatch::SolidColorMeshRenderBatch()
    : PooledRenderBatch(-1, false, VertexPool::SolidColor, BatchKind::SolidColorMesh,
                        SolidColorVertex::ms_decl, GetSolidColorMeshProgram(), false, c_Triangles)
{
}

void SolidColorMeshRenderBatch::SetRenderState(bool noDepth)
{
    // No depth write in either case: these faces can be hidden by earlier ones but do not hide
    // later ones through the depth test.
    SetBGFXState(noDepth ? bgfx::state::WriteRgb : bgfx::state::WriteRgb | bgfx::state::DepthTestLequal,
                 VertexPool::SolidColor, SolidColorVertex::ms_decl, 0, true, false);
}

SolidColorPointRenderBatch::SolidColorPointRenderBatch()
    : PooledRenderBatch(-1, false, VertexPool::SolidColor, BatchKind::SolidColorPoint,
                        SolidColorVertex::ms_decl, GetSolidColorProgram(), false, c_Points)
{
}

void SolidColorPointRenderBatch::SetRenderState()
{
    SetBGFXState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::WriteZ |
                     bgfx::state::DepthTestLequal,
                 VertexPool::SolidColor, SolidColorVertex::ms_decl, bgfx::state::PtPoints, true, false);
}

void SetHiddenLineWireframeQuery(HiddenLineWireframeQuery query)
{
    s_HiddenLineWireframe = query;
}
