#pragma once

// World segments to pixel clip space for the wide-line builders: cut at the near
// and far clip distances, projected with a view's line-drawing data (so a depth
// bias applies), cut again to 10 % beyond the screen so that wide lines are not
// trimmed at the border, and scaled to pixels about the viewport centre.

#include "runtime/Line.h"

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
