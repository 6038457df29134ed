/*
 * Tests the helpers that read, change, compare and classify B-spline surfaces, curves and box
 * faces, then the flags that tell which faces have a surface normal pointing into the solid. Many
 * tests build a small grid surface whose control points start at their own indices, so a misplaced
 * point shows in its coordinates. Nets are read out, edited and written back as flat arrays in
 * which u runs fastest. New curves and surfaces arrive as raw pointers and are put under
 * unique_ptr by the code that asked for them.
 */
#include "BrepTestShapes.h"

#include "kernel/FaceCopy.h"
#include "kernel/FaceOrientation.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"
#include "kernel/SurfaceUtilities.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A clamped uniform B-spline surface over [0, 1]², control point (i, j) at
// (i, j, height(i, j)).
template <class Height>
std::unique_ptr<IwBSplineSurface> GridSurface(long nu, long nv, long degree, Height height)
{
    NLibSurface record;
    record.countU = nu;
    record.countV = nv;
    record.degreeU = record.degreeV = degree;
    // Gives n + degree + 1 knots, clamped at both ends: n 5 with degree 3 yields 0 0 0 0 0.5 1 1 1
    // 1. n must exceed degree, or the divisor is zero or negative.
    const auto knots = [degree](long n)
    {
        std::vector<double> k(static_cast<std::size_t>(n + degree + 1));
        // The index turns signed before the subtraction, because the first few differences are
        // negative and have to clamp to 0 instead of wrapping round.
        for (std::size_t i = 0; i < k.size(); ++i)
            k[i] = std::clamp(double(long(i) - degree) / double(n - degree), 0.0, 1.0);
        return k;
    };
    record.knotsU = knots(nu);
    record.knotsV = knots(nv);
    // u is the inner loop, which puts point (i, j) at index j·nu + i, the order the tests index
    // by. With weight 1 the homogeneous form equals the point itself.
    for (long j = 0; j < nv; ++j)
        for (long i = 0; i < nu; ++i)
            record.points.insert(record.points.end(), {double(i), double(j), height(i, j), 1.0});
    return std::unique_ptr<IwBSplineSurface>(IwBSplineSurface::CreateFromRecord(*GetIwContext(), record));
}

std::unique_ptr<IwBSplineSurface> Flat(long nu = 4, long nv = 4)
{
    return GridSurface(nu, nv, 3, [](long, long) { return 0.0; });
}

// A straight segment in the uv plane, with z left at 0. The caller owns the result.
IwCurve* UVLine(double u0, double v0, double u1, double v1)
{
    IwLine* line = nullptr;
    IwLine::CreateLineSegment(*GetIwContext(), 2, IwPoint3d(u0, v0, 0), IwPoint3d(u1, v1, 0), line);
    return line;
}

} // namespace

TEST(SurfaceUtilities, ControlPointsAndKnotsAreReadAndWrittenWhole)
{
    auto surface = Flat(5, 4);
    ASSERT_NE(surface, nullptr);
    std::vector<BasePoint4D<double>> net;
    long nu = 0, nv = 0;
    GetControlPoints(surface.get(), net, &nu, &nv);
    ASSERT_EQ(nu, 5);
    ASSERT_EQ(nv, 4);
    EXPECT_EQ(net[7].x, 2.0); // (i 2, j 1) at index j·nu + i
    EXPECT_EQ(net[7].y, 1.0);
    EXPECT_EQ(net[7].w, 1.0);

    // A 5 × 4 net has 20 points, so 21 are refused; the pop_back below brings the count right.
    std::vector<BasePoint3D<double>> points(21, {0, 0, 0});
    EXPECT_FALSE(SetControlPoints(surface.get(), points));
    points.pop_back();
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {net[i].x, net[i].y, 0.25};
    EXPECT_TRUE(SetControlPoints(surface.get(), points));
    GetControlPoints(surface.get(), net, nullptr, nullptr);
    // Index 13 is point (3, 2). Reading it back from the surface shows that the new height was
    // really stored.
    EXPECT_EQ(net[13].z, 0.25);

    std::vector<double> knots;
    GetKnots(surface.get(), 0, knots);
    ASSERT_EQ(knots.size(), 9u);
    // Five points of degree 3 need 5 + 3 + 1 = 9 knots, so 8 are refused.
    EXPECT_FALSE(SetKnots(surface.get(), 0, std::vector<double>(8, 0.0)));
    // Doubling keeps the knots in ascending order and moves the end of the u domain from 1 to 2.
    for (double& k : knots)
        k *= 2;
    EXPECT_TRUE(SetKnots(surface.get(), 0, knots));
    EXPECT_EQ(surface->GetNaturalUVDomain().u.max, 2.0);
}

