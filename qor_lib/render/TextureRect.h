#pragma once

// Textured rectangles as two triangles of texture vertices appended to a render batch set up for the
// matching program: screen-aligned rectangles for the texture-bit-blit program (glyphs, sprites, labels),
// and rectangles on a plane in model space for the texture-map program (background images, 3D text).  Each
// adds six vertices, or nothing when the batch has no room.

#include "runtime/Matrix.h"
#include "runtime/ParamPlane.h"
#include "runtime/QorRect.h"
#include "render/VertexTypes.h"

#include <cstdint>

class RenderBatch;
class View;
struct TextureInfo;

// Screen pixels (y down), converted to clip space; z and colour are written as given; left > right (or
// top > bottom) mirrors the texels.  A rectangle wholly left of, above, right of or below the screen adds
// nothing; one partly off screen is added whole.
void TextureBitBlt(const QorRect& srcRect, float left, float top, float right, float bottom, float z,
                   const TextureInfo& textureInfo, const View& view, uint32_t color, RenderBatch& batch);
void TextureBitBlt(const QorRect& srcRect, const QorRect& destRect, float z, const TextureInfo& textureInfo,
                   const View& view, uint32_t color, RenderBatch& batch);

// The texture's whole image on the plane's rectangle (0, 0) to (width, height), its first row along the
// y = height edge, read unmirrored from the plane's z side; alpha goes into the colour word's top byte.
void DrawTextureRect(const BaseParamPlane<double>& plane, double width, double height, uint8_t alpha,
                     const TextureInfo& textureInfo, RenderBatch& batch, const BaseMatrix<double>* matrix);
// The texel rectangle s0..s1 by t0..t1 on the plane rectangle x0..x1 by y0..y1.
void DrawTextureRect(const BaseParamPlane<double>& plane, double x0, double y0, double x1, double y1, double s0,
                     double t0, double s1, double t1, uint32_t color, const TextureInfo& textureInfo,
                     RenderBatch& batch, const BaseMatrix<double>* matrix);
void DrawTextureRect(const BaseParamPlane<double>& plane, double x0, double y0, double x1, double y1,
                     const QorRect& srcRect, uint32_t color, const TextureInfo& textureInfo, RenderBatch& batch,
                     const BaseMatrix<double>* matrix);

// The six vertices each of the functions above appends; false (nothing written) for a rejected blit.
bool MakeTextureBitBltVertices(const QorRect& srcRect, float left, float top, float right, float bottom,
                               float z, const TextureInfo& textureInfo, const View& view, uint32_t color,
                               TextureVertex out[6]);
// Appends six made vertices, or nothing when the batch has no room.
void AppendTextureVertices(const TextureVertex vertices[6], RenderBatch& batch);
void MakeTextureRectVertices(const BaseParamPlane<double>& plane, double width, double height, uint8_t alpha,
                             const TextureInfo& textureInfo, const BaseMatrix<double>* matrix, TextureVertex out[6]);
void MakeTextureRectVertices(const BaseParamPlane<double>& plane, double x0, double y0, double x1, double y1,
                             double s0, double t0, double s1, double t1, uint32_t color,
                             const TextureInfo& textureInfo, const BaseMatrix<double>* matrix, TextureVertex out[6]);
