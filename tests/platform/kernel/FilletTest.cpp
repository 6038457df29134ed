// The fillet driver against OCCT's own fillet and chamfer on the same edges and sizes: every result valid,
// volume and area within 1e-6 relative, the radius measured on the result; failures leave the B-rep as it was.

#include "platform/kernel/IwAttribute.h"
#include "platform/kernel/IwBlendCorner.h"
#include "platform/kernel/IwBlendCornerBasis.h"
#include "platform/kernel/IwBlendCornerNets.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctSurfaceFoot.h"

#include "TestContext.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <BRepTools.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib_Tool.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TopoDS_Shell.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <math_Gauss.hxx>
#include <math_Matrix.hxx>
#include <math_Vector.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
struct FilletMeasures
{
    double volume = 0, area = 0;
    gp_Pnt centre;
};

FilletMeasures MeasureFilleted(const TopoDS_Shape& shape)
{
    GProp_GProps volume, area;
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    return {volume.Mass(), area.Mass(), volume.CentreOfMass()};
}

std::vector<TopoDS_Edge> Edges(const TopoDS_Shape& shape, const std::function<bool(const TopoDS_Edge&)>& keep)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_EDGE, all);
    std::vector<TopoDS_Edge> edges;
    for (int i = 1; i <= all.Extent(); ++i)
        if (!BRep_Tool::Degenerated(TopoDS::Edge(all(i))) && keep(TopoDS::Edge(all(i))))
            edges.push_back(TopoDS::Edge(all(i)));
    return edges;
}

bool Any(const TopoDS_Edge&) { return true; }

// The edge from (0,0,0) to (0,0,h) of a box.
bool VerticalAtOrigin(const TopoDS_Edge& edge)
{
    const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
    return a.X() == 0 && a.Y() == 0 && b.X() == 0 && b.Y() == 0;
}

TopoDS_Face FirstFaceOf(const TopoDS_Shape& shape, const TopoDS_Edge& edge)
{
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces);
    return TopoDS::Face(faces.FindFromKey(edge).First());
}

// A kernel B-rep of the shape and the first use of each edge's kernel edge.
struct Model
{
    std::unique_ptr<IwBrep> brep;
    std::vector<IwEdgeuse*> uses;
};

Model KernelModel(const TopoDS_Shape& shape, const std::vector<TopoDS_Edge>& edges)
{
    IwShapeMap map;
    Model model{std::unique_ptr<IwBrep>(FromOcctShape(Context(), shape, 1e-6, &map)), {}};
    for (const TopoDS_Edge& edge : edges)
    {
        auto* kernelEdge = dynamic_cast<IwEdge*>(map.Find(edge));
        IwTArray<IwEdgeuse*> uses;
        if (kernelEdge)
            kernelEdge->GetEdgeuses(uses);
        model.uses.push_back(uses.GetSize() ? uses[0] : nullptr);
    }
    return model;
}

// The kernel's face of an edge use, as OCCT sees it in the source shape.
IwFace* FaceOf(const IwEdgeuse* use)
{
    return use->GetLoopuse()->GetFaceuse()->GetFace();
}

using MakeSolver = std::function<IwFilletSolver*(IwEdgeuse*)>;

IwStatus Fillet(IwBrep& brep, const std::vector<IwEdgeuse*>& uses, const MakeSolver& make,
                IwFilletSurfaceGenerator* generator = nullptr, bool straight = false)
{
    IwFilletExecutive driver(Context(), brep, 0);
    for (IwEdgeuse* use : uses)
    {
        IwFilletSolver* solver = make(use);
        solver->SetSurfaceGenerator(generator);
        driver.LoadFilletSolver(solver);
    }
    EXPECT_EQ(driver.CreateFilletCorners(), IW_SUCCESS);
    for (IwFilletCorner& corner : driver.GetCorners())
        corner.straight = straight;
    return driver.DoFilleting();
}

MakeSolver Radius(double radius, std::optional<double> second = std::nullopt)
{
    return [=](IwEdgeuse* use) { return new IwConstantRadiusFS(Context(), 1e-6, 0.5, 0.03, radius, use, second); };
}

void ExpectSame(const TopoDS_Shape& actual, const TopoDS_Shape& expected, const std::string& what)
{
    ASSERT_FALSE(actual.IsNull()) << what;
    EXPECT_TRUE(BRepCheck_Analyzer(actual).IsValid()) << what;
    const FilletMeasures a = MeasureFilleted(actual), e = MeasureFilleted(expected);
    EXPECT_NEAR(a.volume, e.volume, 1e-6 * std::abs(e.volume)) << what;
    EXPECT_NEAR(a.area, e.area, 1e-6 * e.area) << what;
    EXPECT_LT(a.centre.Distance(e.centre), 1e-6 * std::cbrt(std::abs(e.volume))) << what;
}

TopoDS_Shape Box() { return BRepPrimAPI_MakeBox(10, 8, 6).Shape(); }

TopoDS_Shape PiercedBox()
{
    return BRepAlgoAPI_Cut(Box(), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 4, -1), gp::DZ()), 2, 8).Shape()).Shape();
}

bool CircleAtTop(const TopoDS_Edge& edge)
{
    return BRepAdaptor_Curve(edge).GetType() == GeomAbs_Circle && BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Z() > 5;
}
} // namespace

TEST(Fillet, ConstantRadiiMatchOcctOnTheSameEdges)
{
    struct Case
    {
        const char* what;
        TopoDS_Shape shape;
        std::function<bool(const TopoDS_Edge&)> edges;
        double radius;
    };
    const std::vector<Case> cases = {
        {"one edge of a box", Box(), VerticalAtOrigin, 1.5},
        {"all edges of a box", Box(), Any, 1},
        {"a hole's rim", PiercedBox(), CircleAtTop, 0.5},
        {"a cylinder's top", BRepPrimAPI_MakeCylinder(3, 5).Shape(),
         [](const TopoDS_Edge& e) { return BRep_Tool::Pnt(TopExp::FirstVertex(e)).Z() > 4; }, 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<TopoDS_Edge> edges = Edges(c.shape, c.edges);
        ASSERT_FALSE(edges.empty()) << c.what;
        BRepFilletAPI_MakeFillet peer(c.shape);
        for (const TopoDS_Edge& edge : edges)
            peer.Add(c.radius, edge);
        Model model = KernelModel(c.shape, edges);
        ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(c.radius)), IW_SUCCESS) << c.what;
        ExpectSame(ToOcctShape(*model.brep), peer.Shape(), c.what);
        EXPECT_EQ(model.brep->CheckTopology(), IW_SUCCESS) << c.what;
    }
}