TEST(SurfaceUtilities, MakePeriodicCopiesTheFirstPointsOfEveryRowOverTheLast)
{
    // Seven columns at degree 3: columns 0 to 2 must reappear as columns 4 to 6. The net is built
    // with x equal to i, so these columns start out different.
    auto surface = GridSurface(7, 4, 3, [](long i, long j) { return double(i * i + j); });
    // Unclamping comes first: a clamped end repeats its knot, which does not fit the even
    // wrap-around of a periodic direction.
    ASSERT_TRUE(UnclampSurface(surface.get(), 0));
    ASSERT_TRUE(MakePeriodic(surface.get(), 0));
    std::vector<BasePoint4D<double>> net;
    long nu = 0, nv = 0;
    GetControlPoints(surface.get(), net, &nu, &nv);
    ASSERT_EQ(nu, 7);
    for (long j = 0; j < nv; ++j)
        for (long i = 0; i < 3; ++i)
            EXPECT_EQ(net[j * nu + 4 + i], net[j * nu + i]) << i << ", " << j;
}

TEST(SurfaceUtilities, PlanarWithinHalfTheModelTolerance)
{
    // A saddle whose middle tangent plane is z = 0; its corners lie h off it.
    for (const auto& [h, planar] : {std::pair{0.0004, true}, std::pair{0.0006, false}})
    {
        // Corners (0, 0) and (1, 1) rise by h and the other two drop by h, so the two cases put
        // the limit between 0.0004 and 0.0006. The capture is written h = h because C++17 does not
        // let a lambda capture a structured binding by name.
        auto saddle = GridSurface(2, 2, 1, [h = h](long i, long j) { return (i == j ? 1 : -1) * h; });
        BasePoint3D<double> point, normal;
        std::vector<BasePoint3D<double>> net;
        EXPECT_EQ(IsPlanar(saddle.get(), point, normal, &net), planar) << h;
        // The net and the normal are expected even when the answer is false.
        EXPECT_EQ(net.size(), 4u);
        // Either direction of the normal is accepted.
        EXPECT_NEAR(std::fabs(normal.z), 1.0, 1e-12);
    }
    {
        // A rational net reports its points, not their weighted form.
        NLibSurface record;
        record.countU = record.countV = 2;
        record.degreeU = record.degreeV = 1;
        record.knotsU = record.knotsV = {0, 0, 1, 1};
        record.rational = true;
        // Each point is stored as x·w, y·w, z·w, w. The second is 8, 0, 0, 2, which stands for (4,
        // 0, 0), and the third is 0, 9, 0, 3, which stands for (0, 3, 0).
        record.points = {0, 0, 0, 1, 2 * 4.0, 0, 0, 2, 0, 3 * 3.0, 0, 3, 1, 1, 0, 1};
        std::unique_ptr<IwBSplineSurface> weighted(IwBSplineSurface::CreateFromRecord(*GetIwContext(), record));
        ASSERT_NE(weighted, nullptr);
        BasePoint3D<double> point, normal;
        std::vector<BasePoint3D<double>> net;
        EXPECT_TRUE(IsPlanar(weighted.get(), point, normal, &net));
        ASSERT_EQ(net.size(), 4u);
        EXPECT_EQ(net[1], (BasePoint3D<double>{4, 0, 0}));
        EXPECT_EQ(net[2], (BasePoint3D<double>{0, 3, 0}));
    }
    // The cast selects the surface overload; IsPlanar also takes a face.
    EXPECT_FALSE(IsPlanar(static_cast<const IwSurface*>(nullptr)));
    auto box = BoxAt(0, 0, 0);
    EXPECT_TRUE(IsPlanar(FacesOf(*box)[0]));
}

