#pragma once

// Texts composited into single-channel images of their own, packed into one atlas, so that a text drawn
// frame after frame (a label) is one quad instead of one quad a glyph: a software rasteriser spends most of
// a frame of many labels setting triangles up.  An image holds the coverage of the layout's glyphs where
// RenderText puts them, the coverage of glyphs that overlap combined as blending opaque text combines it
// (1 − (1 − a)(1 − b)); the text program draws it in any colour and opacity.  Images are kept until the atlas is full or a font texture goes,
// and then packed anew.  Main thread only, with a running renderer.

#include "platform/renderer/Handles.h"
#include "render/ImageAtlas.h"
#include "render/TextDrawing.h"
#include "render/VertexTypes.h"
#include "runtime/QorRect.h"

#include <cstdint>
#include <memory>

class FontTexture;
class TextLayout;
class View;

// The quad of the layout's image placed in the rectangle as RenderText places the layout (without
// inflation), the image made and packed on first request; Empty when the text has no glyph to show.
AtlasQuad MakeTextImageQuad(FontTexture* texture, const std::shared_ptr<TextLayout>& layout, const QorRect& rect,
                                RenderTextHoriz_t horiz, float depth, const View& view, uint32_t colour,
                                TextureVertex vertices[6]);
// The atlas the quads sample; invalid before the first image.
bgfx::TextureHandle GetTextImageAtlas();
// Changes whenever images are forgotten: quads made before sample what is packed there no more.
uint64_t GetTextImageGeneration();
// Forgets every image, so that the atlas is packed anew.
void ClearTextImages();
// Renderer shutdown: the atlas goes with the images.
void ReleaseTextImages();
