#pragma once

// Bounds of what the frame draws at a size that depends on the view (background-image grips, the object
// frame, screen-scaled guide lines, annotations that keep their size on the screen), and the world length of
// screen-scaled lines.  matrix, when given, moves the items first (for callers drawing in a transformed
// space).  Main thread only.

#include "runtime/Matrix.h"
#include "runtime/Point.h"

class BoundingBox;
class ScreenScaledLines;
class View;
class Viewport;

// What the parts not built with the views provide; until they install their entries they add nothing.
struct ViewDependentBoundsLinks
{
    // The grips of the shown background images that show them, as the view sizes them.
    void (*uniteBackgroundImageGripBounds)(const View& view, BoundingBox& box,
                                           const BaseMatrix<double>* matrix) = nullptr;
    // The object frame's grips in the viewport.
    bool (*getObjectFrameBoundingBox)(Viewport& viewport, BoundingBox& box,
                                      const BaseMatrix<double>* matrix) = nullptr;
    // The annotations whose size depends on the view.
    bool (*getAnnotationsViewDependentBoundingBox)(const View& view, BoundingBox& box,
                                                   const BaseMatrix<double>* matrix) = nullptr;
    // Lays out the text of the visible annotations, so that their boxes are current.
    void (*prepVisibleAnnotationsText)() = nullptr;
};

ViewDependentBoundsLinks& GetViewDependentBoundsLinks();

// Unites the view-dependent items into the box; true when the box is valid (its corners then updated).
bool GetViewDependentBounds(Viewport& viewport, BoundingBox& box, const BaseMatrix<double>* matrix);
// Stores and returns the world length that the set's pixel length spans.
double CalculateScreenScaledLinesSize(const View& view, ScreenScaledLines& lines, const BaseMatrix<double>* matrix);
// The world length that pixels screen pixels span along the view's right axis at the point; 0 when the point
// is behind the eye or the length cannot be found.
double CalculateScreenScaledLines3DSize(const View& view, const BasePoint3D<double>& point, double pixels,
                                        const BaseMatrix<double>* matrix);
