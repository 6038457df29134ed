// Blend fillets whose rounds meet at an angle, beside an edge left sharp: the blends cut through each other
// along a mitre edge, which lies on both, while each blend keeps its continuity with the faces it joins.

#include "FilletFixture.h"
#include "OcctSolids.h"

#include "factories/surfaces/FilletBlendSections.h"
#include "kernel/KernelContext.h"

#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurveLength.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAdaptor_Curve.hxx>
#include <BinTools.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <ElCLib.hxx>
#include <gce_MakeCirc.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepLib.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace
{
using MitreEdgeFilter = std::function<bool(const gp_Pnt&, const gp_Pnt&)>;

// A document B-rep of the shape and the edge curves of its edges that the filter keeps (by their ends).
struct MitreModel
{
    CRefPtr<BRep> brep;
    std::vector<GeomObjectBase*> edges;
};

MitreModel MakeMitreModel(const TopoDS_Shape& shape, const MitreEdgeFilter& keep)
{
    IwShapeMap map;
    MitreModel model{CreateBRep(FromOcctShape(*GetIwContext(), shape, 0.001, &map), nullptr), {}};
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
    {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        if (!keep(BRep_Tool::Pnt(TopExp::FirstVertex(edge)), BRep_Tool::Pnt(TopExp::LastVertex(edge))))
            continue;
        for (const CRefPtr<Curve>& curve : model.brep->GetEdgeCurves())
            if (curve->GetKernelEdge() == map.Find(edge))
                model.edges.push_back(curve.Get());
    }
    return model;
}

// The blends and corner pieces the fillet made are free-form; the solid's own faces are planes and cylinders.
bool IsFreeform(const TopoDS_Shape& face)
{
    return BRepAdaptor_Surface(TopoDS::Face(face)).GetType() == GeomAbs_BSplineSurface;
}

// The surface's parameters nearest the point, its distance and the point's normal curvature along a
// tangent direction (second fundamental form over the first), signed by the surface's normal.
struct OnFace
{
    double distance = 1e300;
    gp_Dir normal;
    double curvature = 0;
};

// Extrema's search can miss the foot on a corner piece whose parameter directions nearly meet (it answered 12
// for a point on a piece 0.005 across); this one walks on from the nearest of its samples, which it takes
// once for all the points it is asked.
OnFace AtPointOf(ShapeAnalysis_Surface& on, const gp_Pnt& point, const gp_Vec& direction)
{
    const Handle(Geom_Surface) surface = on.Surface();
    const gp_Pnt2d uv = on.ValueOfUV(point, 1e-12);
    const double u = uv.X(), v = uv.Y();
    gp_Pnt p;
    gp_Vec du, dv, duu, dvv, duv;
    surface->D2(u, v, p, du, dv, duu, dvv, duv);
    const gp_Dir normal(du.Crossed(dv));
    const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv), ru = du.Dot(direction), rv = dv.Dot(direction);
    const double x = (c * ru - b * rv) / (a * c - b * b), y = (a * rv - b * ru) / (a * c - b * b);
    const gp_Vec tangent = x * du + y * dv;
    const double second = (x * x * duu + 2 * x * y * duv + y * y * dvv).Dot(gp_Vec(normal));
    return {on.Gap(), normal, second / tangent.SquareMagnitude()};
}

OnFace AtPointOf(const TopoDS_Face& face, const gp_Pnt& point, const gp_Vec& direction)
{
    ShapeAnalysis_Surface on(BRep_Tool::Surface(face));
    return AtPointOf(on, point, direction);
}

// What the blend fillet made: how many free-form faces and mitres (edges between two of them where their
// normals part by more than 10 degrees), the worst distance of the edges between free-form faces from
// either, the worst angle between their normals along the other edges between them (the joints of a chain
// of rounds), and along the blends' contacts with the solid's faces the worst angle between the normals
// (degrees), the worst difference of their curvatures across the contacts and of the rates at which these
// change across them (a step h either way). Sampled at the fractions of each edge's interval given.
struct MitreFigures
{
    int freeform = 0, mitres = 0;
    double mitreOff = 0, joint = 0, angle = 0, curvature = 0, rate = 0;
};

const std::vector<double> c_EdgeSamples = {0.0, 0.15, 0.3, 0.5, 0.7, 0.85, 1.0};

MitreFigures MeasureMitres(const TopoDS_Shape& shape, double h, const std::vector<double>& samples = c_EdgeSamples)
{
    MitreFigures figures;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        figures.freeform += IsFreeform(f.Current()) ? 1 : 0;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i)
    {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        const TopTools_ListOfShape& faces = edgeFaces(i);
        const int own = !IsFreeform(faces.First()) + !IsFreeform(faces.Last());
        if (BRep_Tool::Degenerated(edge) || faces.Extent() != 2 || own == 2)
            continue;
        ShapeAnalysis_Surface a(BRep_Tool::Surface(TopoDS::Face(faces.First())));
        ShapeAnalysis_Surface b(BRep_Tool::Surface(TopoDS::Face(faces.Last())));
        const BRepAdaptor_Curve curve(edge);
        double apart = 0;
        for (const double f : samples)
        {
            gp_Pnt p;
            gp_Vec tangent;
            curve.D1(curve.FirstParameter() + f * (curve.LastParameter() - curve.FirstParameter()), p, tangent);
            const OnFace onA = AtPointOf(a, p, tangent), onB = AtPointOf(b, p, tangent);
            if (own == 0)
            {
                // Blend to blend, away from the ends (where both touch a face they share or their own faces).
                if (f != 0 && f != 1)
                    apart = std::max(apart, std::acos(std::min(1.0, std::abs(onA.normal.Dot(onB.normal)))) * 180 / M_PI);
                figures.mitreOff = std::max({figures.mitreOff, onA.distance, onB.distance});
                continue;
            }
            // A contact of a blend and its face, not an end where a blend runs out on a face.
            const double angle = std::acos(std::min(1.0, std::abs(onA.normal.Dot(onB.normal)))) * 180 / M_PI;
            if (f == 0 || f == 1 || angle > 10)
                continue;
            figures.angle = std::max(figures.angle, angle);
            // Each face's curvature across, signed by one normal.
            const gp_Vec across = gp_Vec(onA.normal).Crossed(tangent).Normalized();
            const OnFace acrossA = AtPointOf(a, p, across), acrossB = AtPointOf(b, p, across);
            const double sign = acrossA.normal.Dot(acrossB.normal) > 0 ? 1 : -1;
            figures.curvature = std::max(figures.curvature, std::abs(acrossA.curvature - sign * acrossB.curvature));
            // Stepping into each face: `across` points into the one whose surface it stays on.
            const bool intoA = AtPointOf(a, p.Translated(1e-3 * across), across).distance <
                               AtPointOf(b, p.Translated(1e-3 * across), across).distance;
            const gp_Vec step = (intoA ? h : -h) * across;
            const double rateA = (AtPointOf(a, p.Translated(step), across).curvature - acrossA.curvature) / h;
            const double rateB = (AtPointOf(b, p.Translated(-step), across).curvature - acrossB.curvature) / h;
            // The steps run opposite ways: equal rates along one way add up to nothing.
            figures.rate = std::max(figures.rate, std::abs(rateA + sign * rateB));
        }
        if (own == 0 && apart > 10)
            ++figures.mitres;
        else if (own == 0)
            figures.joint = std::max(figures.joint, apart);
    }
    return figures;
}

