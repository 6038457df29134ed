/*
 * Checks the order in which profile curves and tip points are arranged for a loft. Parallel
 * profiles are sorted by height, others are chained by centroid, and tip points are then attached
 * to the ends of the list. Results are LoftItem entries that refer to the inputs by index, with
 * the flag true for a point and false for a curve; points that find no place are reported by index
 * in a separate list.
 */
#include "kernel/LoftOrdering.h"

#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using P = BasePoint3D<double>;

// raw borrows the curves that owned keeps alive, in the same order, so index i in a LoftItem means
// raw[i]. A Profiles object must outlive the sorting calls.
struct Profiles
{
    std::vector<std::unique_ptr<IwBSplineCurve>> owned;
    std::vector<IwBSplineCurve*> raw;

    void Circle(P center, P normal, double radius = 2)
    {
        owned.emplace_back(NewCircle(BaseParamPlane<double>(center, normal), radius, 3));
        raw.push_back(owned.back().get());
    }
};

std::vector<LoftItem> Curves(std::initializer_list<std::size_t> indices)
{
    std::vector<LoftItem> items;
    for (std::size_t i : indices)
        items.push_back({false, i});
    return items;
}
}

TEST(LoftOrdering, ParallelProfilesByHeightAlongTheFirstNormal)
{
    for (const double up : {1.0, -1.0})
    {
        Profiles p;
        p.Circle({0, 0, 0}, {0, 0, up});
        p.Circle({0, 0, 5}, {0, 0, 1});
        p.Circle({0, 0, 2}, {0, 0, 1});
        std::vector<LoftItem> list{{true, 7}}; // replaced
        std::vector<std::size_t> unplaced;
        ASSERT_TRUE(SortPlanarCurves(p.raw, {}, list, unplaced));
        // Heights count along the first profile's normal. Turned down, it makes them 0, −5 and −2,
        // which gives 1, 2, 0. The other normals still point up, so opposite normals count as
        // parallel.
        EXPECT_EQ(list, up > 0 ? Curves({0, 2, 1}) : Curves({1, 2, 0}));
        EXPECT_TRUE(unplaced.empty());
    }
    // Equal heights keep their input order.
    Profiles same;
    same.Circle({0, 0, 1}, {0, 0, 1});
    same.Circle({5, 0, 1}, {0, 0, 1});
    same.Circle({0, 0, 0}, {0, 0, 1});
    std::vector<LoftItem> list;
    std::vector<std::size_t> unplaced;
    ASSERT_TRUE(SortPlanarCurves(same.raw, {}, list, unplaced));
    EXPECT_EQ(list, Curves({2, 0, 1}));
}

TEST(LoftOrdering, TippedProfilesAreChainedByCentroid)
{
    Profiles p;
    const double a = 0.2 * M_PI / 180;
    p.Circle({0, 0, 0}, {0, 0, 1});
    p.Circle({0, 0, 6}, {0, std::sin(a), std::cos(a)});
    p.Circle({0, 0, 3}, {0, 0, 1});
    // Marker values: a failed parallel check must leave the output normal untouched.
    P normal{9, 9, 9};
    EXPECT_FALSE(AreOnParallelPlanes(p.raw, &normal));
    EXPECT_EQ(normal.x, 9);
    std::vector<LoftItem> list;
    std::vector<std::size_t> unplaced;
    EXPECT_FALSE(SortPlanarCurves(p.raw, {}, list, unplaced));
    EXPECT_TRUE(list.empty());
    SortCurvesForLofting(p.raw, {}, list, unplaced);
    const bool forward = list == Curves({0, 2, 1});
    // A chain by centroid has no preferred direction, so heights 0, 6 and 3 may be listed from
    // either end.
    EXPECT_TRUE(forward || list == Curves({1, 2, 0}));

    std::vector<IwBSplineCurve*> none;
    SortCurvesForLofting(none, {{1, 1, 1}}, list, unplaced);
    EXPECT_EQ(list.size(), 3u); // unchanged
}

TEST(LoftOrdering, TipPointsGoToTheNearestEnds)
{
    Profiles p;
    p.Circle({0, 0, 0}, {0, 0, 1});
    p.Circle({0, 0, 4}, {0, 0, 1});
    struct Case
    {
        std::vector<P> points;
        std::vector<LoftItem> expected;
        std::vector<std::size_t> unplaced;
    };
    // The profiles lie at z = 0 and z = 4. In the last case z = 5 takes the back (distance 1
    // against 5) and z = −1 the front, so both ends are held when z = 6 arrives.
    const std::vector<Case> cases{
        {{{0, 0, 9}}, {{false, 0}, {false, 1}, {true, 0}}, {}},                    // beyond the last profile
        {{{0, 0, 2}}, {{true, 0}, {false, 0}, {false, 1}}, {}},                    // a tie goes to the front
        {{{0, 0, 5}, {0, 0, -1}, {0, 0, 6}}, {{true, 1}, {false, 0}, {false, 1}, {true, 0}}, {2}}, // the third is reported
    };
    for (const Case& c : cases)
    {
        std::vector<LoftItem> list;
        std::vector<std::size_t> unplaced;
        SortCurvesForLofting(p.raw, c.points, list, unplaced);
        EXPECT_EQ(list, c.expected);
        EXPECT_EQ(unplaced, c.unplaced);
    }
}

TEST(LoftOrdering, CentroidEvaluatorMeasuresEuclideanDistance)
{
    const InsertPointByCentroid evaluator({0, 0, 0}, {10, 0, 0});
    EXPECT_DOUBLE_EQ(evaluator.GetDistToFront({3, 4, 0}), 5);
    EXPECT_DOUBLE_EQ(evaluator.GetDistToBack({10, 0, -2}), 2);
    std::vector<LoftItem> empty;
    std::vector<std::size_t> unplaced;
    SortInsertPoints({{1, 1, 1}}, empty, evaluator, unplaced);
    EXPECT_TRUE(empty.empty());
    // An empty list has no ends to attach to, so the point is reported. The braces make a vector
    // with the one element 0, not an empty one.
    EXPECT_EQ(unplaced, std::vector<std::size_t>{0});
}
