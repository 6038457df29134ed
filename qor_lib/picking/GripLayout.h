#pragma once

// Where the edit frame's grips lie on screen: screen-sized squares laid out around a frame, their hot
// spots under the cursor and the box they cover.  Main thread only.

#include "picking/GripData.h"
#include "runtime/Matrix.h"

class BoundingBox;
class View;

// The world side of a square of `pixels` screen pixels lying on the plane (at its origin); false when the
// plane's origin is not in front of a perspective eye or the size comes out as 0.
bool CalculateWorldSizeFromPixelSize(const View& view, double pixels, const BaseParamPlane<double>& plane,
                                     double& size);
// The five grip squares of "EditFrameGripPixelSize" pixels; a frame seen edge-on in a parallel view has
// none.  The anchors are moved by the matrix when one is given (the renderer's normalising transform).
void CalculateGripFrames(const View& view, const GripData& data, GripFrame frames[c_GripCount],
                         bool valid[c_GripCount], const BaseMatrix<double>* matrix = nullptr);
// The grip whose hot spot lies nearest the screen point and its squared pixel distance; -1 and the
// largest double when none shows.
void HitTestGrips(const View& view, const BasePoint2D<double>& point, const GripData& data, double& distance2,
                  int& grip);
// The box of every grip square; false when no grip shows.
bool GetGripsBoundingBox(const View& view, const GripData& data, BoundingBox& box,
                         const BaseMatrix<double>* matrix = nullptr);
