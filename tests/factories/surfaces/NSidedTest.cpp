// N-sided patches: the transfinite n-gon meets its side curves and averages them at the centre; filling
// the rim of an open tube (three arcs on a cylinder) gives patches that meet every edge and continue the
// wall smoothly; a rim with square corners is filled without boundary tangents.

#include "SurfaceFixture.h"

#include "database/GeometryDatabase.h"
#include "factories/surfaces/EdgePatch.h"
#include "objects/CurveClusters.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "kernel/BrepSewing.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFaceCopy.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Shell.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Tool.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double c_Pi = 3.14159265358979323846;

class NSidedTest : public SurfaceTest
{
protected:
    // An open tube between two sections (a straight loft), and the curves of its naked edges at the top.
    CRefPtr<BRep> Tube(Curve* bottom, Curve* top, std::vector<GeomObjectBase*>& rim)
    {
        const CRefPtr<Curve> a(bottom), b(top);
        CRefPtr<GeometryFactoryBase> loft = WithList(L"loft", {a.Get(), b.Get()});
        loft->SetInput(2, QorVariant(L"straight"));
        loft->SetInput(5, QorVariant(L"exact"));
        CRefPtr<BRep> tube = OneBRep(Calculate(loft));
        if (!tube)
            return tube;
        for (const CRefPtr<Curve>& edge : tube->GetEdgeCurves())
            if (edge->GetStartPoint().z > 0.5 && edge->GetEndPoint().z > 0.5)
                rim.push_back(edge.Get());
        return tube;
    }

    // The skin of a closed solid less what lies inside a vertical prism of n sides around the z axis
    // (circumradius 1, corners from the x axis on), with the curves of the hole's rim: its naked edges.
    CRefPtr<BRep> Holed(const TopoDS_Shape& solid, int sides, std::vector<GeomObjectBase*>& rim)
    {
        BRepBuilderAPI_MakePolygon polygon;
        for (int k = 0; k < sides; ++k)
            polygon.Add(gp_Pnt(std::cos(2 * c_Pi * k / sides), std::sin(2 * c_Pi * k / sides), 0));
        polygon.Close();
        const TopoDS_Shape prism = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(polygon.Wire()).Face(), gp_Vec(0, 0, 5)).Shape();
        TopoDS_Shell skin;
        for (TopExp_Explorer it(solid, TopAbs_SHELL); it.More(); it.Next())
            skin = TopoDS::Shell(it.Current());
        BRepAlgoAPI_Cut cut(skin, prism);
        if (!cut.IsDone())
            return {};
        BRep::CreateOptions options;
        CRefPtr<BRep> holed(static_cast<BRep*>(BRep::Create(FromOcctShape(*GetIwContext(), cut.Shape(), 1e-3), options)));
        if (!holed)
            return holed;
        for (const CRefPtr<Curve>& edge : holed->GetEdgeCurves())
            if (edge->GetKernelEdge()->IsLamina())
                rim.push_back(edge.Get());
        return holed;
    }
};

// The unit normal of the shape's face nearest to the point, at its closest point.
gp_Dir NormalNear(const TopoDS_Shape& shape, const Point3& point)
{
    const gp_Pnt p(point.x, point.y, point.z);
    double best = 1e300;
    gp_Dir normal;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
    {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        ShapeAnalysis_Surface analysis(BRep_Tool::Surface(face));
        const gp_Pnt2d uv = analysis.ValueOfUV(p, 1e-9);
        if (analysis.Gap() < best)
        {
            best = analysis.Gap();
            BRepLProp_SLProps props(BRepAdaptor_Surface(face), uv.X(), uv.Y(), 1, 1e-9);
            if (props.IsNormalDefined())
                normal = props.Normal();
        }
    }
    return normal;
}

