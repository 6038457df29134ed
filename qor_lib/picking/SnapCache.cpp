// Emptying the point picker's snap caches.

#include "picking/SnapCache.h"

#include "objects/Curve.h"
#include "picking/PickerSnapSolutions.h"
#include "picking/PointPicker.h"

void PointPicker::ClearCachedOsnaps()
{
    // Every cache goes, not just those tied to the base point, so the next search computes its
    // candidates afresh.
    m_SnapSolutions->ClearBasePointCaches();
    m_SnapSolutions->ClearObjectCaches();
    snapCaches.faceClosestPoints.Clear();
    ClearCachedDistanceConstraintOsnaps();
}

// Narrower than ClearCachedOsnaps: the face closest points stay, since their key is a face and a
// point and does not depend on the base point.
void PointPicker::ClearCachedBasePointOsnaps()
{
    m_SnapSolutions->ClearBasePointCaches();
    m_SnapSolutions->ClearCachedStraightSnaps();
    ClearCachedDistanceConstraintOsnaps();
}

void PointPicker::ClearCachedOsnapsForObject(const GeomObjectBase* object)
{
    m_SnapSolutions->ClearCachedOsnapsForObject(object);
}

void PointPicker::ClearCachedDistanceConstraintOsnaps()
{
    // Without a circle there is nothing to drop. The segment count is tested before the first
    // segment is fetched.
    if (!distanceCircle)
        return;
    ClearCachedOsnapsForObject(distanceCircle.Get());
    if (distanceCircle->GetSegmentCount() > 0)
        ClearCachedOsnapsForObject(distanceCircle->GetSegment(0));
}
