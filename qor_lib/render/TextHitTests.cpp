#include "render/TextHitTests.h"

#include "render/TextGlyphs.h"
#include "render/TextSettings.h"
#include "runtime/PolylineAlgorithms.h"
#include "views/View.h"

#include <algorithm>

namespace
{
using P2 = BasePoint2D<double>;

bool Inside(const P2& p, const P2& p0, const P2& p1)
{
    return p0.x <= p.x && p.x <= p1.x && p0.y <= p.y && p.y <= p1.y;
}

// Whether segments ab and cd cross or touch.
bool SegmentsMeet(const P2& a, const P2& b, const P2& c, const P2& d)
{
    const double d1 = GetTriangleArea(c, d, a), d2 = GetTriangleArea(c, d, b);
    const double d3 = GetTriangleArea(a, b, c), d4 = GetTriangleArea(a, b, d);
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

bool InsideConvex(const P2& p, const P2 quad[4])
{
    bool positive = false, negative = false;
    for (int i = 0; i < 4; ++i)
    {
        const double area = GetTriangleArea(quad[i], quad[(i + 1) % 4], p);
        positive |= area > 0;
        negative |= area < 0;
    }
    return !(positive && negative);
}

// Whether the projected (convex) glyph box and the window rectangle share a point.
bool QuadMeetsWindow(const P2 quad[4], const P2& p0, const P2& p1)
{
    const P2 window[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
    for (int i = 0; i < 4; ++i)
        if (Inside(quad[i], p0, p1) || InsideConvex(window[i], quad))
            return true;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (SegmentsMeet(quad[i], quad[(i + 1) % 4], window[k], window[(k + 1) % 4]))
                return true;
    return false;
}
} // namespace

bool WindowHitTestText(FontTexture* texture, const TextLayout& layout, const QorRect& rect, RenderTextHoriz_t horiz,
                       const View&, const P2& p0, const P2& p1, bool crossing)
{
    const double d = GetTextSettings().devicePixelRatio;
    double x = 0, y = 0;
    PlaceTextBlock(layout, rect, horiz, x, y);
    if (!crossing)
    {
        const QRectF block = layout.boundingRect();
        return p0.x <= x / d && p0.y <= y / d && p1.x >= (x + block.width()) / d && p1.y >= (y + block.height()) / d;
    }
    return ForEachAtlasGlyph(texture, layout,
                             [&](const GlyphTextureCacheEntry& glyph, const QPointF& position)
                             {
                                 int left = 0, top = 0, right = 0, bottom = 0;
                                 GetGlyphTarget(x, y, position, glyph, left, top, right, bottom);
                                 return !(left / d > p1.x || right / d < p0.x || top / d > p1.y || bottom / d < p0.y);
                             });
}

bool WindowHitTestText3D(FontTexture* texture, TextRender_t kind, const TextLayout& layout,
                         const BaseParamPlane<double>& plane, double, double, double scale, const View& view,
                         const P2& p0, const P2& p1, bool crossing)
{
    const double s = scale / GetTextSettings().devicePixelRatio;
    bool tested = false, outside = false;
    // The glyph box's corners in layout device pixels; true ends the walk.
    const auto test = [&](const P2 box[4])
    {
        P2 screen[4];
        for (int i = 0; i < 4; ++i)
            if (!view.ProjectPointToScreenCheckPerspective(plane.Evaluate(box[i].x * s, box[i].y * s, 0), screen[i]) ||
                (!crossing && !Inside(screen[i], p0, p1)))
            {
                outside = true;
                return !crossing;
            }
        tested = true;
        return crossing && QuadMeetsWindow(screen, p0, p1);
    };
    const bool hit =
        kind == TextRender_Geometry
            ? ForEachGeometryGlyph(texture, layout,
                                   [&](const GlyphMeshGeometryCacheEntry& entry, const QPointF& position)
                                   {
                                       if (entry.meshes.empty() || !entry.bounds.valid)
                                           return false;
                                       const double x0 = position.x() + entry.bounds.min.x;
                                       const double x1 = position.x() + entry.bounds.max.x;
                                       const double y0 = position.y() + entry.bounds.min.y;
                                       const double y1 = position.y() + entry.bounds.max.y;
                                       const P2 box[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                                       return test(box);
                                   })
            : ForEachAtlasGlyph(texture, layout,
                                [&](const GlyphTextureCacheEntry& glyph, const QPointF& position)
                                {
                                    int left = 0, top = 0, right = 0, bottom = 0;
                                    GetGlyphTarget(0, 0, position, glyph, left, top, right, bottom);
                                    const P2 box[4] = {{double(left), double(top)},
                                                       {double(right), double(top)},
                                                       {double(right), double(bottom)},
                                                       {double(left), double(bottom)}};
                                    return test(box);
                                });
    return crossing ? hit : tested && !outside;
}
