#pragma once

// The quads of wide lines: segments and polylines in pixel clip space (pixels
// about the viewport centre, y up, z the clip-space depth) become line vertices
// in clip space and 16-bit triangle indices from a caller's base index. Each
// builder writes at most 4 vertices and 6 indices per input segment, which the
// caller reserves, and reports what it wrote through the two counts.
//
// Every vertex of a quad lies H = Fringe + width / 2 pixels from the centre
// line, so the shader can fade the outer pixel. Segments shorter than 0.01 px
// are degenerate and draw nothing.

#include "render/LineStyles.h"
#include "render/VertexTypes.h"
#include "runtime/Line.h"

#include <cstdint>

class View;

// The packed width and style of a vertex: StyleOffset + min(width / 2, 254).
float LineVertexCode(float width, const LineTextureCoordinates& coords);

// One quad per segment, butt ends; the along coordinate restarts at 0 on each.
void ComputeLineVertices(uint64_t count, const BaseLine3D<float>* lines, float width, uint32_t color,
                         const LineTextureCoordinates& coords, const View& view, LineVertex* vertices,
                         uint16_t* indices, uint16_t baseIndex, uint64_t& vertexCount, uint64_t& indexCount);

// A joined polyline: corners are mitred unless too sharp or too short for it
// (the outer corner then stays open); a polyline whose last point equals its
// first (four points or more) is closed, its first corner mitred too. The along
// coordinate is 0 throughout.
void ComputeUnclippedSolidPolylineVertices(uint64_t count, const BasePoint3D<double>* points, float width,
                                           uint32_t color, const LineTextureCoordinates& coords,
                                           const View& view, LineVertex* vertices, uint64_t& vertexCount,
                                           uint16_t* indices, uint64_t& indexCount, uint16_t baseIndex);

// As the solid builder, with the distance along the polyline as the dash
// coordinate, continuous across corners: each segment gets pairs of its own at
// a mitred corner, and a closed polyline ends on a pair of its own instead of
// joining its first.
void ComputeUnclippedNonSolidPolylineVertices(uint64_t count, const BasePoint3D<double>* points, float width,
                                              uint32_t color, const LineTextureCoordinates& coords,
                                              const View& view, LineVertex* vertices, uint64_t& vertexCount,
                                              uint16_t* indices, uint64_t& indexCount, uint16_t baseIndex);

// A segment seen end-on in a parallel view (both points within 0.01 px in x and
// y) as a horizontal stub 2 px long through their midpoint; nothing otherwise
// and nothing in perspective. Reads points[0] and points[1].
void ComputeDegenerateLineVertices(const BasePoint3D<double>* points, float width, uint32_t color,
                                   const LineTextureCoordinates& coords, const View& view,
                                   LineVertex* vertices, uint64_t& vertexCount, uint16_t* indices,
                                   uint64_t& indexCount, uint16_t baseIndex);
