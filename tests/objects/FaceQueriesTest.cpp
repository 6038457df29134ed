#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "objects/SurfaceSides.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/SurfaceUtilities.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "kernel/KernelContext.h"

#include "platform/kernel/IwSurface.h"
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

CRefPtr<BRep> Wrap(IwBrep* kernel)
{
    return CRefPtr<BRep>(BRep::Create(kernel, {}));
}

// A unit square on the world xy plane, normal +z.
CRefPtr<BRep> UnitSquare()
{
    return Wrap(CreateIwPlane({}, 1, 1));
}

IwBrep* KernelCone(double bottomRadius, double topRadius, double height)
{
    IwBrep* brep = NewIwBrep(nullptr);
    if (IwPrimitiveCreation(brep->GetInfiniteRegion())
            .CreateCone(height, bottomRadius, topRadius, 0, 360, {}) != IW_SUCCESS)
    {
        delete brep;
        return nullptr;
    }
    return brep;
}

const Face* ConeSide(const BRep& brep)
{
    for (const CRefPtr<Face>& face : brep.GetFaces())
        if (!face->IsPlanar())
            return face.Get();
    return nullptr;
}

TEST(FaceQueries, NormalOfAReversedBoxFacePointsOutwards)
{
    CRefPtr<BRep> box = CreateBox({}, 2, 2, 2);
    ASSERT_TRUE(box);
    int reversed = 0;
    for (const CRefPtr<Face>& face : box->GetFaces())
    {
        // The face's point nearest the box's centre, and the normal there.
        BasePoint3D<double> point;
        IwPoint2d uv;
        ASSERT_TRUE(face->GetClosestPoint({1, 1, 1}, point, uv));
        IwPoint3d onSurface;
        ASSERT_EQ(face->GetIwFace()->GetSurface()->EvaluatePoint(uv, onSurface), IW_SUCCESS);
        const BasePoint3D<double> outward =
            BasePoint3D<double>{onSurface.x, onSurface.y, onSurface.z} - BasePoint3D<double>{1, 1, 1};
        EXPECT_GT(face->EvaluateNormal(uv).Dot(outward), 0.5);
        reversed += face->IsReversed() ? 1 : 0;
    }
    EXPECT_GT(reversed, 0);
}

TEST(FaceQueries, ExactlyOneFaceOfAnOpenSheetWithOppositeNormalsIsReversed)
{
    BaseParamPlane<double> flipped;
    flipped.origin = {2, 0, 0};
    flipped.xaxis = {-1, 0, 0};
    flipped.zaxis = {0, 0, -1};
    std::vector<IwSurface*> surfaces = {NewPlane({}, 1, 1, {{0, 1}, {0, 1}}),
                                        NewPlane(flipped, 1, 1, {{0, 1}, {0, 1}})};
    CRefPtr<BRep> sheet = CreateBRep(surfaces);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->GetFaces().size(), 2u);
    EXPECT_NE(sheet->GetFaces()[0]->IsReversed(), sheet->GetFaces()[1]->IsReversed());
    // Both faces of the sheet point the same way.
    EXPECT_NEAR(sheet->GetFaces()[0]->EvaluateNormal({0.5, 0.5}).z,
                sheet->GetFaces()[1]->EvaluateNormal({0.5, 0.5}).z, 1e-12);
}

TEST(FaceQueries, TheClosestPointBeyondACornerIsTheCornerVertex)
{
    CRefPtr<BRep> square = UnitSquare();
    const Face& face = *square->GetFaces().front();
    BasePoint3D<double> closest;
    IwPoint2d uv;
    IwTopology* element = nullptr;
    ASSERT_TRUE(face.GetClosestPoint({2, 3, 1}, closest, uv, &element));
    EXPECT_NEAR(closest.DistanceTo({1, 1, 0}), 0, 1e-9);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetType(), IW_TYPE_VERTEX);
    EXPECT_NEAR(uv.x, 1, 1e-6);
    EXPECT_NEAR(uv.y, 1, 1e-6);

    // Above the interior: the face itself, with its (u, v).
    ASSERT_TRUE(face.GetClosestPoint({0.25, 0.75, 2}, closest, uv, &element));
    EXPECT_EQ(element->GetType(), IW_TYPE_FACE);
    EXPECT_NEAR(uv.x, 0.25, 1e-9);
    EXPECT_NEAR(uv.y, 0.75, 1e-9);
    EXPECT_TRUE(face.IsPointOnFace({0.25, 0.75, 0.00005}));
    EXPECT_FALSE(face.IsPointOnFace({0.25, 0.75, 0.001}));
}

