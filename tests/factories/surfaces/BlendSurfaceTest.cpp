// "blend" between two edges of surfaces: the blend surface meets a plane and a cylinder along their edges
// with the asked continuity, sampled across both contact edges: positions within tolerance, normals
// within 0.1°, the normal curvature across within 1% (G2) and its rate of change (G3).

#include "SurfaceFixture.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/UndoManager.h"
#include "factories/surfaces/BlendSections.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "script/List.h"
#include "script/PointOM.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Sphere.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <memory>
#include <optional>
#include <numbers>

namespace
{
constexpr double c_Pi = std::numbers::pi;

// The plane z = 0 for x in [0, 5], y in [0, 4]; its edge at x = 5 is blended.
CRefPtr<BRep> Plane()
{
    return CreateBRep(FromOcctShape(*GetIwContext(), BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 5, 0, 4).Face(), 0.001),
                      nullptr);
}

// A quarter cylinder of radius 3 about the line x = 8, z = 3, rising from (5, y, 3) to (8, y, 6); its edge
// at (5, y, 3) is blended.  Across that edge it curves by 1/3.
CRefPtr<BRep> Cylinder()
{
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(8, 0, 3), gp::DY(), gp::DX()), 3);
    return CreateBRep(
        FromOcctShape(*GetIwContext(), BRepBuilderAPI_MakeFace(cylinder, c_Pi, 1.5 * c_Pi, 0, 4).Face(), 0.001),
        nullptr);
}

struct Contact
{
    Point3 point, normal;
    double curvature = 0; // across the contact, along the section
};

Point3 P(const IwVector3d& v)
{
    return {v.x, v.y, v.z};
}

// The blend at an end of its sections (u at its minimum or maximum), at the fraction along the rails.
Contact BlendAt(const IwSurface& surface, bool start, double along)
{
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    IwPoint3d point;
    IwVector3d d[5];
    EXPECT_EQ(surface.EvaluateDerivatives({start ? domain.u.min : domain.u.max, domain.v.min + along * domain.v.GetLength()},
                                          point, d),
              IW_SUCCESS);
    const Point3 normal = P(d[0]).Cross(P(d[1])).Normalized();
    return {P(point), normal, P(d[2]).Dot(normal) / P(d[0]).Dot(P(d[0]))};
}

class BlendSurfaceTest : public DrawingTest
{
protected:
    // "blend" between the edges of a new plane and cylinder, of the continuity.
    CRefPtr<GeometryFactoryBase> PlaneToCylinder(const wchar_t* continuity)
    {
        plane = Plane();
        cylinder = Cylinder();
        CRefPtr<GeometryFactoryBase> factory = Make(L"blend");
        CRefPtr<ObjectList> list(CreateObjectList());
        list->Add(EdgeNear(*plane, {5, 2, 0}));
        list->Add(EdgeNear(*cylinder, {5, 2, 3}));
        factory->SetObjectListInput(0, list);
        factory->SetInput(2, QorVariant(std::wstring(continuity)));
        return factory;
    }
    // The one blend surface between the plane's and the cylinder's edges.
    CRefPtr<BRep> Blend(const wchar_t* continuity)
    {
        const GeometryFactoryBase::ObjectVector created = Calculate(PlaneToCylinder(continuity));
        return created.size() == 1 ? CRefPtr<BRep>(dynamic_cast<BRep*>(created.front().Get())) : CRefPtr<BRep>();
    }
    CRefPtr<BRep> plane, cylinder;
};
} // namespace