// The worst angle (degrees) between the normals a free-form face has on either side of a seam it meets
// itself along, and how many such seams there are.
std::pair<double, int> SeamAngle(const TopoDS_Shape& shape)
{
    double worst = 0;
    int seams = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        if (!IsFreeform(face))
            continue;
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (!BRep_Tool::IsClosed(edge, face) || edge.Orientation() != TopAbs_FORWARD)
                continue;
            ++seams;
            double a = 0, b = 0;
            const Handle(Geom2d_Curve) sides[2] = {BRep_Tool::CurveOnSurface(edge, face, a, b),
                                                   BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Reversed()), face, a, b)};
            for (int i = 0; i <= 16; ++i)
            {
                gp_Dir normals[2];
                for (int k = 0; k < 2; ++k)
                {
                    const gp_Pnt2d uv = sides[k]->Value(a + (b - a) * i / 16);
                    gp_Pnt p;
                    gp_Vec du, dv;
                    surface->D1(uv.X(), uv.Y(), p, du, dv);
                    normals[k] = gp_Dir(du.Crossed(dv));
                }
                worst = std::max(worst, normals[0].Angle(normals[1]) * 180 / M_PI);
            }
        }
    }
    return {worst, seams};
}

// The worst turn (degrees) of the normal between neighbouring points of a 65 x 65 grid over each free-form
// face's parameter bounds. A fold reverses the normal, which stays at any sampling, while a fast but smooth
// turn shrinks with the step: where two neighbours lie more than 45 degrees apart, the step between them is
// sampled at 1/64 of the grid's step (six halvings), and the worst turn that remains at that step counts.
double FoldAngle(const TopoDS_Shape& shape)
{
    constexpr double fast = 45;
    constexpr int steps = 64, finer = 64;
    double worst = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        if (!IsFreeform(face))
            continue;
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        const auto normal = [&surface](const gp_Pnt2d& uv)
        {
            gp_Pnt p;
            gp_Vec du, dv;
            surface->D1(uv.X(), uv.Y(), p, du, dv);
            return du.Crossed(dv);
        };
        const auto angle = [](const gp_Vec& a, const gp_Vec& b)
        { return a.Magnitude() > 1e-300 && b.Magnitude() > 1e-300 ? a.Angle(b) * 180 / M_PI : 0.0; };
        const auto turn = [&](const gp_Pnt2d& a, const gp_Vec& na, const gp_Pnt2d& b, const gp_Vec& nb)
        {
            double apart = angle(na, nb);
            if (apart <= fast)
                return apart;
            apart = 0;
            gp_Vec previous = na;
            for (int k = 1; k <= finer; ++k)
            {
                const gp_Vec n = k == finer ? nb : normal(gp_Pnt2d(a.XY() + (b.XY() - a.XY()) * k / finer));
                apart = std::max(apart, angle(previous, n));
                previous = n;
            }
            return apart;
        };
        std::vector<std::pair<gp_Pnt2d, gp_Vec>> before;
        for (int j = 0; j <= steps; ++j)
        {
            std::vector<std::pair<gp_Pnt2d, gp_Vec>> row;
            for (int i = 0; i <= steps; ++i)
            {
                const gp_Pnt2d uv(u0 + (u1 - u0) * i / steps, v0 + (v1 - v0) * j / steps);
                const gp_Vec n = normal(uv);
                if (i > 0)
                    worst = std::max(worst, turn(row.back().first, row.back().second, uv, n));
                if (j > 0)
                    worst = std::max(worst, turn(before[i].first, before[i].second, uv, n));
                row.emplace_back(uv, n);
            }
            before = std::move(row);
        }
    }
    return worst;
}

// A prism 5 high over a closed wire in the plane z = 0.
TopoDS_Shape Prism(const TopoDS_Wire& wire)
{
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire).Face(), gp_Vec(0, 0, 5)).Shape();
}

TopoDS_Wire MakeMitrePolygon(const std::vector<std::pair<double, double>>& corners)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [x, y] : corners)
        polygon.Add(gp_Pnt(x, y, 0));
    polygon.Close();
    return polygon.Wire();
}

// A rectangle [0, 10] x [0, 6] with its corners rounded at radius 2: lines and arcs meeting tangentially.
TopoDS_Wire RoundedRectangle()
{
    BRepBuilderAPI_MakeWire wire;
    const double r = 2, w = 10, h = 6;
    const gp_Pnt centres[4] = {{w - r, r, 0}, {w - r, h - r, 0}, {r, h - r, 0}, {r, r, 0}};
    for (int k = 0; k < 4; ++k)
    {
        const gp_Circ circle(gp_Ax2(centres[k], gp::DZ()), r);
        const double from = (k - 1) * M_PI / 2;
        const gp_Pnt end = ElCLib::Value(from + M_PI / 2, circle);
        wire.Add(BRepBuilderAPI_MakeEdge(circle, from, from + M_PI / 2).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(end, ElCLib::Value(k * M_PI / 2, gp_Circ(gp_Ax2(centres[(k + 1) % 4], gp::DZ()), r))).Edge());
    }
    return wire.Wire();
}

// The shape with the closed edge's curve running the other way round: a new edge on the reversed curve, its
// curves in its faces' parameter planes reversed and brought to its pace, in place of the old one turned
// over, so that each face's wire still runs as it did.
TopoDS_Shape WithClosedEdgeRunningBack(const TopoDS_Shape& shape, const TopoDS_Edge& edge)
{
    double first = 0, last = 0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    const Handle(Geom_Curve) back = curve->Reversed();
    BRep_Builder builder;
    TopoDS_Edge reversed;
    builder.MakeEdge(reversed, back, BRep_Tool::Tolerance(edge));
    const TopoDS_Vertex vertex = TopExp::FirstVertex(edge);
    builder.Add(reversed, vertex.Oriented(TopAbs_FORWARD));
    builder.Add(reversed, vertex.Oriented(TopAbs_REVERSED));
    builder.Range(reversed, curve->ReversedParameter(last), curve->ReversedParameter(first));
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (const TopoDS_Shape& face : edgeFaces.FindFromKey(edge))
    {
        double a = 0, b = 0;
        const Handle(Geom2d_Curve) trim =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)), TopoDS::Face(face), a, b);
        builder.UpdateEdge(reversed, trim->Reversed(), TopoDS::Face(face), BRep_Tool::Tolerance(edge));
        builder.Range(reversed, TopoDS::Face(face), trim->ReversedParameter(b), trim->ReversedParameter(a));
    }
    builder.SameRange(reversed, false);
    builder.SameParameter(reversed, false);
    BRepLib::SameParameter(reversed, BRep_Tool::Tolerance(edge));
    BRepTools_ReShape reshape;
    reshape.Replace(edge.Oriented(TopAbs_FORWARD), reversed.Oriented(TopAbs_REVERSED));
    return reshape.Apply(shape);
}

class FilletMitreTest : public FilletTestBase
{
protected:
    // Rounds of radius 0.5 loaded on every edge of the B-rep.
    static void RoundEveryEdge(IwFilletExecutive& driver, IwBrep& brep)
    {
        IwTArray<IwEdge*> edges;
        brep.GetEdges(edges);
        for (IwEdge* edge : edges)
        {
            IwTArray<IwEdgeuse*> uses;
            edge->GetEdgeuses(uses);
            driver.LoadFilletSolver(
                new IwConstantRadiusFS(*GetIwContext(), 0.001, 0.5, 0.03, 1, uses[0], std::nullopt));
        }
    }

    // The one B-rep a fillet of the edges makes, as OCCT's checker sees it: a valid solid with the given
    // number of faces. A null shape, the failure reported, when the fillet makes anything else.
    static TopoDS_Shape FilletedSolid(const std::vector<GeomObjectBase*>& edges, double radius,
                                      const wchar_t* section, size_t faces, const std::string& what)
    {
        const GeometryFactoryBase::ObjectVector created = Calculate(Fillet(edges, radius, section));
        const auto* result = created.size() == 1 ? dynamic_cast<const BRep*>(created.front().Get()) : nullptr;
        if (!result)
        {
            ADD_FAILURE() << what << ": " << created.size() << " objects made, not one B-rep";
            return {};
        }
        const TopoDS_Shape shape = ToOcctShape(*result->GetIwBrep());
        if (shape.IsNull())
        {
            ADD_FAILURE() << what << ": the result does not convert";
            return {};
        }
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << what;
        EXPECT_TRUE(TopExp_Explorer(shape, TopAbs_SOLID).More()) << what;
        EXPECT_EQ(result->GetFaces().size(), faces) << what;
        return shape;
    }
};