TEST(Fillet, TheRoundOfABoxEdgeIsACylinderOfTheRadius)
{
    const TopoDS_Shape box = Box();
    Model model = KernelModel(box, Edges(box, VerticalAtOrigin));
    ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(1.25)), IW_SUCCESS);
    int cylinders = 0;
    for (TopExp_Explorer f(ToOcctShape(*model.brep), TopAbs_FACE); f.More(); f.Next())
    {
        const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
        if (surface.GetType() != GeomAbs_Cylinder)
            continue;
        ++cylinders;
        EXPECT_NEAR(surface.Cylinder().Radius(), 1.25, 1e-12);
    }
    EXPECT_EQ(cylinders, 1);
}

TEST(Fillet, RadiusLawsMatchOcctsLinearLaw)
{
    const TopoDS_Shape box = Box();
    const std::vector<TopoDS_Edge> edges = Edges(box, VerticalAtOrigin);
    BRepFilletAPI_MakeFillet peer(box);
    peer.Add(1, 2, edges.front());

    const std::vector<std::pair<const char*, std::function<IwFilletLaw*()>>> laws = {
        {"linear law", [] { return new IwLinearFilletLaw(Context(), 1, 2); }},
        {"sampled law", [] { return new IwBSplineFilletLaw(Context(), {0, 0.5, 1}, {1, 1.5, 2}); }},
    };
    for (const auto& [what, make] : laws)
    {
        std::unique_ptr<IwFilletLaw> law(make());
        Model model = KernelModel(box, edges);
        ASSERT_EQ(Fillet(*model.brep, model.uses,
                         [&](IwEdgeuse* use)
                         { return new IwVariableRadiusFS(Context(), 1e-6, 0.5, 0.03, 0, use, law.get(), 0); }),
                  IW_SUCCESS)
            << what;
        ExpectSame(ToOcctShape(*model.brep), peer.Shape(), what);
    }
}

TEST(Fillet, ConstantDistanceIsTheRadiusWhoseContactsLieThatFarApart)
{
    // Faces at right angles: contacts 2 apart belong to a radius of √2.
    const TopoDS_Shape box = Box();
    const std::vector<TopoDS_Edge> edges = Edges(box, Any);
    BRepFilletAPI_MakeFillet peer(box);
    for (const TopoDS_Edge& edge : edges)
        peer.Add(std::sqrt(2.0), edge);
    Model model = KernelModel(box, edges);
    ASSERT_EQ(Fillet(*model.brep, model.uses,
                     [](IwEdgeuse* use) { return new IwConstantDistanceFS(Context(), 1e-6, 0.5, 0.03, 2, use); }),
              IW_SUCCESS);
    ExpectSame(ToOcctShape(*model.brep), peer.Shape(), "constant distance");
}

TEST(Fillet, ChamfersPutTheFirstDistanceOnTheEdgeusesFace)
{
    const TopoDS_Shape box = Box();
    const std::vector<TopoDS_Edge> edges = Edges(box, VerticalAtOrigin);
    Model model = KernelModel(box, edges);
    IwShapeMap map;
    const TopoDS_Shape converted = ToOcctShape(*model.brep, &map);
    const TopoDS_Edge edge = TopoDS::Edge(map.FindShape(model.uses.front()->GetEdge()));
    const TopoDS_Face face = TopoDS::Face(map.FindShape(FaceOf(model.uses.front())));
    BRepFilletAPI_MakeChamfer peer(converted);
    peer.Add(1, 2.5, edge, face);
    // The other way round gives another solid: the distances really are placed.
    BRepFilletAPI_MakeChamfer swapped(converted);
    swapped.Add(2.5, 1, edge, face);

    IwLinearCrossSectionFSG straight(Context());
    ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(1, 2.5), &straight), IW_SUCCESS);
    const TopoDS_Shape result = ToOcctShape(*model.brep);
    ExpectSame(result, peer.Shape(), "chamfer 1 / 2.5");
    EXPECT_GT(MeasureFilleted(result).centre.Distance(MeasureFilleted(swapped.Shape()).centre), 1e-3);

    Model all = KernelModel(box, Edges(box, Any));
    BRepFilletAPI_MakeChamfer even(box);
    for (const TopoDS_Edge& e : Edges(box, Any))
        even.Add(0.75, e);
    ASSERT_EQ(Fillet(*all.brep, all.uses, Radius(0.75), &straight), IW_SUCCESS);
    ExpectSame(ToOcctShape(*all.brep), even.Shape(), "chamfer 0.75 on every edge");
}

TEST(Fillet, WhatCannotBeFilletedFailsAndLeavesTheBrepAsItWas)
{
    const TopoDS_Shape box = Box();
    const FilletMeasures before = MeasureFilleted(box);
    IwBlendCurveCrossSectionFSG blend(Context(), 2, 1);
    IwLinearCrossSectionFSG straight(Context());
    struct Case
    {
        const char* what;
        MakeSolver make;
        IwFilletSurfaceGenerator* generator;
    };
    const std::vector<Case> cases = {
        {"a radius wider than the box", Radius(5), nullptr},
        {"a radius of zero", Radius(0), nullptr},
        {"a radius at the tolerance", Radius(1e-6), nullptr},
        {"blend sections", Radius(1), &blend},
        {"a chamfer of zero", Radius(0, 1), &straight},
    };
    for (const Case& c : cases)
    {
        Model model = KernelModel(box, Edges(box, Any));
        EXPECT_EQ(Fillet(*model.brep, model.uses, c.make, c.generator), IW_ERR_GENERAL) << c.what;
        IwTArray<IwFace*> faces;
        model.brep->GetFaces(faces);
        EXPECT_EQ(faces.GetSize(), 6u) << c.what;
        EXPECT_NEAR(MeasureFilleted(ToOcctShape(*model.brep)).volume, before.volume, 1e-9) << c.what;
    }
    IwFilletExecutive empty(Context(), *KernelModel(box, {}).brep, 0);
    EXPECT_EQ(empty.DoFilleting(), IW_ERR_GENERAL);
}

