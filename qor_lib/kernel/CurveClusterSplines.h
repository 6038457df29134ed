#pragma once

// The kernel B-splines of a cluster of chained curves: in chain order, as
// copies that fit together end to end, joined into one, or joined in a plane.

#include "kernel/CurveClustering.h"
#include "runtime/ParamPlane.h"

#include <vector>

class IwBSplineCurve;

// The cluster's splines in chain order (the caller's, not copies) with their
// reversed flags. Splines collapsed to a point are left out.
void GetOrderedSplines(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines,
                       std::vector<IwBSplineCurve*>& ordered, std::vector<bool>& reversed);

// Appends copies of the ordered splines that fit together: reversed copies run
// over their natural interval in the other direction, each copy's end is moved
// to meet the next one's start (the last meets the first when the cluster is
// closed), and each interval starts where the previous one ends, keeping its
// length. Splines already in `out` are not touched; the caller owns the copies.
void CopyAllSplines(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines,
                    std::vector<IwBSplineCurve*>& out);

// One B-spline for the whole chain, owned by the caller; null when the cluster
// has no splines or the kernel cannot join them.
IwBSplineCurve* CreateJoinedSpline(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines);

// One 2D B-spline of the whole chain in the frame's plane coordinates, owned by
// the caller; null when the kernel cannot join the pieces.
IwBSplineCurve* BuildSingle2dNurb(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines,
                                  const BaseParamPlane<double>& frame);

// The spline's control points in the frame's plane coordinates, as a 2D
// B-spline with the same knots and weights; null for an empty spline.
IwBSplineCurve* ProjectCurveTo2D(const IwBSplineCurve& spline, const BaseParamPlane<double>& frame);