TEST(SurfaceUtilities, EquivalenceIsExactUnlessOnlyTheStructureCounts)
{
    auto surface = GridSurface(4, 4, 3, [](long i, long j) { return 0.1 * double(i * j); });
    std::unique_ptr<IwSurface> copy(surface->Copy(*GetIwContext()));
    EXPECT_TRUE(AreSurfacesEquivalent(surface.get(), copy.get(), false));
    std::vector<BasePoint4D<double>> net;
    GetControlPoints(copy.get(), net, nullptr, nullptr);
    // Point (1, 1) has x exactly 1, where neighbouring doubles lie about 2.2e-16 apart, so 1e-15
    // is a real change. At a much larger coordinate it would be rounded away.
    net[5].x += 1e-15;
    ASSERT_TRUE(SetControlPoints(static_cast<IwBSplineSurface*>(copy.get()), net));
    EXPECT_FALSE(AreSurfacesEquivalent(surface.get(), copy.get(), false));
    EXPECT_TRUE(AreSurfacesEquivalent(surface.get(), copy.get(), true));
    // Five columns against four is a different structure, so this fails even with the values left
    // out of the comparison.
    EXPECT_FALSE(AreSurfacesEquivalent(surface.get(), Flat(5, 4).get(), true));

    std::unique_ptr<IwCurve> a(UVLine(0, 0, 1, 1)), b(UVLine(0, 0, 1, 1)), c(UVLine(0, 0, 1, 2));
    EXPECT_TRUE(AreCurvesEquivalent(a.get(), b.get(), false));
    EXPECT_FALSE(AreCurvesEquivalent(a.get(), c.get(), false));
    EXPECT_TRUE(AreCurvesEquivalent(a.get(), c.get(), true));

    // Rational quadratics: the same poles with another weight, or another knot, are other data.
    const auto quadratic = [](double weight, double knot)
    {
        // Four poles of degree 2 take 4 + 2 + 1 = 7 knots, which leaves one interior knot to vary.
        IwBSplineCurve* curve = nullptr;
        IwBSplineCurve::CreateFromData(*GetIwContext(), 2, 2, {0, 0, 0, knot, 1, 1, 1},
                                       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, weight, weight, 1}, curve);
        return std::unique_ptr<IwCurve>(curve);
    };
    const std::unique_ptr<IwCurve> arc = quadratic(0.7, 0.5);
    ASSERT_NE(arc, nullptr);
    struct Case
    {
        std::unique_ptr<IwCurve> other;
        bool sameData, sameStructure;
    };
    // The flags are the answers expected from the exact comparison and from the one by structure.
    // The straight line fails both, since it does not even share the arc's structure.
    Case cases[] = {{quadratic(0.7, 0.5), true, true},
                    {quadratic(0.8, 0.5), false, true},
                    {quadratic(0.7, 0.4), false, true},
                    {std::unique_ptr<IwCurve>(UVLine(0, 0, 1, 1)), false, false}};
    for (const Case& each : cases)
    {
        ASSERT_NE(each.other, nullptr);
        EXPECT_EQ(AreCurvesEquivalent(arc.get(), each.other.get(), false), each.sameData);
        EXPECT_EQ(AreCurvesEquivalent(arc.get(), each.other.get(), true), each.sameStructure);
    }
}

TEST(SurfaceUtilities, RationalSurfacesAreEquivalentOnlyWithTheSameWeightsAndKnotsBothWays)
{
    // Degree 2 in u and 3 in v, 4 × 5 points, one weight other than 1.
    struct Net
    {
        long degreeU = 2, degreeV = 3;
        std::vector<double> knotsU{0, 0, 0, 0.5, 1, 1, 1}, knotsV{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
        double weight = 0.7;
    };
    const auto surface = [](const Net& net)
    {
        NLibSurface record;
        record.degreeU = net.degreeU;
        record.degreeV = net.degreeV;
        record.knotsU = net.knotsU;
        record.knotsV = net.knotsV;
        // The counts follow from the knots: 7 - 2 - 1 = 4 in u and 9 - 3 - 1 = 5 in v. A variant
        // that changes a degree must therefore change the knots with it.
        record.countU = long(net.knotsU.size()) - net.degreeU - 1;
        record.countV = long(net.knotsV.size()) - net.degreeV - 1;
        record.rational = true;
        for (long j = 0; j < record.countV; ++j)
            for (long i = 0; i < record.countU; ++i)
            {
                // Point (1, 2) alone carries the weight. Its coordinates are multiplied by it, so
                // 0.7 and 0.8 both leave the point at (1, 2, 0.2), and the surfaces differ in the
                // weight and not in where their control points lie.
                const double w = i == 1 && j == 2 ? net.weight : 1.0;
                record.points.insert(record.points.end(), {i * w, j * w, 0.1 * double(i * j) * w, w});
            }
        return std::unique_ptr<IwBSplineSurface>(IwBSplineSurface::CreateFromRecord(*GetIwContext(), record));
    };
    const auto base = surface({});
    ASSERT_NE(base, nullptr);
    Net otherWeight, otherKnotV, swapped;
    otherWeight.weight = 0.8;
    // Index 4 is the single interior v knot, right after the four zeros.
    otherKnotV.knotsV[4] = 0.4;
    // As many points and knots in all, the degrees and knot counts the other way round.
    swapped.degreeU = 3;
    swapped.degreeV = 2;
    // This gives 5 × 4 points where the base has 4 × 5. Totals of 20 points and 16 knots match, so
    // the comparison has to look at each direction by itself.
    swapped.knotsU = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    swapped.knotsV = {0, 0, 0, 0.5, 1, 1, 1};
    struct Case
    {
        const char* what;
        std::unique_ptr<IwSurface> other;
        bool sameData, sameStructure;
    };
    const Case cases[] = {{"same", surface({}), true, true},
                          {"copy", std::unique_ptr<IwSurface>(base->Copy(*GetIwContext())), true, true},
                          {"other weight", surface(otherWeight), false, true},
                          {"other v knot", surface(otherKnotV), false, true},
                          {"degrees swapped", surface(swapped), false, false}};
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.what);
        ASSERT_NE(each.other, nullptr);
        EXPECT_EQ(AreSurfacesEquivalent(base.get(), each.other.get(), false), each.sameData);
        EXPECT_EQ(AreSurfacesEquivalent(base.get(), each.other.get(), true), each.sameStructure);
    }
}

