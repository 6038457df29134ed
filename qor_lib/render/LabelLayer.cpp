/*
 * Keeps labels in an off-screen RGBA8 target and lays them over a frame as one quad. Prepare has
 * to succeed for the frame's size first; while the layer is stale, BeginDrawing then aims the
 * layers' view at the target for callbacks that blend with DrawingState, and DrawOver, run with
 * OverState, puts the result over the frame. The two blend states belong together: the first
 * leaves premultiplied colour, which the second expects. A list of the live layers lets ReleaseAll
 * drop their targets at renderer shutdown.
 */
#include "render/LabelLayer.h"

#include "platform/renderer/RenderState.h"
#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"
#include "render/RenderBatchKinds.h"
#include "render/RendererSetup.h"
#include "render/TextureRect.h"
#include "views/View.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace bgfx::state;

// Packs four factors into four bits each, colour source lowest, so a factor above 15 would spill
// into its neighbour.
constexpr uint64_t Blend(uint64_t colourSource, uint64_t colourDestination, uint64_t alphaSource,
                         uint64_t alphaDestination)
{
    return (colourSource | colourDestination << 4 | alphaSource << 8 | alphaDestination << 12) << BlendShift;
}

// Every live layer, for the renderer's shutdown.  Never destroyed: layers that are statics may go after it.
std::vector<LabelLayer*>& AllLayers()
{
    static auto* all = new std::vector<LabelLayer*>;
    return *all;
}
} // namespace

LabelLayer::LabelLayer()
{
    AllLayers().push_back(this);
}

LabelLayer::~LabelLayer()
{
    Release();
    // A pointer left in the list would make ReleaseAll call into a destroyed layer.
    std::vector<LabelLayer*>& all = AllLayers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool LabelLayer::Prepare(uint16_t w, uint16_t h)
{
    if (bgfx::isValid(m_Target) && w == m_Width && h == m_Height)
        return true;
    // Release also marks the layer stale, so a new target is drawn before it is shown. With a zero
    // size the old target is gone too.
    Release();
    if (w == 0 || h == 0)
        return false;
    // Sampled texel for pixel: the layer is laid over the frame it was drawn for.
    m_Texture = bgfx::createTexture2D(w, h, bgfx::TextureFormat::RGBA8,
                                      bgfx::c_TextureRenderTarget | bgfx::c_SamplerPoint | bgfx::c_SamplerClampU |
                                          bgfx::c_SamplerClampV);
    if (!bgfx::isValid(m_Texture))
        return false;
    // The last argument gives the texture to the frame buffer, which is why Release destroys only
    // the latter; when creation fails, the texture still has to be destroyed here.
    m_Target = bgfx::createFrameBuffer(1, &m_Texture, true);
    if (!bgfx::isValid(m_Target))
    {
        bgfx::destroyTexture(m_Texture);
        m_Texture = bgfx::TextureHandle();
        return false;
    }
    m_Width = w;
    m_Height = h;
    return true;
}

void LabelLayer::BeginDrawing()
{
    const bgfx::ViewId id = GetLayerViewId();
    bgfx::setViewFrameBuffer(id, m_Target);
    bgfx::setViewRect(id, 0, 0, m_Width, m_Height);
    bgfx::setViewClear(id, bgfx::c_ClearColor, 0x00000000);
    // Submission order has to hold, as the texts must blend over their tags; the touch makes the
    // clear happen even if nothing is drawn.
    bgfx::setViewMode(id, bgfx::ViewMode::Sequential);
    bgfx::touch(id);
    m_Stale = false;
}

uint64_t LabelLayer::DrawingState()
{
    // Over a cleared texel, white at alpha 0.5 leaves colour 0.5 and coverage 0.5; a second quad
    // at 0.5 raises the coverage to 0.5 + 0.5 × 0.5 = 0.75.
    return WriteRgb | WriteA | Blend(BlendSrcAlpha, BlendInvSrcAlpha, BlendOne, BlendInvSrcAlpha);
}

uint64_t LabelLayer::OverState()
{
    // The colour already carries its alpha, so its factor is one. White at 0.5 over a frame value
    // of 0.2 gives 0.5 + 0.2 × 0.5 = 0.6, as direct blending would. The frame's alpha is not
    // written.
    return WriteRgb | Blend(BlendOne, BlendInvSrcAlpha, BlendOne, BlendInvSrcAlpha);
}

void LabelLayer::DrawOver(const float box[4]) const
{
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (!context || !bgfx::isValid(m_Texture))
        return;
    // The target's first row is its bottom one, as clip space's y runs.
    const auto vertex = [&](float x, float y)
    { return TextureVertex{x, y, g_ZBufferFront, 0xFF000000, (x + 1) / 2, (y + 1) / 2}; };
    // The caller widens the box by a pixel, which can push it past the clip space; cutting it back
    // keeps the texture coordinates, (x + 1) / 2, within 0 … 1.
    const float x0 = std::max(box[0], -1.0f), y0 = std::max(box[1], -1.0f);
    const float x1 = std::min(box[2], 1.0f), y1 = std::min(box[3], 1.0f);
    if (x0 >= x1 || y0 >= y1)
        return;
    const TextureVertex vertices[6] = {vertex(x0, y1), vertex(x0, y0), vertex(x1, y1),
                                       vertex(x1, y1), vertex(x0, y0), vertex(x1, y0)};
    context->setTexture(0, m_Texture, bgfx::c_SamplerFromTexture);
    TextureVertexRenderBatch batch;
    AppendTextureVertices(vertices, batch);
}

void LabelLayer::Release()
{
    if (bgfx::isValid(m_Target))
        bgfx::destroyFrameBuffer(m_Target);
    m_Target = bgfx::FrameBufferHandle();
    m_Texture = bgfx::TextureHandle();
    m_Width = m_Height = 0;
    m_Stale = true;
}

void LabelLayer::ReleaseAll()
{
    for (LabelLayer* layer : AllLayers())
        layer->Release();
}