TEST_F(BlendSurfaceTest, MeetsAPlaneAndACylinderWithTheAskedContinuity)
{
    for (const auto& [text, level] : std::vector<std::pair<const wchar_t*, int>>{{L"G1", 1}, {L"g2", 2}})
    {
        const CRefPtr<BRep> blend = Blend(text);
        ASSERT_TRUE(blend) << level;
        EXPECT_TRUE(BRepCheck_Analyzer(ToOcctShape(*blend->GetIwBrep())).IsValid());
        ASSERT_EQ(blend->GetFaces().size(), 1u);
        const IwSurface& surface = *blend->GetFaces().front()->GetIwFace()->GetSurface();
        const double maxAngle = 0.1 * c_Pi / 180;
        double worstCurvature = 0;
        for (int i = 0; i <= 40; ++i)
        {
            const double along = i / 40.0;
            // The plane's side: on its edge, normal ±z, flat across.
            const Contact onPlane = BlendAt(surface, true, along);
            EXPECT_NEAR(onPlane.point.x, 5, 1e-6);
            EXPECT_NEAR(onPlane.point.z, 0, 1e-6);
            EXPECT_LT(std::acos(std::min(1.0, std::abs(onPlane.normal.z))), maxAngle) << along;
            // The cylinder's side: on its edge, normal along ±x (radial), curving by 1/3 across.
            const Contact onCylinder = BlendAt(surface, false, along);
            EXPECT_NEAR(onCylinder.point.x, 5, 1e-6);
            EXPECT_NEAR(onCylinder.point.z, 3, 1e-6);
            EXPECT_LT(std::acos(std::min(1.0, std::abs(onCylinder.normal.x))), maxAngle) << along;
            if (level == 2)
            {
                EXPECT_NEAR(onPlane.curvature, 0, 0.01 / 3) << along;
                EXPECT_NEAR(std::abs(onCylinder.curvature), 1.0 / 3, 0.01 / 3) << along;
            }
            worstCurvature = std::max(worstCurvature, std::abs(std::abs(onCylinder.curvature) - 1.0 / 3));
        }
        if (level == 1)
            EXPECT_GT(worstCurvature, 0.01) << "G1 leaves the curvature across free";
    }
}

TEST_F(BlendSurfaceTest, AChainOfTwoEdgesAgainstOneIsSweptInTwoStretches)
{
    // The plane in two halves along y: their edges at x = 5 make one chain, cut where the halves meet.
    const auto half = [](double y0, double y1) {
        return CreateBRep(FromOcctShape(*GetIwContext(), BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 5, y0, y1).Face(), 0.001),
                          nullptr);
    };
    CRefPtr<BRep> near(half(0, 1)), far(half(1, 4));
    cylinder = Cylinder();
    CRefPtr<GeometryFactoryBase> factory = Make(L"blend");
    CRefPtr<ObjectList> list(CreateObjectList());
    list->Add(EdgeNear(*near, {5, 0.5, 0}));
    list->Add(EdgeNear(*far, {5, 2.5, 0}));
    list->Add(EdgeNear(*cylinder, {5, 2, 3}));
    factory->SetObjectListInput(0, list);
    factory->SetInput(2, QorVariant(std::wstring(L"G2")));
    const GeometryFactoryBase::ObjectVector created = Calculate(factory);
    ASSERT_EQ(created.size(), 1u);
    const auto* blend = dynamic_cast<const BRep*>(created.front().Get());
    ASSERT_TRUE(blend);
    EXPECT_TRUE(BRepCheck_Analyzer(ToOcctShape(*blend->GetIwBrep())).IsValid());
    ASSERT_EQ(blend->GetFaces().size(), 2u);
    for (const CRefPtr<Face>& face : blend->GetFaces())
    {
        const IwSurface& surface = *face->GetIwFace()->GetSurface();
        for (double along : {0.0, 0.5, 1.0})
        {
            const Contact onPlane = BlendAt(surface, true, along), onCylinder = BlendAt(surface, false, along);
            EXPECT_NEAR(onPlane.point.z, 0, 1e-6);
            EXPECT_NEAR(onCylinder.point.z, 3, 1e-6);
            EXPECT_NEAR(onPlane.point.y, onCylinder.point.y, 1e-6) << "the stretches match along y";
            EXPECT_NEAR(std::abs(onCylinder.curvature), 1.0 / 3, 0.01 / 3);
        }
    }
}

// Every expected correspondence (a point of the plane's edge by y, the cylinder's by y) is met by a section
// of some face of the blend.
void ExpectCorrespondences(const BRep& blend, const std::vector<std::pair<double, double>>& expected,
                           const std::string& what)
{
    for (const auto& [planeY, cylinderY] : expected)
    {
        bool met = false;
        for (const CRefPtr<Face>& face : blend.GetFaces())
            for (int i = 0; i <= 64 && !met; ++i)
            {
                const IwSurface& surface = *face->GetIwFace()->GetSurface();
                const Contact a = BlendAt(surface, true, i / 64.0), b = BlendAt(surface, false, i / 64.0);
                met = std::abs(a.point.y - planeY) < 1e-6 && std::abs(b.point.y - cylinderY) < 1e-6;
            }
        EXPECT_TRUE(met) << what << ": " << planeY << " to " << cylinderY;
    }
}

