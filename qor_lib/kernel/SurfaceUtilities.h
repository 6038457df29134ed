#pragma once

// Free functions over one kernel surface, one face's trim loops and one edge
// use's trim curve: control points and knots, transformation, planarity, exact
// equivalence, and where trim curves run in the surface's domain.

#include "runtime/Matrix.h"
#include "runtime/Point.h"

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTArray.h"

#include <set>
#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;
class IwCurve;
class IwEdge;
class IwEdgeuse;
class IwFace;
class IwLoopuse;
class IwSurface;
class IwVertexuse;

// The sides of a surface's parameter domain.
enum SurfaceEdge_Type
{
    SurfaceEdge_UMin = 0,
    SurfaceEdge_UMax = 1,
    SurfaceEdge_VMin = 2,
    SurfaceEdge_VMax = 3,
};

// The corners: 0 (u-min, v-min), 1 (u-min, v-max), 2 (u-max, v-max), 3 (u-max, v-min).
enum SurfaceCorner_Type
{
    SurfaceCorner_UMinVMin = 0,
    SurfaceCorner_UMinVMax = 1,
    SurfaceCorner_UMaxVMax = 2,
    SurfaceCorner_UMaxVMin = 3,
};

// Whether a trim curve runs at constant u (0) or v (1), and whether its varying
// parameter grows along the edge use (0) or not (1).
enum Isoparm_Type
{
    Isoparm_ConstantU = 0,
    Isoparm_ConstantV = 1,
};
enum Isodir_Type
{
    Isodir_Increasing = 0,
    Isodir_NotIncreasing = 1,
};

// The control net of a B-spline surface as homogeneous points (x·w, y·w, z·w, w;
// w = 1 for a non-rational surface), rows of constant v with u running fastest.
// Any other surface: both counts 0 and the list untouched.
void GetControlPoints(const IwSurface* surface, std::vector<BasePoint4D<double>>& points, long* countU,
                      long* countV);
// Replace the control points when exactly countU·countV are given, else false
// and nothing changes. Euclidean points keep the existing weights; homogeneous
// ones set the weights of a rational surface (a non-rational one ignores them).
bool SetControlPoints(IwBSplineSurface* surface, const BasePoint3D<double>* points, std::size_t count);
bool SetControlPoints(IwBSplineSurface* surface, const std::vector<BasePoint3D<double>>& points);
bool SetControlPoints(IwBSplineSurface* surface, const BasePoint4D<double>* points, std::size_t count);
bool SetControlPoints(IwBSplineSurface* surface, const std::vector<BasePoint4D<double>>& points);
// The full knot vector of direction 0 (u) or 1 (v).
void GetKnots(const IwBSplineSurface* surface, int direction, std::vector<double>& knots);
// Replaces the knot vector when the list has exactly as many values; false otherwise.
bool SetKnots(IwBSplineSurface* surface, int direction, const std::vector<double>& knots);
// Applies the whole 4 × 4 matrix (projective ones too) to the homogeneous control net.
bool Transform(IwBSplineSurface* surface, const BaseMatrix<double>& matrix);

// Whether the surface is a B-spline surface whose control points all lie within
// half the model tolerance of its tangent plane at the middle of its domain;
// point and normal are that plane's; `points`, when given, receives the control points.
bool IsPlanar(const IwSurface* surface, BasePoint3D<double>& point, BasePoint3D<double>& normal,
              std::vector<BasePoint3D<double>>* points = nullptr);
bool IsPlanar(const IwSurface* surface, std::vector<BasePoint3D<double>>* points = nullptr);
bool IsPlanar(const IwFace* face, std::vector<BasePoint3D<double>>* points = nullptr);

// Same degrees, counts and knot-table sizes, and unless structureOnly, every
// control value and knot exactly equal.
bool AreSurfacesEquivalent(const IwSurface* a, const IwSurface* b, bool structureOnly);
bool AreCurvesEquivalent(const IwCurve* a, const IwCurve* b, bool structureOnly);

// Whether the trim curve runs along one whole side of the surface's natural domain, and which.
bool IsSurfaceEdge(const IwBSplineSurface* surface, const IwBSplineCurve* curve, SurfaceEdge_Type& side);
// Whether the vertex use sits at a corner of its face's surface domain, and which.
bool IsSurfaceCorner(const IwVertexuse* vertexuse, SurfaceCorner_Type& corner);
// Whether the edge use's trim curve runs at constant u or v.
bool IsIsoparm(const IwEdgeuse* edgeuse, Isoparm_Type* isoparm, Isodir_Type* isodir);
// The part of the face's parameter domain its trim loops cover.
bool GetFaceDomain(const IwFace* face, IwExtent2d& extent);
// The same from the face's trim extent already found (null when the face has
// none), for callers that need both without bounding the trims twice.
bool GetFaceDomain(const IwFace* face, const IwExtent2d* trimExtent, IwExtent2d& extent);
// The box of the parameters of the face's trim curves, not cut to the
// surface's domain; false when the face has none.
bool GetFaceTrimExtent(const IwFace* face, IwExtent2d& extent);

// Which sides of the domain the point lies on (within a millionth of its size), and whether any.
bool IsOnEdge(const IwPoint2d& point, const IwExtent2d& domain, bool sides[4]);

// The edges of the loop use's ring added to the set; the distinct edges of the
// face, in ascending address order.
void GetEdges(const IwLoopuse* loopuse, std::set<IwEdge*>& edges);
void GetEdges(const IwFace* face, IwTArray<IwEdge*>& edges);