// The edges of the box's top face (z = 6), and those meeting at its origin corner but the vertical one.
bool OnTop(const gp_Pnt& a, const gp_Pnt& b)
{
    return a.Z() == 6 && b.Z() == 6;
}
bool FlatAtOrigin(const gp_Pnt& a, const gp_Pnt& b)
{
    return (a.Distance(gp::Origin()) < 1e-9 || b.Distance(gp::Origin()) < 1e-9) && a.Z() == 0 && b.Z() == 0;
}

// The length of the face's shortest edge, which the shared-model rows take their radius from; none
// where no edge has a length.
std::optional<double> ShortestEdge(const Face& face)
{
    std::optional<double> shortest;
    for (const CRefPtr<Curve>& curve : face.GetEdgeCurves())
    {
        const IwEdge* edge = curve->GetKernelEdge();
        double length = 0;
        if (IwCurveLength(*edge->GetCurve(), edge->GetInterval(), 1e-6, length) == IW_SUCCESS && length > 1e-9)
            shortest = std::min(shortest.value_or(length), length);
    }
    return shortest;
}

// Motor-c #17 of the shared models as a document B-rep (its sharp corner patches' solid); null where the
// file does not hold it.
CRefPtr<BRep> SharedSolid(const std::string& file, const std::string& solidName)
{
    for (const auto& [name, solid] : occt_solids::ModelSolids(file))
        if (name == solidName)
            return CreateBRep(FromOcctShape(*GetIwContext(), solid, 0.001), nullptr);
    return nullptr;
}

CRefPtr<BRep> MotorC17()
{
    return SharedSolid("Motor-c.brep", "Motor-c.brep #17");
}

} // namespace

TEST_F(FilletMitreTest, RoundsMeetingBesideASharpEdgeAreMitredBlends)
{
    // Each blend runs on past the corner until it cuts through its neighbour: the mitre between them lies
    // on both, the blends still meet their faces with their continuity, and the solid is valid.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    const TopoDS_Shape triangle = Prism(MakeMitrePolygon({{0, 0}, {8, 0}, {2, 6}}));
    // An L: its top has a corner turning the other way.
    const TopoDS_Shape lBlock = Prism(MakeMitrePolygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 9}, {0, 9}}));
    // A D: a half disc's arc and its diameter, rounds along a curve.
    const TopoDS_Shape dBlock =
        Prism(BRepBuilderAPI_MakeWire(
                  BRepBuilderAPI_MakeEdge(gce_MakeCirc(gp_Ax2(gp::Origin(), gp::DZ()), 4).Value(), 0, M_PI).Edge(),
                  BRepBuilderAPI_MakeEdge(gp_Pnt(-4, 0, 0), gp_Pnt(4, 0, 0)).Edge())
                  .Wire());
    // Rounds along a tangent chain meet tangentially: no mitre.
    const TopoDS_Shape rounded = Prism(RoundedRectangle());
    const auto onPrismTop = [](const gp_Pnt& a, const gp_Pnt& b) { return a.Z() == 5 && b.Z() == 5; };
    // The box's top and its vertical edge at the origin: a corner patch where three rounds meet, mitres at
    // the other top corners.
    const auto topAndOneSide = [](const gp_Pnt& a, const gp_Pnt& b)
    { return OnTop(a, b) || (a.X() == 0 && a.Y() == 0 && b.X() == 0 && b.Y() == 0); };
    // A box standing on a plate: the edges around its foot are concave, their rounds add material and meet
    // beside the box's sharp vertical edges.
    const TopoDS_Shape standing =
        BRepAlgoAPI_Fuse(box, BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, -2), gp_Pnt(15, 13, 0)).Shape()).Shape();
    const auto aroundFoot = [](const gp_Pnt& a, const gp_Pnt& b)
    {
        const auto onFoot = [](const gp_Pnt& p) { return p.Z() == 0 && p.X() >= 0 && p.X() <= 10 && p.Y() >= 0 && p.Y() <= 8; };
        return onFoot(a) && onFoot(b);
    };
    struct Case
    {
        std::string what;
        TopoDS_Shape shape;
        MitreEdgeFilter edges;
        double radius;
        const wchar_t* section;
        int level, faces, freeform, mitres;
    };
    const std::vector<Case> cases = {
        {"box top G1", box, OnTop, 1, L"G1", 1, 10, 4, 4},
        {"box top G2", box, OnTop, 1, L"G2", 2, 10, 4, 4},
        {"box top G3", box, OnTop, 1, L"G3", 3, 10, 4, 4},
        {"two edges at a corner", box, FlatAtOrigin, 1.5, L"G2", 2, 8, 2, 1},
        {"triangle prism top G2", triangle, onPrismTop, 0.7, L"G2", 2, 8, 3, 3},
        {"triangle prism top G3", triangle, onPrismTop, 0.7, L"G3", 3, 8, 3, 3},
        {"L block top G1", lBlock, onPrismTop, 0.7, L"G1", 1, 14, 6, 6},
        {"L block top G2", lBlock, onPrismTop, 0.7, L"G2", 2, 14, 6, 6},
        {"D top G1", dBlock, onPrismTop, 0.7, L"G1", 1, 6, 2, 2},
        {"D top G2", dBlock, onPrismTop, 0.7, L"G2", 2, 6, 2, 2},
        {"rounded rectangle top", rounded, onPrismTop, 0.5, L"G2", 2, 18, 8, 0},
        {"box on a plate G1", standing, aroundFoot, 1, L"G1", 1, 15, 4, 4},
        {"box on a plate G2", standing, aroundFoot, 1, L"G2", 2, 15, 4, 4},
        {"box top and one side G1", box, topAndOneSide, 1, L"G1", 1, 12, 6, 3},
        {"box top and one side G2", box, topAndOneSide, 1, L"G2", 2, 14, 8, 3},
    };
    for (const Case& c : cases)
    {
        MitreModel model = MakeMitreModel(c.shape, c.edges);
        const TopoDS_Shape shape = FilletedSolid(model.edges, c.radius, c.section, c.faces, c.what);
        if (shape.IsNull())
            continue;
        const MitreFigures figures = MeasureMitres(shape, 1e-4 * c.radius);
        EXPECT_EQ(figures.mitres, c.mitres) << c.what;
        EXPECT_EQ(figures.freeform, c.freeform) << c.what;
        EXPECT_LT(figures.mitreOff, 0.001) << c.what;
        EXPECT_LT(figures.angle, 0.1) << c.what;
        if (c.level >= 2)
            EXPECT_LT(figures.curvature, 0.01 / c.radius) << c.what;
        if (c.level == 3)
            EXPECT_LT(figures.rate, 0.01 / (c.radius * c.radius)) << c.what;
    }
}

