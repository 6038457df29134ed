/*
 * Tests edit points, the control points of a B-rep's faces gathered into one list in which
 * coinciding points appear once. Each face has a grid of indices into that list, and this is how
 * moving one shared point moves the surfaces on both sides of an edge. UpdateEditPoints takes a
 * position for each listed point, in list order, and returns a new B-rep or null, leaving the
 * original as it was. The tests cover which shapes offer points, how sharing survives an edit, and
 * how selection limits a transform.
 */
#include "HingedSheets.h"
#include "TestObjects.h"

#include "objects/BRepCreation.h"
#include "objects/ObjectOwners.h"
#include "objects/SurfaceRecognition.h"

#include "kernel/BrepCleanup.h"
#include "objects/SurfaceSides.h"

#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/NLib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A non-rational surface of degree 3 in u over `countU` control points and degree 1 in v over two rows,
// wavy in z so that moved points show.
IwBSplineSurface* MakeStrip(long countU)
{
    NLibSurface record;
    record.degreeU = 3;
    record.degreeV = 1;
    record.countU = countU;
    record.countV = 2;
    record.knotsU = {0, 0, 0, 0};
    // A cubic needs countU + 4 knots: four zeros, countU - 4 inner ones and four ones. For countU
    // = 5 the loop adds just 1/2, giving 9. countU must be at least 4.
    for (long k = 1; k < countU - 3; ++k)
        record.knotsU.push_back(double(k) / double(countU - 3));
    record.knotsU.insert(record.knotsU.end(), {1, 1, 1, 1});
    record.knotsV = {0, 0, 1, 1};
    // The u index runs fastest, so control point (i, j) is entry j * countU + i. The z value
    // alternates between 0 and 0.5, and the trailing 1 is the weight.
    for (long j = 0; j < 2; ++j)
        for (long i = 0; i < countU; ++i)
            record.points.insert(record.points.end(), {double(i), double(j), (i % 2) * 0.5, 1});
    return IwBSplineSurface::CreateFromRecord(*GetIwContext(), record);
}

// A bicubic Bezier patch cut in two at u = 0.5: two faces sharing one whole side of four control points.
CRefPtr<BRep> MakeTwoPatches()
{
    NLibSurface record;
    record.degreeU = record.degreeV = 3;
    record.countU = record.countV = 4;
    record.knotsU = record.knotsV = {0, 0, 0, 0, 1, 1, 1, 1};
    for (long j = 0; j < 4; ++j)
        for (long i = 0; i < 4; ++i)
            record.points.insert(record.points.end(), {double(i), double(j), ((i + j) % 2) * 0.5, 1});
    IwBSplineSurface* surface = IwBSplineSurface::CreateFromRecord(*GetIwContext(), record);
    // Cutting at 0.5 gives each half a 4 by 4 net of its own, with the four points along the cut
    // present in both.
    return CRefPtr<BRep>(BRep::Create(CreateIwBrepFromSurface(surface, 0, {0.5}), {}));
}

// Adds 1 for each point within 1e-6, so callers can tell a missing point (0) from a single one (1)
// and a duplicate (2).
size_t CountNear(const std::vector<EditPoint>& points, const BasePoint3D<double>& at)
{
    size_t count = 0;
    for (const EditPoint& point : points)
        count += point.point.DistanceTo(at) < 1e-6;
    return count;
}

// No two edit points at one place: a shared control point is listed once.
void ExpectDistinct(const std::vector<EditPoint>& points)
{
    // Compares each pair once. An ASSERT in a helper leaves only the helper, so the calling test
    // carries on after a failure here.
    for (size_t a = 0; a < points.size(); ++a)
        for (size_t b = a + 1; b < points.size(); ++b)
            ASSERT_GT(points[a].point.DistanceTo(points[b].point), 1e-9) << a << " " << b;
}

// Every control point of every face lies at the edit point its grid names.
void ExpectGridsMatchNets(const BRep& brep)
{
    const std::vector<EditPoint>& points = brep.GetEditPoints();
    for (const CRefPtr<Face>& face : brep.GetFaces())
    {
        std::vector<BasePoint3D<double>> net;
        long nu = 0, nv = 0;
        GetControlPoints(face->GetIwFace()->GetSurface(), net, false, &nu, &nv);
        const std::vector<int32_t>& grid = face->GetEditPointGrid();
        // Must hold before the loop, which uses one index for both the grid and the net.
        ASSERT_EQ(grid.size(), net.size());
        for (size_t k = 0; k < grid.size(); ++k)
            EXPECT_LT(points.at(size_t(grid[k])).point.DistanceTo(net[k]), 1e-9) << k;
    }
}

