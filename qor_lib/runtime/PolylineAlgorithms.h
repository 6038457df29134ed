#pragma once

// Polylines and point sets: lengths, the winding of 2D polygons, chaining scattered
// points into one polyline, and collapsing the degenerate borders of control-point
// grids.

#include "runtime/Buffer.h"
#include "runtime/Point.h"

#include <cstdint>
#include <vector>

// 0 for fewer than two points; else the sum of the segment lengths.
double GetPolylineLength(const BasePoint3D<double>* points, uint64_t count);
double GetPolylineLength(const std::vector<BasePoint3D<double>>& points);
double GetPolylineLength(const Buffer<BasePoint3D<double>>& points);

// False for fewer than three points; else true unless the closed polygon winds
// clockwise (counter-clockwise and zero area give true).
bool GetPolygonWindingDirection(const BasePoint2D<double>* points, uint64_t count);
// Twice the signed area of the triangle, positive counter-clockwise.
// Inline: ear clipping asks it for nearly every point it meets.
inline double GetTriangleArea(const BasePoint2D<double>& a, const BasePoint2D<double>& b,
                              const BasePoint2D<double>& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Chains the points into one polyline by repeatedly joining the two chains whose
// ends are nearest, and appends the point indices in chain order to indices. Time is
// cubic in the number of points: meant for small sets.
void SortUnorderedPointsIntoPolyline(const std::vector<BasePoint3D<double>>& points,
                                     std::vector<size_t>& indices);

// A grid of rowCount rows of rowLength points each. Each border (first row, last
// row, first column, last column, in this order) whose points all lie within tol of
// its first point is set exactly to that point, so that poles are exactly singular.
// True when a border was collapsed; a grid with no rows or columns counts as
// collapsed and changes nothing.
bool CollapseSingularPoints(BasePoint3D<double>* points, uint64_t rowLength, uint64_t rowCount, double tol);
