#include "render/TextGeometry.h"

#include "render/DisplayMeshDrawing.h"
#include "render/QueuedDrawing.h"
#include "render/TextGlyphs.h"
#include "render/TextSettings.h"

namespace
{
double PlaneUnit(double scale)
{
    return scale / GetTextSettings().devicePixelRatio;
}

BaseMatrix<double> Placed(const BaseParamPlane<double>& plane, double s, const QPointF& position,
                          const BaseMatrix<double>* transform)
{
    BaseMatrix<double> placement = GetGeometryGlyphPlacement(plane, s, position);
    if (transform)
        BaseMatrix<double>::Multiply(placement, *transform, placement);
    return placement;
}
} // namespace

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
                             if (entry.nextTransform >= entry.transforms.size())
                                 return true;
                             BaseMatrix<double>& slot = entry.transforms[entry.nextTransform++];
                             slot = Placed(plane, s, position, transform);
                             const BasePoint3D<double>* points = entry.outlinePoints.data();
                             for (const uint64_t count : entry.outlineCounts)
                             {
                                 QueuePolyline(points, count, colour, lineWidth, &slot);
                                 points += count;
                             }
                             return false;
                         });
}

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
                             glyph.entry = &entry;
                             glyph.bounds = &entry.bounds;
                             glyph.outlinePoints = &entry.outlinePoints;
                             glyph.contours = &entry.contours;
                             glyph.regions = &entry.regions;
                             return false;
                         });
}

void CountGeometryGlyphs(FontTexture* texture, const TextLayout& layout)
{
    ForEachGeometryGlyph(texture, layout,
                         [](GlyphMeshGeometryCacheEntry& entry, const QPointF&)
                         {
                             ++entry.occurrences;
                             return false;
                         });
}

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
        entry->transforms.resize(entry->occurrences);
    }
}

void ResetGeometryGlyphXForm(FontTexture& texture)
{
    for (auto& [glyph, entry] : texture.geometries)
        entry->nextTransform = 0;
}

void PreInitGeometryGlyphXForm()
{
    ForEachFontTexture([](FontTexture& texture) { ClearGlyphCounts(texture); });
}

void InitGeometryGlyphXForm()
{
    ForEachFontTexture([](FontTexture& texture) { AllocGlyphXForm(texture); });
}

void ResetGeometryGlyphXForm()
{
    ForEachFontTexture([](FontTexture& texture) { ResetGeometryGlyphXForm(texture); });
}