TEST_F(BlendSurfaceTest, SyncPointsPinWhereTheEdgesCorrespond)
{
    struct Case
    {
        const char* what;
        std::vector<Point3> sync;
        // Where sections from points of the plane's edge (by y) arrive on the cylinder's (by y).
        std::vector<std::pair<double, double>> expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, {{0, 0}, {2, 2}, {4, 4}}},
        {"one pair", {{5, 1, 0}, {5, 3, 3}}, {{0, 0}, {0.5, 1.5}, {1, 3}, {2.5, 3.5}, {4, 4}}},
        {"one pair given the other way round", {{5, 3, 3}, {5, 1, 0}}, {{0.5, 1.5}, {1, 3}, {2.5, 3.5}}},
        {"crossing pairs are all dropped", {{5, 1, 0}, {5, 3, 3}, {5, 2, 0}, {5, 2, 3}}, {{0, 0}, {2, 2}, {4, 4}}},
        {"a pair with one end at an end is dropped", {{5, 0, 0}, {5, 2, 3}}, {{0, 0}, {2, 2}, {4, 4}}},
    };
    for (const Case& c : cases)
    {
        CRefPtr<GeometryFactoryBase> factory = PlaneToCylinder(L"G1");
        CRefPtr<QorList> points(CreateList());
        for (const Point3& point : c.sync)
            points->Items().emplace_back(static_cast<QorScriptable*>(CreatePoint(point)));
        factory->SetListInput(4, points);
        const GeometryFactoryBase::ObjectVector created = Calculate(factory);
        ASSERT_EQ(created.size(), 1u) << c.what;
        ExpectCorrespondences(*dynamic_cast<const BRep*>(created.front().Get()), c.expected, c.what);
    }
}

TEST_F(BlendSurfaceTest, RailsForPickingSyncPointsReplaceTheEarlierOnes)
{
    CRefPtr<GeometryFactoryBase> factory = PlaneToCylinder(L"G2");
    const auto rails = [&]
    {
        QorVariant out;
        EXPECT_TRUE(factory->CallMethod(L"getRails", 0, nullptr, out));
        std::vector<CRefPtr<Curve>> curves;
        if (auto* got = dynamic_cast<ObjectList*>(out.ToObject()))
            for (const auto& item : got->GetItems())
                curves.emplace_back(CastToCurve(item.Get()));
        return curves;
    };
    const std::vector<CRefPtr<Curve>> first = rails();
    ASSERT_EQ(first.size(), 2u);
    for (const CRefPtr<Curve>& rail : first)
    {
        EXPECT_TRUE(rail->IsInDatabase());
        EXPECT_NEAR((rail->GetStartPoint() - rail->GetEndPoint()).Length(), 4, 1e-9);
    }
    const std::vector<CRefPtr<Curve>> second = rails();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_FALSE(first[0]->IsInDatabase());
    EXPECT_FALSE(first[1]->IsInDatabase());
    EXPECT_TRUE(second[0]->IsInDatabase() && second[1]->IsInDatabase());
}

// How far the blend's sections stray from the planes of their chords and the direction.
double FarthestOutOfTheSectionPlanes(const BRep& blend, const Point3& direction)
{
    const IwSurface& surface = *blend.GetFaces().front()->GetIwFace()->GetSurface();
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    double farthest = 0;
    for (double along : {0.0, 0.25, 0.5, 1.0})
    {
        const double v = domain.v.min + along * domain.v.GetLength();
        const Contact start = BlendAt(surface, true, along), end = BlendAt(surface, false, along);
        const Point3 normal = (end.point - start.point).Cross(direction).Normalized();
        for (int i = 0; i <= 10; ++i)
        {
            IwPoint3d point;
            surface.EvaluatePoint({domain.u.min + i / 10.0 * domain.u.GetLength(), v}, point);
            farthest = std::max(farthest, std::abs((P(point) - start.point).Dot(normal)));
        }
    }
    return farthest;
}