TEST(SurfaceUtilities, TransformAppliesTheWholeMatrixToTheNet)
{
    auto surface = Flat(4, 4);
    // A move and a perspective term: every point comes out where the matrix puts it.
    BaseMatrix<double> move;
    move.m[0][3] = 5;
    move.m[3][0] = 0.1;
    std::vector<BasePoint4D<double>> before, after;
    GetControlPoints(surface.get(), before, nullptr, nullptr);
    ASSERT_TRUE(Transform(surface.get(), move));
    GetControlPoints(surface.get(), after, nullptr, nullptr);
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        // The perspective term makes w differ between points, so both sides are divided by w
        // before they are compared.
        const BasePoint4D<double> want = move.Transform(before[i]);
        EXPECT_NEAR(after[i].x / after[i].w, want.x / want.w, 1e-12);
        EXPECT_NEAR(after[i].y / after[i].w, want.y / want.w, 1e-12);
    }
}

TEST(SurfaceUtilities, SidesCornersAndIsoparametricTrims)
{
    auto surface = Flat(4, 4);
    SurfaceEdge_Type side;
    // left runs from v 1 down to 0, so a side counts in either direction; half stops midway along
    // the same side and must not count.
    std::unique_ptr<IwCurve> left(UVLine(0, 1, 0, 0)), half(UVLine(0, 0, 0, 0.5)), top(UVLine(0, 1, 1, 1));
    EXPECT_TRUE(IsSurfaceEdge(surface.get(), static_cast<IwBSplineCurve*>(left.get()), side));
    EXPECT_EQ(side, SurfaceEdge_UMin);
    EXPECT_TRUE(IsSurfaceEdge(surface.get(), static_cast<IwBSplineCurve*>(top.get()), side));
    EXPECT_EQ(side, SurfaceEdge_VMax);
    EXPECT_FALSE(IsSurfaceEdge(surface.get(), static_cast<IwBSplineCurve*>(half.get()), side));

    bool sides[4];
    const IwExtent2d domain{{0, 10}, {0, 1}};
    // Together with the 0.00002 case below, this puts the limit in u between the two distances.
    EXPECT_TRUE(IsOnEdge(IwPoint2d{0.000005, 0.5}, domain, sides));
    EXPECT_TRUE(sides[0]);
    EXPECT_FALSE(IsOnEdge(IwPoint2d{0.00002, 0.5}, domain, sides));
    EXPECT_TRUE(IsOnEdge(IwPoint2d{10, 1}, domain, sides));
    // The flags stand in the order u min, u max, v min, v max. sides[0] was set by the first call,
    // so this also shows that old flags do not linger.
    EXPECT_TRUE(sides[1] && sides[3] && !sides[0] && !sides[2]);

    // The faces of a box are their planes' rectangles: four isoparametric trims,
    // two each way and running opposite ways around the loop.
    auto box = BoxAt(0, 0, 0);
    for (IwFace* face : FacesOf(*box))
    {
        IwExtent2d extent;
        ASSERT_TRUE(IsNaturallyTrimmed(face, extent));
        // The box measures 10 each way, so a face covers 100 whichever way its u and v run.
        EXPECT_NEAR(extent.u.GetLength() * extent.v.GetLength(), 100.0, 1e-9);
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        IwTArray<IwEdgeuse*> uses;
        loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
        // Counts the trims by kind and direction; the enum values serve directly as indices.
        int kinds[2][2] = {};
        int corners[4] = {};
        for (IwEdgeuse* use : uses)
        {
            SurfaceCorner_Type corner;
            if (IsSurfaceCorner(use->GetStartVertexuse(), corner))
                ++corners[corner];
            Isoparm_Type kind;
            Isodir_Type dir;
            ASSERT_TRUE(IsIsoparm(use, &kind, &dir));
            ++kinds[kind][dir];
        }
        // Four trims share four counters, so a product of 1 means exactly one in each. Two trims
        // of the same kind and direction would leave a zero elsewhere.
        EXPECT_EQ(kinds[0][0] * kinds[0][1] * kinds[1][0] * kinds[1][1], 1);
        // The plane's domain is the face's rectangle: the four trims start at its four corners.
        ASSERT_EQ(face->GetSurface()->GetNaturalUVDomain(), extent);
        // The same product check: a trim that does not start at a corner is not counted, which
        // leaves a zero.
        EXPECT_EQ(corners[0] * corners[1] * corners[2] * corners[3], 1);
        IwExtent2d covered;
        ASSERT_TRUE(GetFaceDomain(face, covered));
        EXPECT_EQ(covered, extent);
        IwTArray<IwEdge*> edges;
        GetEdges(face, edges);
        EXPECT_EQ(edges.GetSize(), 4u);
        // The edges are ordered by pointer value, so their sequence can change from run to run and
        // says nothing about the way round the loop.
        EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end()));
    }
}

