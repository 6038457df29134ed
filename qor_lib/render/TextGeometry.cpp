/*
 * Places glyph geometry from the font textures' cache on a text plane or a page, and draws it,
 * queues its outlines or records it for export. Queued outlines use matrix slots kept in the
 * shared cache entries, so a frame has a fixed order: PreInitGeometryGlyphXForm,
 * CountGeometryGlyphs for each text, InitGeometryGlyphXForm, then ResetGeometryGlyphXForm before
 * each pass that queues outlines. Filled glyphs and export records need no slots.
 * LinearizeGlyphContour later turns the contours of an export record into page polylines.
 */
#include "render/TextGeometry.h"

#include "kernel/LinearizeBezier.h"
#include "objects/CurveSegment.h"
#include "render/DisplayMeshDrawing.h"
#include "render/QueuedDrawing.h"
#include "render/TextGlyphs.h"
#include "render/TextSettings.h"
#include "views/ClippingHelper.h"
#include "views/View.h"

namespace
{
double PlaneUnit(double scale)
{
    return scale / GetTextSettings().devicePixelRatio;
}

// The plane placement comes first and the optional transform acts on its result. The product
// overwrites placement, which is also one of the operands.
BaseMatrix<double> Placed(const BaseParamPlane<double>& plane, double s, const QPointF& position,
                          const BaseMatrix<double>* transform)
{
    BaseMatrix<double> placement = GetGeometryGlyphPlacement(plane, s, position);
    if (transform)
        BaseMatrix<double>::Multiply(placement, *transform, placement);
    return placement;
}
} // namespace

// Points are row vectors here: rows 0 to 2 hold the scaled axes and row 3 the translation. With s
// = 0.5, position (10, 4), unit x and y axes and a plane origin of (1, 2, 0), row 3 is (6, 4, 0),
// and the glyph point (2, 2, 0) lands on (7, 5, 0).
BaseMatrix<double> GetGeometryGlyphPlacement(const BaseParamPlane<double>& plane, double s, const QPointF& position)
{
    const BasePoint3D<double> rows[3] = {plane.xaxis * s, plane.yaxis * s, plane.zaxis * s};
    const BasePoint3D<double> origin =
        plane.origin + plane.xaxis * (position.x() * s) + plane.yaxis * (position.y() * s);
    BaseMatrix<double> placement;
    for (int i = 0; i < 3; ++i)
    {
        placement.m[i][0] = rows[i].x;
        placement.m[i][1] = rows[i].y;
        placement.m[i][2] = rows[i].z;
    }
    placement.m[3][0] = origin.x;
    placement.m[3][1] = origin.y;
    placement.m[3][2] = origin.z;
    return placement;
}

void RenderTextGeometry(FontTexture* texture, const TextLayout& layout, const BaseParamPlane<double>& plane, double,
                        double, double scale, const View& view, uint32_t colour, RenderBatch& batch,
                        const BaseMatrix<double>* transform)
{
    const double s = PlaneUnit(scale);
    ForEachGeometryGlyph(texture, layout,
                         [&](const GlyphMeshGeometryCacheEntry& entry, const QPointF& position)
                         {
                             if (!entry.meshes.empty())
                             {
                                 // This matrix lives only for the one draw call, unlike the slots
                                 // used for queued outlines.
                                 const BaseMatrix<double> placement = Placed(plane, s, position, transform);
                                 DrawDisplayMeshes(&entry.meshes, view, true, colour, &placement, batch, nullptr);
                             }
                             return false;
                         });
}

void QueueTextGeometryOutlines(FontTexture* texture, const TextLayout& layout, const BaseParamPlane<double>& plane,
                               double, double, double scale, const View&, uint32_t colour, float lineWidth,
                               const BaseMatrix<double>* transform)
{
    const double s = PlaneUnit(scale);
    ForEachGeometryGlyph(texture, layout,
                         [&](GlyphMeshGeometryCacheEntry& entry, const QPointF& position)
                         {
                             // A glyph counted twice has two slots, so its third occurrence ends
                             // the walk for the whole text. A text that was never counted can stop
                             // at its first glyph.
                             if (entry.nextTransform >= entry.transforms.size())
                                 return true;
                             // A slot is taken even by a glyph without outlines, which matches
                             // CountGeometryGlyphs counting every glyph. The queue receives the
                             // slot's address, so the slots are sized beforehand: growing the
                             // vector here could move matrices already handed out.
                             BaseMatrix<double>& slot = entry.transforms[entry.nextTransform++];
                             slot = Placed(plane, s, position, transform);
                             // The outlines lie end to end in one array and the counts divide it:
                             // counts of 4 and 3 give polylines from points 0 to 3 and 4 to 6. The
                             // counts must not add up to more than the points held.
                             const BasePoint3D<double>* points = entry.outlinePoints.data();
                             for (const uint64_t count : entry.outlineCounts)
                             {
                                 QueuePolyline(points, count, colour, lineWidth, &slot);
                                 points += count;
                             }
                             return false;
                         });
}