TEST(Fillet, ARunTheCheckerRefusesFailsAndLeavesTheBrepAsItWas)
{
    // A solid of the box without its top face: OCCT rounds its vertical edge at the origin, and what it makes
    // is open, which the checker refuses.
    const TopoDS_Shape box = Box();
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
    {
        const gp_Pln plane = BRepAdaptor_Surface(TopoDS::Face(f.Current())).Plane();
        if (!plane.Axis().Direction().IsParallel(gp::DZ(), 1e-9) || plane.Distance(gp_Pnt(0, 0, 6)) > 1e-9)
            builder.Add(shell, f.Current());
    }
    TopoDS_Solid open;
    builder.MakeSolid(open);
    builder.Add(open, shell);
    const std::vector<TopoDS_Edge> edges = Edges(open, VerticalAtOrigin);
    ASSERT_EQ(edges.size(), 1u);
    BRepFilletAPI_MakeFillet peer(open);
    peer.Add(1, edges.front());
    peer.Build();
    ASSERT_TRUE(peer.IsDone());
    ASSERT_FALSE(BRepCheck_Analyzer(peer.Shape()).IsValid());

    Model model = KernelModel(open, edges);
    EXPECT_EQ(Fillet(*model.brep, model.uses, Radius(1)), IW_ERR_GENERAL);
    IwTArray<IwFace*> faces;
    model.brep->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 5u);
}

TEST(Fillet, CornersAreTheVerticesFilletedEdgesShare)
{
    const TopoDS_Shape box = Box();
    Model model = KernelModel(box, Edges(box, Any));
    IwFilletExecutive driver(Context(), *model.brep, 0);
    for (IwEdgeuse* use : model.uses)
        driver.LoadFilletSolver(Radius(1)(use));
    ASSERT_EQ(driver.CreateFilletCorners(), IW_SUCCESS);
    EXPECT_EQ(driver.GetCorners().size(), 8u);

    Model one = KernelModel(box, Edges(box, VerticalAtOrigin));
    IwFilletExecutive single(Context(), *one.brep, 0);
    single.LoadFilletSolver(Radius(1)(one.uses.front()));
    ASSERT_EQ(single.CreateFilletCorners(), IW_SUCCESS);
    EXPECT_TRUE(single.GetCorners().empty());
}

TEST(Fillet, TwoStraightCornerRoundsCutThroughEachOtherAsOcctsTwoEdgeCornerDoes)
{
    // Two edges meeting at the origin, the third edge there left sharp: OCCT filleting them together
    // already cuts the two rounds through each other; straight corners give the same.
    const TopoDS_Shape box = Box();
    const std::vector<TopoDS_Edge> edges = Edges(box, [&](const TopoDS_Edge& e) {
        return BRep_Tool::Pnt(TopExp::FirstVertex(e)).Distance(gp::Origin()) < 1e-9 &&
               BRep_Tool::Pnt(TopExp::LastVertex(e)).Z() == 0;
    });
    ASSERT_EQ(edges.size(), 2u);
    BRepFilletAPI_MakeFillet together(box);
    for (const TopoDS_Edge& edge : edges)
        together.Add(1, edge);

    Model model = KernelModel(box, edges);
    ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(1), nullptr, true), IW_SUCCESS);
    ExpectSame(ToOcctShape(*model.brep), together.Shape(), "two rounds at a straight corner");
}

// A box of a × b × c with every edge rounded (radius r) or chamfered (distance r) and straight corners:
// a core box, face slabs, edge pieces and eight corner pieces. Three rounds cutting through each other
// leave an eighth of the solid common to three cylinders, 8 (2 − √2) r³; three chamfers a quarter of
// the cube r³ that their planes cut at a corner.
double StraightCornerBoxVolume(double a, double b, double c, double r, bool round)
{
    const double ia = a - 2 * r, ib = b - 2 * r, ic = c - 2 * r;
    const double section = round ? M_PI * r * r / 4 : r * r / 2;
    const double corner = round ? (2 - std::sqrt(2.0)) * r * r * r : r * r * r / 4;
    return ia * ib * ic + 2 * r * (ia * ib + ib * ic + ia * ic) + 4 * section * (ia + ib + ic) + 8 * corner;
}

TEST(Fillet, StraightCornersOfAWholeBoxAreWhereTheRoundsCutThroughEachOther)
{
    const TopoDS_Shape box = Box();
    IwLinearCrossSectionFSG straight(Context());
    for (const bool round : {true, false})
    {
        SCOPED_TRACE(round ? "rounds" : "chamfers");
        Model model = KernelModel(box, Edges(box, Any));
        ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(1.5), round ? nullptr : &straight, true), IW_SUCCESS);
        const TopoDS_Shape result = ToOcctShape(*model.brep);
        ASSERT_TRUE(BRepCheck_Analyzer(result).IsValid());
        const double expected = StraightCornerBoxVolume(10, 8, 6, 1.5, round);
        EXPECT_NEAR(MeasureFilleted(result).volume, expected, 1e-6 * expected);
        // The same edges with rounded corners: OCCT's own corner patches hold more material (a sphere's
        // eighth, π r³ / 6, against 0.586 r³) for rounds; for chamfers its corner triangle holds less.
        const double corner = round ? (2 - std::sqrt(2.0)) - M_PI / 6 : 0.25 - 1.0 / 6;
        TopoDS_Shape peer;
        if (round)
        {
            BRepFilletAPI_MakeFillet fillet(box);
            for (const TopoDS_Edge& edge : Edges(box, Any))
                fillet.Add(1.5, edge);
            peer = fillet.Shape();
        }
        else
        {
            BRepFilletAPI_MakeChamfer chamfer(box);
            for (const TopoDS_Edge& edge : Edges(box, Any))
                chamfer.Add(1.5, edge);
            peer = chamfer.Shape();
        }
        EXPECT_NEAR(MeasureFilleted(result).volume - MeasureFilleted(peer).volume, 8 * corner * std::pow(1.5, 3),
                    1e-6 * expected);
    }
}

