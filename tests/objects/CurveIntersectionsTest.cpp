/*
 * Tests the crossings of curves with each other, with themselves, with planes and with other
 * objects. Results are curve parameters, so the checks evaluate them back to points before
 * comparing. A table of curve pairs is compared with OCCT's extrema as an independent answer, and
 * the remaining cases pin down what counts as a crossing: overlaps, apparent crossings, seams and
 * curves lying in a plane.
 */
#include "CurveOcct.h"
#include "CurvePairCases.h"

#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveIntersections.h"
#include "objects/PointObject.h"
#include "script/RefCounted.h"

#include <map>

#include <GeomAPI_ExtremaCurveCurve.hxx>

namespace
{
BasePoint3D<double> PointAt(const IwCurve* curve, double t)
{
    BasePoint3D<double> p;
    EvaluateCurvePoint(curve, t, p);
    return p;
}

// The spline arrives as a raw pointer that no caller here deletes, so the created curve has to
// take it over.
CRefPtr<Curve> MakeCurve(IwBSplineCurve* spline)
{
    return CRefPtr<Curve>(Curve::Create(spline, Curve::CreateOptions{}));
}
} // namespace

TEST(CurveIntersections, ToleranceFromBoxes)
{
    const BoundingBox invalid;
    EXPECT_DOUBLE_EQ(GetCurveIntersectionTolerance(invalid, invalid, false), 0.001);
    EXPECT_DOUBLE_EQ(GetCurveIntersectionTolerance(invalid, invalid, true), 0.00201);
    // Null curves give the same tolerance as invalid boxes with the flag set.
    EXPECT_DOUBLE_EQ(GetCurveIntersectionTolerance(nullptr, nullptr), 0.00201);
}

// Every pair of the table: our crossings are OCCT's zero-distance extrema, and no OCCT crossing is missed.
TEST(CurveIntersections, CrossingsAgreeWithOcct)
{
    // Overlapping curves count 2, for the two ends of the shared stretch. A table pair missing
    // from this map still goes through the other checks, just without a fixed count.
    const std::map<std::string, size_t> expected = {{"crossing", 1}, {"tangent", 1}, {"overlapping", 2},
                                                    {"touching at ends", 1}, {"parallel", 0},
                                                    {"nearly parallel", 0}, {"skew", 0},
                                                    {"circle and ellipse", 4}, {"apart", 0}};
    for (const CurvePairCase& c : MakeCurvePairCases())
    {
        std::vector<double> pa, pb;
        IntersectCurveCurve(c.a.get(), c.b.get(), pa, &pb, 0);
        // The lists are paired by index: pa[k] and pb[k] name the same crossing on either curve.
        ASSERT_EQ(pa.size(), pb.size()) << c.name;
        for (size_t k = 0; k < pa.size(); ++k)
            EXPECT_LT((PointAt(c.a.get(), pa[k]) - PointAt(c.b.get(), pb[k])).Length(), 1e-6) << c.name;
        if (expected.count(c.name))
            EXPECT_EQ(pa.size(), expected.at(c.name)) << c.name;
        GeomAPI_ExtremaCurveCurve extrema(ToOcct(c.a.get()), ToOcct(c.b.get()));
        // Parallel curves have no separate extrema to walk through. The checks on our own
        // crossings have already run by now.
        if (extrema.Extrema().IsParallel())
            continue;
        // OCCT numbers its extrema from 1.
        for (int k = 1; k <= extrema.NbExtrema(); ++k)
        {
            // Extrema include nearest and farthest places where the curves do not touch. Only
            // those at zero distance are crossings.
            if (extrema.Distance(k) > 1e-9)
                continue;
            double u = 0, v = 0;
            extrema.Parameters(k, u, v);
            const bool found = std::any_of(pa.begin(), pa.end(), [&](double t) {
                // A tangent contact is only defined to about the square root of the tolerance.
                return (PointAt(c.a.get(), t) - PointAt(c.a.get(), u)).Length() < 1e-3;
            });
            EXPECT_TRUE(found) << c.name << " misses OCCT's crossing at " << u;
        }
    }
}

