/*
 * Breaks B-spline curves and surfaces into rational Bezier pieces and checks them against the
 * kernel's own evaluation, against known shapes such as a circle or a cone, or against a plain
 * construction written out in the test. CreateBeziers appends to the vector it is given. Curve
 * pieces either own their points or borrow them from scratch kept per thread and per order, so a
 * borrowed piece has to be used before that thread next decomposes a curve of the same order. The
 * span boundaries map a piece's local parameter, 0 to 1, back to the curve's. The last two surface
 * tests compare bit for bit, so the order of the arithmetic matters there.
 */
#include "kernel/Bezier.h"
#include "kernel/BezierDecomposition.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"

#include "../runtime/GeometryExpect.h"
#include "BezierTestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

// Homogeneous form: the coordinates are stored already multiplied by the weight, so {1, 2, 0} with
// weight 2 becomes {2, 4, 0, 2}. The weight must not be zero, or the division that recovers the
// point fails.
Point4 Weighted(const Point3& p, double w)
{
    return {p.x * w, p.y * w, p.z * w, w};
}

// A wavy cubic over four spans, one interior knot doubled, with uneven weights.
std::unique_ptr<IwBSplineCurve> WavyCurve(bool rational)
{
    const std::vector<Point3> points = {{0, 0, 0}, {1, 2, 1}, {2, -1, 0}, {3, 3, -1},
                                        {4, 0, 2}, {5, 1, 0}, {6, -2, 1}};
    // Seven points of degree 3 need 7 + 3 + 1 = 11 knots. The doubled knot at 1.5 encloses an
    // empty span, which leaves 0, 0.5, 1.5 and 2 as the distinct values.
    const std::vector<double> knots = {0, 0, 0, 0, 0.5, 1.5, 1.5, 2, 2, 2, 2};
    // Passing no weights makes the curve non-rational; both forms share points and knots, so a
    // failure in just one of them points at the weight handling.
    return MakeCurve(3, 3, knots, points,
                     rational ? std::vector<double>{1, 2, 0.5, 1, 3, 1, 1} : std::vector<double>{});
}
} // namespace

TEST(Bezier, DecompositionReproducesTheCurveSpanBySpan)
{
    for (bool rational : {false, true})
    {
        auto curve = WavyCurve(rational);
        ASSERT_TRUE(curve);
        std::vector<RationalBezier> pieces;
        std::vector<double>* boundaries = nullptr;
        CreateBeziers(curve.get(), pieces, false, &boundaries);
        // The empty span at 1.5 must yield no piece, hence three pieces and four boundaries.
        ASSERT_EQ(pieces.size(), 3u);
        ASSERT_NE(boundaries, nullptr);
        EXPECT_EQ(*boundaries, (std::vector<double>{0, 0.5, 1.5, 2}));
        for (size_t n = 0; n < pieces.size(); ++n)
        {
            EXPECT_EQ(pieces[n].order, 4u);
            // The third argument of CreateBeziers was false, so the points are borrowed.
            EXPECT_FALSE(pieces[n].owned);
            for (double t : {0.0, 0.3, 0.5, 0.9, 1.0})
            {
                Point3 p;
                pieces[n].Evaluate(t, p);
                // Maps the local parameter linearly into the span: for n = 1 and t = 0.3 this is
                // 0.5 + 0.3 * (1.5 - 0.5) = 0.8.
                const double u = (*boundaries)[n] + t * ((*boundaries)[n + 1] - (*boundaries)[n]);
                ExpectNear(p, CurvePoint(*curve, u), 1e-12);
            }
        }
    }
}

