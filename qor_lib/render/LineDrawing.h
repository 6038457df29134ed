#pragma once

// Wide lines into a line render batch on the calling thread: world segments,
// curves, Bezier runs and polylines are projected or linearized into pixel clip
// space and handed to the wide-line builders in requests of at most 2500
// segments, so that one request always fits a 10,000-vertex buffer. A request
// the batch refuses loses its lines; drawing goes on with the next one.
//
// Colours are written unchanged into the vertex colour (red in the lowest byte).
// The points and starts buffers are the caller's scratch space, reused from call
// to call. A transform, when given, moves the geometry before projection.

#include "kernel/Bezier.h"
#include "render/LineStyles.h"
#include "runtime/Buffer.h"
#include "runtime/Line.h"
#include "runtime/Matrix.h"

#include <cstdint>

class Curve;
class RenderBatch;
class View;
struct LineDrawData;

constexpr uint64_t c_MaxBatchLines = 2500;
constexpr uint64_t c_MaxBatchPolylineLineSegments = 2500;

void DrawLines(uint64_t count, const BaseLine3D<double>* lines, float width, uint32_t colour,
               const LineTextureCoordinates& style, const View& view, const LineDrawData& lineDrawData,
               RenderBatch& batch, const BaseMatrix<double>* transform);
// As DrawLines, at the back of the depth range (backPlane 1) or at its front.
void DrawProjectedLines(uint64_t count, const BaseLine3D<double>* lines, int backPlane, float width,
                        uint32_t colour, const LineTextureCoordinates& style, const View& view, RenderBatch& batch,
                        const BaseMatrix<double>* transform);
// Each line taken as infinite, at the back of the depth range.
void DrawInfiniteLines(uint64_t count, const BaseLine3D<double>* lines, float width, uint32_t colour,
                       const LineTextureCoordinates& style, const View& view, RenderBatch& batch,
                       const BaseMatrix<double>* transform);
// Lines already in pixel clip space.
void DrawPixelClipSpaceLines(uint64_t count, const BaseLine3D<float>* lines, float width, uint32_t colour,
                             const LineTextureCoordinates& style, const View& view, RenderBatch& batch);

// A polyline already in pixel clip space, joined at its corners; consecutive
// requests share their boundary point. A solid two-point polyline seen end-on
// in a parallel view is drawn as a short stub.
void DrawPolyline(uint64_t count, const BasePoint3D<double>* points, float width, uint32_t colour,
                  const LineTextureCoordinates& style, const View& view, RenderBatch& batch);
// A world polyline, linearized (and clipped) first.
void DrawPolyline(uint64_t count, const BasePoint3D<double>* worldPoints, Buffer<BasePoint3D<double>>& points,
                  Buffer<uint64_t>& starts, double tolerance, float width, uint32_t colour,
                  const LineTextureCoordinates& style, const View& view, const LineDrawData& lineDrawData,
                  RenderBatch& batch, const BaseMatrix<double>* transform);
void DrawCurve(const Curve& curve, Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& starts, double tolerance,
               float width, uint32_t colour, const LineTextureCoordinates& style, const View& view,
               const LineDrawData& lineDrawData, RenderBatch& batch, const BaseMatrix<double>* transform);
void DrawBeziers(uint64_t count, const RationalBezier* pieces, Buffer<BasePoint3D<double>>& points,
                 Buffer<uint64_t>& starts, double tolerance, float width, uint32_t colour,
                 const LineTextureCoordinates& style, const View& view, const LineDrawData& lineDrawData,
                 RenderBatch& batch, const BaseMatrix<double>* transform);
