#pragma once

// Best planes through polygons and whether points, polygons and planes lie in one
// plane. Distances are measured against the absolute model tolerance: points lie on
// a plane within half of it, plane offsets agree within the whole of it. A
// tolerance argument of 0 means half the model tolerance.

#include "runtime/Plane.h"

#include <cstdint>
#include <span>
#include <vector>

// The best plane through a closed polygon: center = the mean of the points,
// normal = the unit Newell normal (right-hand rule along the polygon). For polygons
// that enclose no area the normal comes from the first two non-parallel edges.
// False, with center and normal zero, when no plane can be found.
bool NewellPlaneFit(const BasePoint3D<double>* points, uint64_t count, BasePoint3D<double>& center,
                    BasePoint3D<double>& normal);

// More than two points whose Newell plane exists and holds every point within tol.
bool IsPolygonPlanar(const std::vector<BasePoint3D<double>>& points, BasePoint3D<double>& center,
                     BasePoint3D<double>& normal, double tol = 0);
bool IsPolygonPlanar(const std::vector<BasePoint3D<double>>& points, double tol = 0);

// False for no points; else true when every point has |n·p + d| ≤ tol.
bool ArePointsOnPlane(const BasePlane<double>& plane, const BasePoint3D<double>* points, uint64_t count,
                      double tol = 0);
bool ArePointsOnPlane(const BasePlane<double>& plane, const std::vector<BasePoint3D<double>>& points,
                      double tol = 0);
bool IsPointOnPlane(const BasePlane<double>& plane, const BasePoint3D<double>& point);
// Whether the points lie in one plane parallel to the given one: false for no
// points, true for one, else every value n·p + d within the model tolerance of the
// first point's.
bool ArePointsOnParallelPlane(const BasePlane<double>& plane, std::span<const BasePoint3D<double>> points);

// Whether two planes coincide: normals parallel within 1° and the point of the
// first plane nearest the world origin within half the model tolerance of the
// second. The normals are made unit length first.
bool AreCoplanar(const BasePlane<double>& plane1, const BasePlane<double>& plane2);
bool AreCoplanar(const BasePoint3D<double>& origin1, const BasePoint3D<double>& normal1,
                 const BasePoint3D<double>& origin2, const BasePoint3D<double>& normal2);
