#include "render/AliasedLineDrawing.h"

#include "objects/CurveLinearize.h"
#include "render/LineProjection.h"
#include "render/RenderBatch.h"
#include "render/VertexTypes.h"
#include "views/View.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
using P3 = BasePoint3D<double>;

AliasedLineVertex MakeVertex(const P3& p, uint32_t colour, const View& view)
{
    return {float(p.x * view.TwoOverWidth), float(p.y * view.TwoOverHeight), float(p.z), colour};
}

// Every polyline of the buffers. A lone two-point segment in a parallel view is
// drawn from its leftmost (then lowest) end, so that it lights the same pixels
// whichever way it runs.
void DrawAliasedPolylines(Buffer<P3>& points, const Buffer<uint64_t>& starts, uint32_t colour, const View& view,
                          RenderBatch& batch)
{
    if (starts.size() == 1 && points.size() - starts[0] == 2 && !view.Perspective)
    {
        P3& a = points[starts[0]];
        P3& b = points[starts[0] + 1];
        if (b.x < a.x || (b.x == a.x && b.y < a.y))
            std::swap(a, b);
    }
    for (uint64_t k = 0; k < starts.size(); ++k)
    {
        const uint64_t begin = starts[k];
        const uint64_t end = k + 1 < starts.size() ? starts[k + 1] : points.size();
        if (end > begin && end <= points.size())
            DrawAliasedPolyline(end - begin, points.data() + begin, colour, view, batch);
    }
}
} // namespace

void DrawAliasedPolyline(uint64_t count, const P3* points, uint32_t colour, const View& view, RenderBatch& batch)
{
    if (count < 2)
        return;
    P3 stub[2];
    if (count == 2 && !view.Perspective && std::abs(points[0].x - points[1].x) < 0.01 &&
        std::abs(points[0].y - points[1].y) < 0.01)
    {
        const P3 m = (points[0] + points[1]) * 0.5;
        stub[0] = {m.x - 0.5, m.y, m.z};
        stub[1] = {m.x + 0.5, m.y, m.z};
        points = stub;
    }
    for (uint64_t start = 0; start < count - 1; start += c_MaxBatchAliasedPolylineVertices - 1)
    {
        const uint64_t n = std::min(c_MaxBatchAliasedPolylineVertices, count - start);
        void* room = nullptr;
        uint16_t* indices = nullptr;
        uint16_t base = 0;
        if (!batch.BeginAddToBatch(n, 2 * n - 2, room, &indices, &base))
            continue;
        auto* vertices = static_cast<AliasedLineVertex*>(room);
        for (uint64_t j = 0; j < n; ++j)
            vertices[j] = MakeVertex(points[start + j], colour, view);
        for (uint64_t j = 0; j + 1 < n; ++j)
        {
            indices[2 * j] = uint16_t(base + j);
            indices[2 * j + 1] = uint16_t(base + j + 1);
        }
        batch.EndAddToBatch(n, 2 * n - 2);
    }
}

void DrawAliasedCurveSegment(const CurveSegment& segment, Buffer<P3>& points, Buffer<uint64_t>& starts,
                             double tolerance, uint32_t colour, const View& view, const LineDrawData& lineDrawData,
                             RenderBatch& batch, const BaseMatrix<double>* transform)
{
    points.clear();
    starts.clear();
    LinearizeCurveSegment(segment, points, starts, tolerance, view, lineDrawData.ToMatrix(), nullptr, transform);
    DrawAliasedPolylines(points, starts, colour, view, batch);
}

void DrawAliasedBezier(const RationalBezier& piece, Buffer<P3>& points, Buffer<uint64_t>& starts, double tolerance,
                       uint32_t colour, const View& view, const LineDrawData& lineDrawData, RenderBatch& batch,
                       const BaseMatrix<double>* transform)
{
    points.clear();
    starts.clear();
    bool startInside = false, endInside = false;
    LinearizeClipped(piece, view, lineDrawData.ToMatrix(), tolerance, points, starts, true, startInside, endInside,
                     nullptr, transform);
    DrawAliasedPolylines(points, starts, colour, view, batch);
}

void DrawAliasedLines(const BaseLine3D<double>* lines, uint64_t count, Buffer<P3>& points, Buffer<uint64_t>& starts,
                      double tolerance, uint32_t colour, const View& view, const LineDrawData& lineDrawData,
                      RenderBatch& batch, const BaseMatrix<double>* transform)
{
    for (uint64_t i = 0; i < count; ++i)
    {
        BasePoint4D<double> ends[2] = {{lines[i].start.x, lines[i].start.y, lines[i].start.z, 1},
                                       {lines[i].end.x, lines[i].end.y, lines[i].end.z, 1}};
        const RationalBezier piece(ends, 2);
        DrawAliasedBezier(piece, points, starts, tolerance, colour, view, lineDrawData, batch, transform);
    }
}

void DrawInfiniteAliasedLine(const BaseLine3D<double>& line, uint32_t colour, const View& view, RenderBatch& batch,
                             const BaseMatrix<double>* transform)
{
    const BaseLine3D<double> moved =
        transform ? BaseLine3D<double>{transform->TransformNoW(line.start), transform->TransformNoW(line.end)} : line;
    BaseLine3D<float> projected;
    uint64_t survived = 0;
    ProjectInfiniteLinesToPixelClipSpaceBackPlane(view, 1, &moved, &projected, survived);
    if (survived == 0)
        return;
    void* room = nullptr;
    uint16_t* indices = nullptr;
    uint16_t base = 0;
    if (!batch.BeginAddToBatch(2, 2, room, &indices, &base))
        return;
    auto* vertices = static_cast<AliasedLineVertex*>(room);
    vertices[0] = MakeVertex({projected.start.x, projected.start.y, projected.start.z}, colour, view);
    vertices[1] = MakeVertex({projected.end.x, projected.end.y, projected.end.z}, colour, view);
    indices[0] = base;
    indices[1] = uint16_t(base + 1);
    batch.EndAddToBatch(2, 2);
}

void DrawSolidColorPointPrimitive(const P3& point, uint32_t colour, RenderBatch& batch)
{
    void* room = nullptr;
    if (!batch.BeginAddToBatch(1, 0, room))
        return;
    *static_cast<SolidColorVertex*>(room) = {float(point.x), float(point.y), float(point.z), colour};
    batch.EndAddToBatch(1, 0);
}

void DrawSolidColorPointPrimitive(const P3& point, const BaseMatrix<double>& transform, uint32_t colour,
                                  RenderBatch& batch)
{
    const BasePoint4D<double> p = transform.Transform(point);
    const double inverse = p.w != 0 ? 1 / p.w : 0;
    DrawSolidColorPointPrimitive({p.x * inverse, p.y * inverse, p.z * inverse}, colour, batch);
}