TEST(Fillet, StraightCornersOfACopyLeaveTheOriginalsShapeAsItWas)
{
    // A document's solid, checked when it came in, lends its converted shape to the copy an operation works
    // on. The Booleans that cut the copy's rounds through each other hold that shape's untouched vertices
    // and edges, whose tolerances they must not grow: the original still stands for that shape.
    const std::filesystem::path file = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models" / "Pump_Nut.brep";
    TopoDS_Shape nut;
    BRep_Builder builder;
    if (!std::filesystem::exists(file) || !BRepTools::Read(nut, file.c_str(), builder))
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    const TopoDS_Shape solid = TopExp_Explorer(nut, TopAbs_SOLID).Current();
    // The edges of its first face, at a tenth of the shortest of them.
    const std::vector<TopoDS_Edge> edges = Edges(TopExp_Explorer(solid, TopAbs_FACE).Current(), Any);
    double shortest = 1e300;
    for (const TopoDS_Edge& edge : edges)
        shortest = std::min(shortest, GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(edge)));
    const Model original = KernelModel(solid, edges);
    ASSERT_EQ(original.brep->CheckTopology(), IW_SUCCESS);
    const auto tolerances = [&]
    {
        const TopoDS_Shape shape = CachedOcctShape(*original.brep)->shape;
        std::vector<double> all;
        for (TopExp_Explorer vertex(shape, TopAbs_VERTEX); vertex.More(); vertex.Next())
            all.push_back(BRep_Tool::Tolerance(TopoDS::Vertex(vertex.Current())));
        for (TopExp_Explorer edge(shape, TopAbs_EDGE); edge.More(); edge.Next())
            all.push_back(BRep_Tool::Tolerance(TopoDS::Edge(edge.Current())));
        return all;
    };
    const std::vector<double> before = tolerances();

    // The same edges' uses in the copy, whose edges come in the original's order.
    const std::unique_ptr<IwBrep> copy(original.brep->Copy(Context()));
    IwTArray<IwEdge*> originalEdges, copiedEdges;
    original.brep->GetEdges(originalEdges);
    copy->GetEdges(copiedEdges);
    std::vector<IwEdgeuse*> uses;
    for (const IwEdgeuse* use : original.uses)
        for (std::size_t i = 0; i < originalEdges.GetSize(); ++i)
            if (originalEdges[i] == use->GetEdge())
            {
                IwTArray<IwEdgeuse*> own;
                copiedEdges[i]->GetEdgeuses(own);
                uses.push_back(own[0]);
            }
    ASSERT_EQ(Fillet(*copy, uses, Radius(shortest / 10), nullptr, true), IW_SUCCESS);
    EXPECT_EQ(tolerances(), before);
}

TEST(Fillet, StraightCornersOfABoxKeepTheBooleansPrecisionWhereOcctsCornerOfTwoIsLooser)
{
    // The edges along x and y meet two at a corner, which OCCT cuts through each other in one run. On this
    // box its meeting curves lie 4e-7 to 5e-7 from the rounds below a radius of 0.5 and 1.2e-7 at 2, and
    // the volume comes out up to 3.5e-6 off, where the Boolean of the rounds made apart keeps within 1e-7:
    // such a run is made apart again.
    const TopoDS_Shape box = Box();
    for (const double radius : {0.3, 0.4, 1.0, 2.0})
    {
        SCOPED_TRACE(radius);
        Model model = KernelModel(box, Edges(box, Any));
        ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(radius), nullptr, true), IW_SUCCESS);
        const TopoDS_Shape result = ToOcctShape(*model.brep);
        EXPECT_TRUE(BRepCheck_Analyzer(result).IsValid());
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(result, TopAbs_FACE, faces);
        EXPECT_EQ(faces.Extent(), 18);
        const double expected = StraightCornerBoxVolume(10, 8, 6, radius, true);
        EXPECT_NEAR(MeasureFilleted(result).volume, expected, 5e-10 * expected);
    }
}

// An L of two blocks, 10 long and 2 high with a 2 × 6 upright at x = 0, 8 deep.
TopoDS_Shape LBlock()
{
    ShapeUpgrade_UnifySameDomain unify(BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(10, 8, 2).Shape(),
                                                        BRepPrimAPI_MakeBox(2, 8, 6).Shape())
                                           .Shape());
    unify.Build();
    return unify.Shape();
}

TEST(Fillet, StraightCornersMeetingConcaveRoundsAddWhatEachAdds)
{
    // An L of two blocks: the inner edge is concave, its neighbours at both ends convex.
    const TopoDS_Shape block = LBlock();
    const auto alongY = [](const TopoDS_Edge& e)
    {
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(e)), b = BRep_Tool::Pnt(TopExp::LastVertex(e));
        return std::abs(a.X() - b.X()) < 1e-9 && std::abs(a.Z() - b.Z()) < 1e-9;
    };
    Model model = KernelModel(block, Edges(block, Any));
    ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(0.5), nullptr, true), IW_SUCCESS);
    const TopoDS_Shape result = ToOcctShape(*model.brep);
    ASSERT_TRUE(BRepCheck_Analyzer(result).IsValid());
    // Where the step's concave edge ends, its convex neighbours are not left to OCCT's corner of two
    // rounds, which meets them otherwise than the Boolean does (32 faces and 1e-4 less volume).
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(result, TopAbs_FACE, faces);
    EXPECT_EQ(faces.Extent(), 36);
    // Rounded without the concave edge, the solid is smaller by that round's (1 − π/4) r² along its length.
    std::vector<IwEdgeuse*> convex;
    const std::vector<TopoDS_Edge> all = Edges(block, Any);
    Model without = KernelModel(block, all);
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(all[i]));
        if (!(alongY(all[i]) && std::abs(a.X() - 2) < 1e-9 && std::abs(a.Z() - 2) < 1e-9))
            convex.push_back(without.uses[i]);
    }
    ASSERT_EQ(convex.size(), all.size() - 1);
    ASSERT_EQ(Fillet(*without.brep, convex, Radius(0.5), nullptr, true), IW_SUCCESS);
    EXPECT_NEAR(MeasureFilleted(result).volume - MeasureFilleted(ToOcctShape(*without.brep)).volume,
                (1 - M_PI / 4) * 0.25 * 8, 1e-6 * MeasureFilleted(result).volume);
}

// Marks the faces of the source, to tell them from the rounds in what a finisher is given.
class SourceFaceTag : public IwAttribute
{
public:
    explicit SourceFaceTag(IwContext& context) : IwAttribute(context, 20071) {}
    IwAttribute* MakeCopy(IwContext& context) const override { return new SourceFaceTag(context); }
};