BasePoint3D<double> SurfacePoint(const Face& face, double u, double v)
{
    IwPoint3d p;
    EXPECT_EQ(face.GetIwFace()->GetSurface()->EvaluatePoint({u, v}, p), IW_SUCCESS);
    return {p.x, p.y, p.z};
}

TEST(BRepEditPoints, FacesSharingAWholeSideShareItsControlPoints)
{
    CRefPtr<BRep> brep = MakeTwoPatches();
    ASSERT_TRUE(brep);
    ASSERT_EQ(brep->GetFaces().size(), 2u);
    ASSERT_TRUE(brep->HasEditPoints());
    const std::vector<EditPoint>& points = brep->GetEditPoints();
    // Two nets of 16 with the four points of the common side listed once: 28.
    EXPECT_EQ(points.size(), 16u + 16u - 4u);
    ExpectDistinct(points);
    ExpectGridsMatchNets(*brep);

    // Lifting one shared point lifts both surfaces along their common side, which stays common.
    const std::vector<int32_t>& left = FaceOf(brep, 0)->GetEditPointGrid();
    const std::vector<int32_t>& right = FaceOf(brep, 1)->GetEditPointGrid();
    // -1 stands for "none found". The last common index wins, but any of the four shared points
    // would serve.
    int32_t shared = -1;
    for (int32_t index : left)
        if (std::find(right.begin(), right.end(), index) != right.end())
            shared = index;
    ASSERT_GE(shared, 0);
    // One position per edit point in list order, including those that stay put, because
    // UpdateEditPoints matches them by index.
    std::vector<BasePoint3D<double>> moved;
    for (const EditPoint& point : points)
        moved.push_back(point.point);
    moved[size_t(shared)].z += 3;
    CRefPtr<BRep> result(brep->UpdateEditPoints(moved, nullptr));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetFaces().size(), 2u);
    EXPECT_EQ(result->GetEditPoints().size(), points.size());
    // Exactly one: two would mean that the halves no longer share the point, none that the move
    // was lost.
    EXPECT_EQ(CountNear(result->GetEditPoints(), moved[size_t(shared)]), 1u);
    for (const CRefPtr<Face>& face : result->GetFaces())
    {
        std::vector<BasePoint3D<double>> net;
        long nu = 0, nv = 0;
        GetControlPoints(face->GetIwFace()->GetSurface(), net, false, &nu, &nv);
        size_t lifted = 0;
        for (const BasePoint3D<double>& p : net)
            lifted += p.DistanceTo(moved[size_t(shared)]) < 1e-9;
        // Looks at the surfaces themselves, not at the list: each half must have the lifted point
        // in its net once.
        EXPECT_EQ(lifted, 1u);
    }
    // Counts edges with a face on one side only. If the halves came apart, their one common edge
    // would turn into two such edges, and both this count and the total would rise.
    const auto naked = [](const BRep& b)
    {
        return std::count_if(b.GetEdgeCurves().begin(), b.GetEdgeCurves().end(),
                             [](const CRefPtr<Curve>& edge) { return IsLaminaEdgeCurve(edge.Get()); });
    };
    EXPECT_EQ(result->GetEdgeCurves().size(), brep->GetEdgeCurves().size());
    EXPECT_EQ(naked(*result), naked(*brep));
}

TEST(BRepEditPoints, SphereListsEachPoleAndSeamPointOnce)
{
    CRefPtr<BRep> sphere = CreateSphere({}, 2);
    ASSERT_TRUE(sphere);
    ASSERT_TRUE(sphere->HasEditPoints());
    const std::vector<EditPoint>& points = sphere->GetEditPoints();
    // In the net of a sphere a whole row of control points falls together at each pole, and the
    // first and last columns coincide along the seam. Without merging, this check would fail at
    // once.
    ExpectDistinct(points);
    EXPECT_EQ(CountNear(points, {0, 0, 2}), 1u);
    EXPECT_EQ(CountNear(points, {0, 0, -2}), 1u);
}

