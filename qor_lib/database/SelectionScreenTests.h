#pragma once

// Screen-space tests of window and click selection: points against a pick radius or a window, curves and
// lines against a window, display meshes against a window.  Windows are in viewport pixels, min the top left
// and max the bottom right, both inclusive.  Main thread only.

#include "runtime/Buffer.h"
#include "runtime/DisplayMesh.h"
#include "runtime/Line.h"
#include "runtime/ScreenBoundingBox.h"

#include <unordered_map>

class Curve;
class GeomObjectBase;
class SelectionViewport;

// The screen extents of one object for the length of one rectangle drag.
struct WindowHitTestCacheEntry
{
    // The visible extent: of a curve's linearization, of a face's display meshes.
    ScreenBoundingBox box;
    // The object leaves the viewport, or shows nothing: never contained.
    bool empty = false;
    bool boxKnown = false;
    // The projection of the object's bounding box, unless the view culls the box.
    ScreenBoundingBox bounds;
    bool culled = false;
    bool boundsKnown = false;
};

using WindowHitTestCache = std::unordered_map<const GeomObjectBase*, WindowHitTestCacheEntry>;

// Scratch buffers of curve linearization.
struct LinearizeBuffers
{
    Buffer<BasePoint3D<double>> points;
    Buffer<uint64_t> breaks;
};

// In a perspective view the point lies in front of the eye plane by more than 1e-12; its rounded screen
// position lies inside the viewport; dSquared is its squared pixel distance from (x, y), below rSquared.
bool IsPointWithinRadius(const SelectionViewport& viewport, int x, int y, unsigned rSquared,
                         const BasePoint3D<double>& point, unsigned& dSquared);
// In a perspective view strictly in front of the eye plane; the projection within [min, max].
bool IsPointInsideWindow(const BasePoint3D<double>& point, const SelectionViewport& viewport,
                         const BasePoint2D<double>& min, const BasePoint2D<double>& max);
// The curve linearized for the view lies wholly inside the viewport and inside the window; the extent is
// cached per curve.
bool IsCurveContainedInsideWindow(const Curve& curve, const SelectionViewport& viewport,
                                  const BasePoint2D<double>& min, const BasePoint2D<double>& max,
                                  LinearizeBuffers& buffers, WindowHitTestCache& cache);
// Some part of the curve, clipped to the window, remains.
bool DoesCurveIntersectWindow(const Curve& curve, const SelectionViewport& viewport,
                              const BasePoint2D<double>& min, const BasePoint2D<double>& max,
                              LinearizeBuffers& buffers);
// Some part of some line, clipped to the window, remains.
bool DoAnyLinesIntersectWindow(const BaseLine3D<double>* lines, size_t count, const SelectionViewport& viewport,
                               const BasePoint2D<double>& min, const BasePoint2D<double>& max);
// Some triangle of the meshes overlaps the window on the screen; triangles reaching behind the eye of a
// perspective view are left out.
bool MeshListIntersectsWindow(const DisplayMeshList& meshes, const SelectionViewport& viewport,
                              const BasePoint2D<double>& min, const BasePoint2D<double>& max);
