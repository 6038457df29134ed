#pragma once

// World segments to pixel clip space for the wide-line builders: cut at the near
// and far clip distances, projected with a view's line-drawing data (so a depth
// bias applies), cut again to 10 % beyond the screen so that wide lines are not
// trimmed at the border, and scaled to pixels about the viewport centre.

#include "runtime/Line.h"
#include "runtime/Matrix.h"

#include <cstdint>

class View;
struct LineDrawData;

enum BackPlane_Type : int
{
    // Lines drawn at the front of the depth range (any value but 1).
    BackPlane_Front = 0,
    // Lines drawn behind everything.
    BackPlane_Back = 1,
};

// out has room for count lines; outCount receives how many survived.
void ProjectLinesToPixelClipSpace(const View& view, const LineDrawData& lineDrawData, uint64_t count,
                                  const BaseLine3D<double>* lines, BaseLine3D<float>* out, uint64_t& outCount);

// A world point as ProjectLinesToPixelClipSpace sees a segment's end: its camera
// coordinates (right, true up, depth in front of the eye) and, when it lies
// between the near and far clip distances, its clip-space projection. Segments
// that share their ends, such as the edges of a mesh, project each point once.
struct ProjectedLinePoint
{
    BasePoint3D<double> camera;
    // Clip x and y and the biased depth; set only when inDepthRange.
    BasePoint3D<double> clip;
    bool inDepthRange = false;
};

// The points, moved by the transform first when one is given.
void ProjectLinePoints(const View& view, const LineDrawData& lineDrawData, uint64_t count,
                       const BasePoint3D<double>* points, const BaseMatrix<double>* transform,
                       ProjectedLinePoint* out);

// The segment between two projected points exactly as ProjectLinesToPixelClipSpace
// gives it; false when nothing of it is left.
bool ProjectLineSegment(const View& view, const LineDrawData& lineDrawData, const ProjectedLinePoint& a,
                        const ProjectedLinePoint& b, BaseLine3D<float>& out);

// Without depth clipping; both ends at the back of the depth range (backPlane 1)
// or at its front. A perspective end behind the eye is brought to just in front
// of it.
void ProjectLinesToPixelClipSpaceBackPlane(const View& view, int backPlane, uint64_t count,
                                           const BaseLine3D<double>* lines, BaseLine3D<float>* out,
                                           uint64_t& outCount);

// Infinite lines through each line's two points, at the back of the depth range;
// a line seen end-on is skipped.
void ProjectInfiniteLinesToPixelClipSpaceBackPlane(const View& view, uint64_t count,
                                                   const BaseLine3D<double>* lines, BaseLine3D<float>* out,
                                                   uint64_t& outCount);