TEST(Fillet, APlainRunCarriesTheAttributesOfTheSourcesElementsSurfacesAndCurves)
{
    // One edge of a box rounded with no finisher, the tag on the box's faces, on their surfaces only or on
    // its edges' curves only: the six faces and the eleven edges left keep it, as they are or trimmed, and
    // the round and its edges get none.
    enum class On
    {
        Faces,
        Surfaces,
        Curves,
    };
    for (const On on : {On::Faces, On::Surfaces, On::Curves})
    {
        SCOPED_TRACE(static_cast<int>(on));
        const TopoDS_Shape box = Box();
        Model model = KernelModel(box, Edges(box, VerticalAtOrigin));
        IwTArray<IwFace*> faces;
        model.brep->GetFaces(faces);
        for (IwFace* face : faces)
            if (on == On::Faces)
                face->AddAttribute(new SourceFaceTag(Context()));
            else if (on == On::Surfaces)
                face->GetSurface()->AddAttribute(new SourceFaceTag(Context()));
        IwTArray<IwEdge*> edges;
        model.brep->GetEdges(edges);
        if (on == On::Curves)
            for (IwEdge* edge : edges)
                edge->GetCurve()->AddAttribute(new SourceFaceTag(Context()));
        ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(1)), IW_SUCCESS);
        faces.RemoveAll();
        edges.RemoveAll();
        model.brep->GetFaces(faces);
        model.brep->GetEdges(edges);
        int taggedFaces = 0, taggedEdges = 0;
        for (const IwFace* face : faces)
        {
            const IwAObject& tagged = on == On::Faces ? static_cast<const IwAObject&>(*face) : *face->GetSurface();
            taggedFaces += tagged.FindAttribute(20071) ? 1 : 0;
        }
        for (const IwEdge* edge : edges)
            taggedEdges += edge->GetCurve()->FindAttribute(20071) ? 1 : 0;
        EXPECT_EQ(faces.GetSize(), 7u);
        EXPECT_EQ(taggedFaces, on == On::Curves ? 0 : 6);
        EXPECT_EQ(taggedEdges, on == On::Curves ? 11 : 0);
    }
}

TEST(Fillet, AFinisherSeesEachRunsRoundsAndCanFailTheFilleting)
{
    // Every edge of a box, the box's six faces tagged as they came from the source. With straight corners
    // three runs (the edges along x, y and z), each with its four rounds; with rounded corners one run with
    // twelve rounds and a corner patch at each of the eight vertices, or, with split corners, each patch
    // in three four-sided pieces (the rounds' end edges cut at their middles). The faces named are the
    // ones the run made.
    struct Case
    {
        bool straight, accept, split;
        std::size_t runs;
        int rounds, corners, faces;
    };
    const TopoDS_Shape box = Box();
    for (const Case& c : {Case{true, true, false, 3, 4, 0, 18}, Case{true, false, false, 1, 4, 0, 6},
                          Case{false, true, false, 1, 12, 8, 26}, Case{false, true, true, 1, 12, 24, 42}})
    {
        SCOPED_TRACE(testing::Message() << c.straight << c.accept << c.split);
        Model model = KernelModel(box, Edges(box, Any));
        IwTArray<IwFace*> faces;
        model.brep->GetFaces(faces);
        for (IwFace* face : faces)
            face->AddAttribute(new SourceFaceTag(Context()));
        IwFilletExecutive driver(Context(), *model.brep, 0);
        for (IwEdgeuse* use : model.uses)
            driver.LoadFilletSolver(Radius(1)(use));
        ASSERT_EQ(driver.CreateFilletCorners(), IW_SUCCESS);
        for (IwFilletCorner& corner : driver.GetCorners())
            corner.straight = c.straight;
        std::size_t runs = 0;
        driver.SetRoundFinisher(
            [&](IwBrep& run, const IwFilletRounds& made)
            {
                ++runs;
                IwTArray<IwFace*> all;
                run.GetFaces(all);
                int tagged = 0;
                for (const IwFace* face : all)
                    tagged += face->FindAttribute(20071) ? 1 : 0;
                EXPECT_EQ(tagged, 6);
                EXPECT_EQ(made.rounds.size(), static_cast<std::size_t>(c.rounds));
                EXPECT_EQ(made.corners.size(), static_cast<std::size_t>(c.corners));
                EXPECT_EQ(all.GetSize(), static_cast<std::size_t>(tagged + c.rounds + c.corners));
                for (const std::vector<IwFace*>* list : {&made.rounds, &made.corners})
                    for (const IwFace* face : *list)
                        EXPECT_FALSE(face->FindAttribute(20071));
                for (const IwFace* corner : made.corners)
                {
                    IwTArray<IwEdge*> edges;
                    corner->GetEdges(edges);
                    const auto sides = std::count_if(edges.begin(), edges.end(), [](const IwEdge* e) { return !e->IsDegenerate(); });
                    EXPECT_EQ(sides, c.split ? 4 : 3);
                }
                // Pieces are filled to G2 or G3 only, and the source's faces are no pieces: refused, the run
                // as it was.
                if (c.split)
                {
                    EXPECT_EQ(IwFillCornerPieces(run, made.corners, 1), IW_ERR_GENERAL);
                    std::vector<IwFace*> planes;
                    for (IwFace* face : all)
                        if (face->FindAttribute(20071))
                            planes.push_back(face);
                    EXPECT_EQ(IwFillCornerPieces(run, planes, 2), IW_ERR_GENERAL);
                    EXPECT_EQ(run.CheckTopology(), IW_SUCCESS);
                }
                return c.accept;
            },
            c.split);
        EXPECT_EQ(driver.DoFilleting(), c.accept ? IW_SUCCESS : IW_ERR_GENERAL);
        EXPECT_EQ(runs, c.runs);
        IwTArray<IwFace*> after;
        model.brep->GetFaces(after);
        EXPECT_EQ(after.GetSize(), static_cast<std::size_t>(c.faces)) << "a failed finisher leaves the box";
    }
}

TEST(Fillet, ARunTheFinisherLeavesInvalidFailsTheFilletingThoughTheFinisherAcceptsIt)
{
    // The finisher moves a vertex of the round off its edges and accepts the run: the driver checks the run
    // itself and fails, the B-rep as it was, whether the run is the result (rounded corners) or the only
    // run of straight corners, which needs no Boolean to combine it either.
    const TopoDS_Shape box = Box();
    for (const bool straight : {false, true})
    {
        SCOPED_TRACE(straight ? "straight corners" : "rounded corners");
        Model model = KernelModel(box, Edges(box, VerticalAtOrigin));
        IwFilletExecutive driver(Context(), *model.brep, 0);
        driver.LoadFilletSolver(Radius(1)(model.uses.front()));
        ASSERT_EQ(driver.CreateFilletCorners(), IW_SUCCESS);
        for (IwFilletCorner& corner : driver.GetCorners())
            corner.straight = straight;
        driver.SetRoundFinisher(
            [](IwBrep&, const IwFilletRounds& made)
            {
                IwTArray<IwEdge*> edges;
                made.rounds.front()->GetEdges(edges);
                IwVertex* vertex = edges[0]->GetStartVertex();
                vertex->SetPoint(vertex->GetPoint() + IwPoint3d(0.01, 0, 0));
                return true;
            });
        EXPECT_EQ(driver.DoFilleting(), IW_ERR_GENERAL);
        IwTArray<IwFace*> after;
        model.brep->GetFaces(after);
        EXPECT_EQ(after.GetSize(), 6u);
    }
}

