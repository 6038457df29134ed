/*
 * Turns segments, polylines, curves and Bezier pieces into vertices and indices of a RenderBatch.
 * Straight world segments go through ProjectAndDraw, where the projection chosen by the caller
 * fills a per-thread array that DrawPixelClipSpaceLines passes on to the batch. World polylines,
 * curves and Beziers are linearized into the caller's points and starts buffers, and DrawRuns
 * hands every run to the pixel-space DrawPolyline. Both routes end in the same order of calls:
 * BeginAddToBatch reserves room for the largest result, a vertex builder writes into it, and
 * EndAddToBatch states how much was used.
 */
#include "render/LineDrawing.h"

#include "kernel/LinearizeDisplay.h"
#include "objects/CurveLinearize.h"
#include "render/LineProjection.h"
#include "render/RenderBatch.h"
#include "render/WideLineVertices.h"
#include "views/View.h"

#include <algorithm>
#include <vector>

namespace
{
// Lines projected per step.
constexpr uint64_t c_ProjectionChunk = 256;
// A projected chunk therefore fits one batch request, and the loop in DrawPixelClipSpaceLines runs
// at most once for each chunk.
static_assert(c_ProjectionChunk <= c_MaxBatchLines);

using ProjectChunk = void (*)(const View& view, const LineDrawData* lineDrawData, int backPlane,
                              uint64_t count, const BaseLine3D<double>* lines, BaseLine3D<float>* out,
                              uint64_t& outCount);

// A thread's room for one chunk, grown once: most calls draw a single line, and
// arrays made per call would be filled with zeros every time.
struct ProjectionScratch
{
    // Transformed lines stay in double precision; only the projected result is narrowed to float.
    std::vector<BaseLine3D<double>> moved;
    std::vector<BaseLine3D<float>> projected;
};

// Projects world lines a chunk at a time (moved by the transform first) and
// draws what survives.
void ProjectAndDraw(uint64_t count, const BaseLine3D<double>* lines, const BaseMatrix<double>* transform,
                    const ProjectChunk& project, const LineDrawData* lineDrawData, int backPlane, float width,
                    uint32_t colour, const LineTextureCoordinates& style, const View& view, RenderBatch& batch)
{
    thread_local ProjectionScratch scratch;
    // Both arrays are resized together, so the size of projected stands for both. A call with one
    // line needs room for 1, a call with 1000 lines needs 256, and no call needs more than that.
    const uint64_t room = std::min(c_ProjectionChunk, count);
    if (scratch.projected.size() < room)
    {
        scratch.moved.resize(room);
        scratch.projected.resize(room);
    }
    for (uint64_t start = 0; start < count; start += c_ProjectionChunk)
    {
        // The last chunk may be short: 600 lines are handled as 256, 256 and 88.
        const uint64_t n = std::min(c_ProjectionChunk, count - start);
        const BaseLine3D<double>* chunk = lines + start;
        // Without a transform the projection reads the caller's lines directly and nothing is
        // copied.
        if (transform)
        {
            for (uint64_t i = 0; i < n; ++i)
                scratch.moved[i] = {transform->TransformNoW(chunk[i].start), transform->TransformNoW(chunk[i].end)};
            chunk = scratch.moved.data();
        }
        uint64_t survived = 0;
        // The projection packs the surviving lines at the front of the array and sets their
        // number. They must be drawn before the next pass, which overwrites the same array.
        project(view, lineDrawData, backPlane, n, chunk, scratch.projected.data(), survived);
        DrawPixelClipSpaceLines(survived, scratch.projected.data(), width, colour, style, view, batch);
    }
}

// Empty input may leave the linearizers' buffers as they were: nothing of an
// earlier item may be drawn again.
void ClearScratch(Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& starts)
{
    points.clear();
    starts.clear();
}

// Every run of a linearization as a pixel-clip-space polyline.
void DrawRuns(const Buffer<BasePoint3D<double>>& points, const Buffer<uint64_t>& starts, float width,
              uint32_t colour, const LineTextureCoordinates& style, const View& view, RenderBatch& batch)
{
    // A run has no stored length: it ends where the next one starts, and the last one ends with
    // the points. With starts {0, 5} and 8 points the runs have 5 and 3 points.
    for (uint64_t k = 0; k < starts.size(); ++k)
    {
        const uint64_t begin = starts[k];
        const uint64_t end = k + 1 < starts.size() ? starts[k + 1] : points.size();
        // The lengths are unsigned, so end must be known to exceed begin before the subtraction,
        // which would otherwise wrap to a huge count. Empty runs and runs reaching past the points
        // are skipped.
        if (end > begin && end <= points.size())
            DrawPolyline(end - begin, points.data() + begin, width, colour, style, view, batch);
    }
}
} // namespace

