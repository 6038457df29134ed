#pragma once

// Groups loose kernel B-splines into chains that run end to end: each cluster
// is one closed curve or a chain of open curves whose end points touch, with
// the direction each member is walked, whether the chain closes and whether it
// lies in a plane.

#include "runtime/Point.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

class IwBSplineCurve;

// One member of a chain: its position in the caller's array, and whether it is
// walked from its end point to its start point.
struct ClusterIndexEntry
{
    uint64_t index = 0;
    bool reversed = false;
};

// In chain order the chain end of each member touches the chain start of the
// next; in a closed cluster the last also touches the first. The plane is
// meaningful only when the planar flag is set.
struct CurveIndexCluster
{
    std::vector<ClusterIndexEntry> entries;
    bool planar = false;
    bool closed = false;
    BasePoint3D<double> planePoint;
    BasePoint3D<double> planeNormal;
};

// Appends the clusters of the splines: first every closed spline alone, in
// input order, then the chains of the open ones in the order of their first
// members. Joins are tried at five growing tolerances, the smallest first, so
// the closest touching curve wins; a curve that runs back over its neighbour is
// never joined to it. Null splines are skipped.
void CalculateIndexedClusters(IwBSplineCurve* const* splines, std::size_t count, std::list<CurveIndexCluster>& out);

// Whether a, walked as its flag says, and b, walked as its flag says, turn back
// over each other where a's chain end meets b's chain start.
bool IsOverlapping(const IwBSplineCurve* a, bool reverseA, const IwBSplineCurve* b, bool reverseB);

// Appends the chain's control polygon: the chain start of the first member,
// then each member's control points in walking order without the one that
// repeats the joint.
void GetControlPoints(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines,
                      std::vector<BasePoint3D<double>>& out);

// Sets the cluster's planar flag and, when planar, the Newell plane of its control polygon.
void CalculateIsPlanar(CurveIndexCluster& cluster, IwBSplineCurve* const* splines);