// The faces of the box that pass the test, as one open sheet.
TopoDS_Shell BoxSheet(const TopoDS_Shape& box, const std::function<bool(const gp_Pln&)>& keep)
{
    BRep_Builder builder;
    TopoDS_Shell sheet;
    builder.MakeShell(sheet);
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
        if (keep(BRepAdaptor_Surface(TopoDS::Face(f.Current())).Plane()))
            builder.Add(sheet, f.Current());
    return sheet;
}

// A plane of a box face through the origin, whose normal is along the axis the test takes.
std::function<bool(const gp_Pln&)> AtOrigin(const std::function<bool(const gp_Dir&)>& axis)
{
    return [=](const gp_Pln& plane)
    { return plane.Distance(gp::Origin()) < 1e-12 && axis(plane.Axis().Direction()); };
}

double Area(const TopoDS_Shape& shape)
{
    GProp_GProps area;
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    return area.Mass();
}

TEST(Fillet, AnOpenSheetIsRoundedFromItsConcaveSideWhicheverWayItFaces)
{
    // The faces x = 0 and z = 0 of a box, joined along the y axis: concave inside the box.
    const TopoDS_Shape box = Box();
    const TopoDS_Shell sheet =
        BoxSheet(box, AtOrigin([](const gp_Dir& n) { return std::abs(n.X()) > 0.5 || std::abs(n.Z()) > 0.5; }));
    const std::vector<TopoDS_Edge> edge = Edges(sheet, [](const TopoDS_Edge& e) {
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(e)), b = BRep_Tool::Pnt(TopExp::LastVertex(e));
        return a.X() == 0 && a.Z() == 0 && b.X() == 0 && b.Z() == 0;
    });
    ASSERT_EQ(edge.size(), 1u);
    for (const TopoDS_Shape& facing : {TopoDS_Shape(sheet), sheet.Reversed()})
    {
        const std::vector<TopoDS_Edge> same = Edges(facing, [&](const TopoDS_Edge& e) { return e.IsSame(edge.front()); });
        Model model = KernelModel(facing, same);
        ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(1)), IW_SUCCESS);
        int rounds = 0;
        for (TopExp_Explorer f(ToOcctShape(*model.brep), TopAbs_FACE); f.More(); f.Next())
        {
            const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
            if (surface.GetType() != GeomAbs_Cylinder)
                continue;
            ++rounds;
            EXPECT_NEAR(surface.Cylinder().Axis().Location().X(), 1, 1e-9);
            EXPECT_NEAR(surface.Cylinder().Axis().Location().Z(), 1, 1e-9);
        }
        EXPECT_EQ(rounds, 1);
    }
}

TEST(Fillet, StraightCornersOfAnOpenSheetAreTheSolidsWhereItsFacesLie)
{
    // The three faces of a box at the origin as a sheet, its three edges there rounded or chamfered with
    // straight corners. Its faces are what the whole box, its edges at the origin done the same way, has
    // outside the box's far faces x = 10, y = 8 and z = 6: the same area, valid, facing as the sheet did.
    const TopoDS_Shape box = Box();
    const auto atOrigin = [](const TopoDS_Edge& e)
    { return BRep_Tool::Pnt(TopExp::FirstVertex(e)).Distance(gp::Origin()) < 1e-9 ||
             BRep_Tool::Pnt(TopExp::LastVertex(e)).Distance(gp::Origin()) < 1e-9; };
    IwLinearCrossSectionFSG straight(Context());
    for (const bool round : {true, false})
    {
        SCOPED_TRACE(round ? "rounds" : "chamfers");
        IwLinearCrossSectionFSG* section = round ? nullptr : &straight;
        Model solid = KernelModel(box, Edges(box, atOrigin));
        ASSERT_EQ(solid.uses.size(), 3u);
        ASSERT_EQ(Fillet(*solid.brep, solid.uses, Radius(1.5), section, true), IW_SUCCESS);
        double expected = 0;
        for (TopExp_Explorer f(ToOcctShape(*solid.brep), TopAbs_FACE); f.More(); f.Next())
        {
            const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
            // A chamfer's plane lies off the origin too, but no axis is its normal.
            const auto onAxis = [](const gp_Dir& n)
            { return std::max({std::abs(n.X()), std::abs(n.Y()), std::abs(n.Z())}) > 1 - 1e-9; };
            const bool far = surface.GetType() == GeomAbs_Plane && surface.Plane().Distance(gp::Origin()) > 1 &&
                             onAxis(surface.Plane().Axis().Direction());
            expected += far ? 0 : Area(f.Current());
        }

        const TopoDS_Shell sheet = BoxSheet(box, AtOrigin([](const gp_Dir&) { return true; }));
        const std::vector<TopoDS_Edge> edges = Edges(sheet, [&](const TopoDS_Edge& e) {
            TopTools_IndexedDataMapOfShapeListOfShape faces;
            TopExp::MapShapesAndAncestors(sheet, TopAbs_EDGE, TopAbs_FACE, faces);
            return faces.FindFromKey(e).Extent() == 2;
        });
        ASSERT_EQ(edges.size(), 3u);
        Model model = KernelModel(sheet, edges);
        const TopoDS_Shape before = ToOcctShape(*model.brep);
        ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(1.5), section, true), IW_SUCCESS);
        const TopoDS_Shape result = ToOcctShape(*model.brep);
        EXPECT_TRUE(BRepCheck_Analyzer(result).IsValid());
        EXPECT_FALSE(TopExp_Explorer(result, TopAbs_SOLID).More());
        EXPECT_NEAR(Area(result), expected, 1e-6 * expected);
        // Each plane left of the sheet points the way the sheet's own face in it did.
        const auto normal = [](const TopoDS_Shape& face)
        {
            gp_Dir n = BRepAdaptor_Surface(TopoDS::Face(face)).Plane().Axis().Direction();
            return face.Orientation() == TopAbs_REVERSED ? n.Reversed() : n;
        };
        int planes = 0;
        for (TopExp_Explorer f(result, TopAbs_FACE); f.More(); f.Next())
        {
            const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
            if (surface.GetType() != GeomAbs_Plane || surface.Plane().Distance(gp::Origin()) > 1e-9)
                continue;
            for (TopExp_Explorer g(before, TopAbs_FACE); g.More(); g.Next())
                if (std::abs(normal(f.Current()).Dot(normal(g.Current()))) > 0.5)
                {
                    ++planes;
                    EXPECT_GT(normal(f.Current()).Dot(normal(g.Current())), 0.5);
                }
        }
        EXPECT_EQ(planes, 3);
    }
}