TEST(Bezier, UnclampedCurveDecomposesOverItsDomain)
{
    // The clamped knots are 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, which gives four spans of equal
    // length.
    auto curve = MakeCurve(3, 3, UniformKnots(7, 3),
                           {{0, 0, 0}, {1, 2, 1}, {2, -1, 0}, {3, 3, -1}, {4, 0, 2}, {5, 1, 0}, {6, -2, 1}});
    ASSERT_TRUE(UnclampCurve(curve.get()));
    std::vector<RationalBezier> pieces;
    std::vector<double>* boundaries = nullptr;
    CreateBeziers(curve.get(), pieces, false, &boundaries);
    ASSERT_EQ(pieces.size(), 4u);
    const IwExtent1d interval = curve->GetNaturalInterval();
    // Unclamping leaves knots outside the domain. The boundaries must start and end exactly at the
    // domain's ends and not at those outer knots.
    EXPECT_EQ(boundaries->front(), interval.GetMin());
    EXPECT_EQ(boundaries->back(), interval.GetMax());
    for (size_t n = 0; n < pieces.size(); ++n)
        for (double t : {0.0, 0.5, 1.0})
        {
            Point3 p;
            pieces[n].Evaluate(t, p);
            ExpectNear(p,
                       CurvePoint(*curve, (*boundaries)[n] + t * ((*boundaries)[n + 1] - (*boundaries)[n])),
                       1e-9);
        }
}

TEST(Bezier, CircleDecomposesIntoRationalSpansOnTheCircle)
{
    std::unique_ptr<IwBSplineCurve> circle(NewCircle(BaseParamPlane<double>(), 2, 3));
    std::vector<RationalBezier> pieces;
    // Asks for owned points, and passes null because the boundaries are not wanted.
    CreateBeziers(circle.get(), pieces, true, nullptr);
    // Without this check an empty result would let the loop below pass with nothing tested.
    ASSERT_FALSE(pieces.empty());
    for (const RationalBezier& piece : pieces)
    {
        EXPECT_TRUE(piece.owned);
        // Order 3 is a quadratic. A quadratic traces a circular arc only with uneven weights, so
        // the radius check below also shows that the weights came through.
        EXPECT_EQ(piece.order, 3u);
        for (double t : {0.0, 0.25, 0.5, 1.0})
        {
            Point3 p;
            piece.Evaluate(t, p);
            EXPECT_NEAR(p.Length(), 2, 1e-12);
        }
    }
}