void DrawLines(uint64_t count, const BaseLine3D<double>* lines, float width, uint32_t colour,
               const LineTextureCoordinates& style, const View& view, const LineDrawData& lineDrawData,
               RenderBatch& batch, const BaseMatrix<double>* transform)
{
    // A lambda without captures converts to the plain function pointer ProjectChunk. For that
    // reason the line data travels through ProjectAndDraw as an argument instead of being
    // captured; the plane argument is ignored here.
    const ProjectChunk project = [](const View& v, const LineDrawData* data, int, uint64_t n,
                                    const BaseLine3D<double>* in, BaseLine3D<float>* out, uint64_t& outCount)
    { ProjectLinesToPixelClipSpace(v, *data, n, in, out, outCount); };
    ProjectAndDraw(count, lines, transform, project, &lineDrawData, 0, width, colour, style, view, batch);
}

void DrawProjectedLines(uint64_t count, const BaseLine3D<double>* lines, int backPlane, float width,
                        uint32_t colour, const LineTextureCoordinates& style, const View& view, RenderBatch& batch,
                        const BaseMatrix<double>* transform)
{
    // The data pointer is null on this route, so the lambda must not use it. The depth comes from
    // the plane alone.
    const ProjectChunk project = [](const View& v, const LineDrawData*, int plane, uint64_t n,
                                    const BaseLine3D<double>* in, BaseLine3D<float>* out, uint64_t& outCount)
    { ProjectLinesToPixelClipSpaceBackPlane(v, plane, n, in, out, outCount); };
    ProjectAndDraw(count, lines, transform, project, nullptr, backPlane, width, colour, style, view, batch);
}

void DrawInfiniteLines(uint64_t count, const BaseLine3D<double>* lines, float width, uint32_t colour,
                       const LineTextureCoordinates& style, const View& view, RenderBatch& batch,
                       const BaseMatrix<double>* transform)
{
    // The plane argument is unused because this projection always places its lines at the back.
    const ProjectChunk project = [](const View& v, const LineDrawData*, int, uint64_t n,
                                    const BaseLine3D<double>* in, BaseLine3D<float>* out, uint64_t& outCount)
    { ProjectInfiniteLinesToPixelClipSpaceBackPlane(v, n, in, out, outCount); };
    ProjectAndDraw(count, lines, transform, project, nullptr, BackPlane_Back, width, colour, style, view, batch);
}

void DrawPixelClipSpaceLines(uint64_t count, const BaseLine3D<float>* lines, float width, uint32_t colour,
                             const LineTextureCoordinates& style, const View& view, RenderBatch& batch)
{
    for (uint64_t start = 0; start < count; start += c_MaxBatchLines)
    {
        // Each line needs at most one quad of 4 vertices and 6 indices, so a full request asks for
        // 10,000 vertices and 15,000 indices, which 16-bit indices can address.
        const uint64_t n = std::min(c_MaxBatchLines, count - start);
        void* room = nullptr;
        uint16_t* indices = nullptr;
        uint16_t base = 0;
        // After a refusal there is no room to write to, so both the builder and EndAddToBatch are
        // skipped for this request.
        if (!batch.BeginAddToBatch(4 * n, 6 * n, room, &indices, &base))
            continue;
        uint64_t vertexCount = 0, indexCount = 0;
        ComputeLineVertices(n, lines + start, width, colour, style, view, static_cast<LineVertex*>(room), indices,
                            base, vertexCount, indexCount);
        // The batch is given the counts the builder reported, not the reserved ones, so a line
        // that yields no vertices leaves no unset data to be drawn.
        batch.EndAddToBatch(vertexCount, indexCount);
    }
}