TEST(Fillet, StraightCornersOfAnOpenLBlockAddWhereItsStepIsConcave)
{
    // An L of two blocks open at y = 8, every edge between two of its faces rounded: the step's edge turns
    // concave, and the faces come over from the kernel facing different ways. What is left is what the
    // solid L has outside its face y = 8.
    const TopoDS_Shape block = LBlock();
    const auto dropped = [](const gp_Pln& p)
    { return std::abs(p.Axis().Direction().Y()) > 0.5 && p.Distance(gp_Pnt(0, 8, 0)) < 1e-9; };
    const TopoDS_Shell sheet = BoxSheet(block, [&](const gp_Pln& p) { return !dropped(p); });
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(sheet, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    const std::vector<TopoDS_Edge> edges =
        Edges(sheet, [&](const TopoDS_Edge& e) { return edgeFaces.FindFromKey(e).Extent() == 2; });
    ASSERT_EQ(edges.size(), 12u);
    Model solid = KernelModel(block, edges);
    ASSERT_EQ(Fillet(*solid.brep, solid.uses, Radius(0.4), nullptr, true), IW_SUCCESS);
    double expected = 0;
    for (TopExp_Explorer f(ToOcctShape(*solid.brep), TopAbs_FACE); f.More(); f.Next())
    {
        const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
        expected += surface.GetType() == GeomAbs_Plane && dropped(surface.Plane()) ? 0 : Area(f.Current());
    }
    Model model = KernelModel(sheet, edges);
    ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(0.4), nullptr, true), IW_SUCCESS);
    const TopoDS_Shape result = ToOcctShape(*model.brep);
    EXPECT_TRUE(BRepCheck_Analyzer(result).IsValid());
    EXPECT_NEAR(Area(result), expected, 1e-6 * expected);
}

TEST(FilletLaw, LinearAndSampledLawsEvaluateAlongTheInterval)
{
    const IwLinearFilletLaw linear(Context(), 1, 3);
    EXPECT_TRUE(linear.IsLinearLaw());
    double out[3] = {};
    ASSERT_EQ(linear.Evaluate(5, {4, 8}, false, out), IW_SUCCESS);
    EXPECT_DOUBLE_EQ(out[0], 1.5);
    EXPECT_DOUBLE_EQ(out[1], 2);
    ASSERT_EQ(linear.Evaluate(5, {4, 8}, true, out), IW_SUCCESS);
    EXPECT_DOUBLE_EQ(out[0], 2.5);
    EXPECT_DOUBLE_EQ(out[1], -2);

    // Its own parameters 10..20 laid onto the edge's interval.
    const IwBSplineFilletLaw sampled(Context(), {10, 15, 20}, {1, 3, 2});
    EXPECT_FALSE(sampled.IsLinearLaw());
    EXPECT_EQ(sampled.GetType(), IW_TYPE_FILLET_LAW);
    for (const auto& [t, radius] : std::vector<std::pair<double, double>>{{0, 1}, {0.25, 2}, {0.5, 3}, {1, 2}})
    {
        ASSERT_EQ(sampled.Evaluate(t, {0, 1}, false, out), IW_SUCCESS);
        EXPECT_DOUBLE_EQ(out[0], radius) << t;
    }
}

TEST(FilletCorners, NetNormalsOnAGridAreThoseOfTheNetsSurface)
{
    // A bent net far from the origin, on the G2 pieces' basis: the normals from the basis evaluated once per
    // parameter are the surface's own (u and v not swapped, the fine spans by the corner included).
    const IwCornerBasis basis(7, 1.0 / 256);
    IwCornerNets nets(3, 3, basis, gp_Vec(20, -30, 40));
    for (int j = 0; j < basis.Count(); ++j)
        for (int k = 0; k < basis.Count(); ++k)
            nets.Pole(1, j, k) = gp_Vec(j, 1.5 * k + 0.2 * j, std::sin(0.7 * j) * std::cos(0.4 * k));
    const std::vector<double> at = basis.Samples(2);
    const std::vector<std::vector<gp_Vec>> normals = nets.Normals(1, at);
    const Handle(Geom_Surface) surface = nets.Surface(1);
    for (std::size_t v = 0; v < at.size(); ++v)
        for (std::size_t u = 0; u < at.size(); ++u)
        {
            gp_Pnt p;
            gp_Vec du, dv;
            surface->D1(at[u], at[v], p, du, dv);
            const gp_Vec expected = du.Crossed(dv);
            EXPECT_LT((normals[v][u] - expected).Magnitude(), 1e-9 * expected.Magnitude()) << at[u] << " " << at[v];
        }
}

TEST(FilletCorners, NetDerivativesFromTheBasisAreThoseOfTheNetsSurface)
{
    // The same kind of bent net: its position and derivatives up to the third from the basis given once per
    // parameter are the surface's own, along both sides through the fine spans and inside.
    const IwCornerBasis basis(9, 1.0 / 256);
    const gp_Vec offset(20, -30, 40);
    IwCornerNets nets(3, 4, basis, offset);
    for (int j = 0; j < basis.Count(); ++j)
        for (int k = 0; k < basis.Count(); ++k)
            nets.Pole(2, j, k) = gp_Vec(j, 1.5 * k + 0.2 * j, std::sin(0.7 * j) * std::cos(0.4 * k));
    const Handle(Geom_Surface) surface = nets.Surface(2);
    std::vector<std::pair<double, double>> at{{0.37, 0.61}};
    for (const double w : basis.Samples(2))
        at.insert(at.end(), {{w, 0}, {0, w}});
    for (const auto& [u, v] : at)
    {
        gp_Pnt p;
        gp_Vec du, dv, duu, dvv, duv, duuu, dvvv, duuv, duvv;
        surface->D3(u, v, p, du, dv, duu, dvv, duv, duuu, dvvv, duuv, duvv);
        const std::array<gp_Vec, 10> expected{gp_Vec(p.XYZ()), du, dv, duu, duv, dvv, duuu, duuv, duvv, dvvv};
        const std::array<gp_Vec, 10> got = nets.Derivatives(2, basis.At(u, 3), basis.At(v, 3));
        for (std::size_t n = 0; n < expected.size(); ++n)
            EXPECT_LT((got[n] - expected[n]).Magnitude(), 1e-9 * std::max(1.0, expected[n].Magnitude()))
                << "derivative " << n << " at " << u << " " << v;
    }
}