TEST(Bezier, PlanarNonRationalCurveGetsUnitWeightsAndZeroZ)
{
    // A curve of dimension 2 with knots 0, 0, 0, 1, 2, 2, 2, so two spans.
    auto curve = MakeCurve(2, 2, UniformKnots(4, 2), {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
    ASSERT_TRUE(curve);
    std::vector<RationalBezier> pieces;
    CreateBeziers(curve.get(), pieces, false, nullptr);
    ASSERT_EQ(pieces.size(), 2u);
    for (const RationalBezier& piece : pieces)
        for (uint32_t k = 0; k < piece.order; ++k)
        {
            // Pieces have four components whatever the curve's dimension, so the decomposition has
            // to fill in the missing z and w itself.
            EXPECT_EQ(piece.points[k].w, 1);
            EXPECT_EQ(piece.points[k].z, 0);
        }
}

TEST(Bezier, BorrowedSpansLiveUntilTheNextDecompositionOfTheirOrder)
{
    auto cubic = WavyCurve(false);
    // Degree 1 means order 2, so this curve does not share scratch with the two cubics.
    auto line = MakeCurve(3, 1, UniformKnots(3, 1), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    auto other = MakeCurve(3, 3, UniformKnots(4, 3), {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}});
    std::vector<RationalBezier> first, lines, copies, second;
    // The owned copies come from the same cubic as the borrowed spans, so the two can be compared
    // once the scratch has been reused.
    CreateBeziers(cubic.get(), copies, true, nullptr);
    CreateBeziers(cubic.get(), first, false, nullptr);
    CreateBeziers(line.get(), lines, false, nullptr);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(first[0].IsCurrent());
    EXPECT_TRUE(lines[0].IsCurrent());
    Point3 before;
    copies[0].Evaluate(0, before);

    // Another cubic reuses the same scratch: the first borrowed spans now show it.
    CreateBeziers(other.get(), second, false, nullptr);
    // Only the order 4 scratch was refilled: the earlier cubic pieces go stale while the line's
    // stay current.
    EXPECT_FALSE(first[0].IsCurrent());
    EXPECT_TRUE(second[0].IsCurrent());
    EXPECT_TRUE(lines[0].IsCurrent());
    // Compares addresses, not coordinates: both pieces point into the same scratch.
    EXPECT_EQ(first[0].points, second[0].points);
    Point3 after;
    copies[0].Evaluate(0, after);
    // The first cubic starts at (0, 0, 0) and the other at (9, 9, 9), so a copy that still shared
    // the scratch would show up here.
    EXPECT_EQ(before, after);
}

TEST(Bezier, ScratchIsPerThread)
{
    auto cubic = WavyCurve(false);
    std::vector<RationalBezier> mine;
    CreateBeziers(cubic.get(), mine, false, nullptr);
    // The thread is joined before anything is checked, so its decomposition of the same order has
    // surely run by then.
    std::thread(
        []
        {
            auto other = MakeCurve(3, 3, UniformKnots(4, 3), {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}});
            std::vector<RationalBezier> theirs;
            CreateBeziers(other.get(), theirs, false, nullptr);
            EXPECT_EQ(theirs.size(), 1u);
        })
        .join();
    EXPECT_TRUE(mine[0].IsCurrent());
    Point3 p;
    mine[0].Evaluate(0, p);
    // The clamped curve starts at its first control point; (9, 9, 9) here would mean the other
    // thread had written into this one's scratch.
    EXPECT_EQ(p, (Point3{0, 0, 0}));
}

TEST(Bezier, NothingForNullOrTooHighDegree)
{
    std::vector<RationalBezier> pieces;
    // A piece put in beforehand tells an untouched vector from a cleared one.
    pieces.emplace_back();
    std::vector<double>* boundaries = nullptr;
    CreateBeziers(nullptr, pieces, false, &boundaries);
    EXPECT_EQ(boundaries, nullptr);
    EXPECT_EQ(pieces.size(), 1u);

    // The kernel's own degree limit lies below the span limit: its highest degree decomposes.
    std::vector<Point3> points;
    for (int i = 0; i < 26; ++i)
        points.push_back({double(i), std::sin(i), 0});
    // With 26 points of degree 25 the knots are 26 zeros and 26 ones: a single span.
    auto high = MakeCurve(3, 25, UniformKnots(26, 25), points);
    ASSERT_TRUE(high);
    CreateBeziers(high.get(), pieces, false, &boundaries);
    // One piece from before plus one new one: results are appended, so the new span is at index 1.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].order, 26u);
    EXPECT_EQ(boundaries->size(), 2u);
}

TEST(Bezier, EvaluationAndSubdivisionAgreeForEveryOrder)
{
    for (uint32_t order : {2u, 3u, 4u, 5u, 33u})
    {
        std::vector<Point4> points;
        for (uint32_t i = 0; i < order; ++i)
            points.push_back(Weighted({double(i), std::cos(i), 0.5 * i * i}, 1 + 0.1 * i));
        RationalBezier bezier(points.data(), order);
        // The subdivision gets a copy to work in, because the original points are needed again for
        // the closed forms below.
        std::vector<Point4> scratch(points), left(order), right(order);
        SubdivideBezier(scratch.data(), order, 0.3, left.data(), right.data(), 1);
        RationalBezier l(left.data(), order), r(right.data(), order);
        for (double t : {0.0, 0.4, 1.0})
        {
            Point3 whole, part;
            // Local t on the left half is 0.3 * t on the whole, and on the right half 0.3 + 0.7 *
            // t. For t = 0.4 these are 0.12 and 0.58.
            bezier.Evaluate(0.3 * t, whole);
            l.Evaluate(t, part);
            ExpectNear(part, whole, 1e-9);
            bezier.Evaluate(0.3 + 0.7 * t, whole);
            r.Evaluate(t, part);
            ExpectNear(part, whole, 1e-9);
        }
        // Orders 3 and 4 also have subdivisions of their own, which must place the control points
        // where the general one does.
        if (order == 3 || order == 4)
        {
            std::vector<Point4> closedLeft(order), closedRight(order);
            (order == 3 ? SubdivideQuadraticBezier
                        : SubdivideCubicBezier)(points.data(), 0.3, closedLeft.data(), closedRight.data(), 1);
            for (uint32_t k = 0; k < order; ++k)
            {
                ExpectNear(closedLeft[k].Dehomogenize(), left[k].Dehomogenize(), 1e-12);
                ExpectNear(closedRight[k].Dehomogenize(), right[k].Dehomogenize(), 1e-12);
            }
        }
    }
}

TEST(Bezier, InterpolatingQuadraticPassesThroughTheMiddlePoint)
{
    const Point3 p0{0, 0, 0}, p1{1, 2, 0}, p2{4, 0, 0};
    const Point3 control = ComputeInterpolatingQuadraticControlPoint(p0, p1, p2);
    Point4 points[3] = {Weighted(p0, 1), Weighted(control, 1), Weighted(p2, 1)};
    // The middle point is met at the parameter given by its share of the chord lengths: sqrt(5) /
    // (sqrt(5) + sqrt(13)), about 0.383.
    const double d0 = p1.DistanceTo(p0), d1 = p1.DistanceTo(p2);
    Point3 at;
    RationalBezier(points, 3).Evaluate(d0 / (d0 + d1), at);
    ExpectNear(at, p1, 1e-12);
    // When the middle point coincides with an end, that parameter is 0 and no control point can be
    // solved for. The expected answer is the midpoint of the ends, which gives a straight segment.
    ExpectNear(ComputeInterpolatingQuadraticControlPoint(p0, p0, p2), {2, 0, 0});
}

TEST(BezierSurface, ConePatchesMatchTheKernelSurface)
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateCone(4, 2, 1, 0, 360, IwAxis2Placement());
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    // Guards against a pass in which each face was skipped as a plane.
    bool tested = false;
    for (IwFace* face : faces)
    {
        auto* surface = dynamic_cast<IwBSplineSurface*>(face->GetSurface());
        if (!surface || surface->IsKindOf(IW_TYPE_PLANE))
            continue;
        std::vector<RationalBezierSurface> patches;
        CreateBeziers(surface, patches);
        ASSERT_GT(patches.size(), 1u);
        const IwExtent2d domain = surface->GetNaturalUVDomain();
        // The patches of the lateral face lie on the cone between its radii.
        for (const RationalBezierSurface& patch : patches)
        {
            for (double u : {0.0, 0.5, 1.0})
                for (double v : {0.0, 0.7})
                {
                    Point3 p, n;
                    ASSERT_TRUE(patch.Evaluate(u, v, p, n));
                    const double radius = std::hypot(p.x, p.y);
                    // The radius falls from 2 at z = 0 to 1 at z = 4, a quarter per unit of
                    // height; at z = 2 it is 1.5.
                    EXPECT_NEAR(radius, 2 - p.z / 4, 1e-9);
                    EXPECT_NEAR(n.Length(), 1, 1e-12);
                }
        }
        // The first patch starts where the surface starts.
        Point3 corner;
        patches[0].Evaluate(0, 0, corner);
        IwPoint3d expected;
        surface->EvaluatePoint({domain.u.min, domain.v.min}, expected);
        ExpectNear(corner, {expected.x, expected.y, expected.z}, 1e-12);
        tested = true;
    }
    EXPECT_TRUE(tested);
}