TEST_F(FilletMitreTest, RoundsOfAChainMeetingAtASlightAngleAreCutWhereTheyCross)
{
    // A prism whose front turns a little in plan halfway along (outwards, or inwards at a negative angle):
    // the kernel's fillet rounds its two top front edges as one chain, each round ending on its own section
    // square to it, their contacts with the top a little apart. Each blend ends exactly on its faces and the
    // two cut through each other at the joint, creased there no more than the front faces are.
    const auto frontTop = [](double degrees)
    {
        const double rise = 5 * std::tan(degrees * M_PI / 180);
        return MakeMitreModel(Prism(MakeMitrePolygon({{0, 0}, {5, 0}, {10, rise}, {10, 6}, {0, 6}})),
                              [](const gp_Pnt& a, const gp_Pnt& b)
                              { return a.Z() == 5 && b.Z() == 5 && a.Y() < 1 && b.Y() < 1; });
    };
    struct Case
    {
        double degrees;
        const wchar_t* section;
        int level;
    };
    const double radius = 1;
    for (const auto& [degrees, section, level] : std::vector<Case>{
             {0.5, L"G2", 2}, {1, L"G2", 2}, {2, L"G1", 1}, {2, L"G2", 2}, {2, L"G3", 3}, {5, L"G2", 2}, {-2, L"G2", 2}})
    {
        const std::string what = std::to_string(degrees) + " degrees G" + std::to_string(level);
        MitreModel model = frontTop(degrees);
        ASSERT_EQ(model.edges.size(), 2u) << what;
        const TopoDS_Shape shape = FilletedSolid(model.edges, radius, section, 9, what);
        if (shape.IsNull())
            continue;
        const MitreFigures figures = MeasureMitres(shape, 1e-4 * radius);
        EXPECT_EQ(figures.freeform, 2) << what;
        EXPECT_LT(figures.mitreOff, 0.001) << what;
        EXPECT_LT(figures.angle, 0.1) << what;
        EXPECT_LT(figures.joint, std::abs(degrees)) << what;
        if (level >= 2)
            EXPECT_LT(figures.curvature, 0.01 / radius) << what;
        if (level == 3)
            EXPECT_LT(figures.rate, 0.01 / (radius * radius)) << what;
    }
    // The kernel's own circular rounds of such a chain do not meet at the joint: they are r tan(angle) apart
    // there, closed by the vertex's widened tolerance, which the document's B-rep keeps, so the fillet gives
    // a solid that checks.
    for (const double degrees : {0.5, 1.0, 2.0, 5.0})
        FilletedSolid(frontTop(degrees).edges, radius, nullptr, 9, std::to_string(degrees) + " degrees, circular");
}

TEST_F(FilletMitreTest, TheSameEdgesGiveBitIdenticalBlendsWhateverOrderTheyArePickedIn)
{
    // The kernel's fillet depends on the order it is given the edges in (a mitre's vertex moved by 7e-4 on
    // a shared model): each fresh B-rep of the same solid, its edges picked in either order, gives the same
    // geometry to the last bit.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    const TopoDS_Shape lBlock = Prism(MakeMitrePolygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 9}, {0, 9}}));
    const auto onPrismTop = [](const gp_Pnt& a, const gp_Pnt& b) { return a.Z() == 5 && b.Z() == 5; };
    // A corner patch where three rounds meet, cut into pieces.
    const auto topAndOneSide = [](const gp_Pnt& a, const gp_Pnt& b)
    { return OnTop(a, b) || (a.X() == 0 && a.Y() == 0 && b.X() == 0 && b.Y() == 0); };
    const auto written = [](const GeometryFactoryBase::ObjectVector& created)
    {
        std::ostringstream out;
        if (created.size() == 1)
            BRepTools::Write(ToOcctShape(*static_cast<const BRep*>(created.front().Get())->GetIwBrep()), out);
        return out.str();
    };
    for (const auto& [what, shape, edges] : std::vector<std::tuple<std::string, TopoDS_Shape, MitreEdgeFilter>>{
             {"box top", box, OnTop}, {"L block top", lBlock, onPrismTop}, {"box top and one side", box, topAndOneSide}})
    {
        std::string first;
        for (const bool reversed : {false, true, false})
        {
            MitreModel model = MakeMitreModel(shape, edges);
            if (reversed)
                std::reverse(model.edges.begin(), model.edges.end());
            const std::string made = written(Calculate(Fillet(model.edges, 0.7, L"G2")));
            ASSERT_FALSE(made.empty()) << what;
            if (first.empty())
                first = made;
            EXPECT_TRUE(made == first) << what << (reversed ? ", edges reversed" : ", again");
        }
    }
}

TEST_F(FilletMitreTest, RoundsAllTheWayRoundARimAreBlendsClosedAtTheirSeam)
{
    // A round running all the way round a rim ends in its seam on both sides: the blend, not periodic, has
    // the seam as its first and last sections, and the solid closes there without a crease.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(3, 5).Shape();
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-6, -6, -2), gp_Pnt(6, 6, 0)).Shape();
    // A hole's rim is convex like the cylinder's top; a cylinder standing on the plate has a concave foot.
    const TopoDS_Shape drilled = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -3), gp::DZ()), 3, 5).Shape()).Shape();
    const TopoDS_Shape standing = BRepAlgoAPI_Fuse(plate, cylinder).Shape();
    const auto atHeight = [](double z) { return [z](const gp_Pnt& a, const gp_Pnt& b) { return a.Z() == z && b.Z() == z && a.Distance(b) < 1e-9; }; };
    struct Case
    {
        std::string what;
        TopoDS_Shape shape;
        MitreEdgeFilter edges;
        const wchar_t* section;
        int level, faces;
    };
    const std::vector<Case> cases = {
        {"cylinder top G1", cylinder, atHeight(5), L"G1", 1, 4},
        {"cylinder top G2", cylinder, atHeight(5), L"G2", 2, 4},
        {"cylinder top G3", cylinder, atHeight(5), L"G3", 3, 4},
        {"hole rim G2", drilled, atHeight(0), L"G2", 2, 8},
        {"cylinder foot G2", standing, atHeight(0), L"G2", 2, 9},
    };
    const double radius = 0.5;
    for (const Case& c : cases)
    {
        MitreModel model = MakeMitreModel(c.shape, c.edges);
        ASSERT_EQ(model.edges.size(), 1u) << c.what;
        const TopoDS_Shape shape = FilletedSolid(model.edges, radius, c.section, c.faces, c.what);
        if (shape.IsNull())
            continue;
        const MitreFigures figures = MeasureMitres(shape, 1e-4 * radius);
        EXPECT_EQ(figures.freeform, 1) << c.what;
        EXPECT_LT(figures.angle, 0.1) << c.what;
        if (c.level >= 2)
            EXPECT_LT(figures.curvature, 0.01 / radius) << c.what;
        if (c.level == 3)
            EXPECT_LT(figures.rate, 0.01 / (radius * radius)) << c.what;
        const auto [seamAngle, seams] = SeamAngle(shape);
        EXPECT_EQ(seams, 1) << c.what;
        EXPECT_LT(seamAngle, 0.1) << c.what;
    }
}

