#include "kernel/PlanarRegions.h"

#include "kernel/ClosedCurve2d.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using P = BasePoint3D<double>;

struct RegionCurves
{
    std::vector<std::unique_ptr<IwBSplineCurve>> owned;
    std::vector<IwBSplineCurve*> raw;

    uint64_t Add(IwBSplineCurve* c)
    {
        EXPECT_TRUE(c);
        owned.emplace_back(c);
        raw.push_back(c);
        return raw.size() - 1;
    }
    // A closed polyline through the points.
    uint64_t Polygon(std::vector<P> points)
    {
        points.push_back(points.front());
        IwTArray<double> knots{0};
        for (std::size_t i = 0; i < points.size(); ++i)
            knots.Add(static_cast<double>(i));
        knots.Add(static_cast<double>(points.size() - 1));
        IwTArray<IwPoint3d> poles;
        for (const P& p : points)
            poles.Add({p.x, p.y, p.z});
        IwBSplineCurve* c = nullptr;
        IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 1, knots, poles, {}, c);
        return Add(c);
    }
    // An axis-aligned square of half-size h about (cx, cy), tilted about an x-parallel line placed so
    // that the mean of its control polygon (first corner repeated) stays at height z.
    uint64_t Square(double cx, double cy, double h, double z = 0, double tiltDegrees = 0)
    {
        const double a = tiltDegrees * M_PI / 180;
        std::vector<P> corners;
        for (const auto& [dx, dy] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
            corners.push_back({cx + dx, cy + dy * std::cos(a), z + (dy + h / 5) * std::sin(a)});
        return Polygon(corners);
    }
    void Sort(bool keepIslands, bool separate, std::list<CurveRegion>& regions, std::list<CurveIndexCluster>& rest)
    {
        SortCurvesIntoRegions(raw.data(), raw.size(), keepIslands, separate, regions, rest);
    }
};

uint64_t OuterIndex(const CurveRegion& r)
{
    return r.outer.entries.front().index;
}

// The regions as text: each outer loop's index with its inner regions in brackets, in list order.
std::string Describe(const std::list<CurveRegion>& regions)
{
    std::string text;
    for (const CurveRegion& r : regions)
    {
        text += (text.empty() ? "" : " ") + std::to_string(OuterIndex(r));
        if (!r.inner.empty())
            text += "(" + Describe(r.inner) + ")";
    }
    return text;
}
}

TEST(PlanarRegions, HolesAndIslands)
{
    RegionCurves c;
    const uint64_t outer = c.Square(0, 0, 10);
    const uint64_t middle = c.Square(0, 0, 6);
    const uint64_t inner = c.Square(0, 0, 2);
    const uint64_t apart = c.Square(40, 0, 3);
    std::list<CurveRegion> regions;
    std::list<CurveIndexCluster> rest;
    c.Sort(false, true, regions, rest);
    EXPECT_TRUE(rest.empty());
    ASSERT_EQ(regions.size(), 3u);
    auto it = regions.begin();
    EXPECT_EQ(OuterIndex(*it), inner); // the island stands first
    EXPECT_TRUE(it->inner.empty());
    ++it;
    EXPECT_EQ(OuterIndex(*it), outer);
    ASSERT_EQ(it->inner.size(), 1u);
    EXPECT_EQ(OuterIndex(it->inner.front()), middle);
    EXPECT_TRUE(it->inner.front().inner.empty());
    ++it;
    EXPECT_EQ(OuterIndex(*it), apart);

    // Kept islands stay nested inside their hole.
    regions.clear();
    c.Sort(true, true, regions, rest);
    ASSERT_EQ(regions.size(), 2u);
    ASSERT_EQ(regions.front().inner.size(), 1u);
    ASSERT_EQ(regions.front().inner.front().inner.size(), 1u);
    EXPECT_EQ(OuterIndex(regions.front().inner.front().inner.front()), inner);

    // Flattened: every loop a region, outer loops before their holes.
    ConvertRegionsToAllOuterLoops(regions);
    std::vector<uint64_t> order;
    for (const CurveRegion& r : regions)
    {
        order.push_back(OuterIndex(r));
        EXPECT_TRUE(r.inner.empty());
    }
    EXPECT_EQ(order, (std::vector<uint64_t>{outer, middle, inner, apart}));
}

