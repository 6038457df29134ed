#pragma once

// Planar faces bounded by closed planar curves, for "planarsrf" and for the commands that cap regions with
// faces (extrusion, text, the curve booleans), and the capping of a B-rep's open planar ends, which the
// document objects reach through their services (installed when the library loads).

#include "runtime/Point.h"

class BRep;
class BoundingBox;
class IwBrep;
struct CurveCluster;
struct CurveObjectRegion;

// A new kernel B-rep of one planar face bounded by the region's outer loop with its inner loops as holes,
// its normal on the side of `normal`; null when the face cannot be made. The caller owns the result. The
// face lies on an unbounded plane, so no box is needed to widen it.
IwBrep* CreatePlanarFace(const CurveObjectRegion& region, const BasePoint3D<double>& normal);

// The same for "planarsrf": the curves may lie off their plane by the tolerance relative to their size (that
// of the smallest curve), and the B-rep's tolerance is then set relative to the face.
IwBrep* CreatePlanarFaceAtCurvesTolerance(const CurveObjectRegion& region, const BasePoint3D<double>& normal);

// A new kernel B-rep of one face on the plane through `point` with normal `normal`, bounded by the cluster's
// closed chain; null when the chain and the box span less than the model tolerance across the plane, or
// the face cannot be made. `box` (may be null) counts towards that span.
IwBrep* CreatePlanarFace(const CurveCluster& cluster, const BasePoint3D<double>& point,
                         const BasePoint3D<double>& normal, const BoundingBox* box);

// A new document B-rep (not in the document) of the B-rep with each closed planar loop of its naked edges
// closed by a planar face, sewn together; null for a null B-rep, a single planar face, a B-rep without
// such loops, or when no cap can be made.
BRep* CreatePlanarEndCappedBRep(BRep* brep);
