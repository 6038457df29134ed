/*
 * Feeds the snap points of one curve, face or annotation at a time to the closest-candidate
 * search, which the header defines as a template. The three gatherers work alike: they leave at
 * once for an object that offers no snaps, and otherwise pass its lists one by one through
 * GatherList. The caller's best distance, snap list and mask position run through all these calls,
 * so the order of the lists matters as soon as a mask is given. HitTestSnapPoints stands apart: it
 * uses none of that state and applies the snap radius itself.
 */
#include "picking/SnapCandidateSearch.h"

#include "objects/Face.h"
#include "picking/AnnotationSnapPoints.h"
#include "picking/SnapSettings.h"
#include "views/QuadPoints.h"
#include "views/Viewport.h"

// The gatherers ask this before they touch the mask position. If the answer differed from the one
// the mask was laid out with, the bytes of all later objects would be read for the wrong points.
bool OffersSnaps(const GeomObjectBase& object)
{
    return !object.IsHidden() && !object.HasFlag(ObjectFlags::NotHitTestable) &&
           (!object.IsLocked() || GetSnapToLockedObjects());
}

template <typename Record>
void SnapCandidateSearch::GatherList(const View& view, const BasePoint2D<double>& mouse, bool wanted,
                                     ObjectSnap_Type type, const std::vector<Record>& records, double& best,
                                     std::vector<OsnapPoint>& snaps, const BasePoint3D<double>* mustEqual,
                                     const BaseLine3D<double>* mustLieOn, size_t& maskPosition,
                                     const std::vector<uint8_t>* mask) const
{
    // A mask too short for the list (a map laid out from other lists) hides the list rather than being
    // read past its end.
    const bool masked = mask && maskPosition + records.size() <= mask->size();
    // Without a mask every record is tested. With a mask of 10 bytes and the position at 8, a list
    // of 3 would need 11 bytes, so it is left out whole. The two null objects mean that only
    // records naming their own object belong here; a dual or face record would give a snap on
    // nothing.
    if (wanted && !records.empty() && (!mask || masked))
        FindClosestSnaps(view, mouse, nullptr, nullptr, type, records.data(), records.size(), best, snaps, mustEqual,
                         mustLieOn, nullptr, false, masked ? mask->data() + maskPosition : nullptr);
    // Moves on for lists that are switched off or left out too. With 2 end points, 1 midpoint and
    // no centres, the quadrant bytes start 3 past the curve's first byte, whichever kinds are
    // wanted.
    if (mask)
        maskPosition += records.size();
}

void SnapCandidateSearch::CalculateCurvePointOsnaps(const Curve* curve, bool end, bool mid, bool cen, bool quad,
                                                    const Viewport* viewport, const BasePoint2D<double>& mouse,
                                                    double& best, std::vector<OsnapPoint>& snaps,
                                                    const BasePoint3D<double>* mustEqual,
                                                    const BaseLine3D<double>* mustLieOn, size_t& maskPosition,
                                                    const std::vector<uint8_t>* mask) const
{
    if (!curve || !viewport || !OffersSnaps(*curve))
        return;
    const View& view = viewport->GetView();
    GatherList(view, mouse, end, 3, curve->GetEndSnaps(), best, snaps, mustEqual, mustLieOn, maskPosition, mask);
    GatherList(view, mouse, mid, 4, curve->GetMidSnaps(), best, snaps, mustEqual, mustLieOn, maskPosition, mask);
    GatherList(view, mouse, cen, 5, curve->GetCenterSnaps(), best, snaps, mustEqual, mustLieOn, maskPosition, mask);
    std::vector<CurveOsnapPoint> quadrants;
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
    {
        CurveSegment* segment = curve->GetSegment(i);
        if (segment->HasFlag(ObjectFlags::NotHitTestable))
            continue;
        BasePoint3D<double> points[4];
        // Computed even when quadrants are switched off, because the count is still needed to move
        // the mask position past this segment.
        const int count = CalculateQuadPoints(segment, viewport, points);
        quadrants.clear();
        // The record names the segment, not the whole curve, so a quadrant snap lies on the
        // segment. The parameter stays unset until it is asked for.
        for (int k = 0; k < count; ++k)
            quadrants.push_back({points[k], c_UnsetOsnapParameter, segment});
        GatherList(view, mouse, quad, 10, quadrants, best, snaps, mustEqual, mustLieOn, maskPosition, mask);
    }
}

void SnapCandidateSearch::CalculateFacePointOsnaps(const Face* face, bool cen, const Viewport* viewport,
                                                   const BasePoint2D<double>& mouse, double& best,
                                                   std::vector<OsnapPoint>& snaps,
                                                   const BasePoint3D<double>* mustEqual,
                                                   const BaseLine3D<double>* mustLieOn, size_t& maskPosition,
                                                   const std::vector<uint8_t>* mask) const
{
    if (!face || !viewport || !OffersSnaps(*face))
        return;
    GatherList(viewport->GetView(), mouse, cen, 5, face->GetOsnapPoints(), best, snaps, mustEqual, mustLieOn,
               maskPosition, mask);
}

void SnapCandidateSearch::CalculateAnnotationPointOsnaps(GeomObjectBase* annotation, bool end,
                                                         const Viewport* viewport, const BasePoint2D<double>& mouse,
                                                         double& best, std::vector<OsnapPoint>& snaps,
                                                         const BasePoint3D<double>* mustEqual,
                                                         const BaseLine3D<double>* mustLieOn,
                                                         size_t& maskPosition, const std::vector<uint8_t>* mask) const
{
    if (!annotation || !viewport || !OffersSnaps(*annotation))
        return;
    std::vector<BasePoint3D<double>> points;
    // An annotation with no snap point source leaves the list empty: nothing is searched and the
    // mask position stays where it is.
    if (const AnnotationSnapPoints* source = GetAnnotationSnapPoints(annotation))
        source->GetEndOsnapPoints(points);
    std::vector<WeakCurveOsnapPoint> records;
    records.reserve(points.size());
    for (const BasePoint3D<double>& point : points)
        records.push_back({point, c_UnsetOsnapParameter, annotation});
    GatherList(viewport->GetView(), mouse, end, 3, records, best, snaps, mustEqual, mustLieOn, maskPosition, mask);
}

int SnapCandidateSearch::HitTestSnapPoints(const Viewport* viewport, int x, int y, const BasePoint3D<double>* points,
                                           size_t count) const
{
    if (!viewport || !points || count == 0)
        return -1;
    const View& view = viewport->GetView();
    const BasePoint2D<double> pixel{double(x), double(y)};
    int found = -1;
    double nearest = 0;
    for (size_t i = 0; i < count; ++i)
    {
        BasePoint2D<double> screen;
        if (!ProjectSnapCandidate(view, points[i], false, screen))
            continue;
        const double d = (pixel - screen).LengthSq();
        // The first visible point is taken whatever its distance, so the starting value 0 of
        // nearest is never compared. The strict comparison keeps the earlier of two equally near
        // points.
        if (found < 0 || d < nearest)
        {
            found = int(i);
            nearest = d;
        }
    }
    // Testing the winner alone is enough, since every other point is at least as far away. Squares
    // are compared, limit included: with a radius of 10, a point 6 and 8 pixels off gives 100 and
    // still counts.
    const double radius = GetObjectSnapRadius();
    return found >= 0 && nearest <= radius * radius ? found : -1;
}