TEST_F(FilletMitreTest, ARoundWhoseClosedContactsRunOppositeWaysGivesEachSeamUseItsBorder)
{
    // A cylinder's top rim rounded by the kernel, one of the round's two closed contacts then made to run
    // the other way round (its curve reversed, its uses turned over): the blend's rails still run together,
    // each use of the seam gets the border where the contact before it in its loop ends, and the solid
    // closes at the seam without a crease, as with both contacts running one way.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(3, 5).Shape();
    BRepFilletAPI_MakeFillet fillet(cylinder);
    for (TopExp_Explorer e(cylinder, TopAbs_EDGE); e.More(); e.Next())
        if (const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            BRep_Tool::IsClosed(edge) && !BRep_Tool::Degenerated(edge) && BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Z() == 5)
            fillet.Add(0.5, edge);
    fillet.Build();
    ASSERT_TRUE(fillet.IsDone());
    const TopoDS_Face round = TopoDS::Face(fillet.NewFaces(1).First());
    // The round's contacts: its closed edges that are not its seam.
    std::vector<TopoDS_Edge> contacts;
    for (TopExp_Explorer e(round, TopAbs_EDGE); e.More(); e.Next())
        if (const TopoDS_Edge& edge = TopoDS::Edge(e.Current()); !BRep_Tool::IsClosed(edge, round) &&
            std::none_of(contacts.begin(), contacts.end(), [&](const TopoDS_Edge& c) { return c.IsSame(edge); }))
            contacts.push_back(edge);
    ASSERT_EQ(contacts.size(), 2u);
    for (int turned = 0; turned < 3; ++turned)
    {
        const std::string what = turned == 2 ? "both one way" : "contact " + std::to_string(turned) + " turned";
        const TopoDS_Shape shape = turned == 2 ? fillet.Shape() : WithClosedEdgeRunningBack(fillet.Shape(), contacts[turned]);
        ASSERT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << what;
        TopoDS_Shape roundNow;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
            if (BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType() == GeomAbs_Torus)
                roundNow = f.Current();
        for (const int continuity : {1, 2})
        {
            IwShapeMap map;
            const std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), shape, 0.001, &map));
            auto* face = dynamic_cast<IwFace*>(map.Find(roundNow));
            ASSERT_TRUE(face) << what;
            // The contacts' directions where the seam joins them.
            IwTArray<IwEdge*> edges;
            face->GetEdges(edges);
            std::vector<IwVector3d> directions;
            for (const IwEdge* edge : edges)
            {
                IwTArray<IwFace*> faces;
                edge->GetFaces(faces);
                IwPoint3d point;
                IwVector3d derivative;
                if (faces.GetSize() == 2 && faces[0] != faces[1] &&
                    edge->GetCurve()->Evaluate(edge->GetInterval().min, point, derivative) == IW_SUCCESS)
                    directions.push_back(derivative);
            }
            ASSERT_EQ(directions.size(), 2u) << what;
            EXPECT_EQ(directions[0].Dot(directions[1]) < 0, turned != 2) << what;
            ASSERT_TRUE(ReplaceRoundsByBlends(brep.get(), {face}, {}, continuity, 1.0, 0.001)) << what << " G" << continuity;
            const TopoDS_Shape result = ToOcctShape(*brep);
            ASSERT_FALSE(result.IsNull()) << what << " G" << continuity;
            EXPECT_TRUE(BRepCheck_Analyzer(result).IsValid()) << what << " G" << continuity;
            const MitreFigures figures = MeasureMitres(result, 1e-4 * 0.5);
            EXPECT_EQ(figures.freeform, 1) << what << " G" << continuity;
            EXPECT_LT(figures.angle, 0.1) << what << " G" << continuity;
            if (continuity == 2)
                EXPECT_LT(figures.curvature, 0.01 / 0.5) << what << " G" << continuity;
            const auto [seamAngle, seams] = SeamAngle(result);
            EXPECT_EQ(seams, 1) << what << " G" << continuity;
            EXPECT_LT(seamAngle, 0.1) << what << " G" << continuity;
        }
    }
}

TEST_F(FilletMitreTest, RoundsRunningOutOnASlantedFaceRunOnPastItAndAreCutByIt)
{
    // A slanted prism's side edge meets its top and bottom at a slant: the blend's end sections, square to
    // the edge, would leave those faces, so the blend runs on past them and ends where it crosses them.
    const TopoDS_Shape slanted =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(MakeMitrePolygon({{0, 0}, {6, 0}, {6, 4}, {0, 4}})).Face(),
                              gp_Vec(0, 3, 5))
            .Shape();
    const auto sideAtOrigin = [](const gp_Pnt& a, const gp_Pnt& b)
    { return (a.Distance(gp::Origin()) < 1e-9 || b.Distance(gp::Origin()) < 1e-9) && std::abs(a.Z() - b.Z()) > 1; };
    for (const auto& [section, level] : std::vector<std::pair<const wchar_t*, int>>{{L"G1", 1}, {L"G2", 2}, {L"G3", 3}})
    {
        MitreModel model = MakeMitreModel(slanted, sideAtOrigin);
        ASSERT_EQ(model.edges.size(), 1u);
        const double radius = 0.8;
        const TopoDS_Shape shape = FilletedSolid(model.edges, radius, section, 7, "G" + std::to_string(level));
        if (shape.IsNull())
            continue;
        const MitreFigures figures = MeasureMitres(shape, 1e-4 * radius);
        EXPECT_EQ(figures.freeform, 1) << level;
        EXPECT_LT(figures.angle, 0.1) << level;
        if (level >= 2)
            EXPECT_LT(figures.curvature, 0.01 / radius) << level;
        // The ends lie on the top and bottom planes (z = 5 and z = 0).
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        {
            if (!IsFreeform(f.Current()))
                continue;
            int ends = 0;
            for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            {
                const BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
                const double z0 = curve.Value(curve.FirstParameter()).Z(), z1 = curve.Value(curve.LastParameter()).Z();
                if (std::abs(z0 - z1) > 1e-6 || (std::abs(z0) > 1e-6 && std::abs(z0 - 5) > 1e-6))
                    continue;
                ++ends;
                for (const double at : {0.25, 0.5, 0.75})
                    EXPECT_NEAR(curve.Value(curve.FirstParameter() + at * (curve.LastParameter() - curve.FirstParameter())).Z(),
                                z0, 0.001)
                        << level;
            }
            EXPECT_EQ(ends, 2) << level;
        }
    }
}

TEST_F(FilletMitreTest, RoundsOfDifferentSizesMitreWhereTheLargerRunsOutOnAFace)
{
    // Two edges at a box corner rounded with radii 1 and 1.5: the larger round ends in the mitre and, beyond
    // it, runs out on the face of the smaller one. The corner between them moves onto the larger blend, the
    // edge where it runs out becomes the curve where its blend crosses that face, and the blends keep their
    // continuity with the faces they join. On an enlarged copy the B-rep's tolerance can grow past the edge
    // where the larger runs out (0.1 long with radii 1 and 1.1): the crossings are then cut within the
    // model's tolerance, as the fillet command's finisher asks.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    struct Case
    {
        int continuity;
        double larger, grown; // the larger radius; the B-rep's tolerance once grown (0: kept)
    };
    for (const auto& [continuity, larger, grown] : std::vector<Case>{{1, 1.5, 0}, {2, 1.5, 0}, {2, 1.1, 0.2}})
    {
        IwShapeMap map;
        const std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), box, 0.001, &map));
        IwFilletExecutive driver(*GetIwContext(), *brep, 0);
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(box, TopAbs_EDGE, edges);
        double radius = 1;
        for (int i = 1; i <= edges.Extent(); ++i)
        {
            const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
            if (!FlatAtOrigin(BRep_Tool::Pnt(TopExp::FirstVertex(edge)), BRep_Tool::Pnt(TopExp::LastVertex(edge))))
                continue;
            IwTArray<IwEdgeuse*> uses;
            static_cast<IwEdge*>(map.Find(edge))->GetEdgeuses(uses);
            driver.LoadFilletSolver(
                new IwConstantRadiusFS(*GetIwContext(), 0.001, 0.5, 0.03, radius, uses[0], std::nullopt));
            radius = larger;
        }
        ASSERT_EQ(driver.GetSolverCount(), 2u);
        ASSERT_EQ(driver.CreateFilletCorners(), IW_SUCCESS);
        driver.SetRoundFinisher(
            [continuity = continuity, grown = grown](IwBrep& run, const IwFilletRounds& made)
            {
                const double model = run.GetTolerance();
                if (grown > 0)
                    run.SetTolerance(grown, 0);
                return ReplaceRoundsByBlends(&run, made.rounds, made.corners, continuity, 1.0, model);
            },
            continuity >= 2);
        ASSERT_EQ(driver.DoFilleting(), IW_SUCCESS) << continuity << " " << larger;
        const TopoDS_Shape shape = ToOcctShape(*brep);
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << continuity << " " << larger;
        const MitreFigures figures = MeasureMitres(shape, 1e-4);
        EXPECT_EQ(figures.freeform, 2) << continuity << " " << larger;
        EXPECT_EQ(figures.mitres, 1) << continuity << " " << larger;
        EXPECT_LT(figures.mitreOff, 0.001) << continuity << " " << larger;
        EXPECT_LT(figures.angle, 0.1) << continuity << " " << larger;
        if (continuity == 2)
            EXPECT_LT(figures.curvature, 0.01) << continuity << " " << larger;
        // The edge where the larger blend runs out lies on it and on the face y = 0.
        int runOuts = 0;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        {
            if (!IsFreeform(f.Current()))
                continue;
            for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            {
                const BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
                gp_Pnt ends[2] = {curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter())};
                if (std::abs(ends[0].Y()) > 1e-9 || std::abs(ends[1].Y()) > 1e-9 || ends[0].Z() + ends[1].Z() < 1e-6)
                    continue;
                ++runOuts;
                for (const double at : {0.25, 0.5, 0.75})
                {
                    const gp_Pnt p = curve.Value(curve.FirstParameter() + at * (curve.LastParameter() - curve.FirstParameter()));
                    EXPECT_LT(std::abs(p.Y()), 0.001) << continuity << " " << larger;
                    EXPECT_LT(AtPointOf(TopoDS::Face(f.Current()), p, gp_Vec(1, 0, 0)).distance, 0.001) << continuity << " " << larger;
                }
            }
        }
        EXPECT_EQ(runOuts, 1) << continuity << " " << larger;
    }
}