TEST(BRepEditPoints, OpenTubeListsEachSeamPointOnceAndCylinderWithCapsHasNone)
{
    // The caps' circular trims are no whole sides of their planes: nothing can be shared with them.
    CRefPtr<BRep> capped = CreateCylinder({}, 1, 2);
    ASSERT_TRUE(capped);
    EXPECT_FALSE(capped->HasEditPoints());

    // Starts from the kernel B-rep so that the caps can be removed before an object is built from
    // it.
    IwBrep* kernel = CreateIwCylinder({}, 1, 2);
    IwTArray<IwFace*> faces;
    kernel->GetFaces(faces);
    std::vector<IwFace*> caps;
    BaseParamPlane<double> frame;
    // The caps are the only planar faces of a cylinder. The frame is merely where the test writes
    // its result and is not read.
    for (IwFace* face : faces)
        if (IsAnalyticPlane(face->GetSurface(), frame))
            caps.push_back(face);
    // Both caps must go, since a single one left would again keep the B-rep from having edit
    // points.
    ASSERT_EQ(DeleteFaces(kernel, caps), 2);
    CRefPtr<BRep> tube(BRep::Create(kernel, {}));
    ASSERT_TRUE(tube);
    ASSERT_TRUE(tube->HasEditPoints());
    const std::vector<EditPoint>& points = tube->GetEditPoints();
    ExpectDistinct(points);
    // Every point lies near the cylinder (the free-form approximation's hull hugs it).
    for (const EditPoint& point : points)
    {
        EXPECT_GE(std::hypot(point.point.x, point.point.y), 1 - 1e-6);
        EXPECT_LE(std::hypot(point.point.x, point.point.y), 1.2);
    }
}

TEST(BRepEditPoints, SurfaceOfRevolutionIsEditedThroughItsFreeFormApproximation)
{
    CRefPtr<BRep> sphere = CreateSphere({}, 2);
    // Set before the update so that the check at the end can tell whether properties carry over to
    // the new object.
    sphere->SetName(L"globe");
    const std::vector<EditPoint>& points = sphere->GetEditPoints();
    ASSERT_FALSE(points.empty());
    // Unmoved points rebuild the sphere within the approximation's tolerance.
    std::vector<BasePoint3D<double>> same;
    for (const EditPoint& point : points)
        same.push_back(point.point);
    CRefPtr<BRep> rebuilt(sphere->UpdateEditPoints(same, nullptr));
    ASSERT_TRUE(rebuilt);
    ASSERT_EQ(rebuilt->GetFaces().size(), sphere->GetFaces().size());
    const Face& face = *FaceOf(rebuilt, 0);
    // Even unmoved points give a free-form surface: the result is built from control points, not
    // from the original sphere.
    EXPECT_FALSE(face.GetIwFace()->GetSurface()->IsAnalytic());
    const IwExtent2d domain = face.GetIwFace()->GetSurface()->GetNaturalUVDomain();
    // Samples at fractions of the domain, so the test does not depend on its limits. The sphere is
    // centred at the origin, so the length of a surface point is its radius, here 2 within 0.01.
    for (double s : {0.2, 0.5, 0.8})
        EXPECT_NEAR(SurfacePoint(face, domain.u.min + s * domain.u.GetLength(),
                                 domain.v.min + s * domain.v.GetLength())
                        .Length(),
                    2, 0.01);
    // The moved object keeps the original's properties and offers the same points.
    EXPECT_EQ(rebuilt->GetName(), L"globe");
    EXPECT_EQ(rebuilt->GetEditPoints().size(), points.size());
}

TEST(BRepEditPoints, NonManifoldBRepHasNone)
{
    CRefPtr<BRep> hinged(BRep::Create(HingedSheets(), {}));
    ASSERT_TRUE(hinged);
    EXPECT_FALSE(hinged->HasEditPoints());
    EXPECT_TRUE(hinged->GetEditPoints().empty());
    // The empty list has the same length as the empty edit point list, so the null result comes
    // from having no edit points and not from a wrong count.
    EXPECT_EQ(hinged->UpdateEditPoints({}, nullptr), nullptr);
}

