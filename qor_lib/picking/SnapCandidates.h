#pragma once

// The intermediate records the snap calculators produce before the closest-candidate search turns the
// winners into object snaps.  Every record begins with its world point; a parameter equal to
// c_UnsetOsnapParameter is not computed yet (the snap completes it on demand).  A record type takes part
// in the closest-candidate search through its world point, named `point`, and its MakeOsnapPoint
// overload, which says which objects the snap lies on; a record declared elsewhere declares its overload
// beside it, where the search finds it by argument-dependent lookup.

#include "objects/Curve.h"
#include "script/OsnapPoint.h"

static_assert(WeakCurveOsnapPoint::c_NoParameter == c_UnsetOsnapParameter);

// Quadrant, tangent, perpendicular and self- or construction-plane intersection points of one curve
// segment or construction line, which the record keeps alive.
struct CurveOsnapPoint
{
    BasePoint3D<double> point;
    double parameter = c_UnsetOsnapParameter;
    CRefPtr<GeomObjectBase> object;
};

// A meeting of two objects, which travel beside the list.
struct DualCurveOsnapPoint
{
    BasePoint3D<double> point;
    double parameter = c_UnsetOsnapParameter;
    double otherParameter = c_UnsetOsnapParameter;
};

// A point on a face (the first object), with its surface parameters.
struct FaceOsnapPoint
{
    BasePoint3D<double> point;
    double u = c_UnsetOsnapParameter;
    double v = c_UnsetOsnapParameter;
};

// The snap of a record found at the squared screen distance.  Records that name their own object snap on
// it alone (a and b are not used); the others snap on a and b with the record's two parameters.
inline OsnapPoint MakeOsnapPoint(double distanceSq, GeomObjectBase*, GeomObjectBase*, const CurveOsnapPoint& record,
                                 ObjectSnap_Type type)
{
    return {distanceSq, record.object.Get(), record.parameter, type, record.point};
}
inline OsnapPoint MakeOsnapPoint(double distanceSq, GeomObjectBase*, GeomObjectBase*,
                                 const WeakCurveOsnapPoint& record, ObjectSnap_Type type)
{
    return {distanceSq, record.object, record.parameter, type, record.point};
}
inline OsnapPoint MakeOsnapPoint(double distanceSq, GeomObjectBase* a, GeomObjectBase* b,
                                 const DualCurveOsnapPoint& record, ObjectSnap_Type type)
{
    return {distanceSq, a, b, record.parameter, record.otherParameter, type, record.point};
}
inline OsnapPoint MakeOsnapPoint(double distanceSq, GeomObjectBase* a, GeomObjectBase* b,
                                 const FaceOsnapPoint& record, ObjectSnap_Type type)
{
    return {distanceSq, a, b, record.u, record.v, type, record.point};
}
