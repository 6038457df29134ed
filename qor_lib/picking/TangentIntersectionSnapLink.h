#pragma once

// What the object-snap search asks of the tangent, perpendicular, intersection, constrained and
// speculative snap calculators, which are built apart from it.  The calculators fill the picker's snap
// caches (picking/SnapCache.h) and the search reads the caches; an entry nobody installed computes
// nothing, so until the calculators are wired in the search finds none of these kinds, adds no
// constrained companion and tries no speculative snap.  Main thread only.

#include "script/OsnapPoint.h"

#include <vector>

class ConstructionLine;
class CurveSegment;
class GeomObjectBase;
class PointPicker;
class Viewport;

struct TangentIntersectionSnapLink
{
    // Tangent and perpendicular points from the base point on a curve segment or construction line, into
    // the tangent and perpendicular caches.
    void (*calculateTanPoints)(PointPicker& picker, Viewport* viewport, CurveSegment* segment) = nullptr;
    void (*calculatePerpPoints)(PointPicker& picker, Viewport* viewport, CurveSegment* segment) = nullptr;
    void (*calculatePerpPoint)(PointPicker& picker, Viewport* viewport, ConstructionLine* line) = nullptr;
    // Tan/tan and perp/perp solutions between the base point's object and the object under the cursor.
    void (*calculateTanTanPerpPerpPoints)(PointPicker& picker, Viewport* viewport, GeomObjectBase* object,
                                          bool tanTan, bool perpPerp) = nullptr;
    // The competition of the tan/tan and perp/perp caches for the search's list.
    void (*findClosestTanTanPerpPerpSnaps)(PointPicker& picker, Viewport* viewport, const BasePoint2D<double>& mouse,
                                           bool tanTan, bool perpPerp, double& best,
                                           std::vector<OsnapPoint>& snaps) = nullptr;
    // Pair intersections (apparent ones too, in plan views), self-intersections and construction-plane
    // intersections, into their caches.
    void (*calculateIntersectionPoints)(PointPicker& picker, Viewport* viewport, GeomObjectBase* a,
                                        GeomObjectBase* b, bool ray) = nullptr;
    void (*calculateSelfIntersectionPoints)(PointPicker& picker, CurveSegment* segment) = nullptr;
    void (*calculateCPlaneIntersectionPoints)(PointPicker& picker, Viewport* viewport,
                                              GeomObjectBase* object) = nullptr;
    // The constrained "On" companion of the nearest snaps, and whether a speculative on-snap is worth a try.
    void (*addConstrainedOnSnap)(PointPicker& picker, Viewport* viewport, int x, int y,
                                 std::vector<OsnapPoint>& snaps) = nullptr;
    bool (*shouldTrySpeculativeSnap)(PointPicker& picker, Viewport* viewport, const std::vector<OsnapPoint>& snaps) =
        nullptr;
};

TangentIntersectionSnapLink& GetTangentIntersectionSnapLink();