TEST(BRepEditPoints, OnlySelectedPointsMoveUnlessAllAreSelected)
{
    CRefPtr<BRep> strip(CreateBRep(MakeStrip(5)));
    ASSERT_TRUE(strip);
    // Five control points in u times two rows in v, none of them coinciding.
    ASSERT_EQ(strip->GetEditPoints().size(), 10u);
    // Returns the object's own list, so flags set through this reference act on the strip itself.
    std::vector<EditPoint>& points = *strip->GetEditPointsForSelection();
    points[2].flags |= EditPoint::Selected;
    points[7].flags |= EditPoint::Selected;
    // Copied for the checks after the transform: two selected points and one that must stay.
    const BasePoint3D<double> first = points[2].point, second = points[7].point, other = points[4].point;

    BaseMatrix<double> up;
    // Row 3 holds the translation, so this moves by 5 along z.
    up.m[3][2] = 5;
    EXPECT_FALSE(strip->NeedsEditPointTransform()); // points not shown
    // Selected points alone are not enough: they must also be shown before the transform applies
    // to them singly.
    strip->SetFlagBits(ObjectFlags::ShowPoints, true);
    ASSERT_TRUE(strip->NeedsEditPointTransform());
    CRefPtr<GeomObjectBase> moved;
    strip->Transform(up, up, 1, moved);
    auto* result = dynamic_cast<BRep*>(moved.Get());
    ASSERT_TRUE(result);
    EXPECT_EQ(CountNear(result->GetEditPoints(), first + BasePoint3D<double>{0, 0, 5}), 1u);
    EXPECT_EQ(CountNear(result->GetEditPoints(), second + BasePoint3D<double>{0, 0, 5}), 1u);
    EXPECT_EQ(CountNear(result->GetEditPoints(), other), 1u);
    // The selected point has left its old place, so it was moved and not duplicated.
    EXPECT_EQ(CountNear(result->GetEditPoints(), first), 0u);

    // Mode 0 (a plain move) and a fully selected object move as a whole.
    CRefPtr<GeomObjectBase> whole;
    strip->Transform(up, up, 0, whole);
    ASSERT_TRUE(whole);
    EXPECT_EQ(
        CountNear(static_cast<BRep*>(whole.Get())->GetEditPoints(), other + BasePoint3D<double>{0, 0, 5}),
        1u);
    // This selects the points of the strip itself, which has stayed where it was because the
    // earlier transforms wrote to new objects.
    for (EditPoint& point : points)
        point.flags |= EditPoint::Selected;
    EXPECT_FALSE(strip->NeedsEditPointTransform());
    CRefPtr<GeomObjectBase> allSelected;
    strip->Transform(up, up, 1, allSelected);
    ASSERT_TRUE(allSelected);
    // Compares with the strip's unmoved points, so each must turn up once, 5 higher, in the
    // result.
    for (const EditPoint& point : points)
        EXPECT_EQ(CountNear(static_cast<BRep*>(allSelected.Get())->GetEditPoints(),
                            point.point + BasePoint3D<double>{0, 0, 5}),
                  1u);
}

TEST(BRepEditPoints, PointListOfTheWrongLengthMakesNothing)
{
    CRefPtr<BRep> strip(CreateBRep(MakeStrip(5)));
    ASSERT_TRUE(strip);
    // One short of the strip's ten points. The list is refused outright, not filled up or applied
    // in part.
    std::vector<BasePoint3D<double>> tooFew(9);
    EXPECT_EQ(strip->UpdateEditPoints(tooFew, nullptr), nullptr);
}

TEST(BRepEditPoints, BoxCornersAreSharedByTheirThreeFaces)
{
    CRefPtr<BRep> box = MakeTestBox();
    ASSERT_TRUE(box->HasEditPoints());
    const std::vector<EditPoint>& points = box->GetEditPoints();
    ExpectDistinct(points);
    ExpectGridsMatchNets(*box);
    // Six faces with four corners each make 24 control points, and three faces meet at each
    // corner: 24 / 3 = 8.
    EXPECT_EQ(points.size(), 8u);

    // Raising the top keeps every face an exact plane through its moved corners; raising one corner bends
    // the three faces around it into free-form surfaces.
    std::vector<BasePoint3D<double>> taller, bent;
    for (const EditPoint& point : points)
    {
        // The unit box has its corners at z = 0 and z = 1, so the test against 0.5 picks the top
        // four and takes them to z = 2. The other list raises only (1, 1, 1).
        taller.push_back(point.point + BasePoint3D<double>{0, 0, point.point.z > 0.5 ? 1.0 : 0.0});
        bent.push_back(point.point +
                       BasePoint3D<double>{0, 0, point.point.DistanceTo({1, 1, 1}) < 1e-9 ? 1.0 : 0.0});
    }
    CRefPtr<BRep> raised(box->UpdateEditPoints(taller, nullptr));
    ASSERT_TRUE(raised);
    BoundingBox bounds;
    ASSERT_TRUE(raised->GetBoundingBox(bounds));
    EXPECT_NEAR(bounds.max.z, 2, 1e-6);
    for (const CRefPtr<Face>& face : raised->GetFaces())
        EXPECT_EQ(face->GetIwFace()->GetSurface()->GetType(), IW_TYPE_PLANE);
    CRefPtr<BRep> twisted(box->UpdateEditPoints(bent, nullptr));
    ASSERT_TRUE(twisted);
    size_t planes = 0;
    for (const CRefPtr<Face>& face : twisted->GetFaces())
        planes += face->GetIwFace()->GetSurface()->GetType() == IW_TYPE_PLANE;
    // The raised corner belongs to the faces x = 1, y = 1 and z = 1, which stop being planes.
    // Those at x = 0, y = 0 and z = 0 do not touch it, so 6 - 3 = 3 remain.
    EXPECT_EQ(planes, 3u);
}
} // namespace