// Two trees of nested squares and loose loops given out of order: the regions and their holes come in the
// order the loops were given, innermost first, whether or not a loop crossing another is among them.
TEST(PlanarRegions, NestingOrderFollowsTheGivenOrder)
{
    const auto layout = [](bool crossing)
    {
        RegionCurves c;
        c.Square(0, 0, 2);     // 0: in 4
        c.Square(30, 0, 8);    // 1: the second tree
        c.Square(0, 0, 10);    // 2: the first tree
        c.Square(30, 0, 3);    // 3: in 1
        c.Square(0, 0, 6);     // 4: in 2
        c.Square(0, 8.5, 1);   // 5: in 2 beside 4
        c.Square(34, 4, 0.5);  // 6: in 1 beside 3
        c.Square(0, 0, 1);     // 7: in 0
        if (crossing)
            c.Square(10, 0, 2); // 8: across 2's side
        return c;
    };
    struct Case
    {
        bool crossing, keepIslands, separate;
        const char* regions;
    };
    for (const Case& k : {Case{false, true, true, "1(3 6) 2(5 4(0(7)))"}, Case{false, false, true, "0(7) 1(3 6) 2(5 4)"},
                          Case{true, true, true, "2 8 5 1(3 6) 4(0(7))"},
                          Case{true, true, false, "1(3 6) 2(5 4(0(7))) 8"}})
    {
        RegionCurves c = layout(k.crossing);
        std::list<CurveRegion> regions;
        std::list<CurveIndexCluster> rest;
        c.Sort(k.keepIslands, k.separate, regions, rest);
        EXPECT_TRUE(rest.empty());
        EXPECT_EQ(Describe(regions), k.regions) << k.crossing << k.keepIslands << k.separate;
    }
}

TEST(PlanarRegions, CrossingAndTouchingLoopsAreNotNested)
{
    for (bool separate : {false, true})
    {
        RegionCurves c;
        c.Add(NewCircle(BaseParamPlane<double>(P{0, 0, 0}, P{0, 0, 1}), 5, 3));
        c.Add(NewCircle(BaseParamPlane<double>(P{6, 0, 0}, P{0, 0, 1}), 5, 3));
        std::list<CurveRegion> regions;
        std::list<CurveIndexCluster> rest;
        c.Sort(false, separate, regions, rest);
        ASSERT_EQ(regions.size(), 2u);
        for (const CurveRegion& r : regions)
            EXPECT_TRUE(r.inner.empty());
    }
    // A square inside another that touches its side from within.
    RegionCurves touching;
    touching.Square(0, 0, 10);
    touching.Polygon({{0, -10, 0}, {4, -6, 0}, {0, -2, 0}, {-4, -6, 0}});
    std::list<CurveRegion> regions;
    std::list<CurveIndexCluster> rest;
    touching.Sort(false, true, regions, rest);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_TRUE(regions.front().inner.empty());
    EXPECT_TRUE(regions.back().inner.empty());
}

TEST(PlanarRegions, LoopsJoinTheSeedsPlaneWithinHalfADegree)
{
    for (const auto& [tilt, nested] : {std::pair{0.4, true}, {0.6, false}})
    {
        RegionCurves c;
        c.Square(0, 0, 10);
        c.Square(0, 0, 4, 0, tilt);
        std::list<CurveRegion> regions;
        std::list<CurveIndexCluster> rest;
        c.Sort(false, true, regions, rest);
        ASSERT_EQ(regions.size(), nested ? 1u : 2u) << tilt;
        EXPECT_EQ(regions.front().inner.size(), nested ? 1u : 0u) << tilt;
    }
    // Equal squares on parallel planes a little apart form two groups.
    RegionCurves parallel;
    parallel.Square(0, 0, 10, 0);
    parallel.Square(0, 0, 10, 0.01);
    std::list<CurveRegion> regions;
    std::list<CurveIndexCluster> rest;
    parallel.Sort(false, true, regions, rest);
    EXPECT_EQ(regions.size(), 2u);
}

TEST(PlanarRegions, OpenAndNonPlanarLoopsComeBackApart)
{
    RegionCurves c;
    const uint64_t bent = c.Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 3}, {0, 4, 0}});
    const uint64_t open = c.Add(NewLine(P{20, 0, 0}, P{25, 0, 0}, 3));
    std::list<CurveRegion> regions;
    std::list<CurveIndexCluster> rest(1);
    c.Sort(false, true, regions, rest);
    EXPECT_TRUE(regions.empty());
    ASSERT_EQ(rest.size(), 3u); // the caller's entry stays in front
    EXPECT_EQ(std::next(rest.begin())->entries.front().index, bent);
    EXPECT_EQ(rest.back().entries.front().index, open);

    RegionCurves none;
    regions.resize(1);
    none.Sort(false, true, regions, rest);
    EXPECT_EQ(regions.size(), 1u);
    EXPECT_EQ(rest.size(), 3u);
}

TEST(ClosedCurve2d, WindingAndStrictInside)
{
    IwBSplineCurve* square = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 2, 1, {0, 0, 1, 2, 3, 4, 4},
                                             {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {}, square),
              IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> owned(square);
    const WindingDirection_Type winding = GetClosed2DCurveWindingDirection(*square);
    EXPECT_EQ(winding, WindingDirection_CounterClockwise);
    EXPECT_TRUE(IsPointInsideClosedCurve(*square, winding, 1, 1));
    EXPECT_TRUE(IsPointInsideClosedCurve(*square, winding, 1.9, 1.95)); // nearest to a corner region
    EXPECT_FALSE(IsPointInsideClosedCurve(*square, winding, 2.5, 2.5));
    EXPECT_FALSE(IsPointInsideClosedCurve(*square, winding, 2, 1)); // on the curve
    EXPECT_FALSE(IsPointInsideClosedCurve(*square, WindingDirection_Clockwise, 1, 1));
}