TEST(SurfaceUtilities, SingularSidesCollapseToAPoint)
{
    // Every point of the u-min column pulled to the origin.
    auto surface = GridSurface(4, 4, 3, [](long, long) { return 0.0; });
    std::vector<BasePoint4D<double>> net;
    GetControlPoints(surface.get(), net, nullptr, nullptr);
    // Column 0 sits at index j·4. Its points lie at y 0, 1e-5, 2e-5 and 3e-5, close enough to
    // count as one point at tolerance 1e-4 but not at 1e-6.
    for (long j = 0; j < 4; ++j)
        net[j * 4] = {0, 1e-5 * j, 0, 1};
    ASSERT_TRUE(SetControlPoints(surface.get(), net));
    EXPECT_TRUE(IsSingular(surface.get(), nullptr, 0, 1e-4));
    EXPECT_FALSE(IsSingular(surface.get(), nullptr, 0, 1e-6));
    // 1 to 3 are the sides that keep their length, while 4 and -1 name no side at all.
    for (int side : {1, 2, 3, 4, -1})
        EXPECT_FALSE(IsSingular(surface.get(), nullptr, side, 1e-4)) << side;
}

TEST(FaceOrientation, ReversedFlagsFollowTheMaterialAndStayConsistentOnSheets)
{
    auto box = BoxAt(0, 0, 0);
    std::map<IwFace*, bool> reversed;
    CalculateReversedFlags(box.get(), reversed);
    // Checked before the loop because reversed[face] would quietly add a missing face as false.
    ASSERT_EQ(reversed.size(), 6u);
    int flipped = 0;
    for (IwFace* face : FacesOf(*box))
    {
        IwExtent2d domain;
        ASSERT_TRUE(GetFaceDomain(face, domain));
        const IwPoint2d middle{(domain.u.min + domain.u.max) / 2, (domain.v.min + domain.v.max) / 2};
        IwPoint3d point;
        IwVector3d normal;
        ASSERT_EQ(face->GetSurface()->EvaluatePoint(middle, point), IW_SUCCESS);
        ASSERT_EQ(face->GetSurface()->EvaluateNormal(middle, normal), IW_SUCCESS);
        // (5, 5, 5) is the centre of the box, so the vector from it to the middle of a face points
        // outward. A negative product means that the surface normal points into the material.
        const bool inward = (point - IwPoint3d(5, 5, 5)).Dot(normal) < 0;
        EXPECT_EQ(reversed[face], inward);
        flipped += inward ? 1 : 0;
    }
    EXPECT_GT(flipped, 0); // the test sees both kinds

    // An open sheet of two box faces keeps the faces' relative orientation.
    const IwTArray<IwFace*> faces = FacesOf(*box);
    std::unique_ptr<IwBrep> sheet(CopyFaces(box.get(), std::vector<IwFace*>{faces[0], faces[2]}));
    std::map<IwFace*, bool> sheetFlags;
    CalculateReversedFlags(sheet.get(), sheetFlags);
    ASSERT_EQ(sheetFlags.size(), 2u);
    const IwTArray<IwFace*> copied = FacesOf(*sheet);
    // An open sheet has no inside to settle the flags, so what is compared is whether the two
    // agree. Swapping the two copies would not change the result, so their order does not matter.
    EXPECT_EQ(sheetFlags[copied[0]] == sheetFlags[copied[1]], reversed[faces[0]] == reversed[faces[2]]);
}