TEST_F(NSidedTest, FillsTheRimOfATubeMeetingItsEdgesAndContinuingTheWall)
{
    // A rounded rectangle's rim: eight edges, straight sides and quarter circles meeting smoothly.
    {
        std::vector<GeomObjectBase*> rounded;
        const CRefPtr<BRep> tube = Tube(CreateRoundedRectangle({{-2, -1.5, 0}, {0, 0, 1}}, 4, 3, 1),
                                        CreateRoundedRectangle({{-2, -1.5, 3}, {0, 0, 1}}, 4, 3, 1), rounded);
        ASSERT_TRUE(tube);
        SCOPED_TRACE(rounded.size());
        ASSERT_GE(rounded.size(), 4u);
        const CRefPtr<BRep> patch = OneBRep(Calculate(WithList(L"nsided", rounded)));
        ASSERT_TRUE(patch);
        const TopoDS_Shape shape = ShapeOf(*patch);
        EXPECT_TRUE(AnalyzerAccepts(shape));
        for (GeomObjectBase* edge : rounded)
            EXPECT_LT(CurveOffShape(*CastToCurve(edge), shape), 1e-3);
        // At the middles of the long sides the wall's normal is along y.
        for (const Point3& p : {Point3{0, -1.5, 3}, Point3{0, 1.5, 3}})
            EXPECT_LT(std::acos(std::min(1.0, std::abs(NormalNear(shape, p).Y()))) * 180 / c_Pi, 1.0);
    }

    std::vector<GeomObjectBase*> rim;
    const CRefPtr<BRep> tube = Tube(Circle({}, 2), Circle({0, 0, 3}, 2), rim);
    ASSERT_TRUE(tube);
    ASSERT_EQ(3u, rim.size());
    CRefPtr<GeometryFactoryBase> factory = WithList(L"nsided", rim);
    const CRefPtr<BRep> patch = OneBRep(Calculate(factory));
    ASSERT_TRUE(patch);
    const TopoDS_Shape shape = ShapeOf(*patch);
    EXPECT_TRUE(AnalyzerAccepts(shape));
    EXPECT_EQ(3u, patch->GetFaces().size());
    for (GeomObjectBase* edge : rim)
        EXPECT_LT(CurveOffShape(*CastToCurve(edge), shape), 1e-3);
    // Across the rim the patch continues the wall: its normal is horizontal and radial there.
    double worst = 0;
    for (int k = 0; k < 24; ++k)
    {
        const double angle = 2 * c_Pi * (k + 0.5) / 24;
        const Point3 p{2 * std::cos(angle), 2 * std::sin(angle), 3};
        const gp_Dir normal = NormalNear(shape, p);
        worst = std::max(worst, std::acos(std::min(1.0, std::abs(normal.XYZ().Dot(gp_XYZ(std::cos(angle), std::sin(angle), 0))))));
    }
    EXPECT_LT(worst * 180 / c_Pi, 1.0);
    // Continuing the wall, the fill bulges above the rim.
    BoundingBox box;
    ASSERT_TRUE(patch->GetBoundingBox(box));
    EXPECT_GT(box.max.z, 3.2);

    // Both rims filled and sewn to the tube: a valid closed solid.
    std::vector<GeomObjectBase*> bottom;
    for (const CRefPtr<Curve>& edge : tube->GetEdgeCurves())
        if (edge->GetStartPoint().z < 0.5 && edge->GetEndPoint().z < 0.5)
            bottom.push_back(edge.Get());
    const CRefPtr<BRep> base = OneBRep(Calculate(WithList(L"nsided", bottom)));
    ASSERT_TRUE(base);
    IwBrep* merged = nullptr;
    ASSERT_EQ(IW_SUCCESS, IwMergeWithoutIntersecting(*GetIwContext(), {tube->GetIwBrep(), patch->GetIwBrep(), base->GetIwBrep()}, merged));
    std::unique_ptr<IwBrep> solid(merged);
    EXPECT_TRUE(SewBrep(solid.get(), false));
    EXPECT_TRUE(solid->IsManifoldSolid());
    const TopoDS_Shape closed = ToOcctShape(*solid);
    EXPECT_TRUE(AnalyzerAccepts(closed));
    EXPECT_EQ(0u, FreeBoundaries(closed));
    EXPECT_GT(VolumeOf(closed), c_Pi * 4 * 3);
}

