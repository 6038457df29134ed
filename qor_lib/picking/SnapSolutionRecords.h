#pragma once

// The records and cache keys of the point picker's solved snaps: tangent and perpendicular lines between
// two curves, their seeds, and the keys by which the picker caches intersections and tangents.  Keys hold
// counted references, so cached objects stay alive until the caches are emptied; they compare by address
// (any strict order serves, as long as equal pairs compare equal).

#include "objects/GeomObjectBase.h"
#include "picking/SnapCandidates.h"
#include "runtime/ParamPlane.h"

#include <list>
#include <tuple>
#include <vector>

class Viewport;

// A line tangent or perpendicular to both the base object (first) and the candidate (second).  Its first
// three fields line up with a DualCurveOsnapPoint: the snap is the point on the candidate.
struct TanTanPerpPerpPoint
{
    BasePoint3D<double> point;
    double parameter = c_UnsetOsnapParameter;      // on the base object
    double otherParameter = c_UnsetOsnapParameter; // on the candidate
    BasePoint3D<double> otherPoint;                // on the base object: where the line starts
    bool nearBase = false;                         // the start lies near the base point on the screen
};

inline OsnapPoint MakeOsnapPoint(double distanceSq, GeomObjectBase* a, GeomObjectBase* b,
                                 const TanTanPerpPerpPoint& record, ObjectSnap_Type type)
{
    return {distanceSq, a, b, record.parameter, record.otherParameter, type, record.point};
}

// A tangent or perpendicular point from the base point on the candidate: the start of a local solve.
struct SnapSeedPoint
{
    BasePoint3D<double> point;
    double parameter = 0;
};

// The lines found so far for one (base object, candidate) pair and the seeds not tried yet.
struct TanTanPerpPerpEntry
{
    std::vector<TanTanPerpPerpPoint> solutions;
    std::list<SnapSeedPoint> seeds;
};

struct ObjectPairKey
{
    CRefPtr<GeomObjectBase> object, otherObject;

    bool Involves(const GeomObjectBase* o) const { return object.Get() == o || otherObject.Get() == o; }
    friend bool operator<(const ObjectPairKey& x, const ObjectPairKey& y)
    {
        return std::make_tuple(x.object.Get(), x.otherObject.Get()) <
               std::make_tuple(y.object.Get(), y.otherObject.Get());
    }
};

// A pair as seen in one viewport (the pointer only names the viewport; it is never followed).
struct ViewDependentObjectPairKey
{
    const Viewport* viewport = nullptr;
    CRefPtr<GeomObjectBase> object, otherObject;

    bool Involves(const GeomObjectBase* o) const { return object.Get() == o || otherObject.Get() == o; }
    friend bool operator<(const ViewDependentObjectPairKey& x, const ViewDependentObjectPairKey& y)
    {
        return std::make_tuple(x.viewport, x.object.Get(), x.otherObject.Get()) <
               std::make_tuple(y.viewport, y.object.Get(), y.otherObject.Get());
    }
};

// Apparent meetings of a pair, made at the viewport's view revision (0: not yet).
struct ViewDependentPointList
{
    std::vector<DualCurveOsnapPoint> points;
    uint64_t viewRevision = 0;
};

// An object and a plane normal·p + d = 0 (unit normal), compared exactly.
struct ObjectPlanePairKey
{
    CRefPtr<GeomObjectBase> object;
    BasePoint3D<double> normal;
    double d = 0;

    // The object against the construction plane, the plane by its Z axis and origin.
    static ObjectPlanePairKey Of(GeomObjectBase* object, const BaseParamPlane<double>& plane)
    {
        return {object, plane.zaxis, -plane.zaxis.Dot(plane.origin)};
    }
    bool HasPlaneOf(const BaseParamPlane<double>& plane) const
    {
        const ObjectPlanePairKey other = Of(nullptr, plane);
        return normal.x == other.normal.x && normal.y == other.normal.y && normal.z == other.normal.z &&
               d == other.d;
    }

    friend bool operator<(const ObjectPlanePairKey& x, const ObjectPlanePairKey& y)
    {
        return std::make_tuple(x.object.Get(), x.normal.x, x.normal.y, x.normal.z, x.d) <
               std::make_tuple(y.object.Get(), y.normal.x, y.normal.y, y.normal.z, y.d);
    }
};