TEST_F(FilletMitreTest, BlendsOfTheEdgesOfOneFaceOfEachSharedModelSolid)
{
    // The edges of the first face of each solid in G2 at a tenth of its shortest edge: what is made is valid,
    // its mitres lie on both blends and its blends meet their faces tangentially. Several faces' edges meet
    // beside sharp ones; others run in tangent chains of rounds, or all the way round a rim (Motor-c #8 and
    // #12, mal_vis, solid). One of Motor-c #17's corner patches has a cusp, where its sides leave a corner
    // 1.7 degrees apart and the faces across cross at 63. Ball's rounds run in chains whose sections at the
    // joints disagree (ABlendByAJointOfItsChainMeetsItsFacesThere).
    if (occt_solids::ModelFiles().empty())
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    std::set<std::string> blending = {"MODERN_Chair_1.brep #1", "MODERN_Chair_1.brep #4",
                                      "MODERN_Exhaust_1.brep #1", "Motor-c.brep #1",   "Motor-c.brep #2",
                                      "Motor-c.brep #4",    "Motor-c.brep #8",        "Motor-c.brep #9",
                                      "Motor-c.brep #11",   "Motor-c.brep #12",       "Motor-c.brep #13",
                                      "Motor-c.brep #16",   "Motor-c.brep #17",       "mal_vis.brep #1",
                                      "solid.brep #1",      "wedge_ok.brep #1",       "Ball.brep #1"};
    int made = 0, mitred = 0;
    for (const std::string& file : occt_solids::ModelFiles())
        for (const auto& [name, solid] : occt_solids::ModelSolids(file))
        {
            CRefPtr<BRep> brep = CreateBRep(FromOcctShape(*GetIwContext(), solid, 0.001), nullptr);
            if (!brep || brep->GetFaces().empty())
                continue;
            const CRefPtr<Face> face = brep->GetFaces().front();
            const std::optional<double> shortest = ShortestEdge(*face);
            if (!shortest)
                continue;
            const double radius = *shortest / 10;
            const GeometryFactoryBase::ObjectVector created = Calculate(Fillet({face.Get()}, radius, L"G2"));
            if (created.size() != 1)
                continue;
            ++made;
            blending.erase(name);
            const TopoDS_Shape shape = ToOcctShape(*static_cast<const BRep*>(created.front().Get())->GetIwBrep());
            EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << name;
            const MitreFigures figures = MeasureMitres(shape, 1e-4 * radius);
            EXPECT_LT(figures.mitreOff, 0.001) << name;
            EXPECT_LT(figures.angle, 0.1) << name;
            EXPECT_LT(SeamAngle(shape).first, 0.1) << name;
            EXPECT_LT(FoldAngle(shape), 45) << name;
            // Where rounds meet at chain joints whose sections disagree, each blend swept on past a joint over
            // its neighbour's rails as the neighbour lengthened them meets it there (Ball's within 0.004
            // degrees, 0.32 with both sides of the neighbour taken at one fraction, 1 when each stopped at
            // the joint; 0.012 with the step refined there).
            EXPECT_LT(figures.joint, 0.1) << name;
            mitred += figures.mitres > 0;
            std::cout << name << ": radius " << radius << ", " << figures.mitres << " mitres within " << figures.mitreOff
                      << " of both blends, normals within " << figures.angle << " degrees, curvatures within "
                      << figures.curvature * radius << " / r, across seams within " << SeamAngle(shape).first
                      << " degrees, joints within " << figures.joint << " degrees, neighbouring normals within "
                      << FoldAngle(shape) << " degrees" << std::endl;
        }
    std::cout << made << " solids blended, " << mitred << " of them mitred" << std::endl;
    EXPECT_GT(mitred, 0);
    for (const std::string& name : blending)
        ADD_FAILURE() << name << " made no blend";
}

TEST_F(FilletMitreTest, ABlendByAJointOfItsChainMeetsItsFacesThere)
{
    // Ball's first face at the shared-model row's radius: its rounds run in tangent chains whose sections at a
    // joint disagree, and each blend, swept on past the joint over its neighbour's sections, rang from span
    // to span by it at the step both rounds share there: about each span's middle it met its face, an eighth
    // of a span from the joint it missed by 0.49 degrees (G2). Refined eightfold there the ringing fits the
    // allowance, but a short step next to the even ones left the blend's border 0.002 off its contact, and
    // the contacts where the rounds run out on x = 0 and y = 0 then failed to lie on their blends. Sampled
    // along each contact at 1/512 of its length and at 1/8192 by its ends (an eighth of a shared step is
    // about 1/1500 of a rail), the blends meet their faces within 0.1 degrees and, in G2, their curvatures
    // within 1 % of the blend's.
    if (occt_solids::ModelFiles().empty())
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    std::vector<double> samples;
    for (int i = 1; i < 512; ++i)
        samples.push_back(i / 512.0);
    for (int i = 1; i < 64; ++i)
        samples.insert(samples.end(), {i / 8192.0, 1 - i / 8192.0});
    for (const wchar_t* section : {L"G1", L"G2"})
    {
        const CRefPtr<BRep> brep = SharedSolid("Ball.brep", "Ball.brep #1");
        ASSERT_TRUE(brep) << "Ball.brep #1 not found or not converted";
        Face* face = brep->GetFaces().front().Get();
        const std::optional<double> shortest = ShortestEdge(*face);
        ASSERT_TRUE(shortest);
        const double radius = *shortest / 10;
        const GeometryFactoryBase::ObjectVector created = Calculate(Fillet({face}, radius, section));
        ASSERT_EQ(created.size(), 1u) << section;
        const TopoDS_Shape shape = ToOcctShape(*static_cast<const BRep*>(created.front().Get())->GetIwBrep());
        ASSERT_FALSE(shape.IsNull()) << section;
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << section;
        const MitreFigures figures = MeasureMitres(shape, 1e-4 * radius, samples);
        EXPECT_GT(figures.freeform, 0) << section;
        EXPECT_LT(figures.angle, 0.1) << section;
        EXPECT_LT(figures.joint, 0.1) << section;
        if (section == std::wstring(L"G2"))
            EXPECT_LT(figures.curvature * radius, 0.01) << section;
        std::cout << "Ball.brep #1 in " << (section == std::wstring(L"G2") ? "G2" : "G1") << ": normals within "
                  << figures.angle << " degrees, curvatures within " << figures.curvature * radius
                  << " / r, joints within " << figures.joint << " degrees" << std::endl;
    }
}