TEST(BezierSurface, SubdivisionKeepsTheSurfaceAndCollapsedEdgesHaveNormals)
{
    // A biquadratic dome whose v = 0 row collapses into its apex.
    RationalBezierSurface patch;
    // Three points in u by four in v, stored row by row with u running fastest, hence the index j
    // * 3 + i below.
    patch.Allocate(3, 4);
    for (uint32_t j = 0; j < 4; ++j)
        for (uint32_t i = 0; i < 3; ++i)
        {
            const Point3 p =
                j == 0 ? Point3{0, 0, 2} : Point3{double(i) - 1, double(j), 2.0 - j * 0.5 + i * 0.1};
            patch.points[j * 3 + i] = Weighted(p, 1 + 0.2 * i);
        }
    Point3 p, n;
    // At v = 0 the points of the row coincide, so the derivative in u vanishes and a plain cross
    // product would give no normal. Evaluate still has to return one of unit length.
    ASSERT_TRUE(patch.Evaluate(0.3, 0, p, n));
    EXPECT_NEAR(n.Length(), 1, 1e-12);

    RationalBezierSurface left, right;
    for (bool inU : {true, false})
    {
        left.Allocate(3, 4);
        right.Allocate(3, 4);
        if (inU)
            patch.SubdivideU(0.4, left, right);
        else
            patch.SubdivideV(0.4, left, right);
        Point3 whole, part;
        // The left half covers 0 to 0.4, so its middle is 0.2 on the whole patch; the right half's
        // middle is 0.4 + 0.5 * 0.6 = 0.7. The other parameter stays at 0.6.
        patch.Evaluate(inU ? 0.2 : 0.6, inU ? 0.6 : 0.2, whole);
        left.Evaluate(inU ? 0.5 : 0.6, inU ? 0.6 : 0.5, part);
        ExpectNear(part, whole, 1e-12);
        patch.Evaluate(inU ? 0.7 : 0.6, inU ? 0.6 : 0.7, whole);
        right.Evaluate(inU ? 0.5 : 0.6, inU ? 0.6 : 0.5, part);
        ExpectNear(part, whole, 1e-12);
    }

    // Both scratch sizes give the same point.
    Point3 low, high;
    patch.DeCasteljauEvaluateLowOrder(0.25, 0.75, low, nullptr, nullptr);
    patch.DeCasteljauEvaluateHighOrder(0.25, 0.75, high, nullptr, nullptr);
    EXPECT_EQ(low, high);
}

