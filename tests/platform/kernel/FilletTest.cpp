// The fillet driver against OCCT's own fillet and chamfer on the same edges and sizes: every result valid,
// volume and area within 1e-6 relative, the radius measured on the result; failures leave the B-rep as it was.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS_Shell.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>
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

TEST(Fillet, StraightCornersFilletTheEdgesOneAfterAnother)
{
    // Two edges meeting at the origin: rounded together they meet in a corner patch; with straight corners
    // the later round cuts through the earlier one, which is what OCCT gives filleting them in turn.
    const TopoDS_Shape box = Box();
    const auto atOrigin = [](const TopoDS_Edge& e) {
        return BRep_Tool::Pnt(TopExp::FirstVertex(e)).Distance(gp::Origin()) < 1e-9;
    };
    const std::vector<TopoDS_Edge> edges = Edges(box, [&](const TopoDS_Edge& e) {
        return atOrigin(e) && BRep_Tool::Pnt(TopExp::LastVertex(e)).Z() == 0;
    });
    ASSERT_EQ(edges.size(), 2u);
    TopoDS_Shape peer = box;
    for (const TopoDS_Edge& original : edges)
    {
        // Each edge as the earlier rounds left it: the one on the original's line.
        const gp_Lin axis = BRepAdaptor_Curve(original).Line();
        BRepFilletAPI_MakeFillet step(peer);
        for (const TopoDS_Edge& e : Edges(peer, [&](const TopoDS_Edge& e) {
                 const BRepAdaptor_Curve c(e);
                 return c.GetType() == GeomAbs_Line && axis.Distance(c.Value(c.FirstParameter())) < 1e-9 &&
                        axis.Distance(c.Value(c.LastParameter())) < 1e-9;
             }))
            step.Add(1, e);
        peer = step.Shape();
    }
    BRepFilletAPI_MakeFillet together(box);
    for (const TopoDS_Edge& edge : edges)
        together.Add(1, edge);

    Model model = KernelModel(box, edges);
    ASSERT_EQ(Fillet(*model.brep, model.uses, Radius(1), nullptr, true), IW_SUCCESS);
    const TopoDS_Shape result = ToOcctShape(*model.brep);
    ExpectSame(result, peer, "straight corner");
    EXPECT_GT(std::abs(MeasureFilleted(result).area - MeasureFilleted(together.Shape()).area), 1e-4);

    // The third edge at the corner runs into both rounds, which OCCT cannot fillet against: the calculation
    // fails rather than making the rounded corner instead.
    Model three = KernelModel(box, Edges(box, atOrigin));
    ASSERT_EQ(three.uses.size(), 3u);
    EXPECT_EQ(Fillet(*three.brep, three.uses, Radius(1), nullptr, true), IW_ERR_GENERAL);
    IwTArray<IwFace*> faces;
    three.brep->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 6u);
    EXPECT_EQ(Fillet(*three.brep, three.uses, Radius(1)), IW_SUCCESS);
}

TEST(Fillet, AnOpenSheetIsRoundedFromItsConcaveSideWhicheverWayItFaces)
{
    // The faces x = 0 and z = 0 of a box, joined along the y axis: concave inside the box.
    const TopoDS_Shape box = Box();
    BRep_Builder builder;
    TopoDS_Shell sheet;
    builder.MakeShell(sheet);
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
    {
        const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
        const gp_Pnt origin = surface.Plane().Location();
        const gp_Dir normal = surface.Plane().Axis().Direction();
        if ((std::abs(normal.X()) > 0.5 && origin.X() == 0) || (std::abs(normal.Z()) > 0.5 && origin.Z() == 0))
            builder.Add(sheet, f.Current());
    }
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