void DrawPolyline(uint64_t count, const BasePoint3D<double>* points, float width, uint32_t colour,
                  const LineTextureCoordinates& style, const View& view, RenderBatch& batch)
{
    // Besides having nothing to draw, a count of 0 would make the unsigned count - 1 below wrap
    // round.
    if (count < 2)
        return;
    const auto build = style.Styled ? &ComputeUnclippedNonSolidPolylineVertices : &ComputeUnclippedSolidPolylineVertices;
    // The loop counts segments, not points. 6001 points make 6000 segments, drawn as 2500, 2500
    // and 1000; the second request starts at point 2500, which is also the last point of the
    // first, so no gap opens between them.
    for (uint64_t start = 0; start < count - 1; start += c_MaxBatchPolylineLineSegments)
    {
        const uint64_t segments = std::min(c_MaxBatchPolylineLineSegments, count - 1 - start);
        void* room = nullptr;
        uint16_t* indices = nullptr;
        uint16_t base = 0;
        if (!batch.BeginAddToBatch(4 * segments, 6 * segments, room, &indices, &base))
            continue;
        auto* vertices = static_cast<LineVertex*>(room);
        uint64_t vertexCount = 0, indexCount = 0;
        // A request of n segments reads n + 1 points. Vertices and indices are still limited by
        // the room reserved above, 4 and 6 for each segment.
        build(segments + 1, points + start, width, colour, style, view, vertices, vertexCount, indices, indexCount,
              base);
        // Only a whole polyline of two points gets the stub. A longer one that yields no vertices
        // stays undrawn, and so does a styled one. The stub goes into the room already reserved
        // for the single segment, so it needs no request of its own.
        if (count == 2 && vertexCount == 0 && !style.Styled)
            ComputeDegenerateLineVertices(points, width, colour, style, view, vertices, vertexCount, indices,
                                          indexCount, base);
        batch.EndAddToBatch(vertexCount, indexCount);
    }
}

void DrawPolyline(uint64_t count, const BasePoint3D<double>* worldPoints, Buffer<BasePoint3D<double>>& points,
                  Buffer<uint64_t>& starts, double tolerance, float width, uint32_t colour,
                  const LineTextureCoordinates& style, const View& view, const LineDrawData& lineDrawData,
                  RenderBatch& batch, const BaseMatrix<double>* transform)
{
    ClearScratch(points, starts);
    // The view, the line data and the transform all go in here because DrawRuns takes no line data
    // or transform: its points must already be moved and in pixel clip space.
    LinearizePolyline(count, worldPoints, points, starts, tolerance, view, lineDrawData.ToMatrix(), transform);
    DrawRuns(points, starts, width, colour, style, view, batch);
}

void DrawCurve(const Curve& curve, Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& starts, double tolerance,
               float width, uint32_t colour, const LineTextureCoordinates& style, const View& view,
               const LineDrawData& lineDrawData, RenderBatch& batch, const BaseMatrix<double>* transform)
{
    ClearScratch(points, starts);
    // A curve may come back as several runs; each becomes a polyline of its own, with no join
    // between one run and the next.
    LinearizeCurve(curve, points, starts, tolerance, view, lineDrawData.ToMatrix(), nullptr, transform);
    DrawRuns(points, starts, width, colour, style, view, batch);
}

void DrawBeziers(uint64_t count, const RationalBezier* pieces, Buffer<BasePoint3D<double>>& points,
                 Buffer<uint64_t>& starts, double tolerance, float width, uint32_t colour,
                 const LineTextureCoordinates& style, const View& view, const LineDrawData& lineDrawData,
                 RenderBatch& batch, const BaseMatrix<double>* transform)
{
    ClearScratch(points, starts);
    // All pieces are linearized in one call into the same two buffers, so the runs listed in
    // starts, and not the pieces, decide where one polyline ends and another begins.
    LinearizeBeziers(count, pieces, points, starts, tolerance, view, lineDrawData.ToMatrix(), nullptr, transform);
    DrawRuns(points, starts, width, colour, style, view, batch);
}