TEST(CurveIntersections, OverlapGivesFourValues)
{
    // The lines cover x from 0 to 4 and from 2 to 6, so they share the stretch from 2 to 4. Either
    // curve reports both ends of it, in order.
    std::unique_ptr<IwBSplineCurve> a(NewLine({0, 0, 0}, {4, 0, 0}, 3)), b(NewLine({2, 0, 0}, {6, 0, 0}, 3));
    std::vector<double> pa, pb;
    IntersectCurveCurve(a.get(), b.get(), pa, &pb, 0);
    ASSERT_EQ(pa.size(), 2u);
    ASSERT_EQ(pb.size(), 2u);
    EXPECT_NEAR(PointAt(a.get(), pa[0]).x, 2, 1e-9);
    EXPECT_NEAR(PointAt(a.get(), pa[1]).x, 4, 1e-9);
    EXPECT_NEAR(PointAt(b.get(), pb[0]).x, 2, 1e-9);
    EXPECT_NEAR(PointAt(b.get(), pb[1]).x, 4, 1e-9);
    // The same curve twice gives nothing.
    pa.clear();
    IntersectCurveCurve(a.get(), a.get(), pa, nullptr, 0);
    EXPECT_TRUE(pa.empty());
}

TEST(CurveIntersections, SkewLinesGiveApparentCrossing)
{
    // Seen from above the lines cross at (2, 0), but they lie 1 apart in z. The flag adds the
    // crossing seen along the frame's normal, given as a parameter on the first curve.
    CRefPtr<Curve> a = MakeCurve(NewLine({0, 0, 0}, {4, 0, 0}, 3)), b = MakeCurve(NewLine({2, -2, 1}, {2, 2, 1}, 3));
    std::vector<double> params;
    IntersectCurveCurve(a.Get(), b.Get(), false, c_WorldPlane, params);
    EXPECT_TRUE(params.empty());
    IntersectCurveCurve(a.Get(), b.Get(), true, c_WorldPlane, params);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_NEAR(a->EvaluatePoint(params[0]).x, 2, 1e-9);

    // Curves in the frame's plane get no projected pass: lines that miss stay apart.
    CRefPtr<Curve> c = MakeCurve(NewLine({0, 1, 0}, {4, 1, 0}, 3));
    params.clear();
    IntersectCurveObject(a.Get(), c.Get(), true, c_WorldPlane, params);
    EXPECT_TRUE(params.empty());
}

TEST(CurveIntersections, SeamIsNoSelfIntersection)
{
    CRefPtr<Curve> circle = MakeCurve(MakeCircle(2));
    // The circle's start and end are the same point, but that is only where the curve closes.
    std::vector<double> params;
    SelfIntersectCurve(circle.Get(), params);
    EXPECT_TRUE(params.empty());

    // A cubic whose control polygon crosses itself makes one loop.
    CRefPtr<Curve> eight = MakeCurve(MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {4, 3, 0}, {-2, 3, 0}, {2, 0, 0}}));
    SelfIntersectCurve(eight.Get(), params);
    // One crossing gives two parameters, one for each time the curve passes through the point. The
    // distance check below rules out the same pass being reported twice.
    ASSERT_EQ(params.size(), 2u);
    EXPECT_LT((eight->EvaluatePoint(params[0]) - eight->EvaluatePoint(params[1])).Length(), 1e-6);
    EXPECT_GT(std::abs(params[0] - params[1]), 0.1);
}

TEST(CurveIntersections, PlaneCrossingsAndOtherObjects)
{
    CRefPtr<Curve> circle = MakeCurve(MakeCircle(2));
    std::vector<double> params;
    // The plane is x = 1, which cuts the circle of radius 2 at y = plus and minus the square root
    // of 3.
    IntersectCurvePlane(circle.Get(), BasePlane<double>(1, 0, 0, -1), params);
    ASSERT_EQ(params.size(), 2u);
    for (double t : params)
        EXPECT_NEAR(circle->EvaluatePoint(t).x, 1, 1e-12);
    params.clear();
    // The whole circle lies in the plane z = 0. Rather than endless crossings, two parameters come
    // back, as with an overlap.
    IntersectCurvePlane(circle.Get(), BasePlane<double>(0, 0, 1, 0), params);
    EXPECT_EQ(params.size(), 2u);
    params.clear();
    CRefPtr<PointObject> point(new PointObject({0, 0, 0}, QUuid()));
    // An object that is neither curve nor plane is accepted too; this point, at the circle's
    // centre, adds nothing.
    IntersectCurveObject(circle.Get(), point.Get(), true, c_WorldPlane, params);
    EXPECT_TRUE(params.empty());
}