// Adds to the list without clearing it. pageTransform and pageText keep their defaults, which mark
// the record as model text.
void ExtractTextGeometry(FontTexture* texture, const TextLayout& layout, const BaseParamPlane<double>& plane, double,
                         double, double scale, const View&, std::vector<TextGeometryGlyph>& glyphs)
{
    const double s = PlaneUnit(scale);
    ForEachGeometryGlyph(texture, layout,
                         [&](const GlyphMeshGeometryCacheEntry& entry, const QPointF& position)
                         {
                             if (entry.meshes.empty())
                                 return false;
                             TextGeometryGlyph& glyph = glyphs.emplace_back();
                             glyph.placement = GetGeometryGlyphPlacement(plane, s, position);
                             // The record borrows the cache entry and its parts, so it may be used
                             // only while that entry exists and is unchanged.
                             glyph.entry = &entry;
                             glyph.bounds = &entry.bounds;
                             glyph.outlinePoints = &entry.outlinePoints;
                             glyph.contours = &entry.contours;
                             glyph.regions = &entry.regions;
                             return false;
                         });
}

// The rectangle's x and y give the page point of the layout's origin; its width and height are not
// used. placement keeps its default, since pageTransform does all the work for page text.
void ExtractTextGeometry(FontTexture* texture, const TextLayout& layout, const QRectF& rect, const View&,
                         const TextPageExport& page, std::vector<TextGeometryGlyph>& glyphs)
{
    // Page points per device pixel: at 0.75 points a pixel and a ratio of 2, g is 0.375.
    const double g = page.PixelsToPoints(1) / GetTextSettings().devicePixelRatio;
    ForEachGeometryGlyph(texture, layout,
                         [&](const GlyphMeshGeometryCacheEntry& entry, const QPointF& position)
                         {
                             if (entry.meshes.empty())
                                 return false;
                             TextGeometryGlyph& glyph = glyphs.emplace_back();
                             // Page y points up: the glyph's y, down in font pixels, turns over.
                             glyph.pageTransform.m[0][0] = g;
                             glyph.pageTransform.m[1][1] = -g;
                             // Flattens the glyph onto the page by dropping its depth.
                             glyph.pageTransform.m[2][2] = 0;
                             // With g = 0.375, a rectangle origin of (100, 500) and a glyph at (8,
                             // 16), the translation is (103, 494).
                             glyph.pageTransform.m[3][0] = rect.x() + position.x() * g;
                             glyph.pageTransform.m[3][1] = rect.y() - position.y() * g;
                             glyph.entry = &entry;
                             glyph.bounds = &entry.bounds;
                             glyph.outlinePoints = &entry.outlinePoints;
                             glyph.pageText = true;
                             glyph.contours = &entry.contours;
                             glyph.regions = &entry.regions;
                             return false;
                         });
}

namespace
{
// Collects what survives the clipping, in order.
class PolylineCollector : public ClippingHelper
{
public:
    PolylineCollector(const std::vector<BasePlane<double>>* planes, Buffer<BasePoint3D<double>>& out)
        : ClippingHelper(planes), m_Out(out)
    {
    }
    // Called back by the clipping with points to keep. Successive calls append to the same buffer,
    // with no mark between them.
    bool AddPointsNoClipping(const BasePoint3D<double>* points, uint64_t count) override
    {
        for (uint64_t i = 0; i < count; ++i)
            m_Out.push_back(points[i]);
        return true;
    }

private:
    Buffer<BasePoint3D<double>>& m_Out;
};
} // namespace