TEST(BezierSurface, SubdivisionIntoThePatchItselfGivesTheHalvesItGivesElsewhere)
{
    // The display tessellator halves its cells into their own points; every order takes a path of its own.
    for (uint32_t orderU : {2u, 3u, 4u, 5u})
        for (uint32_t orderV : {2u, 3u, 4u, 6u})
            for (bool inU : {true, false})
            {
                RationalBezierSurface patch, own, left, right, ownRight;
                for (RationalBezierSurface* s : {&patch, &own, &left, &right, &ownRight})
                    s->Allocate(orderU, orderV);
                for (uint32_t k = 0; k < orderU * orderV; ++k)
                    own.points[k] = patch.points[k] =
                        Weighted({std::sin(k * 1.7), std::cos(k * 0.9), 0.1 * k}, 1 + 0.25 * (k % 3));
                if (inU)
                {
                    patch.SubdivideU(0.37, left, right);
                    // The patch is source and left half at once, so a point overwritten before its
                    // last read would spoil either half.
                    own.SubdivideU(0.37, own, ownRight);
                }
                else
                {
                    patch.SubdivideV(0.37, left, right);
                    own.SubdivideV(0.37, own, ownRight);
                }
                for (uint32_t k = 0; k < orderU * orderV; ++k)
                {
                    // Exact equality is meant: writing in place may not change even the rounding.
                    EXPECT_EQ(own.points[k], left.points[k]) << orderU << "x" << orderV << " point " << k;
                    EXPECT_EQ(ownRight.points[k], right.points[k]) << orderU << "x" << orderV << " point " << k;
                }
            }
}