TEST_F(BlendSurfaceTest, APlanarSectionsDirectionMakesEverySectionPlanar)
{
    // Tilted out of the planes across the edges: each section lies in the plane of its chord and (1, 0.5, 0).
    CRefPtr<GeometryFactoryBase> factory = PlaneToCylinder(L"G1");
    const Point3 direction{1, 0.5, 0};
    factory->SetPointInput(5, direction);
    const GeometryFactoryBase::ObjectVector created = Calculate(factory);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_LT(FarthestOutOfTheSectionPlanes(*dynamic_cast<const BRep*>(created.front().Get()), direction), 1e-9);
}

// "Blend" on the two edges: a click near each edge ties those points, the page's "Pick" for the planar
// sections direction takes it from two picked points (or it is typed there), "Done" keeps the blend; the rails shown for the
// clicks leave with the command, and a cancel leaves the surfaces alone.
TEST_F(BlendSurfaceTest, TheCommandTakesSyncPairsClickedOnTheEdgesAndAPickedDirection)
{
    plane = Plane();
    cylinder = Cylinder();
    m_Database->AddObject(plane);
    m_Database->AddObject(cylinder);
    const std::vector<GeomObjectBase*> surfaces = {plane.Get(), cylinder.Get()};
    const ObjectPick edges{{EdgeNear(*plane, {5, 2, 0}), EdgeNear(*cylinder, {5, 2, 3})}, L"done"};
    Options() = {{L"BlendContinuity", QorVariant(std::wstring(L"G1"))}};

    ClearUndoHistory();
    RunCommand(L"Blend", {Pick(Point3{5.3, 1, 0.2})}, {edges});
    EXPECT_EQ(ShownObjects(), surfaces) << "cancelled while picking a pair: no blend, no rails";
    EXPECT_EQ(GetUndoManager().GetUndoCount(), 0u);

    // The cylinder's edge clicked first: the pair is the same.
    RunCommand(L"Blend", {Pick(Point3{5.2, 3, 3.4}), Pick(Point3{4.8, 1, 0}), Pick::PageEvent(L"done")}, {edges});
    std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(shown.size(), 3u) << "the surfaces and the blend, no rails";
    ASSERT_EQ(std::vector<GeomObjectBase*>(shown.begin(), shown.begin() + 2), surfaces);
    const auto* blend = dynamic_cast<const BRep*>(shown.back());
    ASSERT_TRUE(blend);
    ExpectCorrespondences(*blend, {{0, 0}, {0.5, 1.5}, {1, 3}, {2.5, 3.5}, {4, 4}}, "one pair");
    EXPECT_EQ(GetUndoManager().GetUndoCount(), 1u);
    Undo();
    EXPECT_EQ(ShownObjects(), surfaces);

    const Point3 direction{1, 0.5, 0};
    RunCommand(L"Blend", {Pick::PageEvent(L"pickDirection"), Pick(Point3{2, 2, 0}), Pick(Point3{2, 2, 0} + direction * 3),
                          Pick::PageEvent(L"done")},
               {edges});
    shown = ShownObjects();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_LT(FarthestOutOfTheSectionPlanes(*dynamic_cast<const BRep*>(shown.back()), direction), 1e-9);
    EXPECT_EQ(Options()[L"BlendPlanarSections"].ToBool(), true);
    Undo();

    // A direction typed on the page.
    const Point3 typed{1, -0.5, 0};
    Options()[L"BlendDirectionX"] = QorVariant(typed.x);
    Options()[L"BlendDirectionY"] = QorVariant(typed.y);
    Options()[L"BlendDirectionZ"] = QorVariant(typed.z);
    RunCommand(L"Blend", {Pick::PageEvent(L"options"), Pick::PageEvent(L"done")}, {edges});
    shown = ShownObjects();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_LT(FarthestOutOfTheSectionPlanes(*dynamic_cast<const BRep*>(shown.back()), typed), 1e-9);
    EXPECT_TRUE(ScriptErrors().empty());
}