// Holes of three to six sides cut from the top of a sphere and through the rounded top of a box: the fill
// meets every edge of the hole, continues the surface around it and closes the solid again.
TEST_F(NSidedTest, FillsHolesCutFromSmoothSolids)
{
    // The sphere's axis lies along x with its seam underneath, so the hole's rim is the prism's walls alone.
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Ax2(gp_Pnt(), gp_Dir(1, 0, 0), gp_Dir(0, 0, -1)), 2).Shape();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-1.5, -1.5, -1.5), 3, 3, 3).Shape();
    BRepFilletAPI_MakeFillet rounding(box);
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        rounding.Add(0.8, TopoDS::Edge(edges(i)));
    // The hole is wider than the box's flat top, so its rim runs over the rounded edges and corners.
    const TopoDS_Shape rounded = rounding.Shape();
    struct Case
    {
        const char* name;
        const TopoDS_Shape& solid;
        // The outward normal of the solid's skin at a point of it.
        gp_Dir (*normal)(const Point3&);
        // The rounded box's rims cross its flat top and rounded edges, so they have many more edges.
        std::vector<int> sides;
    };
    const Case cases[] = {{"sphere", sphere, [](const Point3& p) { return gp_Dir(p.x, p.y, p.z); }, {3, 4, 5, 6}},
                          // Off the flat faces the skin is a quarter cylinder or a sphere's octant about the inner box.
                          {"rounded box", rounded, [](const Point3& p) {
                               const auto inner = [](double x) { return std::clamp(x, -0.7, 0.7); };
                               return gp_Dir(p.x - inner(p.x), p.y - inner(p.y), p.z - inner(p.z));
                           }, {3, 6}}};
    for (const Case& c : cases)
        for (int sides : c.sides)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << sides << " sides");
            std::vector<GeomObjectBase*> rim;
            const CRefPtr<BRep> holed = Holed(c.solid, sides, rim);
            ASSERT_TRUE(holed);
            ASSERT_GE(rim.size(), size_t(sides));
            const CRefPtr<BRep> patch = OneBRep(Calculate(WithList(L"nsided", rim)));
            ASSERT_TRUE(patch);
            const TopoDS_Shape shape = ShapeOf(*patch);
            EXPECT_TRUE(AnalyzerAccepts(shape));
            double worst = 0;
            for (GeomObjectBase* edge : rim)
            {
                const Curve& curve = *CastToCurve(edge);
                EXPECT_LT(CurveOffShape(curve, shape, 4), 1e-3);
                // Normals across the rim, at the middle of each edge.
                const IwBSplineCurve& spline = *curve.GetJoinedSpline();
                const IwExtent1d range = spline.GetNaturalInterval();
                const Point3 p = PointAt(spline, range.min + 0.5 * range.GetLength());
                worst = std::max(worst, std::acos(std::min(1.0, std::abs(NormalNear(shape, p).Dot(c.normal(p))))));
            }
            EXPECT_LT(worst * 180 / c_Pi, 1.0);

            IwBrep* merged = nullptr;
            ASSERT_EQ(IW_SUCCESS, IwMergeWithoutIntersecting(*GetIwContext(), {holed->GetIwBrep(), patch->GetIwBrep()}, merged));
            std::unique_ptr<IwBrep> solid(merged);
            EXPECT_TRUE(SewBrep(solid.get(), false));
            EXPECT_TRUE(solid->IsManifoldSolid());
            const TopoDS_Shape closed = ToOcctShape(*solid);
            EXPECT_TRUE(AnalyzerAccepts(closed));
            EXPECT_EQ(0u, FreeBoundaries(closed));
            // The fill stands in for the cap the prism cut away: the volume comes back within 1%, which the
            // integration to a millionth finds without the far finer default's many subdivisions of the fill.
            EXPECT_NEAR(VolumeOf(c.solid), VolumeOf(closed, 1e-6), 0.01 * VolumeOf(c.solid));
        }
}

TEST_F(NSidedTest, CommandPatchesTheSelectedEdgesWithUndoAndRedo)
{
    std::vector<GeomObjectBase*> rim;
    const CRefPtr<BRep> tube = Tube(Circle({}, 2), Circle({0, 0, 3}, 2), rim);
    ASSERT_TRUE(tube);
    m_Database->AddObject(tube);
    for (GeomObjectBase* edge : rim)
        edge->SetSelected(true);
    Options()[L"NSidedPointCount"] = QorVariant(8);
    RunCommand(L"NSided");
    ASSERT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
    ASSERT_EQ(2u, ShownObjects().size());
    const auto* patch = dynamic_cast<const BRep*>(ShownObjects().back());
    ASSERT_TRUE(patch);
    for (GeomObjectBase* edge : rim)
        EXPECT_LT(CurveOffShape(*CastToCurve(edge), ShapeOf(*patch)), 1e-3);
    Undo();
    EXPECT_EQ(1u, ShownObjects().size());
    Redo();
    EXPECT_EQ(2u, ShownObjects().size());
}

