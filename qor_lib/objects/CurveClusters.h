#pragma once

// Chains of document curves that run end to end, for the tools that take a
// loose selection of curves (extrude, planar surfaces, join, curve booleans):
// each cluster is one closed curve or a chain of open curves whose ends touch,
// with the direction in which each member is walked. The chaining itself is the
// kernel-level clustering; these forms carry document curves and segments.

#include "kernel/CurveClustering.h"
#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <list>
#include <vector>

class Curve;
class CurveSegment;
class GeomObjectBase;
class IwBSplineCurve;

// One member of a chain: a Curve or a CurveSegment (not owned, not referenced),
// and whether it is walked from its end point to its start point.
struct CurveClusterSegment
{
    GeomObjectBase* object = nullptr;
    bool reversed = false;
};

// A chain of members; the caller keeps the curves alive while it uses the cluster.
struct CurveCluster
{
    std::vector<CurveClusterSegment> members;
    bool planar = false;
    bool closed = false;
    BasePoint3D<double> planePoint;
    BasePoint3D<double> planeNormal;

    void swap(CurveCluster& other);

    // Appends the chain's control polygon (its start, then each member's points
    // in walking order without the one repeating the joint).
    void GetControlPoints(std::vector<BasePoint3D<double>>& out) const;
    void CalculateIsPlanar();
    // False for an empty cluster; true when every member is made only of straight pieces.
    bool IsPolyline() const;
    // Appends the members that are Curve objects, in chain order.
    void GetOriginalCurves(std::vector<Curve*>& out) const;
    // The segments' kernel B-splines in chain order (not copies), collapsed ones left out.
    void GetOrderedSplines(std::vector<IwBSplineCurve*>& splines, std::vector<bool>& reversed) const;
    // Appends copies of the ordered splines that fit together end to end; splines
    // already in `out` are not touched. The caller owns the copies.
    void CopyAllSplines(std::vector<IwBSplineCurve*>& out) const;
    // One B-spline of the chain, owned by the caller; null when there is nothing to join or the join fails.
    IwBSplineCurve* CreateJoinedSpline() const;
    // One 2D B-spline of the chain in the frame's plane coordinates, owned by the caller, or null.
    IwBSplineCurve* BuildSingle2dNurb(const BaseParamPlane<double>& frame) const;
    // Appends the segments of every Curve member in walking order, reversed
    // members' segments backwards and flagged reversed.
    void DecomposeIntoCurveSegments(std::list<CurveClusterSegment>& out) const;
};

// Appends the clusters of the curves: closed curves alone first, in input
// order, then the chains of the open ones in the order of their first members.
void CalculateCurveClusters(const std::vector<Curve*>& curves, std::list<CurveCluster>& out);

// The curves' joined splines (null for a missing curve), which have the curves'
// ends and end tangents: the kernel-level forms chain and nest the curves through them.
std::vector<IwBSplineCurve*> GetJoinedSplines(const std::vector<Curve*>& curves);
// A cluster of the kernel-level form whose indices point into `curves`.
CurveCluster ToCurveCluster(const CurveIndexCluster& cluster, const std::vector<Curve*>& curves);

// The start (end) point of a Curve or CurveSegment; the origin for any other object.
BasePoint3D<double> GetStartPoint(const GeomObjectBase* object);
BasePoint3D<double> GetEndPoint(const GeomObjectBase* object);

// One new Curve per cluster of the curves (the caller owns them).
void CreateJoinedCurves(const std::vector<Curve*>& curves, std::vector<Curve*>& out);
// The same for kernel B-splines, which stay the caller's and unchanged.
void CreateJoinedCurves(IwBSplineCurve* const* splines, std::size_t count, std::vector<Curve*>& out);
void CreateJoinedCurves(const std::vector<IwBSplineCurve*>& splines, std::vector<Curve*>& out);
