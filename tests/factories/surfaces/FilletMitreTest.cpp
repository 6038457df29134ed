// Blend fillets whose rounds meet at an angle, beside an edge left sharp: the blends cut through each other
// along a mitre edge, which lies on both, while each blend keeps its continuity with the faces it joins.

#include "FilletFixture.h"

#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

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

bool IsPlane(const TopoDS_Shape& face)
{
    return BRepAdaptor_Surface(TopoDS::Face(face)).GetType() == GeomAbs_Plane;
}

// The surface's parameters nearest the point, its distance and the point's normal curvature along a
// tangent direction (second fundamental form over the first), signed by the surface's normal.
struct OnFace
{
    double distance = 1e300;
    gp_Dir normal;
    double curvature = 0;
};

OnFace AtPointOf(const TopoDS_Face& face, const gp_Pnt& point, const gp_Vec& direction)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    GeomAPI_ProjectPointOnSurf on(point, surface);
    if (on.NbPoints() == 0)
        return {};
    double u = 0, v = 0;
    on.LowerDistanceParameters(u, v);
    gp_Pnt p;
    gp_Vec du, dv, duu, dvv, duv;
    surface->D2(u, v, p, du, dv, duu, dvv, duv);
    const gp_Dir normal(du.Crossed(dv));
    const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv), ru = du.Dot(direction), rv = dv.Dot(direction);
    const double x = (c * ru - b * rv) / (a * c - b * b), y = (a * rv - b * ru) / (a * c - b * b);
    const gp_Vec tangent = x * du + y * dv;
    const double second = (x * x * duu + 2 * x * y * duv + y * y * dvv).Dot(gp_Vec(normal));
    return {on.LowerDistance(), normal, second / tangent.SquareMagnitude()};
}

// What the blend fillet made: how many blends and mitres, the mitres' worst distance from the two blends,
// and along the blends' edges with the planes the worst angle between the normals (degrees) and the worst
// curvature across them (the planes have none).
struct MitreFigures
{
    int blends = 0, mitres = 0;
    double mitreOff = 0, angle = 0, curvature = 0;
};

MitreFigures MeasureMitres(const TopoDS_Shape& shape)
{
    MitreFigures figures;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        figures.blends += IsPlane(f.Current()) ? 0 : 1;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i)
    {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        const TopTools_ListOfShape& faces = edgeFaces(i);
        const int planes = IsPlane(faces.First()) + IsPlane(faces.Last());
        if (BRep_Tool::Degenerated(edge) || faces.Extent() != 2 || planes == 2)
            continue;
        const TopoDS_Face& a = TopoDS::Face(faces.First());
        const TopoDS_Face& b = TopoDS::Face(faces.Last());
        const BRepAdaptor_Curve curve(edge);
        bool mitre = false;
        for (const double f : {0.0, 0.15, 0.3, 0.5, 0.7, 0.85, 1.0})
        {
            gp_Pnt p;
            gp_Vec tangent;
            curve.D1(curve.FirstParameter() + f * (curve.LastParameter() - curve.FirstParameter()), p, tangent);
            const OnFace onA = AtPointOf(a, p, tangent), onB = AtPointOf(b, p, tangent);
            if (planes == 0)
            {
                // Blend to blend, at an angle away from the ends (where both touch a face they share).
                mitre = mitre || std::abs(onA.normal.Dot(onB.normal)) < std::cos(M_PI / 180);
                figures.mitreOff = std::max({figures.mitreOff, onA.distance, onB.distance});
                continue;
            }
            // A contact of a blend and its face, not an end where a blend runs out on a face.
            const double angle = std::acos(std::min(1.0, std::abs(onA.normal.Dot(onB.normal)))) * 180 / M_PI;
            if (f == 0 || f == 1 || angle > 10)
                continue;
            figures.angle = std::max(figures.angle, angle);
            const TopoDS_Face& blend = IsPlane(a) ? b : a;
            const gp_Vec across = gp_Vec(onA.normal).Crossed(tangent).Normalized();
            figures.curvature = std::max(figures.curvature, std::abs(AtPointOf(blend, p, across).curvature));
        }
        figures.mitres += mitre ? 1 : 0;
    }
    return figures;
}

class FilletMitreTest : public FilletTestBase
{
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
} // namespace

TEST_F(FilletMitreTest, RoundsMeetingBesideASharpEdgeAreMitredBlends)
{
    // Each blend runs on past the corner until it cuts through its neighbour: the mitre between them lies
    // on both, the blends still meet their faces with their continuity, and the solid is valid.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    BRepBuilderAPI_MakePolygon triangle(gp_Pnt(0, 0, 0), gp_Pnt(8, 0, 0), gp_Pnt(2, 6, 0), Standard_True);
    const TopoDS_Shape prism =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(triangle.Wire()).Face(), gp_Vec(0, 0, 5)).Shape();
    const auto onPrismTop = [](const gp_Pnt& a, const gp_Pnt& b) { return a.Z() == 5 && b.Z() == 5; };
    BRepBuilderAPI_MakePolygon l(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 4, 0), gp_Pnt(4, 4, 0));
    l.Add(gp_Pnt(4, 9, 0));
    l.Add(gp_Pnt(0, 9, 0));
    l.Close();
    const TopoDS_Shape lBlock = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(l.Wire()).Face(), gp_Vec(0, 0, 5)).Shape();
    struct Case
    {
        std::string what;
        TopoDS_Shape shape;
        MitreEdgeFilter edges;
        double radius;
        const wchar_t* section;
        int level, faces, mitres;
    };
    const std::vector<Case> cases = {
        {"box top G1", box, OnTop, 1, L"G1", 1, 10, 4},
        {"box top G2", box, OnTop, 1, L"G2", 2, 10, 4},
        {"box top G3", box, OnTop, 1, L"G3", 3, 10, 4},
        {"two edges at a corner", box, FlatAtOrigin, 1.5, L"G2", 2, 8, 1},
        {"triangle prism top", prism, onPrismTop, 0.7, L"G2", 2, 8, 3},
        {"L block top G1", lBlock, onPrismTop, 0.7, L"G1", 1, 14, 6},
        {"L block top G2", lBlock, onPrismTop, 0.7, L"G2", 2, 14, 6},
    };
    for (const Case& c : cases)
    {
        MitreModel model = MakeMitreModel(c.shape, c.edges);
        const GeometryFactoryBase::ObjectVector created = Calculate(Fillet(model.edges, c.radius, c.section));
        ASSERT_EQ(created.size(), 1u) << c.what;
        const auto* result = dynamic_cast<const BRep*>(created.front().Get());
        ASSERT_TRUE(result) << c.what;
        const TopoDS_Shape shape = ToOcctShape(*result->GetIwBrep());
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << c.what;
        EXPECT_TRUE(TopExp_Explorer(shape, TopAbs_SOLID).More()) << c.what;
        EXPECT_EQ(result->GetFaces().size(), static_cast<size_t>(c.faces)) << c.what;
        const MitreFigures figures = MeasureMitres(shape);
        EXPECT_EQ(figures.mitres, c.mitres) << c.what;
        EXPECT_EQ(figures.blends, static_cast<int>(model.edges.size())) << c.what;
        EXPECT_LT(figures.mitreOff, 0.001) << c.what;
        EXPECT_LT(figures.angle, 0.1) << c.what;
        if (c.level >= 2)
            EXPECT_LT(figures.curvature, 0.01 / c.radius) << c.what;
    }
}
