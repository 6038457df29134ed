#pragma once

// The quadrant points of circles, ellipses and their arcs as a viewport offers them for snapping: a
// circle's quadrants follow the viewport's construction-plane X direction projected into the circle's
// plane, an ellipse's lie on its own axes.  The snap search, the snap-marker drawing and the hit-test map
// all ask here, so they agree on the points and on their order.

#include "runtime/ParamPlane.h"

class CurveSegment;
class Viewport;

// Writes the segment's quadrant points (in the order +b, +c, −b, −c of the circle's or ellipse's frame)
// and returns how many (0 to 4): all four for a closed curve of this one segment, for an arc those
// strictly inside it (a quadrant at an arc end is the end snap's), none for any other segment.
int CalculateQuadPoints(const CurveSegment* segment, const Viewport* viewport, BasePoint3D<double> points[4]);
// The same with the construction plane given.
int CalculateQuadPoints(const CurveSegment* segment, const BaseParamPlane<double>& cplane,
                        BasePoint3D<double> points[4]);