TEST_F(FilletMitreTest, CornerPiecesWhereTheFacesAcrossCrossAtASharpCornerDoNotFold)
{
    // Motor-c #17's first face, its two edges through (18.47, -5.44, 6.5) rounded in G2: the corner patch
    // between their blends has a corner where its sides meet at 8.6 degrees and the blends across them at 63,
    // and there the neighbouring side lies on the far side of the blend's tangent plane. Leaving the side
    // toward that neighbour, the pieces folded along the whole side (a face's neighbouring normals 180
    // degrees apart) and the fillet failed; square to it, the paths leaving both sides ran into each other
    // inside the narrow piece. Within the stretch by that corner where the pieces are not held to the blends
    // their normal turns through the blends' 63 degrees (neighbours on a 65 x 65 grid up to 79 degrees apart,
    // 43 once such steps are sampled finer) and its curvature is not the blends'; a fold would stay nearly
    // about at any step.
    if (occt_solids::ModelFiles().empty())
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    const CRefPtr<BRep> brep = MotorC17();
    ASSERT_TRUE(brep) << "Motor-c.brep #17 not found or not converted";
    std::vector<GeomObjectBase*> edges;
    for (const CRefPtr<Curve>& curve : brep->GetFaces().front()->GetEdgeCurves())
    {
        const IwEdge* edge = curve->GetKernelEdge();
        for (const IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
            if (vertex && vertex->GetPoint().DistanceBetween({18.4658, -5.43854, 6.5}) < 1e-3)
                edges.push_back(curve.Get());
    }
    ASSERT_EQ(edges.size(), 2u);
    const double radius = 0.005;
    const GeometryFactoryBase::ObjectVector created = Calculate(Fillet(edges, radius, L"G2"));
    ASSERT_EQ(created.size(), 1u);
    const TopoDS_Shape shape = ToOcctShape(*static_cast<const BRep*>(created.front().Get())->GetIwBrep());
    EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
    EXPECT_LT(MeasureMitres(shape, 1e-4 * radius).angle, 0.1);
    EXPECT_LT(FoldAngle(shape), 45);
}

TEST_F(FilletMitreTest, AG3FilletWhoseCuspCannotCarryTheRateAcrossMakesNothing)
{
    // Motor-c #17's first face at the shared-model row's radius, made in G2 there. Its cusp lies 5,000 half
    // sides from the origin: the G3 rate across the cusp's piece at unit speed divides the third differences
    // of its poles across by the gap cubed, and the poles, in the model's coordinates, are rounded relative
    // to that distance, which outweighs the allowance over the first tenth of a side (the same net taken
    // about the cusp meets it everywhere); the crossing corners' pieces miss the rate too. So G3 fails; a
    // piece checked in G2 only, or its rate waived by the cusp, would give a G3 request a G2 corner.
    if (occt_solids::ModelFiles().empty())
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    const CRefPtr<BRep> brep = MotorC17();
    ASSERT_TRUE(brep) << "Motor-c.brep #17 not found or not converted";
    Face* face = brep->GetFaces().front().Get();
    const std::optional<double> shortest = ShortestEdge(*face);
    ASSERT_TRUE(shortest);
    EXPECT_EQ(Calculate(Fillet({face}, *shortest / 10, L"G2")).size(), 1u);
    EXPECT_TRUE(Calculate(Fillet({face}, *shortest / 10, L"G3")).empty());
}

TEST_F(FilletMitreTest, CornerPatchesWithASharpCornerFromTwoToNineDegrees)
{
    // A frustum of radius 10 at its top, 5 high, its wall leaning out going down, cut by the plane x = d: the
    // top's chord and arc and the two edges where the plane cuts the wall, rounded at r = 0.1. Each of the two
    // corner patches has its sharp corner on the top, where the chord's contact (the line x = d - r) meets the
    // arc's (radius 10 less r cot of half the top's angle to the wall), at the angle `degrees` between the
    // blends' end sections there: d = r + (10 - r cot) cos(degrees); below 2 degrees (3 at the steeper lean)
    // that plane would miss the top. Below 5 degrees the patch has a cusp and its piece there is cut off; from
    // 5 on the star's pieces fill it. In G2 both are made (at 6 degrees and the lean of 0.03 only on the
    // pieces' finer basis: on the first, a star's piece, whose directions run 9 degrees apart along its side,
    // missed the curvature across by a quarter of the allowance next to the side's middle). In G3 nothing is made (the cusp's
    // piece and the star's pieces by so sharp a corner miss the curvature's rate), and nothing must be rather
    // than a corner of lower continuity; nor in G1 (the plate fill fails by such corners, and a piece smooth
    // at the corner where a blend crosses the face across the neighbouring side has there that face's tangent
    // plane, 0.15 to 0.17 degrees from the blend's). Whatever is made is valid, meets its faces and its
    // neighbours within 0.1 degree and does not fold.
    const double radius = 0.1, top = 10, height = 5;
    for (const double lean : {0.1, 0.03})
    {
        const double inset = top - radius / std::tan((M_PI / 2 + std::atan(lean)) / 2);
        for (int degrees = lean == 0.1 ? 3 : 2; degrees <= 9; ++degrees)
            for (const int continuity : {1, 2, 3})
            {
                SCOPED_TRACE(testing::Message() << "lean " << lean << ", " << degrees << " degrees, G" << continuity);
                const double d = radius + inset * std::cos(degrees * M_PI / 180);
                const TopoDS_Shape frustum = BRepPrimAPI_MakeCone(top + lean * height, top, height).Shape();
                const TopoDS_Shape cut =
                    BRepAlgoAPI_Cut(frustum, BRepPrimAPI_MakeBox(gp_Pnt(d, -50, -1), 100, 100, 100).Shape()).Shape();
                const MitreModel model =
                    MakeMitreModel(cut, [&](const gp_Pnt& a, const gp_Pnt& b)
                                   { return std::abs(a.Z() - height) < 1e-7 || std::abs(b.Z() - height) < 1e-7; });
                ASSERT_EQ(model.edges.size(), 4u);
                const wchar_t* sections[] = {L"G1", L"G2", L"G3"};
                const GeometryFactoryBase::ObjectVector created =
                    Calculate(Fillet(model.edges, radius, sections[continuity - 1]));
                const bool made = continuity == 2;
                ASSERT_EQ(created.size(), made ? 1u : 0u);
                if (created.empty())
                    continue;
                const TopoDS_Shape shape = ToOcctShape(*static_cast<const BRep*>(created.front().Get())->GetIwBrep());
                EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
                const MitreFigures figures = MeasureMitres(shape, 1e-4 * radius);
                EXPECT_LT(figures.angle, 0.1);
                EXPECT_LT(figures.joint, 0.1);
                EXPECT_LT(FoldAngle(shape), 45);
            }
    }
}

TEST_F(FilletMitreTest, ABlendRoundAFrustumsRimMeetsItsFacesBetweenItsSections)
{
    // The top rim of a frustum of radius 10, 5 high, its wall leaning out going down, rounded all the way
    // round at r = 0.1. Through 24 sections the G1 blend's border strays off the contact between them, and at
    // the lean of 0.03 its normal at the contact's points lay 0.1017 degrees from the top's while the blend
    // was reported made; swept again through more sections where it misses, it meets both faces within the
    // allowance, as it does at the steeper lean and in G2 through 24.
    const double radius = 0.1, top = 10, height = 5;
    for (const auto& [lean, continuity] : {std::pair{0.03, 1}, {0.1, 1}, {0.03, 2}})
    {
        SCOPED_TRACE(testing::Message() << "lean " << lean << ", G" << continuity);
        const TopoDS_Shape frustum = BRepPrimAPI_MakeCone(top + lean * height, top, height).Shape();
        const MitreModel model = MakeMitreModel(frustum, [&](const gp_Pnt& a, const gp_Pnt& b)
                                                { return std::abs(a.Z() - height) < 1e-7 && std::abs(b.Z() - height) < 1e-7; });
        ASSERT_EQ(model.edges.size(), 1u);
        const wchar_t* sections[] = {L"G1", L"G2"};
        const GeometryFactoryBase::ObjectVector created = Calculate(Fillet(model.edges, radius, sections[continuity - 1]));
        ASSERT_EQ(created.size(), 1u);
        const TopoDS_Shape shape = ToOcctShape(*static_cast<const BRep*>(created.front().Get())->GetIwBrep());
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
        EXPECT_LT(MeasureMitres(shape, 1e-4 * radius).angle, 0.1);
        EXPECT_LT(SeamAngle(shape).first, 0.1);
    }
}

TEST_F(FilletMitreTest, CornersFilledOnFourThreadsAreBitForBitThoseOfOne)
{
    // Two neighbouring corners of a box, each with its three edges rounded: their patches are filled apart
    // on the kernel's threads, plates in G1 and pieces in G2 and G3, and the solid is bit for bit the one a
    // single thread makes.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    for (const int continuity : {1, 2, 3})
    {
        std::string made[2];
        for (const int threads : {1, 4})
        {
            SCOPED_TRACE(testing::Message() << "G" << continuity << " on " << threads << " threads");
            const std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), box, 0.001));
            IwFilletExecutive driver(*GetIwContext(), *brep, 0);
            IwTArray<IwEdge*> edges;
            brep->GetEdges(edges);
            for (IwEdge* edge : edges)
            {
                const auto atCorner = [](const IwVertex* v)
                { return v->GetPoint().y == 0 && v->GetPoint().z == 0; };
                if (!atCorner(edge->GetStartVertex()) && !atCorner(edge->GetEndVertex()))
                    continue;
                IwTArray<IwEdgeuse*> uses;
                edge->GetEdgeuses(uses);
                driver.LoadFilletSolver(
                    new IwConstantRadiusFS(*GetIwContext(), 0.001, 0.5, 0.03, 1, uses[0], std::nullopt));
            }
            ASSERT_EQ(driver.CreateFilletCorners(), IW_SUCCESS);
            ASSERT_EQ(driver.GetCorners().size(), 2u);
            driver.SetRoundFinisher([continuity](IwBrep& run, const IwFilletRounds& rounds)
                                    { return ReplaceRoundsByBlends(&run, rounds.rounds, rounds.corners, continuity, 1.0,
                                                                   run.GetTolerance()); },
                                    continuity >= 2);
            IwSetThreadParallelism(threads);
            const IwStatus status = driver.DoFilleting();
            IwSetThreadParallelism(1);
            ASSERT_EQ(status, IW_SUCCESS);
            const TopoDS_Shape shape = ToOcctShape(*brep);
            EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
            std::ostringstream written;
            BinTools::Write(shape, written);
            made[threads == 4] = written.str();
        }
        EXPECT_FALSE(made[0].empty());
        EXPECT_TRUE(made[0] == made[1]) << "G" << continuity;
    }
}