void LinearizeGlyphContour(const TextGeometryGlyph& glyph, size_t index, const GlyphContourExport& data,
                           Buffer<BasePoint3D<double>>& out)
{
    // Cleared before the checks, so that each early return leaves an empty result and not the
    // previous contour.
    out.clear();
    if (!glyph.contours || index >= glyph.contours->size() || !data.view)
        return;
    const Curve& contour = *(*glyph.contours)[index];
    if (contour.GetSegmentCount() == 0)
        return;
    LinearizeScreenInfo screen;
    screen.view = data.view;
    // The transform is given along with the tolerance so that the error is judged in page units;
    // the points themselves come out in glyph coordinates and are transformed after the loop.
    screen.transform = &glyph.pageTransform;
    screen.tolerance = 0.1;
    bool first = true;
    for (size_t s = 0; s < contour.GetSegmentCount(); ++s)
    {
        const RationalBezier* pieces = nullptr;
        size_t count = 0;
        contour.GetSegment(s)->GetBeziers(pieces, count);
        for (size_t k = 0; k < count; ++k)
        {
            // The number is the cosine of 5 degrees. first is true for the opening piece of the
            // whole contour, not of each segment, so all the pieces run on into one polyline.
            Linearize(pieces[k], 0.99619469809174555, out, nullptr, first, &screen);
            first = false;
        }
    }
    for (BasePoint3D<double>& point : out)
        point = glyph.pageTransform.Transform(point).Dehomogenize();
    if (!data.view->Perspective)
        return;
    // In perspective the page holds only what the view's screen shows.
    const BasePoint3D<double> c0 = data.transform.TransformNoW({0, 0, 0});
    const BasePoint3D<double> c1 =
        data.transform.TransformNoW({double(data.view->ScreenWidth), double(data.view->ScreenHeight), 0});
    // Each plane is a point and a normal. The normals face into the rectangle when c1 has the
    // larger x and y: corners (0, 0) and (600, 400) keep x from 0 to 600 and y from 0 to 400.
    const std::vector<BasePlane<double>> planes = {
        {c0, {1, 0, 0}}, {c0, {0, 1, 0}}, {c1, {-1, 0, 0}}, {c1, {0, -1, 0}}};
    // The collector writes to out while the clipping reads its input, so the points are moved to a
    // buffer of their own first. The clear gives the moved-from buffer a known empty state.
    Buffer<BasePoint3D<double>> polyline = std::move(out);
    out.clear();
    PolylineCollector collector(&planes, out);
    collector.ClipPolyline(polyline.data(), polyline.size());
}

// Counts add up over texts, so this runs once for each text between clearing and sizing; a text
// counted twice merely gets spare slots. Glyphs drawn by another font are counted in that font's
// texture, which is why the frame steps visit every texture.
void CountGeometryGlyphs(FontTexture* texture, const TextLayout& layout)
{
    ForEachGeometryGlyph(texture, layout,
                         [](GlyphMeshGeometryCacheEntry& entry, const QPointF&)
                         {
                             ++entry.occurrences;
                             return false;
                         });
}

// Only the counts are cleared; the slots keep their old size until AllocGlyphXForm.
void ClearGlyphCounts(FontTexture& texture)
{
    for (auto& [glyph, entry] : texture.geometries)
        entry->occurrences = 0;
}

void AllocGlyphXForm(FontTexture& texture)
{
    for (auto& [glyph, entry] : texture.geometries)
    {
        entry->nextTransform = 0;
        // An entry that was not counted ends up with no slots. Resizing can move the matrices, so
        // slot addresses from before this call must no longer be in use.
        entry->transforms.resize(entry->occurrences);
    }
}

// Rewinds without resizing: a further pass over the same texts takes the same slots again and
// overwrites their matrices.
void ResetGeometryGlyphXForm(FontTexture& texture)
{
    for (auto& [glyph, entry] : texture.geometries)
        entry->nextTransform = 0;
}

void PreInitGeometryGlyphXForm()
{
    ForEachFontTexture([](FontTexture& texture) { ClearGlyphCounts(texture); });
}

// Runs after the last text is counted, since later counts get no slots. It also rewinds, so the
// first pass starts at slot 0.
void InitGeometryGlyphXForm()
{
    ForEachFontTexture([](FontTexture& texture) { AllocGlyphXForm(texture); });
}

void ResetGeometryGlyphXForm()
{
    ForEachFontTexture([](FontTexture& texture) { ResetGeometryGlyphXForm(texture); });
}