TEST(FilletCorners, NetsSolvedWithSharedSystemsAreThoseSolvedAlone)
{
    // Three corners' nets on one basis, solved in turn with the systems kept for the fill: the second shares
    // the first's system, the third runs across one cut at another ratio and must not take it.
    const IwCornerBasis basis(7, 1.0 / 64);
    const int rows = 3, last = basis.Count() - 1;
    const auto made = [&](double bend, double ratio)
    {
        IwCornerNets nets(3, rows, basis, gp_Vec(5, 6, 7));
        for (int i = 0; i < 3; ++i)
        {
            nets.SetCutRatio(i, i == 0 ? ratio : 1.0);
            for (int j = 0; j <= last; ++j)
                for (int k = 0; k <= last; ++k)
                    if (j < rows || k < rows)
                        nets.Fix(i, j, k, gp_Vec(j + i, k - i, bend * std::sin(0.3 * (j + k + i))));
        }
        return nets;
    };
    const std::vector<std::pair<double, double>> corners{{1, 1}, {2.5, 1}, {1, 1.5}};
    IwCornerSystems shared;
    for (const auto& [bend, ratio] : corners)
    {
        IwCornerNets together = made(bend, ratio), alone = made(bend, ratio);
        IwCornerSystems own;
        ASSERT_TRUE(together.Solve(shared));
        ASSERT_TRUE(alone.Solve(own));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= last; ++j)
                for (int k = 0; k <= last; ++k)
                    ASSERT_EQ((together.Pole(i, j, k) - alone.Pole(i, j, k)).Magnitude(), 0)
                        << bend << " " << ratio << ": " << i << " " << j << " " << k;
    }
}

TEST(FilletCorners, FineSpansWhereAHalfSidePassesToTheNextBlendKeepItsFitClose)
{
    // A row along a half side that passes from one blend to the next at 0.3, where its third derivative
    // jumps: fitted by least squares on the G2 pieces' basis, it misses by what the basis cannot follow.
    // With fine spans about the join the miss stays small; with the coarse span the join lies in, it is
    // thousands of times larger and spread over the whole side.
    const auto row = [](double t) { return t > 0.3 ? std::pow(t - 0.3, 3) : 0.0; };
    const auto worstMiss = [&](const IwCornerBasis& basis, double from, double to)
    {
        const std::vector<double> at = basis.Samples(basis.Degree() + 1);
        const int count = basis.Count();
        math_Matrix normal(1, count, 1, count, 0.0);
        math_Vector rhs(1, count, 0.0);
        for (const double t : at)
        {
            const std::vector<double> b = basis.At(t, 0)[0];
            for (int i = 0; i < count; ++i)
            {
                rhs(i + 1) += b[i] * row(t);
                for (int j = 0; j < count; ++j)
                    normal(i + 1, j + 1) += b[i] * b[j];
            }
        }
        math_Gauss solve(normal);
        EXPECT_TRUE(solve.IsDone());
        math_Vector poles(1, count);
        solve.Solve(rhs, poles);
        double worst = 0;
        for (int m = 0; m <= 2000; ++m)
        {
            const double t = from + (to - from) * m / 2000;
            const std::vector<double> b = basis.At(t, 0)[0];
            double value = 0;
            for (int i = 0; i < count; ++i)
                value += b[i] * poles(i + 1);
            worst = std::max(worst, std::abs(value - row(t)));
        }
        return worst;
    };
    const IwCornerBasis coarse(7, 1.0 / 256), fine(7, 1.0 / 256, {0.3});
    EXPECT_GT(fine.Count(), coarse.Count());
    const double coarseMiss = worstMiss(coarse, 0, 1), fineMiss = worstMiss(fine, 0, 1);
    EXPECT_LT(fineMiss, 1e-3 * coarseMiss) << fineMiss << " " << coarseMiss;
    // The coarse fit's miss reaches the far end of the side.
    EXPECT_GT(worstMiss(coarse, 0.75, 1), 100 * worstMiss(fine, 0.75, 1));
}

TEST(FilletCorners, AFootSoughtFromNearbyIsTheNearestPoint)
{
    // On a sphere of radius 2 about the origin, for points off it: sought from close by, from no start and
    // from the far side (where the local search stops at the farthest point, which is square to the surface
    // too), the foot is the point toward the given one.
    const Handle(Geom_Surface) sphere = new Geom_SphericalSurface(gp_Ax3(), 2);
    for (const gp_Pnt& point : {gp_Pnt(3, 0.5, 1), gp_Pnt(-0.2, 1.1, 0.4), gp_Pnt(0.5, -2, -2.5)})
    {
        const gp_Pnt expected = gp_Pnt(gp_Vec(point.XYZ()).Normalized().XYZ() * 2);
        double u = 0, v = 0;
        GeomLib_Tool::Parameters(sphere, expected, 1e-9, u, v);
        double au = 0, av = 0;
        GeomLib_Tool::Parameters(sphere, gp_Pnt(expected.XYZ().Reversed()), 1e-9, au, av);
        for (const std::optional<gp_Pnt2d>& near :
             {std::optional<gp_Pnt2d>(gp_Pnt2d(u + 0.05, v - 0.04)), std::optional<gp_Pnt2d>(),
              std::optional<gp_Pnt2d>(gp_Pnt2d(au, av))})
        {
            const std::optional<gp_Pnt2d> foot = OcctSurfaceFoot(sphere, point, near);
            ASSERT_TRUE(foot.has_value());
            EXPECT_LT(sphere->Value(foot->X(), foot->Y()).Distance(expected), 1e-7)
                << point.X() << " " << point.Y() << " " << point.Z() << (near ? " from a start" : "");
        }
    }
}