TEST(FaceQueries, ARayThatMissesFindsTheNearestPointOnlyWithFallback)
{
    CRefPtr<BRep> square = UnitSquare();
    const Face& face = *square->GetFaces().front();
    BasePoint3D<double> point;
    IwPoint2d uv;
    EXPECT_FALSE(face.SolveRay({2, 0.5, 1}, {0, 0, -1}, false, point, &uv));
    ASSERT_TRUE(face.SolveRay({2, 0.5, 1}, {0, 0, -1}, true, point, &uv));
    EXPECT_NEAR(point.DistanceTo({1, 0.5, 0}), 0, 1e-6);
    EXPECT_NEAR(uv.x, 1, 1e-6);

    ASSERT_TRUE(face.IntersectWithRay(BaseLine3D<double>{{0.5, 0.25, 3}, {0.5, 0.25, 2}}, point, uv));
    EXPECT_NEAR(point.DistanceTo({0.5, 0.25, 0}), 0, 1e-9);
    EXPECT_NEAR(uv.y, 0.25, 1e-9);
    // A parallel view's ray that starts past the face is moved back to meet it.
    EXPECT_TRUE(face.IntersectWithScreenRay({{0.5, 0.5, -1}, {0.5, 0.5, -2}}, false, point, uv));
    EXPECT_FALSE(face.IntersectWithScreenRay({{0.5, 0.5, -1}, {0.5, 0.5, -2}}, true, point, uv));
}

TEST(FaceQueries, AClickOnAFaceOrItsSingleFaceBRepIsFoundAgainOnTheFace)
{
    CRefPtr<BRep> square = UnitSquare();
    Face& face = *square->GetFaces().front();
    BasePoint3D<double> hit;
    EXPECT_FALSE(face.IsClickSelected());
    EXPECT_FALSE(face.GetClickSelectionPoint(&hit));
    square->SetPickData(1, {0.25, 0.5, 5}, {0, 0, -1});
    EXPECT_TRUE(face.IsClickSelected());
    ASSERT_TRUE(face.GetClickSelectionPoint(&hit));
    EXPECT_NEAR(hit.DistanceTo({0.25, 0.5, 0}), 0, 1e-9);
    // A click beside the face still finds the face's nearest point.
    face.SetPickData(1, {3, 0.5, 5}, {0, 0, -1});
    ASSERT_TRUE(face.GetClickSelectionPoint(&hit));
    EXPECT_NEAR(hit.DistanceTo({1, 0.5, 0}), 0, 1e-6);

    CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
    box->SetPickData(1, {0.5, 0.5, 5}, {0, 0, -1});
    EXPECT_FALSE(box->GetFaces().front()->IsClickSelected());
}

TEST(FaceQueries, ConesNeedATrueApexAndPutTheFrameAtTheWideEnd)
{
    struct Case
    {
        double bottom, top;
        bool isCone;
        double originZ, axisZ;
    };
    for (const Case c : {Case{3, 0, true, 0, 1}, Case{0, 3, true, 4, -1}, Case{3, 1, false, 0, 0}})
    {
        CRefPtr<BRep> cone = Wrap(KernelCone(c.bottom, c.top, 4));
        ASSERT_TRUE(cone);
        const Face* side = ConeSide(*cone);
        ASSERT_TRUE(side);
        BaseParamPlane<double> frame;
        double radius = 0, height = 0;
        ASSERT_EQ(side->IsConeSurface(&frame, &radius, &height), c.isCone) << c.bottom << " " << c.top;
        if (!c.isCone)
            continue;
        EXPECT_NEAR(frame.origin.z, c.originZ, 1e-9);
        EXPECT_NEAR(frame.zaxis.z, c.axisZ, 1e-9);
        EXPECT_NEAR(radius, 3, 1e-9);
        EXPECT_NEAR(height, 4, 1e-9);
    }
}

