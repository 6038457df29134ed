// The constrained companions of the nearest snaps: the face (an "On srf" snap) or the edges (an "On" snap
// on each) that the chosen snap point lies on, found through the first face under the cursor, so that a
// point snapped to an end still knows the surface it belongs to.

#include "picking/PointPicker.h"

#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "picking/FacePoints.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwTopology.h"
#include "render/HitTestMap.h"
#include "render/ObjectSnapSwitches.h"
#include "render/ViewportHitTestMaps.h"
#include "runtime/Units.h"
#include "views/Viewport.h"

namespace
{
constexpr ObjectSnap_Type c_On = 13, c_OnSrf = 14;

// The document segment that holds the kernel edge's curve.
CurveSegment* EdgeSegment(const IwEdge* edge)
{
    Curve* curve = edge ? GetQorEdgeCurve(edge->GetCurve()) : nullptr;
    if (!curve)
        return nullptr;
    // The match is by identity of the kernel curve, not by shape; null means that no segment of
    // the document curve holds it.
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
        if (static_cast<const IwCurve*>(curve->GetSegment(i)->GetCurve()) == edge->GetCurve())
            return curve->GetSegment(i);
    return nullptr;
}
} // namespace

// Adds nothing for a null segment or one without a parent curve, nor for a hidden, unhittable or
// locked curve, unless the switches allow snapping to locked objects. The curve parameter is left
// unset.
void AddConstrainedOnCurve(CurveSegment* segment, double distanceSq, const BasePoint3D<double>& point,
                           std::vector<OsnapPoint>& snaps)
{
    const Curve* curve = segment ? segment->GetParentCurve() : nullptr;
    if (!curve || curve->IsHidden() || curve->HasFlag(ObjectFlags::NotHitTestable) ||
        (curve->IsLocked() && !GetObjectSnapSwitches().snapToLockedObjects))
        return;
    snaps.emplace_back(distanceSq, segment, c_UnsetOsnapParameter, c_On, point);
}

void PointPicker::AddConstrainedOnSrfSnap(Viewport* view, int x, int y, std::vector<OsnapPoint>& snaps)
{
    const ObjectSnapSwitches s = GetObjectSnapSwitches();
    // Both sides are squared pixels: with radius 10 a distance of 100 still passes and 101 does
    // not.
    if (!view || snaps.empty() || !s.onSrf || snaps.front().screenDistanceSq > double(s.radius) * s.radius)
        return;
    std::vector<FacePoint> touched;
    GatherFaceOsnapPoints(*this, snaps, touched);
    // The snaps already lead to a face, so no companion is needed.
    if (!touched.empty())
        return;
    HitTestMap& map = GetViewportHitTestMap(*view);
    // A map still valid for snapping is reused; it is built only when needed.
    if (!map.IsValid(view, HitTestUse_Snapping) && !map.Create(view, HitTestUse_Snapping))
        return;
    std::vector<HitTestObjectEntry> hits;
    map.FindObjects(x, y, unsigned(s.radius), hits);
    // Hits of other kinds are passed over, and the first face in the map's order is the only one
    // tried.
    Face* face = nullptr;
    for (const HitTestObjectEntry& hit : hits)
        if ((face = dynamic_cast<Face*>(hit.object)))
            break;
    if (!face)
        return;
    // A copy, because the emplace_back calls below may reallocate the vector and would leave a
    // reference to its front dangling.
    const OsnapPoint first = snaps.front();
    BasePoint3D<double> closest;
    IwPoint2d uv;
    IwTopology* element = nullptr;
    // The face under the cursor need not hold the snap point, so its closest point must lie within
    // twice the tolerance; element then tells which part of the face was met.
    if (!face->GetClosestPoint(first.point, closest, uv, &element) ||
        (closest - first.point).Length() > 2 * GetTolerance() || !element)
        return;
    if (element->IsKindOf(IW_TYPE_FACE))
    {
        // The companion keeps the snap's own point and distance, not the closest point found on
        // the face.
        snaps.emplace_back(first.screenDistanceSq, face, nullptr, uv.x, uv.y, c_OnSrf, first.point);
    }
    else if (element->IsKindOf(IW_TYPE_EDGE))
    {
        AddConstrainedOnCurve(EdgeSegment(static_cast<IwEdge*>(element)), first.screenDistanceSq, first.point,
                              snaps);
    }
    else if (element->IsKindOf(IW_TYPE_VERTEX))
    {
        // A vertex lies on each edge that meets there, so the corner of a box can yield three
        // snaps.
        IwTArray<IwEdge*> edges;
        static_cast<IwVertex*>(element)->GetEdges(edges);
        for (size_t i = 0; i < edges.GetSize(); ++i)
            AddConstrainedOnCurve(EdgeSegment(edges[i]), first.screenDistanceSq, first.point, snaps);
    }
}

// True when the base point was snapped to something that lies on at least one planar face. A base
// point without snaps gives false, as does a view whose snap plane may not change.
bool PointPicker::HavePotentialOnSurfaceSnapPlane(Viewport* view) const
{
    std::vector<OsnapPoint> baseSnaps;
    if (!IsChangeableSnapPlaneMode(view) || !GetBasePoint(nullptr, &baseSnaps) || baseSnaps.empty())
        return false;
    std::vector<FacePoint> faces;
    GatherFaceOsnapPoints(*this, baseSnaps, faces);
    for (const FacePoint& point : faces)
        if (point.face->IsPlanar())
            return true;
    return false;
}
