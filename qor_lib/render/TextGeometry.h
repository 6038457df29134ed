#pragma once

// Text shown as glyph geometry: each glyph's filled outline drawn as display meshes on the text plane, its
// outline polylines queued as lines, and model-space records of the glyphs for the drawing export.  The
// plane maps layout positions (device pixels, y down the lines) scaled by scale / device pixel ratio; a
// glyph's placement takes its geometry (font pixels) onto the plane at its position, then through the
// optional transform.  Glyphs without geometry are skipped.  Main thread only.

#include "render/GlyphGeometry.h"
#include "runtime/Buffer.h"
#include "runtime/Matrix.h"
#include "runtime/ParamPlane.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <list>
#include <vector>

class FontTexture;
class RenderBatch;
class TextLayout;
class View;

// One glyph occurrence for the drawing export.
struct TextGeometryGlyph
{
    // Glyph geometry to model space.
    BaseMatrix<double> placement;
    // Glyph geometry to page points; identity for model text.
    BaseMatrix<double> pageTransform;
    const GlyphMeshGeometryCacheEntry* entry = nullptr;
    const BoundingBox* bounds = nullptr;
    const std::vector<BasePoint3D<double>>* outlinePoints = nullptr;
    bool pageText = false;
    const std::vector<CRefPtr<Curve>>* contours = nullptr;
    const std::list<CurveObjectRegion>* regions = nullptr;
};

// What the drawing export tells text laid flat on its page: the page points of screen pixels (72 points to
// the 96-pixel inch).  The export implements it.
class TextPageExport
{
public:
    virtual ~TextPageExport() = default;
    virtual double PixelsToPoints(double pixels) const = 0;
};

// What the drawing export gives glyph outlines made into page polylines: its view (perspective flag and
// screen size) and its transform of the view's screen to the page.
struct GlyphContourExport
{
    const View* view = nullptr;
    BaseMatrix<double> transform;
};

// width and height are the text box's and are not needed to place glyphs.
void RenderTextGeometry(FontTexture* texture, const TextLayout& layout, const BaseParamPlane<double>& plane,
                        double width, double height, double scale, const View& view, uint32_t colour,
                        RenderBatch& batch, const BaseMatrix<double>* transform);
// Each glyph takes the next of its transform slots for the frame; at a glyph whose slots are used up the
// rest of the text is not queued.
void QueueTextGeometryOutlines(FontTexture* texture, const TextLayout& layout, const BaseParamPlane<double>& plane,
                               double width, double height, double scale, const View& view, uint32_t colour,
                               float lineWidth, const BaseMatrix<double>* transform);
// Appends the model-space record of every glyph that has geometry.
void ExtractTextGeometry(FontTexture* texture, const TextLayout& layout, const BaseParamPlane<double>& plane,
                         double width, double height, double scale, const View& view,
                         std::vector<TextGeometryGlyph>& glyphs);

// Appends the page record of every glyph that has geometry, for screen-aligned text in the rectangle (page
// points, y up): the glyphs lie flat at their layout places scaled to page points.
void ExtractTextGeometry(FontTexture* texture, const TextLayout& layout, const QRectF& rect, const View& view,
                         const TextPageExport& page, std::vector<TextGeometryGlyph>& glyphs);
// Contour `index` of the record as a page polyline (each Bezier span within 5 degrees and 0.1 page units),
// clipped to the view's screen rectangle in a perspective export; empty for a contour the record lacks.
void LinearizeGlyphContour(const TextGeometryGlyph& glyph, size_t index, const GlyphContourExport& data,
                           Buffer<BasePoint3D<double>>& out);

// The frame's transform slots: clear every entry's count, count the glyphs of each text shown as geometry,
// then size the slots; before each pass that queues outlines the slots are reused from the first.
void CountGeometryGlyphs(FontTexture* texture, const TextLayout& layout);
void ClearGlyphCounts(FontTexture& texture);
void AllocGlyphXForm(FontTexture& texture);
void ResetGeometryGlyphXForm(FontTexture& texture);
// The same over every font texture.
void PreInitGeometryGlyphXForm();
void InitGeometryGlyphXForm();
void ResetGeometryGlyphXForm();

// The placement of a glyph at its layout position: scaled by s, onto the plane, moved along the plane's
// axes by the position times s.
BaseMatrix<double> GetGeometryGlyphPlacement(const BaseParamPlane<double>& plane, double s, const QPointF& position);
