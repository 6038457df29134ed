/*
 * Pins down line evaluation, closest points, intersection and ordering with values that can be
 * worked out by hand. Parameters run from 0 at the start to 1 at the end and may lie outside that
 * range, since most queries treat the line as infinite; only the segment queries clamp. Many
 * checks are exact comparisons on purpose, so a rearranged formula can fail them through rounding
 * alone.
 */
#include "runtime/Line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using Line = BaseLine3D<double>;

TEST(LineTest, EvaluateHitsEndsExactly)
{
    // The tiny y of 1e-17 is lost when 0.2 is subtracted from it, so the end can only come out
    // exact if it is returned as such.
    const Line line{{0.1, 0.2, 0.3}, {0.7, 1e-17, 3.3}};
    EXPECT_EQ(line.Evaluate(0), line.start);
    EXPECT_EQ(line.Evaluate(1), line.end);
    // start + 1·(end − start) would give y = 0, not 1e-17.
    EXPECT_NE(line.start.y + (line.end.y - line.start.y), line.end.y);
    EXPECT_EQ(line.Evaluate(0.5), line.start + (line.end - line.start) * 0.5);
}

TEST(LineTest, ClosestPointAndDistances)
{
    const Line line{{0, 0, 0}, {2, 0, 0}};
    double t = -1;
    ASSERT_TRUE(line.ParamOfClosestPoint(BasePoint3D<double>{3, 4, 0}, t));
    EXPECT_EQ(t, 1.5);
    EXPECT_EQ(line.DistanceSq({3, 4, 0}), 16);

    // Strictly closer than tol: the exact distance is not enough.
    EXPECT_FALSE(line.IsPointOnLine({1, 1, 0}, 1.0));
    EXPECT_TRUE(line.IsPointOnLine({5, 0.5, 0}, 1.0, &t));
    EXPECT_EQ(t, 2.5);
    // Off the infinite line the point is 0.5 away, but the segment ends at x = 2, 3 units short of
    // it.
    EXPECT_FALSE(line.IsPointOnLineSegment({5, 0.5, 0}, 1.0));
    // Here t would be 1.25 and is clamped to 1; the distance to the end is about 0.71, below the
    // tolerance.
    EXPECT_TRUE(line.IsPointOnLineSegment({2.5, 0.5, 0}, 1.0, &t));
    EXPECT_EQ(t, 1);

    const Line point{{1, 1, 1}, {1, 1, 1}};
    // Without a direction the distance is reported as 0 for a point elsewhere too, and
    // ClosestPoint fails without writing its output.
    EXPECT_EQ(point.DistanceSq({5, 5, 5}), 0);
    BasePoint3D<double> out{9, 9, 9};
    EXPECT_FALSE(point.ClosestPoint({0, 0, 0}, out));
    EXPECT_EQ(out, (BasePoint3D<double>{9, 9, 9}));
    EXPECT_EQ(point.GetDir(), (BasePoint3D<double>{0, 0, 0}));

    Line unit{{1, 1, 1}, {1, 1, 4}};
    // The start stays, and the end moves from 3 units away to 1.
    unit.Normalize();
    EXPECT_EQ(unit.end, (BasePoint3D<double>{1, 1, 2}));
}

TEST(LineTest, ClosestApproachOfTwoLines)
{
    const Line a{{0, 0, 0}, {1, 0, 0}};
    const Line b{{2, -1, 1}, {2, 1, 1}};
    double t = 0;
    double s = 0;
    // The lines pass 1 apart at x = 2, past the end of a (t = 2) and halfway along b (s = 0.5).
    ASSERT_TRUE(a.ParamOfClosestPoint(b, t, &s));
    EXPECT_DOUBLE_EQ(t, 2);
    EXPECT_DOUBLE_EQ(s, 0.5);

    BasePoint3D<double> p;
    EXPECT_FALSE(a.Intersect(b, 0.999, &p));
    // Squared distances compared: exactly tol apart counts as meeting.
    ASSERT_TRUE(a.Intersect(b, 1.0, &p, &t, &s));
    // The point reported is the one on the first line, not the one on b at z = 1.
    EXPECT_EQ(p, (BasePoint3D<double>{2, 0, 0}));

    EXPECT_FALSE(a.ParamOfClosestPoint(Line{{0, 1, 0}, {3, 1, 0}}, t));

    // The threshold is absolute: skew lines 0.0005 long count as parallel.
    const Line shortA{{0, 0, 0}, {0.0005, 0, 0}};
    const Line shortB{{0, 0, 1}, {0, 0.0005, 1}};
    EXPECT_FALSE(shortA.ParamOfClosestPoint(shortB, t));
}

TEST(LineTest, OrderingIsLexicographicAndSafeWithNaN)
{
    const Line a{{0, 0, 0}, {1, 0, 0}};
    // Differs from a in the last coordinate of the end only, so the comparison has to go through
    // all six.
    const Line b{{0, 0, 0}, {1, 0, 1}};
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE((Line{{-0.0, 0, 0}, {1, 0, 0}}) == a);

    // NaN keys sort after every number and never break the order of the others.
    const Line withNaN{{NAN, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(a < withNaN);
    EXPECT_FALSE(withNaN < a);
    EXPECT_FALSE(withNaN == withNaN);
    // std::set needs a strict weak ordering. The two NaN lines differ in start.y and must stay two
    // entries, giving five.
    std::set<Line> lines{b, withNaN, a, Line{{NAN, 1, 0}, {0, 0, 0}}, Line{{-1, 0, 0}, {0, 0, 0}}};
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.begin()->start.x, -1);
    EXPECT_EQ(lines.count(a), 1u);
    EXPECT_EQ(lines.count(b), 1u);
}

TEST(LineTest, TwoDimensionalIntersection)
{
    const BaseLine2D<double> a{{0, 0}, {2, 0}};
    const BaseLine2D<double> b{{1, -1}, {1, 3}};
    BasePoint2D<double> p;
    double t = 0;
    double s = 0;
    ASSERT_TRUE(a.Intersect(b, &p, &t, &s));
    // The crossing at (1, 0) is half of a's length 2, and one of the 4 units b climbs from y = −1.
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(s, 0.25);
    EXPECT_EQ(p, (BasePoint2D<double>{1, 0}));
    EXPECT_FALSE(a.Intersect(BaseLine2D<double>{{0, 1}, {5, 1}}));

    BasePoint2D<double> foot;
    ASSERT_TRUE(a.ClosestPoint({2, 7}, foot));
    EXPECT_EQ(foot, a.end);
    EXPECT_FALSE((BaseLine2D<double>{{1, 1}, {1, 1}}).ParamOfClosestPoint({0, 0}, t));
}
