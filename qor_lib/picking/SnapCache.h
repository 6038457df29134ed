#pragma once

// The point picker's object-snap caches: the expensive results of the snap calculators (tangent and
// perpendicular points, tan/tan and perp/perp solutions, pair, self, apparent and construction-plane
// intersections), kept across mouse moves until an edit, a view setting or a new base point makes them
// stale.  Each cache holds at most a fixed number of entries and lets the least recently used one go
// first, so a long pick over a dense model does not grow without bound.  Keys hold counted references, so
// cached objects stay alive until their entries go.  Main thread only.

#include "picking/SnapCandidates.h"
#include "runtime/Plane.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

class Viewport;

// A solution of a tan/tan or perp/perp pair: the point on the second object with the parameters on both and
// the companion point on the first object, which moves the base point when the snap is taken.
struct TanTanPerpPerpPoint
{
    BasePoint3D<double> point;
    double parameter = c_UnsetOsnapParameter;
    double otherParameter = c_UnsetOsnapParameter;
    BasePoint3D<double> otherPoint;
    uint8_t nearBase = 0;
};
inline OsnapPoint MakeOsnapPoint(double distanceSq, GeomObjectBase* a, GeomObjectBase* b,
                                 const TanTanPerpPerpPoint& record, ObjectSnap_Type type)
{
    return {distanceSq, a, b, record.parameter, record.otherParameter, type, record.point};
}

// A tangent or perpendicular point from the base point on the candidate, where a local solve starts.
struct SeedPoint
{
    BasePoint3D<double> point;
    double parameter = 0;
};

// The tan/tan or perp/perp solutions of a pair found so far and the seeds not tried yet.
struct TanTanPerpPerpEntry
{
    std::vector<TanTanPerpPerpPoint> points;
    std::vector<SeedPoint> seeds;
};

struct ObjectPairKey
{
    CRefPtr<GeomObjectBase> object, otherObject;

    bool Holds(const GeomObjectBase* o) const { return object.Get() == o || otherObject.Get() == o; }
    bool operator<(const ObjectPairKey& k) const
    {
        return std::pair(object.Get(), otherObject.Get()) < std::pair(k.object.Get(), k.otherObject.Get());
    }
};

// Apparent intersections depend on the camera of one viewport.
struct ViewDependentObjectPairKey
{
    const Viewport* viewport = nullptr;
    CRefPtr<GeomObjectBase> object, otherObject;

    bool Holds(const GeomObjectBase* o) const { return object.Get() == o || otherObject.Get() == o; }
    bool operator<(const ViewDependentObjectPairKey& k) const
    {
        return std::tuple(viewport, object.Get(), otherObject.Get()) <
               std::tuple(k.viewport, k.object.Get(), k.otherObject.Get());
    }
};

// An object against one construction plane, the plane by its normal and offset.
struct ObjectPlanePairKey
{
    CRefPtr<GeomObjectBase> object;
    BasePlane<double> plane;

    bool Holds(const GeomObjectBase* o) const { return object.Get() == o; }
    bool operator<(const ObjectPlanePairKey& k) const
    {
        return std::tuple(object.Get(), plane.a, plane.b, plane.c, plane.d) <
               std::tuple(k.object.Get(), k.plane.a, k.plane.b, k.plane.c, k.plane.d);
    }
};

struct ObjectKey
{
    CRefPtr<GeomObjectBase> object;

    bool Holds(const GeomObjectBase* o) const { return object.Get() == o; }
    bool operator<(const ObjectKey& k) const { return object.Get() < k.object.Get(); }
};

// A face and a point: the key of the face closest-point cache.
struct FacePointKey
{
    CRefPtr<GeomObjectBase> face;
    BasePoint3D<double> point;

    bool Holds(const GeomObjectBase* o) const { return face.Get() == o; }
    bool operator<(const FacePointKey& k) const
    {
        return std::tuple(face.Get(), point.x, point.y, point.z) < std::tuple(k.face.Get(), k.point.x, k.point.y, k.point.z);
    }
};

// The closest point of a face to a point, or that there is none.
struct FaceClosestPoint
{
    bool found = false;
    BasePoint3D<double> closest;
    BasePoint2D<double> uv;
};

// The intersections of a pair; a solve that ran out of its time is marked abandoned and never retried.
struct PairIntersections
{
    std::vector<DualCurveOsnapPoint> points;
    bool abandoned = false;
};

// Apparent intersections with the view revision of the viewport they were computed for.
struct ViewDependentPointList
{
    uint64_t viewRevision = 0;
    std::vector<DualCurveOsnapPoint> points;
};

// A bounded map that forgets its least recently used entry first.
template <typename Key, typename Value> class SnapCache
{
public:
    static constexpr size_t c_DefaultCapacity = 4096;

    explicit SnapCache(size_t capacity = c_DefaultCapacity) : m_Capacity(capacity ? capacity : 1) {}

    // The entry, now the most recently used; null when missing.
    Value* Find(const Key& key)
    {
        const auto found = m_Index.find(key);
        if (found == m_Index.end())
            return nullptr;
        m_Entries.splice(m_Entries.begin(), m_Entries, found->second);
        return &found->second->second;
    }
    // The entry, made empty when missing; the oldest entry goes when the cache is full.
    Value& Get(const Key& key)
    {
        if (Value* value = Find(key))
            return *value;
        if (m_Entries.size() >= m_Capacity)
        {
            m_Index.erase(m_Entries.back().first);
            m_Entries.pop_back();
        }
        m_Entries.emplace_front(key, Value());
        m_Index.emplace(key, m_Entries.begin());
        return m_Entries.front().second;
    }
    // Erases every entry whose key holds the object.
    void Erase(const GeomObjectBase* object)
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end();)
        {
            if (it->first.Holds(object))
            {
                m_Index.erase(it->first);
                it = m_Entries.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    void Clear()
    {
        m_Index.clear();
        m_Entries.clear();
    }
    size_t Size() const { return m_Entries.size(); }
    // Most recently used first; the walk does not change the order.
    template <typename F> void ForEach(F&& f)
    {
        for (auto& [key, value] : m_Entries)
            f(key, value);
    }

private:
    using Entries = std::list<std::pair<Key, Value>>;
    size_t m_Capacity;
    Entries m_Entries;
    std::map<Key, typename Entries::iterator> m_Index;
};

// The eight caches, in the order ClearAll empties them.
struct ObjectSnapCaches
{
    SnapCache<ObjectKey, std::vector<CurveOsnapPoint>> tangentPoints;
    SnapCache<ObjectKey, std::vector<CurveOsnapPoint>> perpendicularPoints;
    SnapCache<ObjectPairKey, TanTanPerpPerpEntry> tanTanPoints;
    SnapCache<ObjectPairKey, TanTanPerpPerpEntry> perpPerpPoints;
    SnapCache<ObjectPairKey, PairIntersections> intersections;
    SnapCache<ObjectKey, std::vector<CurveOsnapPoint>> selfIntersections;
    SnapCache<ViewDependentObjectPairKey, ViewDependentPointList> apparentIntersections;
    SnapCache<ObjectPlanePairKey, std::vector<CurveOsnapPoint>> cplaneIntersections;
    // Not a snap list: the faces' closest points to snap points, cleared with everything.
    SnapCache<FacePointKey, FaceClosestPoint> faceClosestPoints;

    void ClearAll();
    // What depends on the base point: tangents, perpendiculars, tan/tan and perp/perp.
    void ClearBasePointDependent();
    // Every entry that involves the object, except self-intersections (they depend on the object alone,
    // which is not what changed when this is asked for).
    void ClearForObject(const GeomObjectBase* object);
};