TEST_F(FilletMitreTest, EachBlendsEndSectionsLieOnItAlongItsBorderLines)
{
    // A box's rounds in G2 with their corners in pieces: every half of a blend's end section, against its
    // corner piece, gets the blend's border line at its first or last section as its curve on the blend,
    // running the way the half does (one end at the section's middle lies there either way round), where
    // a projection would take most of the blend's time.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    const std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), box, 0.001));
    IwFilletExecutive driver(*GetIwContext(), *brep, 0);
    RoundEveryEdge(driver, *brep);
    ASSERT_EQ(driver.CreateFilletCorners(), IW_SUCCESS);
    int halves = 0;
    driver.SetRoundFinisher(
        [&halves](IwBrep& run, const IwFilletRounds& made)
        {
            if (!ReplaceRoundsByBlends(&run, made.rounds, made.corners, 2, 1.0, run.GetTolerance()))
                return false;
            const std::set<const IwFace*> pieces(made.corners.begin(), made.corners.end());
            for (IwFace* round : made.rounds)
            {
                const IwExtent2d domain = round->GetSurface()->GetNaturalUVDomain();
                IwTArray<IwEdge*> sides;
                round->GetEdges(sides);
                for (IwEdge* side : sides)
                {
                    IwTArray<IwEdgeuse*> uses;
                    side->GetEdgeuses(uses);
                    const IwEdgeuse* onRound = nullptr;
                    bool againstPiece = false;
                    for (const IwEdgeuse* use : uses)
                    {
                        const IwFaceuse* faceuse = use->GetLoopuse()->GetFaceuse();
                        againstPiece |= pieces.count(faceuse->GetFace()) > 0;
                        if (faceuse->GetFace() == round && faceuse->GetOrientation() == IW_OT_SAME)
                            onRound = use;
                    }
                    if (!againstPiece)
                        continue;
                    ++halves;
                    const IwCurve* trim = onRound ? onRound->GetParameterSpaceCurve() : nullptr;
                    EXPECT_TRUE(trim);
                    if (!trim)
                        continue;
                    const IwExtent1d interval = side->GetInterval();
                    IwPoint3d uv[3], point, on;
                    for (int i = 0; i < 3; ++i)
                        trim->EvaluatePoint(interval.min + i * interval.GetLength() / 2, uv[i]);
                    EXPECT_TRUE(uv[0].y == domain.v.min || uv[0].y == domain.v.max);
                    EXPECT_EQ(uv[1].y, uv[0].y);
                    EXPECT_EQ(uv[2].y, uv[0].y);
                    EXPECT_NEAR(uv[1].x, (uv[0].x + uv[2].x) / 2, 1e-12);
                    // The line's ends traced on the blend lie at the edge's.
                    for (const int i : {0, 2})
                    {
                        side->GetCurve()->EvaluatePoint(interval.min + i * interval.GetLength() / 2, point);
                        round->GetSurface()->EvaluatePoint({uv[i].x, uv[i].y}, on);
                        EXPECT_LE(point.DistanceBetween(on), side->GetTolerance());
                    }
                }
            }
            return true;
        },
        true);
    ASSERT_EQ(driver.DoFilleting(), IW_SUCCESS);
    EXPECT_EQ(halves, 48);
}

TEST_F(FilletMitreTest, CornerPatchSidesMayEndWithinTheirEdgesToleranceOfTheirVertices)
{
    // Curves cut on an enlarged copy end some rounding steps off their vertices, within their edges'
    // tolerance: a box's rounded corners in G1 with every corner patch's vertices moved 6e-7 off, the
    // vertices and their edges allowing 1e-5, still fill and give a valid solid.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    const std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), box, 0.001));
    IwFilletExecutive driver(*GetIwContext(), *brep, 0);
    RoundEveryEdge(driver, *brep);
    ASSERT_EQ(driver.CreateFilletCorners(), IW_SUCCESS);
    driver.SetRoundFinisher(
        [](IwBrep& run, const IwFilletRounds& made)
        {
            for (IwFace* corner : made.corners)
            {
                IwTArray<IwEdge*> sides;
                corner->GetEdges(sides);
                for (IwEdge* side : sides)
                {
                    side->SetTolerance(1e-5, 0);
                    for (IwVertex* vertex : {side->GetStartVertex(), side->GetEndVertex()})
                        if (vertex->GetTolerance() < 1e-5)
                        {
                            vertex->SetTolerance(1e-5, 0);
                            vertex->SetPoint(vertex->GetPoint() + IwVector3d(4e-7, -4e-7, 2e-7));
                        }
                }
            }
            return ReplaceRoundsByBlends(&run, made.rounds, made.corners, 1, 1.0, run.GetTolerance());
        });
    ASSERT_EQ(driver.DoFilleting(), IW_SUCCESS);
    const TopoDS_Shape shape = ToOcctShape(*brep);
    EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
    EXPECT_LT(MeasureMitres(shape, 1e-4).angle, 0.1);
}