TEST(FaceQueries, RecognisesCylindersSpheresAndPlanes)
{
    CRefPtr<BRep> cylinder = CreateCylinder({}, 2, 7);
    ASSERT_TRUE(cylinder);
    int cylinders = 0;
    for (const CRefPtr<Face>& face : cylinder->GetFaces())
    {
        BaseParamPlane<double> frame;
        double radius = 0, height = 0;
        if (!face->IsCylinderSurface(&frame, &radius, &height))
            continue;
        ++cylinders;
        EXPECT_NEAR(radius, 2, 1e-9);
        EXPECT_NEAR(height, 7, 1e-9);
        EXPECT_NEAR(std::fabs(frame.zaxis.z), 1, 1e-9);
        EXPECT_FALSE(face->IsSphereSurface());
    }
    EXPECT_EQ(cylinders, 1);

    CRefPtr<BRep> sphere = CreateSphere({}, 5);
    ASSERT_TRUE(sphere);
    double radius = 0;
    EXPECT_TRUE(sphere->GetFaces().front()->IsSphereSurface(nullptr, &radius));
    EXPECT_NEAR(radius, 5, 1e-9);

    // A vertical square faces -y; its frame's y axis points up.
    BaseParamPlane<double> wall;
    wall.yaxis = {0, 0, 1};
    wall.zaxis = {0, -1, 0};
    CRefPtr<BRep> square = Wrap(CreateIwPlane(wall, 1, 1));
    BaseParamPlane<double> frame;
    ASSERT_TRUE(square->GetFaces().front()->IsAnalyticPlane(frame));
    EXPECT_NEAR(frame.zaxis.y, -1, 1e-9);
    EXPECT_NEAR(frame.yaxis.z, 1, 1e-9);
}

TEST(FaceQueries, FourIsoEdgesMakeANaturalTrim)
{
    CRefPtr<BRep> square = UnitSquare();
    IwExtent2d extent;
    ASSERT_TRUE(square->GetFaces().front()->IsNaturallyTrimmed(&extent));
    EXPECT_EQ(extent, (IwExtent2d{{0, 1}, {0, 1}}));
    std::unique_ptr<IwSurface> part(square->GetFaces().front()->GetNaturallyTrimmedSubSrf());
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetNaturalUVDomain(), extent);

    // A disc's single edge is no isoparametric trim.
    CRefPtr<BRep> cylinder = CreateCylinder({}, 2, 7);
    for (const CRefPtr<Face>& face : cylinder->GetFaces())
        if (face->IsPlanar())
        {
            EXPECT_FALSE(face->IsNaturallyTrimmed());
            EXPECT_EQ(face->GetNaturallyTrimmedSubSrf(), nullptr);
        }
}

TEST(FaceQueries, SideFormsOfACollapsedOpenAndClosedSurface)
{
    // A sphere's u sides meet at its seam and its v sides are its poles.
    CRefPtr<BRep> sphere = CreateSphere({}, 5);
    const Face& face = *sphere->GetFaces().front();
    EXPECT_EQ(face.GetSurfaceEdgeForm(SurfaceEdge_VMin), 1);
    EXPECT_EQ(face.GetSurfaceEdgeForm(SurfaceEdge_VMax), 1);
    EXPECT_GE(face.GetSurfaceEdgeForm(SurfaceEdge_UMin), 2);
    EXPECT_LE(face.GetSurfaceEdgeForm(SurfaceEdge_UMin), 3);
    EXPECT_EQ(face.GetSurfaceEdgeForm(7), 0);
    CRefPtr<BRep> square = UnitSquare();
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(square->GetFaces().front()->GetSurfaceEdgeForm(side), 4);
}

TEST(FaceQueries, SelectionLockOfASingleFaceReachesItsBRepOnce)
{
    CRefPtr<BRep> square = UnitSquare();
    Face& face = *square->GetFaces().front();
    face.SetSelectionLock(true);
    EXPECT_TRUE(face.HasFlag(ObjectFlags::SelectionLock));
    EXPECT_TRUE(square->HasFlag(ObjectFlags::SelectionLock));
    CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
    box->GetFaces().front()->SetSelectionLock(true);
    EXPECT_FALSE(box->HasFlag(ObjectFlags::SelectionLock));
}

TEST(FaceQueries, AStraightLoopGivesItsCentreAsSnapPoint)
{
    CRefPtr<BRep> square = UnitSquare();
    Face& face = *square->GetFaces().front();
    face.CreateOsnapPoints();
    ASSERT_EQ(face.GetOsnapPoints().size(), 1u);
    EXPECT_NEAR(face.GetOsnapPoints()[0].point.DistanceTo({0.5, 0.5, 0}), 0, 1e-12);
    EXPECT_EQ(face.GetOsnapPoints()[0].object, &face);
    CRefPtr<BRep> sphere = CreateSphere({}, 5);
    sphere->GetFaces().front()->CreateOsnapPoints();
    EXPECT_TRUE(sphere->GetFaces().front()->GetOsnapPoints().empty());
}

