// The tests the object-snap search asks of faces and planes: cached closest points of faces, whether the
// snaps give an on-surface snap plane and lie on it, the filters that drop snaps off a plane the pick is
// restricted to, and whether a candidate is only the base point on its own object again.

#include "picking/PointPicker.h"

#include "objects/ConstructionLine.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Units.h"
#include "views/Viewport.h"

#include <cmath>
#include <limits>

namespace
{
// Written to best when a list is emptied, so that the distance of a dropped snap does not go on
// shutting out farther candidates.
constexpr double c_Largest = std::numeric_limits<double>::max();

bool IsPlaneRestriction(int32_t restriction)
{
    return restriction == 1 || restriction == 2;
}

// The result is a true length only while the plane's zaxis has unit length, and the tolerance
// tests below rely on that.
double DistanceFromPlane(const BaseParamPlane<double>& plane, const BasePoint3D<double>& point)
{
    return std::abs((point - plane.origin).Dot(plane.zaxis));
}
} // namespace

// A failed solve is stored as well, with found false, so the same face and point are not solved
// again while the entry lasts. The outputs are written only when the result is true, and either
// may be null.
bool PointPicker::GetFaceClosestPointCached(const Face* face, const BasePoint3D<double>& point,
                                            BasePoint2D<double>* uv, BasePoint3D<double>* closest) const
{
    if (!face)
        return false;
    const FacePointKey key{const_cast<Face*>(face), point};
    FaceClosestPoint* entry = snapCaches.faceClosestPoints.Find(key);
    if (!entry)
    {
        FaceClosestPoint result;
        IwPoint2d parameters;
        result.found = face->GetClosestPoint(point, result.closest, parameters);
        result.uv = {parameters.x, parameters.y};
        // The pointer has to refer to the cached copy, since the local result ends with this
        // block.
        entry = &(snapCaches.faceClosestPoints.Get(key) = result);
    }
    if (!entry->found)
        return false;
    if (uv)
        *uv = entry->uv;
    if (closest)
        *closest = entry->closest;
    return true;
}

// The slack is twice the model tolerance: at a tolerance of 0.001, a point 0.0015 off the face
// counts and one 0.0025 off does not. The uv is filled before the distance is tested, so it can
// change even when the answer is false.
bool PointPicker::IsPointOnFaceCached(const Face* face, const BasePoint3D<double>& point,
                                      BasePoint2D<double>& uv) const
{
    BasePoint3D<double> closest;
    return GetFaceClosestPointCached(face, point, &uv, &closest) && (closest - point).Length() <= 2 * GetTolerance();
}

bool PointPicker::HaveOnSurfaceSnapPlane(Viewport* view, const std::vector<OsnapPoint>& snaps) const
{
    bool fromSurface = false;
    GetSnapPlane(view, false, &snaps, &fromSurface);
    return fromSurface;
}

// Only the first snap is measured, so it stands for the whole list. At a tolerance of 0.001 it may
// lie up to 0.0002 off the plane; an empty list is never on it.
bool PointPicker::IsOsnapOnPlane(const std::vector<OsnapPoint>& snaps, const BaseParamPlane<double>& plane)
{
    return !snaps.empty() && DistanceFromPlane(plane, snaps.front().point) <= GetTolerance() / 5;
}

// The plane is computed from the very snaps being judged, and they must both take it from a
// surface and lie on it.
bool PointPicker::ShouldUseSpeculativeSnap(Viewport* view, const std::vector<OsnapPoint>& snaps) const
{
    bool fromSurface = false;
    const BaseParamPlane<double> plane = GetSnapPlane(view, false, &snaps, &fromSurface);
    return fromSurface && IsOsnapOnPlane(snaps, plane);
}

void PointPicker::SuppressPlanarModeProjectiveOnSnaps(Viewport* view, std::vector<OsnapPoint>& snaps,
                                                      double& best) const
{
    if (!view || view->IsPlanOrthoView() || snaps.size() != 1 || !IsOnObjectSnapType(snaps.front().kind) ||
        !IsPlaneRestriction(restriction) || !restrictionPlaneStrict)
        return;
    // The snaps are not passed in, so the snap under test cannot influence the plane it is
    // measured against.
    const BaseParamPlane<double> plane = GetSnapPlane(view, false);
    if (DistanceFromPlane(plane, snaps.front().point) > GetTolerance() / 2)
    {
        snaps.clear();
        best = c_Largest;
    }
}

// This second filter covers every snap kind and is tighter than the first. At a tolerance of
// 0.001, an "On" snap 0.0003 off the plane passes the first limit of 0.0005 but is dropped here at
// 0.0002.
void PointPicker::SuppressPlanarModeProjectiveSnaps(Viewport* view, std::vector<OsnapPoint>& snaps,
                                                    double& best) const
{
    SuppressPlanarModeProjectiveOnSnaps(view, snaps, best);
    // "max" and "maxplanes" keep a pick restricted to a plane on it in a 3D view.
    if (!snaps.empty() && view && IsChangeableSnapPlaneMode(view) &&
        (stickToSurfacesMode == 1 || stickToSurfacesMode == 2) && IsPlaneRestriction(restriction) &&
        view->Is3DView())
    {
        const BaseParamPlane<double> plane = GetSnapPlane(view, false);
        if (DistanceFromPlane(plane, snaps.front().point) > GetTolerance() / 5)
            snaps.clear();
    }
    // This covers the clearing just above and also a list that was already empty on entry.
    if (snaps.empty())
        best = c_Largest;
}

// Being within 1e-5 of the base point is not enough: the base point's own snaps must name the same
// object at nearly the same parameter. A curve that passes through one place twice therefore keeps
// its second pass as a real candidate.
bool PointPicker::IsDegenerateFromBasePoint(const BasePoint3D<double>& point, double parameter,
                                            const GeomObjectBase* object) const
{
    BasePoint3D<double> base;
    std::vector<OsnapPoint> baseSnaps;
    if (!object || object->GetObjectDatabaseState() == ObjectDatabaseState_Removed ||
        !GetBasePoint(&base, &baseSnaps) || baseSnaps.empty() || (point - base).LengthSq() > 1e-10)
        return false;
    // The slack is in parameter units, so a curve's is scaled by its interval: one running from 0
    // to 50 allows 0.05. Objects of other kinds are not compared.
    double tolerance = 0;
    if (CastToConstructionLine(object))
        tolerance = 0.001;
    else if (const CurveSegment* segment = CastToCurveSegment(object); segment && segment->GetCurve())
        tolerance = 0.001 * segment->GetCurve()->GetNaturalInterval().GetLength();
    else
        return false;
    for (const auto& [snapObject, snapParameter] : GetFlattenedOsnapsOnObject(baseSnaps))
        if (snapObject == object && std::abs(snapParameter - parameter) <= tolerance)
            return true;
    return false;
}

