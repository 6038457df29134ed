#pragma once

// Text layouts drawn as textured glyph quads into a textured render batch: on the screen into a rectangle
// (the text program, screen pixels) and on a plane in model space (the 3D text program).  The caller's
// current atlas handle starts invalid for each batch; a glyph on another atlas flushes the batch and binds
// its atlas to stage 0, so text sorted by font switches textures rarely.  Colours are 0xAARRGGBB.  Glyphs
// that have no atlas entry are skipped.  Main thread only, inside a draw callback.

#include "platform/renderer/Handles.h"
#include "runtime/Matrix.h"
#include "runtime/ParamPlane.h"
#include "runtime/QorRect.h"

#include <QPointF>

#include <cstdint>

class FontTexture;
class KeptTextureQuads;
class RenderBatch;
class TextLayout;
class View;
struct GlyphTextureCacheEntry;

// Placement of the text block in its rectangle (it is always centred vertically).
enum RenderTextHoriz_t : int
{
    RenderTextHoriz_Left = 0,
    RenderTextHoriz_Centre = 1,
    RenderTextHoriz_Right = 2,
};

// The device-pixel quad of one glyph at its position in the layout, the layout's origin at (x, y).
void GetGlyphTarget(double x, double y, const QPointF& position, const GlyphTextureCacheEntry& glyph, int& left,
                    int& top, int& right, int& bottom);

// Where the layout's origin goes, in device pixels, for the rectangle (logical pixels) and placement: the
// block placed horizontally and centred vertically.
void PlaceTextBlock(const TextLayout& layout, const QorRect& rect, RenderTextHoriz_t horiz, double& x, double& y);

// rect in logical pixels; inflation (at most 2) grows every glyph quad and its texels in device pixels.
void RenderText(FontTexture* texture, const TextLayout& layout, const QorRect& rect, int inflation,
                RenderTextHoriz_t horiz, float depth, const View& view, uint32_t colour, RenderBatch& batch,
                bgfx::TextureHandle& current);
// At the front of the depth range.
void RenderText(FontTexture* texture, const TextLayout& layout, const QorRect& rect, int inflation,
                RenderTextHoriz_t horiz, const View& view, uint32_t colour, RenderBatch& batch,
                bgfx::TextureHandle& current);
// In the user-interface font.
void RenderText(const TextLayout& layout, const QorRect& rect, int inflation, RenderTextHoriz_t horiz, float depth,
                const View& view, uint32_t colour, RenderBatch& batch, bgfx::TextureHandle& current);
void RenderText(const TextLayout& layout, const QorRect& rect, int inflation, RenderTextHoriz_t horiz,
                const View& view, uint32_t colour, RenderBatch& batch, bgfx::TextureHandle& current);

// As RenderText, the glyph quads added to kept quads (grouped by atlas, drawn later) instead of a batch.
void AddTextQuads(FontTexture* texture, const TextLayout& layout, const QorRect& rect, int inflation,
                  RenderTextHoriz_t horiz, float depth, const View& view, uint32_t colour, KeptTextureQuads& quads);

// On the plane: x to the right, y down the lines, the origin at the text's top left; scale turns layout
// device pixels (divided by the device pixel ratio) into plane units.  width and height are the text box's
// and are not needed to place glyphs.  transform, when given, moves the quads afterwards.
void RenderText3D(FontTexture* texture, const TextLayout& layout, const BaseParamPlane<double>& plane, double width,
                  double height, double scale, int inflation, const View& view, uint32_t colour, RenderBatch& batch,
                  bgfx::TextureHandle& current, const BaseMatrix<double>* transform);