// The rate of change of the curvature of the section (the iso curve across) at an end, by arc length into
// the blend, from the curvatures a small step apart.
double CurvatureSlopeAt(const IwSurface& surface, bool start, double along)
{
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    const double v = domain.v.min + along * domain.v.GetLength(), h = 1e-4 * domain.u.GetLength();
    const auto curvature = [&](double u, double& speed)
    {
        IwPoint3d point;
        IwVector3d d[5];
        surface.EvaluateDerivatives({u, v}, point, d);
        speed = P(d[0]).Length();
        return P(d[0]).Cross(P(d[2])).Length() / std::pow(speed, 3);
    };
    double speed = 0, ignored = 0;
    const double u0 = start ? domain.u.min : domain.u.max, step = start ? h : -h;
    const double k0 = curvature(u0, speed), k1 = curvature(u0 + step, ignored), k2 = curvature(u0 + 2 * step, ignored);
    return (-3 * k0 + 4 * k1 - k2) / (2 * h * speed);
}

TEST_F(BlendSurfaceTest, G3SurfacesKeepTheFacesRateOfChangeOfCurvature)
{
    // Across the plane and the cylinder, curvature does not change (0 and 1/3): a G3 section leaves both
    // with a curvature that does not change either, where G2 leaves it free.
    double worstG2 = 0;
    for (const auto& [text, level] : std::vector<std::pair<const wchar_t*, int>>{{L"G2", 2}, {L"G3", 3}})
    {
        const CRefPtr<BRep> blend = Blend(text);
        ASSERT_TRUE(blend) << level;
        EXPECT_TRUE(BRepCheck_Analyzer(ToOcctShape(*blend->GetIwBrep())).IsValid());
        const IwSurface& surface = *blend->GetFaces().front()->GetIwFace()->GetSurface();
        for (double along : {0.0, 0.5, 1.0})
            for (const bool start : {true, false})
            {
                const double slope = CurvatureSlopeAt(surface, start, along);
                if (level == 3)
                {
                    EXPECT_NEAR(slope, 0, 1e-3) << along;
                    EXPECT_NEAR(std::abs(BlendAt(surface, start, along).curvature), start ? 0 : 1.0 / 3, 0.01 / 3);
                }
                worstG2 = level == 2 ? std::max(worstG2, std::abs(slope)) : worstG2;
            }
    }
    EXPECT_GT(worstG2, 0.01) << "G2 leaves the rate of change free";
}

TEST(BlendSections, TheNormalSectionsThirdDerivativeIsItsCurvaturesRateOfChange)
{
    // z = a x^3 over [-1, 1]^2 as a Bezier: along (cos t, sin t) through the origin its normal section is
    // z = a (s cos t)^3, which is flat there and bends at the rate 6 a cos^3 t.
    const double a = 0.4;
    TColgp_Array2OfPnt poles(1, 4, 1, 2);
    const double x[4] = {-1, -1.0 / 3, 1.0 / 3, 1}, z[4] = {-a, a, -a, a};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            poles.SetValue(i + 1, j + 1, gp_Pnt(x[i], j == 0 ? -1 : 1, z[i]));
    const Handle(Geom_BezierSurface) bezier = new Geom_BezierSurface(poles);
    const std::unique_ptr<IwBrep> brep(
        FromOcctShape(*GetIwContext(), BRepBuilderAPI_MakeFace(bezier, 1e-7).Face(), 0.001));
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    const IwSurface& surface = *faces[0]->GetSurface();
    IwPoint3d point;
    IwVector3d d[5];
    ASSERT_EQ(surface.EvaluateDerivatives({0.5, 0.5}, point, d), IW_SUCCESS);
    ASSERT_LT(Point3(point.x, point.y, point.z).Length(), 1e-12);
    const Vector3 normal = Vector3(d[0].x, d[0].y, d[0].z).Cross(Vector3(d[1].x, d[1].y, d[1].z)).Normalized();
    for (const double theta : {0.0, 0.5, 1.2})
    {
        const Vector3 direction{std::cos(theta), std::sin(theta), 0};
        const std::optional<Vector3> third = NormalSectionThirdDerivative(surface, {0.5, 0.5}, d, direction);
        ASSERT_TRUE(third) << theta;
        EXPECT_NEAR(third->Dot(normal) * (normal.z > 0 ? 1 : -1), 6 * a * std::pow(std::cos(theta), 3), 1e-6) << theta;
        EXPECT_NEAR((*third - normal * third->Dot(normal)).Length(), 0, 1e-6) << "no bending at the origin";
    }
    // On a sphere of radius 2 every normal section is a great circle: the third derivative is -D / 4.
    const std::unique_ptr<IwBrep> ball(
        FromOcctShape(*GetIwContext(), BRepBuilderAPI_MakeFace(gp_Sphere(gp::XOY(), 2), 0, 1, -0.5, 0.5).Face(), 0.001));
    IwTArray<IwFace*> ballFaces;
    ball->GetFaces(ballFaces);
    const IwSurface& sphere = *ballFaces[0]->GetSurface();
    ASSERT_EQ(sphere.EvaluateDerivatives({0.5, 0.2}, point, d), IW_SUCCESS);
    const Vector3 su{d[0].x, d[0].y, d[0].z}, sv{d[1].x, d[1].y, d[1].z};
    const Vector3 direction = (su.Normalized() + sv.Normalized()).Normalized();
    const std::optional<Vector3> third = NormalSectionThirdDerivative(sphere, {0.5, 0.2}, d, direction);
    ASSERT_TRUE(third);
    EXPECT_NEAR((*third + direction * 0.25).Length(), 0, 1e-6);
}

