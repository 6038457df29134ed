// The ranking of equally near object snaps, and the snap caches' bounds and invalidation.

#include "PickingFixture.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/PickerSnapSolutions.h"
#include "picking/PointPicker.h"
#include "picking/SnapRanking.h"

namespace
{
// Checks how ProcessClosestSnaps reduces a list in place to the snaps of one winning place, and
// which of the picker's eight snap caches each clearing call empties. The ranking cases preset the
// squared screen distance, so no mouse position has to be projected, and then compare the kinds
// left and the first point. The cache test inserts entries by key alone without solving any snap,
// so the cache sizes tell what survived. It refills before each clearing call because the previous
// one left gaps.
OsnapPoint RankedSnap(ObjectSnap_Type kind, const BasePoint3D<double>& point, double distanceSq)
{
    OsnapPoint snap(kind, point);
    snap.screenDistanceSq = distanceSq;
    return snap;
}

std::vector<ObjectSnap_Type> Kinds(const std::vector<OsnapPoint>& snaps)
{
    std::vector<ObjectSnap_Type> kinds;
    for (const OsnapPoint& snap : snaps)
        kinds.push_back(snap.kind);
    return kinds;
}
} // namespace

// The view looks down from z = 10, so a higher point is nearer the eye.
TEST_F(PickingTest, RankingKeepsOnePlaceNearestTheEyeThenTheMouseAndOrdersItsKinds)
{
    struct Case
    {
        const char* what;
        std::vector<OsnapPoint> snaps;
        std::vector<ObjectSnap_Type> kinds;
        BasePoint3D<double> point;
    };
    const BasePoint3D<double> p{1, 1, 0};
    // Distances are squared: 4 stands for 2 pixels and 9 for 3. In the last two cases 1e-11
    // already separates two places, so the later snap wins alone, while 5e-12 merges them and the
    // front point is that of kind 3, which sorts ahead of 6.
    const Case cases[] = {
        {"an End and an Int at one point keep both, End first",
         {RankedSnap(6, p, 4), RankedSnap(3, p, 4)}, {3, 6}, p},
        {"at the same pixel distance the point nearer the eye wins",
         {RankedSnap(3, {1, 1, 2}, 4), RankedSnap(4, p, 4)}, {3}, {1, 1, 2}},
        {"at one depth the nearer to the mouse wins",
         {RankedSnap(3, p, 9), RankedSnap(4, {2, 2, 0}, 4)}, {4}, {2, 2, 0}},
        {"at one depth and distance the group of the later snap wins",
         {RankedSnap(3, p, 4), RankedSnap(5, {2, 2, 0}, 4)}, {5}, {2, 2, 0}},
        {"points 1e-11 apart are two places", {RankedSnap(3, p, 4), RankedSnap(6, p + BasePoint3D<double>{1e-11, 0, 0}, 4)},
         {6}, p + BasePoint3D<double>{1e-11, 0, 0}},
        {"points closer than that are one", {RankedSnap(6, p, 4), RankedSnap(3, p + BasePoint3D<double>{5e-12, 0, 0}, 4)},
         {3, 6}, p + BasePoint3D<double>{5e-12, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Ranking rewrites the list it is given, so it works on a copy of the const case.
        std::vector<OsnapPoint> snaps = c.snaps;
        ProcessClosestSnaps(viewport.get(), snaps);
        EXPECT_EQ(Kinds(snaps), c.kinds) << c.what;
        ASSERT_FALSE(snaps.empty()) << c.what;
        EXPECT_EQ(snaps.front().point, c.point) << c.what;
    }
}

// A new base point keeps what depends on the objects alone; an object's own change keeps its
// self-intersections, which nothing else touches.
TEST(SnapCache, ClearingByBasePointAndByObjectKeepsWhatDoesNotDependOnIt)
{
    // This is a plain TEST without the fixture, so it asks for the application itself before
    // creating objects.
    EnsurePickingTestApp();
    CRefPtr<Curve> a(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{1, 0, 0}));
    CRefPtr<Curve> b(CreateLineCurve(BasePoint3D<double>{0, 1, 0}, BasePoint3D<double>{1, 1, 0}));
    CRefPtr<PointPicker> picker(CreatePointPicker());
    const auto fill = [&]
    {
        PickerSnapSolutions& caches = picker->GetSnapSolutions();
        // Get adds an entry when the key is missing, which is all the sizes need.
        caches.tanPoints.Get(a.Get());
        caches.perpPoints.Get(a.Get());
        caches.tanTanEntries.Get({a.Get(), b.Get()});
        caches.perpPerpEntries.Get({a.Get(), b.Get()});
        caches.pairIntersections.Get({a.Get(), b.Get()});
        caches.selfIntersections.Get(a.Get());
        // Here a is the last object of the key, so clearing by a has to look beyond the first one.
        caches.apparentIntersections.Get({nullptr, b.Get(), a.Get()});
        caches.cplaneIntersections.Get({a.Get(), {}, 0});
    };
    const auto sizes = [&]
    {
        PickerSnapSolutions& c = picker->GetSnapSolutions();
        return std::vector<size_t>{c.tanPoints.Size(),       c.perpPoints.Size(),        c.tanTanEntries.Size(),
                                   c.perpPerpEntries.Size(), c.pairIntersections.Size(), c.selfIntersections.Size(),
                                   c.apparentIntersections.Size(), c.cplaneIntersections.Size()};
    };
    fill();
    picker->ClearCachedBasePointOsnaps();
    EXPECT_EQ(sizes(), (std::vector<size_t>{0, 0, 0, 0, 1, 1, 1, 1}));
    // Restores the four emptied caches; keys still present gain no second entry, as the count of 1
    // for self-intersections below shows.
    fill();
    picker->ClearCachedOsnapsForObject(a.Get());
    EXPECT_EQ(sizes(), (std::vector<size_t>{0, 0, 0, 0, 0, 1, 0, 0}));
    fill();
    picker->ClearCachedOsnaps();
    EXPECT_EQ(sizes(), (std::vector<size_t>(8, 0)));
}