TEST(BezierSurface, SplitsAndEvaluationsOfEveryOrderAreThoseOfThePlainConstruction)
{
    // Small orders take paths unrolled for them: each must give, bit for bit, the points of the
    // construction done level by level (the display meshes must not move by a rounding).
    auto lerp = [](const Point4& a, const Point4& b, double s, double t)
    { return Point4{s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w}; };
    // The reference must blend as s * a + t * b; the form a + t * (b - a) rounds differently and
    // would break the exact comparisons.
    const double t = 0.37, s = 1 - t;
    for (uint32_t orderU : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u})
        for (uint32_t orderV : {1u, 2u, 4u, 7u, 10u})
        {
            RationalBezierSurface patch;
            patch.Allocate(orderU, orderV);
            for (uint32_t k = 0; k < orderU * orderV; ++k)
                patch.points[k] = Weighted({std::sin(k * 1.3), std::cos(k * 0.7), 0.2 * k}, 1 + 0.3 * (k % 4));
            for (bool inU : {true, false})
            {
                const uint32_t order = inU ? orderU : orderV, lines = inU ? orderV : orderU;
                auto at = [&](uint32_t line, uint32_t k) { return inU ? line * orderU + k : k * orderU + line; };
                RationalBezierSurface left, right;
                left.Allocate(orderU, orderV);
                right.Allocate(orderU, orderV);
                (inU ? patch.SubdivideU(t, left, right) : patch.SubdivideV(t, left, right));
                for (uint32_t line = 0; line < lines; ++line)
                {
                    std::vector<Point4> level(order);
                    for (uint32_t k = 0; k < order; ++k)
                        level[k] = patch.points[at(line, k)];
                    // Before each reduction the first live entry is the left half's next point,
                    // and the last live entry is a point of the right half, filled from its end.
                    // For order 3 the steps give left 0 and right 2, left 1 and right 1, then left
                    // 2 and right 0, which are both the split point.
                    for (uint32_t step = 0; step < order; ++step)
                    {
                        EXPECT_EQ(left.points[at(line, step)], level[0]) << orderU << "x" << orderV << " " << inU;
                        EXPECT_EQ(right.points[at(line, order - 1 - step)], level[order - 1 - step])
                            << orderU << "x" << orderV << " " << inU;
                        // Runs upwards so that level[k + 1] is still the old value when level[k]
                        // is replaced.
                        for (uint32_t k = 0; k + step + 1 < order; ++k)
                            level[k] = lerp(level[k], level[k + 1], s, t);
                    }
                }
            }

            // The evaluation: v and u levels taken in turn down to a 2 x 2 net, then its bilinear point.
            const double u = 0.29, v = 0.61;
            // The net shrinks in place, but its row stride stays orderU even as columns drop out.
            std::vector<Point4> net(patch.points, patch.points + orderU * orderV);
            uint32_t rows = orderV, columns = orderU;
            // The alternation, v first, is part of what is checked, since another sequence would
            // round differently. A 3 x 4 patch goes to 3 rows, 2 columns, then 2 rows.
            while (rows > 2 || columns > 2)
            {
                if (rows > 2)
                {
                    --rows;
                    for (uint32_t j = 0; j < rows; ++j)
                        for (uint32_t i = 0; i < columns; ++i)
                            net[j * orderU + i] = lerp(net[j * orderU + i], net[(j + 1) * orderU + i], 1 - v, v);
                }
                if (columns > 2)
                {
                    --columns;
                    for (uint32_t j = 0; j < rows; ++j)
                        for (uint32_t i = 0; i < columns; ++i)
                            net[j * orderU + i] = lerp(net[j * orderU + i], net[j * orderU + i + 1], 1 - u, u);
                }
            }
            // With order 1 there is no second row or column, so the missing corner falls back on
            // the existing one and the derivative in that direction comes out as zero.
            const Point4 p00 = net[0], p10 = net[columns > 1 ? 1 : 0], p01 = net[rows > 1 ? orderU : 0],
                         p11 = net[(rows > 1 ? orderU : 0) + (columns > 1 ? 1 : 0)];
            const Point4 a = lerp(p00, p10, 1 - u, u), b = lerp(p01, p11, 1 - u, u);
            Point3 point, du, dv;
            patch.DeCasteljauEvaluateHighOrder(u, v, point, &du, &dv);
            EXPECT_EQ(point, lerp(a, b, 1 - v, v).Dehomogenize()) << orderU << "x" << orderV;
            // The expected dv is the plain difference between the two ends of the last segment,
            // taken after dividing by the weights. It has the tangent's direction but is not
            // scaled by the degree, so it is not the full derivative.
            EXPECT_EQ(dv, b.Dehomogenize() - a.Dehomogenize()) << orderU << "x" << orderV;
            EXPECT_EQ(du, lerp(p10, p11, 1 - v, v).Dehomogenize() - lerp(p00, p01, 1 - v, v).Dehomogenize())
                << orderU << "x" << orderV;
        }
}