TEST_F(NSidedTest, SquareCornersGetNoBoundaryTangentsAndLooseCurvesNoPatch)
{
    std::vector<GeomObjectBase*> rim;
    const CRefPtr<BRep> box =
        Tube(CreateRectangle({{-1, -1, 0}, {0, 0, 1}}, 2, 2), CreateRectangle({{-1, -1, 2}, {0, 0, 1}}, 2, 2), rim);
    ASSERT_TRUE(box);
    ASSERT_EQ(4u, rim.size());
    CRefPtr<GeometryFactoryBase> factory = WithList(L"nsided", rim);
    factory->SetIntInput(2, 2);
    factory->SetIntInput(3, 3);
    const CRefPtr<BRep> patch = OneBRep(Calculate(factory));
    ASSERT_TRUE(patch);
    const TopoDS_Shape shape = ShapeOf(*patch);
    EXPECT_TRUE(AnalyzerAccepts(shape));
    for (GeomObjectBase* edge : rim)
        EXPECT_LT(CurveOffShape(*CastToCurve(edge), shape), 1e-3);

    // The same loop as free curves, an open chain, and counts beyond reason make nothing.
    std::vector<CRefPtr<Curve>> free;
    std::vector<GeomObjectBase*> loose;
    for (GeomObjectBase* edge : rim)
    {
        free.emplace_back(CreateTrimmedCurve(CastToCurve(edge), CastToCurve(edge)->GetJoinedSpline()->GetNaturalInterval()));
        loose.push_back(free.back().Get());
    }
    EXPECT_TRUE(Calculate(WithList(L"nsided", loose)).empty());
    EXPECT_TRUE(Calculate(WithList(L"nsided", {rim[0], rim[1], rim[2]})).empty());
    factory->SetIntInput(2, 100000);
    EXPECT_TRUE(Calculate(factory).empty());
}

TEST_F(NSidedTest, TheNGonMeetsItsSidesAndAveragesThemAtTheCentre)
{
    EXPECT_DOUBLE_EQ(0, GetVParam(0, 6));
    EXPECT_DOUBLE_EQ(1.0 / 12, GetVParam(1, 6));
    EXPECT_DOUBLE_EQ(1.0 / 6, GetVParam(2, 6));
    EXPECT_DOUBLE_EQ(1.0 / 3, GetVParam(3, 6));
    EXPECT_DOUBLE_EQ(2.0 / 3, GetVParam(4, 6));
    EXPECT_DOUBLE_EQ(1, GetVParam(5, 6));

    for (int sides : {3, 4})
    {
        std::vector<GeomObjectBase*> rim;
        const CRefPtr<BRep> tube = sides == 3 ? Tube(Circle({}, 2), Circle({0, 0, 3}, 2), rim)
                                              : Tube(CreateRectangle({{-1, -1, 0}, {0, 0, 1}}, 2, 2),
                                                     CreateRectangle({{-1, -1, 2}, {0, 0, 1}}, 2, 2), rim);
        ASSERT_EQ(size_t(sides), rim.size());
        std::list<CurveCluster> clusters;
        std::vector<Curve*> curves;
        for (GeomObjectBase* o : rim)
            curves.push_back(CastToCurve(o));
        CalculateCurveClusters(curves, clusters);
        ASSERT_EQ(1u, clusters.size());
        std::vector<const IwEdge*> edges;
        std::vector<const IwBSplineCurve*> splines;
        std::vector<bool> reversed;
        for (const CurveClusterSegment& member : clusters.front().members)
        {
            const Curve* curve = CastToCurve(member.object);
            edges.push_back(curve->GetKernelEdge());
            splines.push_back(curve->GetJoinedSpline());
            reversed.push_back(member.reversed);
        }
        for (double bulge : {0.0, 1.0})
        {
            const EdgePatch patch(edges, reversed, splines, bulge);
            ASSERT_TRUE(patch.IsValid());
            EXPECT_DOUBLE_EQ(2, patch.GetWidth());
            EXPECT_EQ(bulge == 0, patch.GetCrossBoundaryScale() == 0);
            // The arcs of the tube's rim meet smoothly, the sides of the box's at square corners.
            EXPECT_EQ(sides == 3, patch.CalcAreEdgeSurfacesG1());
            // On a side the patch is the side curve at the boundary parameter; corners are shared ends.
            for (size_t i = 0; i < size_t(sides); ++i)
            {
                const Point2 a = patch.GetCorner((i + sides - 1) % sides), b = patch.GetCorner(i);
                const Point2 on = a + (b - a) * 0.3;
                EXPECT_TRUE(Near(patch.EvaluateEdgePoint(i, patch.GetBoundaryParam(i, on)), patch.EvaluatePoint(on), 1e-12));
                EXPECT_TRUE(Near(patch.EvaluateEdgePoint(i, 1), patch.EvaluatePoint(b), 1e-3));
            }
            Point3 mean;
            for (size_t i = 0; i < size_t(sides); ++i)
                mean = mean + patch.EvaluateEdgeInterpolant(i, 0.5, 0.5) * (1.0 / sides);
            EXPECT_TRUE(Near(mean, patch.EvaluatePoint({0, 0}), 1e-9));
        }
    }
}
} // namespace