TEST(BlendSections, EndTangentsFollowTheBulgeAndCurvatureScalesWithItsSquare)
{
    // From (0, 0, 0) to (4, 0, 0) leaving along +y and arriving along −y: end speeds bulge × chord.
    for (double bulge : {1.0, 0.5})
    {
        const std::unique_ptr<IwBSplineCurve> section(
            CreateBlend(bulge, {0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {0, -1, 0}, std::vector<Vector3>{{0.5, 0, 0}, {-0.25, 0, 0}}));
        ASSERT_TRUE(section);
        EXPECT_EQ(section->GetDegree(), 5);
        IwPoint3d point;
        IwVector3d first;
        section->Evaluate(0, point, first);
        EXPECT_NEAR(first.y, 4 * bulge, 1e-12);
        EXPECT_NEAR(first.x, 0, 1e-12);
        section->Evaluate(1, point, first);
        EXPECT_NEAR(first.y, -4 * bulge, 1e-12);
        EXPECT_NEAR(point.x, 4, 1e-12);
    }
    // With third derivatives, degree 7: the end derivatives are the vectors scaled by the speed's powers,
    // read from the Bezier's end control points.
    const std::vector<Vector3> vectors = {{0.5, 0, 0}, {-0.25, 0, 0}, {0, 0, 0.1}, {0.2, 0, -0.3}};
    const std::unique_ptr<IwBSplineCurve> seventh(CreateBlend(0.5, {0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {0, -1, 0}, vectors));
    ASSERT_TRUE(seventh);
    ASSERT_EQ(seventh->GetDegree(), 7);
    IwTArray<IwPoint3d> control;
    seventh->GetControlPoints(control);
    ASSERT_EQ(control.GetSize(), 8u);
    const auto at = [&](size_t i) { return Vector3(control[i].x, control[i].y, control[i].z); };
    const double speed = 2; // bulge x chord
    const auto expectNear = [](const Vector3& actual, const Vector3& expected, const char* what)
    { EXPECT_LT((actual - expected).Length(), 1e-12) << what; };
    expectNear((at(1) - at(0)) * 7, {0, speed, 0}, "first at the start");
    expectNear((at(2) - at(1) * 2 + at(0)) * 42, vectors[0] * (speed * speed), "second at the start");
    expectNear((at(3) - at(2) * 3 + at(1) * 3 - at(0)) * 210, vectors[2] * std::pow(speed, 3), "third at the start");
    expectNear((at(7) - at(6)) * 7, {0, -speed, 0}, "first at the end");
    expectNear((at(7) - at(6) * 2 + at(5)) * 42, vectors[1] * (speed * speed), "second at the end");
    expectNear((at(7) - at(6) * 3 + at(5) * 3 - at(4)) * 210, vectors[3] * std::pow(speed, 3), "third at the end");
    EXPECT_EQ(CreateBlend(1, {0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {0, -1, 0}, {{1, 0, 0}}), nullptr) << "one vector";
    EXPECT_EQ(CreateBlend(1, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {}), nullptr);
    EXPECT_EQ(CreateBlend(1, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {}), nullptr);
}
