/*
 * Turns a text layout into one textured quad per glyph, for a render batch, for kept quads or for
 * a plane in space. The screen routes share one walk: the block is placed in device pixels, each
 * glyph's corners are rounded to whole pixels, and the quad goes back to logical pixels for the
 * vertex maker. The shorter overloads only fill in the user-interface font or the front depth. The
 * batch and the current atlas handle belong together and must be passed on as a pair, because a
 * change of atlas flushes the batch. Quads of the last atlas are left for the caller to flush.
 */
#include "render/TextDrawing.h"

#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"
#include "render/FontTexture.h"
#include "render/FrameState.h"
#include "render/KeptTextureQuads.h"
#include "render/RenderBatch.h"
#include "render/TextLayout.h"
#include "render/TextGlyphs.h"
#include "render/TextSettings.h"
#include "render/TextureRect.h"
#include "views/View.h"

#include <cmath>

namespace
{
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Nearest(double value)
{
    return int(std::nearbyint(value));
}

// Makes the glyph's atlas the bound texture, drawing what the batch holds for the previous one first.
void BindAtlas(const GlyphTextureCacheEntry& glyph, RenderBatch& batch, bgfx::TextureHandle& current)
{
    if (glyph.atlas.idx == current.idx)
        return;
    // The quads already in the batch sample the previous atlas, so they must be drawn before stage
    // 0 changes. With an invalid handle there is no previous atlas and nothing to flush.
    if (bgfx::isValid(current))
        batch.Flush(0, false);
    if (bgfx::RendererContextI* context = bgfx::GetRendererContext())
        context->setTexture(0, glyph.atlas, bgfx::c_SamplerFromTexture);
    current = glyph.atlas;
}

// Moves all four sides outwards: by = 1 turns a span of 10 to 20 into 9 to 21, adding 2 to the
// width.
QorRect Inflated(const QorRect& rect, int by)
{
    return QorRect(rect.left - by, rect.top - by, rect.right + by, rect.bottom + by);
}

// Calls take(glyph entry, vertices) with the six vertices of each glyph quad of the layout placed in the
// rectangle, skipping quads wholly off the screen.
template <typename Take>
void ForEachScreenGlyphQuad(FontTexture* texture, const TextLayout& layout, const QorRect& rect, int inflation,
                            RenderTextHoriz_t horiz, float depth, const View& view, uint32_t colour, Take take)
{
    const double d = GetTextSettings().devicePixelRatio;
    double x = 0, y = 0;
    PlaceTextBlock(layout, rect, horiz, x, y);
    const uint32_t vertexColour = SwapRedBlue(colour);
    ForEachAtlasGlyph(texture, layout,
                      [&](const GlyphTextureCacheEntry& glyph, const QPointF& position)
                      {
                          int left = 0, top = 0, right = 0, bottom = 0;
                          GetGlyphTarget(x, y, position, glyph, left, top, right, bottom);
                          // The quad and its texels grow by the same amount, which keeps one texel
                          // to one device pixel.
                          const QorRect quad = Inflated(QorRect(left, top, right, bottom), inflation);
                          TextureVertex vertices[6];
                          // Dividing by d turns whole device pixels into logical ones: at d = 1.5
                          // a left edge of 15 becomes 10. On a false result the glyph is passed
                          // over.
                          if (MakeTextureBitBltVertices(Inflated(glyph.texels, inflation), float(quad.left / d),
                                                        float(quad.top / d), float(quad.right / d),
                                                        float(quad.bottom / d), depth, glyph.atlasInfo, view,
                                                        vertexColour, vertices))
                              take(glyph, vertices);
                          // True would end the walk, so a glyph passed over must give false as
                          // well.
                          return false;
                      });
}
} // namespace

void GetGlyphTarget(double x, double y, const QPointF& position, const GlyphTextureCacheEntry& glyph, int& left,
                    int& top, int& right, int& bottom)
{
    // The pen position is rounded, not each glyph's corner: when the block's centre falls on a half pixel,
    // corners rounded one by one (halves to even) put the glyphs of one line on different baselines.
    left = Nearest(x + position.x()) + int(std::floor(glyph.rect.x()));
    // The glyph's own offset is floored, not rounded: a pen at 10.4 with an offset of -0.3 gives
    // 10 - 1 = 9.
    top = Nearest(y + position.y()) + int(std::floor(glyph.rect.y()));
    // The size comes from the atlas texels and not from glyph.rect, so the glyph is drawn
    // unscaled.
    right = left + glyph.texels.Width();
    bottom = top + glyph.texels.Height();
}

