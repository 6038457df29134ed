#pragma once

// One-pixel line primitives and points into aliased-line and point batches on
// the calling thread. Aliased lines have no width and no style. Colours are
// written unchanged into the vertex colour (red in the lowest byte).

#include "kernel/Bezier.h"
#include "runtime/Buffer.h"
#include "runtime/Line.h"
#include "runtime/Matrix.h"

#include <cstdint>

class CurveSegment;
class RenderBatch;
class View;
struct LineDrawData;

constexpr uint64_t c_MaxBatchAliasedPolylineVertices = 10000;

// A polyline in pixel clip space, in requests of at most 10,000 points that
// share their boundary point. In a parallel view a two-point polyline shorter
// than 0.01 px in x and y becomes a 1-px horizontal segment, so it still lights
// a pixel.
void DrawAliasedPolyline(uint64_t count, const BasePoint3D<double>* points, uint32_t colour, const View& view,
                         RenderBatch& batch);
void DrawAliasedCurveSegment(const CurveSegment& segment, Buffer<BasePoint3D<double>>& points,
                             Buffer<uint64_t>& starts, double tolerance, uint32_t colour, const View& view,
                             const LineDrawData& lineDrawData, RenderBatch& batch,
                             const BaseMatrix<double>* transform);
void DrawAliasedBezier(const RationalBezier& piece, Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& starts,
                       double tolerance, uint32_t colour, const View& view, const LineDrawData& lineDrawData,
                       RenderBatch& batch, const BaseMatrix<double>* transform);
// Each line as its own straight piece.
void DrawAliasedLines(const BaseLine3D<double>* lines, uint64_t count, Buffer<BasePoint3D<double>>& points,
                      Buffer<uint64_t>& starts, double tolerance, uint32_t colour, const View& view,
                      const LineDrawData& lineDrawData, RenderBatch& batch, const BaseMatrix<double>* transform);
// The infinite line through the line's two points, at the back of the depth range.
void DrawInfiniteAliasedLine(const BaseLine3D<double>& line, uint32_t colour, const View& view, RenderBatch& batch,
                             const BaseMatrix<double>* transform);

// One point vertex at a clip-space position.
void DrawSolidColorPointPrimitive(const BasePoint3D<double>& point, uint32_t colour, RenderBatch& batch);
// The point moved by a projective transform and divided by its w (a w of 0 puts
// the vertex at the origin).
void DrawSolidColorPointPrimitive(const BasePoint3D<double>& point, const BaseMatrix<double>& transform,
                                  uint32_t colour, RenderBatch& batch);
