#pragma once

// What the frame draws of an annotation (dimensions, leaders and texts): the annotations implement these
// operations, the frame decides which annotations draw in which pass, colour and mode.  Line and fill
// colours arrive as 0xAABBGGRR, text colours as 0xAARRGGBB; xform is the frame's normalising transform or
// null.  The text operations share one atlas handle across a pass, so consecutive annotations of one font
// keep its atlas bound.  Main thread only, inside a frame.

#include "platform/renderer/Handles.h"
#include "runtime/Buffer.h"
#include "runtime/Matrix.h"
#include "runtime/Point.h"

#include <cstdint>
#include <vector>

class FontTexture;
class GeomObjectBase;
class RenderBatch;
class SolidColorDisplayMeshRenderBatch;
class SolidColorMeshRenderBatch;
class View;
struct LineDrawData;

enum AnnotationTextMode : int
{
    AnnotationText_Normal = 0,
    // The selection halo: the glyphs are inflated.
    AnnotationText_Halo = 2,
};

class AnnotationRendering
{
public:
    virtual ~AnnotationRendering() = default;
    // Null until the annotation's text was prepared.
    virtual FontTexture* GetFontTexture() const = 0;
    // Queues the lines into the running curve pass; plain and selected drawing pass true, the halo false.
    virtual void RenderLines(const View& view, uint32_t colour, bool flag, const BaseMatrix<double>* xform) = 0;
    virtual void RenderFills(SolidColorMeshRenderBatch& batch, const View& view, uint32_t colour,
                             const BaseMatrix<double>* xform) = 0;
    // Text shown as glyph geometry.
    virtual void RenderDisplayMeshFills(SolidColorDisplayMeshRenderBatch& batch, const View& view, uint32_t colour,
                                        const BaseMatrix<double>* xform) = 0;
    virtual void RenderText(const View& view, uint32_t colour, int mode, RenderBatch& batch,
                            bgfx::TextureHandle& fontTexture, const BaseMatrix<double>* xform) = 0;
    virtual void RenderText3D(const View& view, uint32_t colour, int mode, RenderBatch& batch,
                              bgfx::TextureHandle& fontTexture, const BaseMatrix<double>* xform) = 0;
    // The lines as one-pixel aliased lines into the batch, for the hit-test map; points and starts are the
    // caller's scratch polyline buffers.
    virtual void RenderAliasedLines(Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& starts, double width,
                                    uint32_t colour, const View& view, const LineDrawData& lineDrawData,
                                    RenderBatch& batch, const BaseMatrix<double>* xform) = 0;
};

// The annotation's drawing, or null when the object draws none.
AnnotationRendering* GetAnnotationRendering(GeomObjectBase* object);

// The static, then the dynamic, visible annotations ordered by font texture (a stable counting sort: the
// user-interface font first, then the cached fonts in key order; an annotation without a font counts with
// the user-interface font).  Valid until the next call.
const std::vector<GeomObjectBase*>& GetVisibleAnnotationsSortedByFont();