TEST(FaceQueries, AccurateTightBoxOfASphereInATiltedFrame)
{
    BaseParamPlane<double> centre;
    centre.origin = {1, 2, 3};
    CRefPtr<BRep> sphere = CreateSphere(centre, 5);
    BaseParamPlane<double> tilted;
    const double s = std::sqrt(0.5);
    tilted.xaxis = {s, s, 0};
    tilted.yaxis = {-s, s, 0};
    BoundingBox box;
    ASSERT_TRUE(sphere->GetFaces().front()->GetAccurateTightBoundingBox(box, tilted));
    const BasePoint3D<double> local = tilted.ConvertCoordinateBasis(centre.origin);
    EXPECT_NEAR(box.min.DistanceTo(local - BasePoint3D<double>{5, 5, 5}), 0, 1e-5);
    EXPECT_NEAR(box.max.DistanceTo(local + BasePoint3D<double>{5, 5, 5}), 0, 1e-5);
    BoundingBox whole;
    ASSERT_TRUE(sphere->GetAccurateTightBoundingBox(whole, tilted));
    EXPECT_NEAR(whole.max.DistanceTo(box.max), 0, 1e-9);
}

} // namespace

namespace
{

// A cubic-by-linear band round the z axis: six columns of poles on a hexagon, periodic in u or clamped
// with the first column repeated at the end (which closes it with a kink at the seam).
IwBSplineSurface* Band(bool periodic)
{
    const int columns = periodic ? 6 : 7;
    TColgp_Array2OfPnt poles(1, columns, 1, 2);
    for (int i = 1; i <= columns; ++i)
        for (int j = 1; j <= 2; ++j)
        {
            const double angle = 2 * M_PI * ((i - 1) % 6) / 6;
            poles(i, j) = gp_Pnt(std::cos(angle), std::sin(angle), j - 1);
        }
    TColStd_Array1OfReal vKnots(1, 2);
    vKnots(1) = 0;
    vKnots(2) = 1;
    TColStd_Array1OfInteger vMults(1, 2);
    vMults.Init(2);
    Handle(Geom_BSplineSurface) surface;
    if (periodic)
    {
        TColStd_Array1OfReal uKnots(1, 7);
        TColStd_Array1OfInteger uMults(1, 7);
        for (int k = 1; k <= 7; ++k)
            uKnots(k) = k - 1;
        uMults.Init(1);
        surface = new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 1, true, false);
    }
    else
    {
        TColStd_Array1OfReal uKnots(1, 5);
        TColStd_Array1OfInteger uMults(1, 5);
        for (int k = 1; k <= 5; ++k)
            uKnots(k) = k - 1;
        uMults.Init(1);
        uMults(1) = uMults(5) = 4;
        surface = new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 1);
    }
    double u0, u1, v0, v1;
    surface->Bounds(u0, u1, v0, v1);
    return static_cast<IwBSplineSurface*>(MakeIwSurface(*GetIwContext(), surface, {{u0, u1}, {v0, v1}}));
}

TEST(FaceQueries, PeriodicNeedsMatchingDerivativesAcrossTheSeam)
{
    for (const bool periodic : {true, false})
    {
        std::unique_ptr<IwBSplineSurface> band(Band(periodic));
        ASSERT_TRUE(band);
        EXPECT_TRUE(IsClosed(band.get(), 0)) << periodic;
        EXPECT_EQ(IsPeriodic(band.get(), 0), periodic);
        EXPECT_FALSE(IsClosed(band.get(), 1));
        EXPECT_FALSE(IsPeriodic(band.get(), 1)); // degree 1
        CRefPtr<BRep> brep = CreateBRep(band.release());
        ASSERT_TRUE(brep);
        const Face& face = *brep->GetFaces().front();
        EXPECT_EQ(face.GetSurfaceEdgeForm(SurfaceEdge_UMin), periodic ? 3 : 2);
        EXPECT_EQ(face.GetSurfaceEdgeForm(SurfaceEdge_VMax), 4);
    }
}

TEST(FaceQueries, ControlPointBufferGrowsOnlyWhenAsked)
{
    CRefPtr<BRep> square = UnitSquare();
    const IwSurface* surface = square->GetFaces().front()->GetIwFace()->GetSurface();
    struct Case
    {
        std::size_t before;
        bool growOnly;
        std::size_t after;
    };
    for (const Case c : {Case{0, false, 4}, Case{9, false, 4}, Case{0, true, 500}, Case{1000, true, 1000}})
    {
        std::vector<BasePoint3D<double>> points(c.before);
        long nu = 0, nv = 0;
        GetControlPoints(surface, points, c.growOnly, &nu, &nv);
        EXPECT_EQ(points.size(), c.after) << c.before << c.growOnly;
        EXPECT_EQ(nu * nv, 4);
        EXPECT_EQ(points[3], (BasePoint3D<double>{1, 1, 0}));
    }
}

} // namespace
