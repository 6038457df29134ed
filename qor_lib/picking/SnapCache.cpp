#include "picking/SnapCache.h"

#include "objects/Curve.h"
#include "picking/PointPicker.h"

void ObjectSnapCaches::ClearAll()
{
    tangentPoints.Clear();
    perpendicularPoints.Clear();
    tanTanPoints.Clear();
    perpPerpPoints.Clear();
    intersections.Clear();
    selfIntersections.Clear();
    apparentIntersections.Clear();
    cplaneIntersections.Clear();
    faceClosestPoints.Clear();
}

void ObjectSnapCaches::ClearBasePointDependent()
{
    tangentPoints.Clear();
    perpendicularPoints.Clear();
    tanTanPoints.Clear();
    perpPerpPoints.Clear();
}

void ObjectSnapCaches::ClearForObject(const GeomObjectBase* object)
{
    intersections.Erase(object);
    apparentIntersections.Erase(object);
    cplaneIntersections.Erase(object);
    tangentPoints.Erase(object);
    perpendicularPoints.Erase(object);
    tanTanPoints.Erase(object);
    perpPerpPoints.Erase(object);
}

void PointPicker::ClearCachedOsnaps()
{
    snapCaches.ClearAll();
    ClearCachedDistanceConstraintOsnaps();
}

void PointPicker::ClearCachedBasePointOsnaps()
{
    snapCaches.ClearBasePointDependent();
    ClearCachedDistanceConstraintOsnaps();
}

void PointPicker::ClearCachedOsnapsForObject(const GeomObjectBase* object)
{
    snapCaches.ClearForObject(object);
}

void PointPicker::ClearCachedDistanceConstraintOsnaps()
{
    if (!distanceCircle)
        return;
    ClearCachedOsnapsForObject(distanceCircle.Get());
    if (distanceCircle->GetSegmentCount() > 0)
        ClearCachedOsnapsForObject(distanceCircle->GetSegment(0));
}