void PlaceTextBlock(const TextLayout& layout, const QorRect& rect, RenderTextHoriz_t horiz, double& x, double& y)
{
    const double d = GetTextSettings().devicePixelRatio;
    const QRectF block = layout.boundingRect();
    // The edges are rounded before the block is placed. At d = 1.5, a rectangle from 10 to 31
    // becomes 15 to 46, as 46.5 goes to the even side.
    const int l = Nearest(d * rect.left), r = Nearest(d * rect.right);
    const int t = Nearest(d * rect.top), b = Nearest(d * rect.bottom);
    // For a block 20 wide in 15 to 46, left gives 15, centre 20.5 and right 26. The half pixel is
    // kept here, as GetGlyphTarget does the rounding. A block wider than the rectangle is not
    // clipped; when centred it overhangs both sides equally.
    x = horiz == RenderTextHoriz_Centre ? l + (r - l - block.width()) * 0.5 : horiz == RenderTextHoriz_Right ? r - block.width() : l;
    y = t + ((b - t) - block.height()) * 0.5;
}

void RenderText(FontTexture* texture, const TextLayout& layout, const QorRect& rect, int inflation,
                RenderTextHoriz_t horiz, float depth, const View& view, uint32_t colour, RenderBatch& batch,
                bgfx::TextureHandle& current)
{
    ForEachScreenGlyphQuad(texture, layout, rect, inflation, horiz, depth, view, colour,
                           [&](const GlyphTextureCacheEntry& glyph, const TextureVertex vertices[6])
                           {
                               // The atlas is bound before the quad is appended; the other way
                               // round, the flush would draw this quad with the previous atlas.
                               BindAtlas(glyph, batch, current);
                               AppendTextureVertices(vertices, batch);
                           });
}

void RenderText(FontTexture* texture, const TextLayout& layout, const QorRect& rect, int inflation,
                RenderTextHoriz_t horiz, const View& view, uint32_t colour, RenderBatch& batch,
                bgfx::TextureHandle& current)
{
    RenderText(texture, layout, rect, inflation, horiz, g_ZBufferFront, view, colour, batch, current);
}

void RenderText(const TextLayout& layout, const QorRect& rect, int inflation, RenderTextHoriz_t horiz, float depth,
                const View& view, uint32_t colour, RenderBatch& batch, bgfx::TextureHandle& current)
{
    RenderText(GetUIFontTexture(), layout, rect, inflation, horiz, depth, view, colour, batch, current);
}

void RenderText(const TextLayout& layout, const QorRect& rect, int inflation, RenderTextHoriz_t horiz,
                const View& view, uint32_t colour, RenderBatch& batch, bgfx::TextureHandle& current)
{
    RenderText(GetUIFontTexture(), layout, rect, inflation, horiz, g_ZBufferFront, view, colour, batch, current);
}

void AddTextQuads(FontTexture* texture, const TextLayout& layout, const QorRect& rect, int inflation,
                  RenderTextHoriz_t horiz, float depth, const View& view, uint32_t colour, KeptTextureQuads& quads)
{
    // Each quad is handed over with its atlas handle, so nothing is bound or flushed here.
    ForEachScreenGlyphQuad(texture, layout, rect, inflation, horiz, depth, view, colour,
                           [&](const GlyphTextureCacheEntry& glyph, const TextureVertex vertices[6])
                           { quads.Add(glyph.atlas, vertices); });
}

void RenderText3D(FontTexture* texture, const TextLayout& layout, const BaseParamPlane<double>& plane, double,
                  double, double scale, int inflation, const View&, uint32_t colour, RenderBatch& batch,
                  bgfx::TextureHandle& current, const BaseMatrix<double>* transform)
{
    // Plane units per device pixel: a scale of 0.5 at a ratio of 2 gives 0.25, so a glyph from
    // pixel 8 to 16 spans 2 to 4 on the plane.
    const double unit = scale / GetTextSettings().devicePixelRatio;
    const uint32_t vertexColour = SwapRedBlue(colour);
    ForEachAtlasGlyph(texture, layout,
                      [&](const GlyphTextureCacheEntry& glyph, const QPointF& position)
                      {
                          BindAtlas(glyph, batch, current);
                          int left = 0, top = 0, right = 0, bottom = 0;
                          // The layout's origin stays at (0, 0), and glyphs are still rounded to
                          // whole device pixels before they are scaled, as on the screen.
                          GetGlyphTarget(0, 0, position, glyph, left, top, right, bottom);
                          const QorRect quad = Inflated(QorRect(left, top, right, bottom), inflation);
                          DrawTextureRect(plane, quad.left * unit, quad.top * unit, quad.right * unit,
                                          quad.bottom * unit, Inflated(glyph.texels, inflation), vertexColour,
                                          glyph.atlasInfo, batch, transform);
                          return false;
                      });
}
