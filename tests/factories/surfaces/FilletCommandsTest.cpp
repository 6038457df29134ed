// "fillet" and "chamfer" on B-rep edges, checked against OCCT's own fillet and chamfer of the same edges and
// sizes: every result valid, volume and area within 1e-6 relative; then the commands run from their scripts
// with undo and redo, and on the shared models.

#include "FilletFixture.h"
#include "OcctSolids.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/UndoManager.h"
#include "factories/surfaces/CubicBlendFilletLaw.h"
#include "factories/surfaces/FilletFactory.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "script/List.h"
#include "script/PointOM.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shell.hxx>
#include <BRep_Builder.hxx>
#include <BRepLProp_SLProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>
#include <Standard_Failure.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>

namespace
{
// A solid's checks and sizes; the centre of mass tells apart results of equal size, such as a chamfer whose
// two distances went to the other faces.
struct Measures
{
    bool valid = false;
    double volume = 0, area = 0;
    gp_Pnt centre;
};

Measures Measure(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return {};
    GProp_GProps volume, area;
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    return {BRepCheck_Analyzer(shape).IsValid() == Standard_True, std::abs(volume.Mass()), area.Mass(),
            volume.CentreOfMass()};
}

void ExpectSame(const Measures& actual, const Measures& expected, const std::string& what)
{
    EXPECT_TRUE(actual.valid) << what;
    EXPECT_NEAR(actual.volume, expected.volume, 1e-6 * expected.volume) << what;
    EXPECT_NEAR(actual.area, expected.area, 1e-6 * expected.area) << what;
    EXPECT_LT(actual.centre.Distance(expected.centre), 1e-6 * std::cbrt(expected.volume)) << what;
}

using EdgeFilter = std::function<bool(const TopoDS_Edge&)>;

std::vector<TopoDS_Edge> Edges(const TopoDS_Shape& shape, const EdgeFilter& keep)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_EDGE, all);
    std::vector<TopoDS_Edge> edges;
    for (int i = 1; i <= all.Extent(); ++i)
        if (!BRep_Tool::Degenerated(TopoDS::Edge(all(i))) && keep(TopoDS::Edge(all(i))))
            edges.push_back(TopoDS::Edge(all(i)));
    return edges;
}

bool VerticalAtOrigin(const TopoDS_Edge& edge)
{
    const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
    return a.X() == 0 && a.Y() == 0 && b.X() == 0 && b.Y() == 0;
}

// The edges of a box's corner at the origin.
bool AtOriginCorner(const TopoDS_Edge& edge)
{
    return BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Distance(gp::Origin()) < 1e-9 ||
           BRep_Tool::Pnt(TopExp::LastVertex(edge)).Distance(gp::Origin()) < 1e-9;
}

// A document B-rep of the shape, with the edge curves of the chosen OCCT edges.
struct Model
{
    CRefPtr<BRep> brep;
    std::vector<Curve*> edges;
};

Model MakeModel(const TopoDS_Shape& shape, const std::vector<TopoDS_Edge>& edges = {})
{
    IwShapeMap map;
    Model model{CreateBRep(FromOcctShape(*GetIwContext(), shape, 0.001, &map), nullptr), {}};
    for (const TopoDS_Edge& edge : edges)
        for (const CRefPtr<Curve>& curve : model.brep->GetEdgeCurves())
            if (curve->GetKernelEdge() == map.Find(edge))
                model.edges.push_back(curve.Get());
    EXPECT_EQ(model.edges.size(), edges.size());
    return model;
}

TopoDS_Shape Box(double x = 10, double y = 8, double z = 6)
{
    return BRepPrimAPI_MakeBox(x, y, z).Shape();
}

TopoDS_Shape ShapeOf(const GeometryFactoryBase::ObjectVector& created)
{
    if (created.size() != 1 || !dynamic_cast<const BRep*>(created.front().Get()))
        return {};
    return ToOcctShape(*static_cast<const BRep*>(created.front().Get())->GetIwBrep());
}

TopoDS_Shape Peer(const TopoDS_Shape& shape, const std::vector<TopoDS_Edge>& edges, double radius)
{
    try
    {
        BRepFilletAPI_MakeFillet fillet(shape);
        for (const TopoDS_Edge& edge : edges)
            fillet.Add(radius, edge);
        fillet.Build();
        return fillet.IsDone() ? fillet.Shape() : TopoDS_Shape();
    }
    catch (const Standard_Failure&)
    {
        return {};
    }
}

// A blend surface across its sections (u) leaves and enters planes through the origin square to the
// given axes: each end on one of them, with that plane's normal within 0.1°, flat across for G2 and G3, and
// for G3 its curvature across not starting to change.
void ExpectBlendMeetsPlanes(const IwSurface& surface, int level, const std::vector<int>& axes)
{
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    IwPoint3d point;
    IwVector3d d[5];
    for (double fv : {0.0, 0.5, 1.0})
        for (const double u : {domain.u.min, domain.u.max})
        {
            surface.EvaluateDerivatives({u, domain.v.min + fv * domain.v.GetLength()}, point, d);
            const Point3 du{d[0].x, d[0].y, d[0].z}, dv{d[1].x, d[1].y, d[1].z};
            const Point3 normal = du.Cross(dv).Normalized();
            const double p[3] = {point.x, point.y, point.z}, n[3] = {normal.x, normal.y, normal.z};
            const auto on = std::find_if(axes.begin(), axes.end(), [&](int axis) { return std::abs(p[axis]) < 1e-9; });
            ASSERT_NE(on, axes.end()) << level;
            EXPECT_GT(std::abs(n[*on]), std::cos(0.1 * M_PI / 180)) << level;
            if (level >= 2)
                EXPECT_NEAR(Point3(d[2].x, d[2].y, d[2].z).Dot(normal) / du.Dot(du), 0, 1e-6) << level;
            if (level == 3)
            {
                // Flat faces: the curvature across does not start to change either (second-order one-sided
                // differences of the second derivative).
                const double h = 1e-4 * domain.u.GetLength() * (u == domain.u.min ? 1 : -1);
                const auto across = [&](double step)
                {
                    IwPoint3d next;
                    IwVector3d e[5];
                    surface.EvaluateDerivatives({u + step, domain.v.min + fv * domain.v.GetLength()}, next, e);
                    return Point3(e[2].x, e[2].y, e[2].z).Dot(normal);
                };
                const double third = (-3 * across(0) + 4 * across(h) - across(2 * h)) / (2 * h);
                EXPECT_NEAR(third / std::pow(du.Length(), 3), 0, 1e-4) << level;
            }
        }
}

// Calls `visit` with each edge where two freeform faces meet, and the two faces.
void ForEachEdgeWhereFreeformFacesMeet(
    const TopoDS_Shape& shape,
    const std::function<void(const TopoDS_Edge&, const TopTools_ListOfShape&)>& visit)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i)
    {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        const TopTools_ListOfShape& faces = edgeFaces(i);
        if (BRep_Tool::Degenerated(edge) || faces.Extent() != 2 ||
            std::any_of(faces.begin(), faces.end(),
                        [](const TopoDS_Shape& f)
                        { return BRepAdaptor_Surface(TopoDS::Face(f)).GetType() == GeomAbs_Plane; }))
            continue;
        visit(edge, faces);
    }
}

// Where two freeform faces meet (a blend and a corner patch), at points along the edge: the normals within
// 0.1°. Returns the number of such edges.
int ExpectTangentWhereFreeformFacesMeet(const TopoDS_Shape& shape)
{
    int edges = 0;
    ForEachEdgeWhereFreeformFacesMeet(
        shape,
        [&](const TopoDS_Edge& edge, const TopTools_ListOfShape& faces)
        {
            ++edges;
            const BRepAdaptor_Curve curve(edge);
            for (const double f : {0.2, 0.35, 0.5, 0.65, 0.8})
            {
                const double t =
                    curve.FirstParameter() + f * (curve.LastParameter() - curve.FirstParameter());
                // Each face's normal where the edge's point lies on its surface.
                const gp_Pnt point = curve.Value(t);
                std::vector<gp_Dir> normals;
                for (const TopoDS_Shape& face : faces)
                {
                    GeomAPI_ProjectPointOnSurf on(point, BRep_Tool::Surface(TopoDS::Face(face)));
                    double u = 0, v = 0;
                    if (on.NbPoints() == 0)
                        continue;
                    on.LowerDistanceParameters(u, v);
                    BRepLProp_SLProps props(BRepAdaptor_Surface(TopoDS::Face(face), false), u, v, 1, 1e-9);
                    if (props.IsNormalDefined())
                        normals.push_back(props.Normal());
                }
                EXPECT_EQ(normals.size(), 2u);
                if (normals.size() == 2)
                {
                    EXPECT_GT(std::abs(normals[0].Dot(normals[1])), std::cos(0.1 * M_PI / 180))
                        << std::acos(std::min(1.0, std::abs(normals[0].Dot(normals[1])))) * 180 / M_PI
                        << "° at " << f;
                }
            }
        });
    return edges;
}

// The largest angle between the normals of two freeform faces (a blend and a corner patch) along the edges
// where they meet, each face's normal taken at the edge's curve on it: at `samples` points along each
// edge, spaced far closer than the points a fill is constrained at, so that the fill's waves between
// those count too.
double WorstNormalAngleWhereFreeformFacesMeet(const TopoDS_Shape& shape, int samples)
{
    double worst = 0;
    ForEachEdgeWhereFreeformFacesMeet(
        shape,
        [&](const TopoDS_Edge& edge, const TopTools_ListOfShape& faces)
        {
            const BRepAdaptor_Curve curve(edge);
            std::vector<BRepAdaptor_Curve2d> onFaces;
            std::vector<BRepAdaptor_Surface> surfaces;
            for (const TopoDS_Shape& face : faces)
            {
                onFaces.emplace_back(edge, TopoDS::Face(face));
                surfaces.emplace_back(TopoDS::Face(face), false);
            }
            for (int k = 0; k <= samples; ++k)
            {
                const double t =
                    curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * k / samples;
                std::vector<gp_Dir> normals;
                for (std::size_t f = 0; f < surfaces.size(); ++f)
                {
                    const gp_Pnt2d uv = onFaces[f].Value(t);
                    BRepLProp_SLProps props(surfaces[f], uv.X(), uv.Y(), 1, 1e-9);
                    if (props.IsNormalDefined())
                        normals.push_back(props.Normal());
                }
                if (normals.size() == 2)
                    worst = std::max(worst, std::acos(std::min(1.0, std::abs(normals[0].Dot(normals[1])))) *
                                                180 / M_PI);
            }
        });
    return worst;
}

class FilletCommandsTest : public FilletTestBase
{
protected:
    // Appends one point set: the points, their radius and the text that may make it linear.
    static void AddPointSet(GeometryFactoryBase* factory, const std::vector<Point3>& points, double radius,
                            const wchar_t* flag = L"")
    {
        CRefPtr<QorList> list(CreateList());
        for (const Point3& point : points)
            list->Items().emplace_back(static_cast<QorScriptable*>(CreatePoint(point)));
        factory->CreateInputType(FactoryInput_List);
        factory->SetListInput(factory->GetNumInputs() - 1, list);
        factory->CreateInputType(FactoryInput_Double);
        factory->SetDoubleInput(factory->GetNumInputs() - 1, radius);
        factory->CreateInputType(FactoryInput_String);
        factory->SetInput(factory->GetNumInputs() - 1, QorVariant(std::wstring(flag)));
    }
    static std::vector<GeomObjectBase*> Objects(const std::vector<Curve*>& curves)
    {
        return {curves.begin(), curves.end()};
    }
    // The solid with every edge blended in the shape, the corners rounded.
    static GeometryFactoryBase::ObjectVector BlendAllEdges(const TopoDS_Shape& solid, double radius, const wchar_t* shape)
    {
        Model model = MakeModel(solid);
        return Calculate(Fillet({model.brep.Get()}, radius, shape));
    }
};
} // namespace

TEST_F(FilletCommandsTest, EdgesMatchOcctsFilletOfTheSameEdges)
{
    const TopoDS_Shape pierced = occt_solids::PlateWith50Holes();
    struct Case
    {
        std::string what;
        TopoDS_Shape shape;
        EdgeFilter edges;
        bool wholeBRep;
        double radius;
    };
    const std::vector<Case> cases = {
        {"one edge of a box", Box(), VerticalAtOrigin, false, 1.5},
        {"a whole box", Box(), [](const TopoDS_Edge&) { return true; }, true, 1},
        {"hole rims",
         pierced,
         [](const TopoDS_Edge& e)
         { return BRepAdaptor_Curve(e).GetType() == GeomAbs_Circle && BRep_Tool::Pnt(TopExp::FirstVertex(e)).Z() > 1; },
         false, 0.2},
        {"a cylinder's top", BRepPrimAPI_MakeCylinder(3, 5).Shape(),
         [](const TopoDS_Edge& e)
         { return BRepAdaptor_Curve(e).GetType() == GeomAbs_Circle && BRep_Tool::Pnt(TopExp::FirstVertex(e)).Z() > 4; },
         false, 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<TopoDS_Edge> edges = Edges(c.shape, c.edges);
        Model model = MakeModel(c.shape, edges);
        const CRefPtr<GeometryFactoryBase> factory =
            Fillet(c.wholeBRep ? std::vector<GeomObjectBase*>{model.brep.Get()} : Objects(model.edges), c.radius);
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        ASSERT_EQ(removed.size(), 1u) << c.what;
        EXPECT_EQ(removed.front().Get(), model.brep.Get()) << c.what;
        ExpectSame(Measure(ShapeOf(created)), Measure(Peer(c.shape, edges, c.radius)), c.what);
    }
}

TEST_F(FilletCommandsTest, StraightCornersOfAWholeBoxCutTheRoundsThroughEachOther)
{
    // Against OCCT's rounded corners on the same edges: each of the eight corners holds the solid common to
    // three cylinders, 8 (2 − √2) r³ / 8, instead of a sphere's eighth; chamfers' three planes meet in a
    // point, holding r³ / 4 instead of the corner triangle's r³ / 6.
    const TopoDS_Shape box = Box();
    const std::vector<TopoDS_Edge> all = Edges(box, [](const TopoDS_Edge&) { return true; });
    BRepFilletAPI_MakeChamfer chamfered(box);
    for (const TopoDS_Edge& edge : all)
        chamfered.Add(1, edge);
    struct Case
    {
        const char* what;
        bool round;
        double corner;
        TopoDS_Shape peer;
    };
    for (const Case& c : {Case{"fillet", true, (2 - std::sqrt(2.0)) - M_PI / 6, Peer(box, all, 1)},
                          Case{"chamfer", false, 0.25 - 1.0 / 6, chamfered.Shape()}})
    {
        Model model = MakeModel(box);
        const CRefPtr<GeometryFactoryBase> factory =
            c.round ? Fillet({model.brep.Get()}, 1) : Chamfer({model.brep.Get()}, 1, 1);
        factory->SetBoolInput(1, true);
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        ASSERT_EQ(removed.size(), 1u) << c.what;
        const Measures result = Measure(ShapeOf(created)), peer = Measure(c.peer);
        EXPECT_TRUE(result.valid) << c.what;
        EXPECT_NEAR(result.volume - peer.volume, 8 * c.corner, 1e-6 * peer.volume) << c.what;
    }
}

TEST_F(FilletCommandsTest, RadiusLawsAndConstantDistanceMatchTheirOcctEquivalents)
{
    const TopoDS_Shape box = Box();
    const std::vector<TopoDS_Edge> edge = Edges(box, VerticalAtOrigin);
    Model model = MakeModel(box, edge);

    // A linear set at the edge's top end makes the radius grow linearly from 1 to 2.
    CRefPtr<GeometryFactoryBase> linear = Fillet(Objects(model.edges), 1);
    AddPointSet(linear, {{0, 0, 6}}, 2, L"a linear set");
    BRepFilletAPI_MakeFillet growing(box);
    growing.Add(1, 2, edge.front());
    ExpectSame(Measure(ShapeOf(Calculate(linear))), Measure(growing.Shape()), "linear law");

    // Faces at right angles: contacts 2 apart are those of a radius of √2, on every edge of the box.
    const CRefPtr<GeometryFactoryBase> distance = Fillet({model.brep.Get()}, 2, L"constantdistance");
    ExpectSame(Measure(ShapeOf(Calculate(distance))), Measure(Peer(box, Edges(box, [](auto&) { return true; }), std::sqrt(2.0))),
               "constant distance");

    // A cubic law from 1 to 2 at the middle and back: between the rounds of 1 and of 2 everywhere.
    CRefPtr<GeometryFactoryBase> bulging = Fillet(Objects(model.edges), 1);
    AddPointSet(bulging, {{0, 0, 3}}, 2);
    const Measures cubic = Measure(ShapeOf(Calculate(bulging)));
    EXPECT_TRUE(cubic.valid);
    EXPECT_LT(cubic.volume, Measure(Peer(box, edge, 1)).volume);
    EXPECT_GT(cubic.volume, Measure(Peer(box, edge, 2)).volume);
}

TEST_F(FilletCommandsTest, ChamferDistancesFollowTheDesignatedFaces)
{
    const TopoDS_Shape box = Box();
    Model whole = MakeModel(box);
    BRepFilletAPI_MakeChamfer even(box);
    for (const TopoDS_Edge& e : Edges(box, [](auto&) { return true; }))
        even.Add(1, e);
    ExpectSame(Measure(ShapeOf(Calculate(Chamfer({whole.brep.Get()}, 1, 2)))), Measure(even.Shape()),
               "a whole box: distance A on both sides");

    // One picked edge: distance B on its first face, A on the other.
    const std::vector<TopoDS_Edge> edge = Edges(box, VerticalAtOrigin);
    Model picked = MakeModel(box, edge);
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    IwShapeMap map;
    const TopoDS_Shape converted = ToOcctShape(*picked.brep->GetIwBrep(), &map);
    IwTArray<IwFace*> edgeFaces;
    picked.edges.front()->GetKernelEdge()->GetFaces(edgeFaces);
    BRepFilletAPI_MakeChamfer peer(converted);
    peer.Add(2, 1, TopoDS::Edge(map.FindShape(picked.edges.front()->GetKernelEdge())),
             TopoDS::Face(map.FindShape(edgeFaces[0])));
    ExpectSame(Measure(ShapeOf(Calculate(Chamfer(Objects(picked.edges), 1, 2)))), Measure(peer.Shape()),
               "one edge: B on its first face");
}

TEST_F(FilletCommandsTest, SmallSizesAreFilletedOnAnEnlargedCopyAndTinyOnesRefused)
{
    const TopoDS_Shape box = Box(1, 0.8, 0.6);
    const std::vector<TopoDS_Edge> edge = Edges(box, VerticalAtOrigin);
    Model model = MakeModel(box, edge);
    const CRefPtr<GeometryFactoryBase> small = Fillet(Objects(model.edges), 0.01);
    ExpectSame(Measure(ShapeOf(Calculate(small))), Measure(Peer(box, edge, 0.01)), "radius 0.01 at tolerance 0.001");
    EXPECT_DOUBLE_EQ(dynamic_cast<FilletFactory*>(small.Get())->GetScaleFactor(), 250);

    // Below the tolerance, nothing; a radius 0 without point sets or a negative one, nothing.
    for (double radius : {0.0005, 0.0, -1.0})
        EXPECT_TRUE(Calculate(Fillet(Objects(model.edges), radius)).empty()) << radius;
    EXPECT_TRUE(Calculate(Chamfer(Objects(model.edges), 0, 1)).empty());
}

TEST_F(FilletCommandsTest, TangentEdgesAreLeftAndImpossibleFilletsMakeNothing)
{
    // The two edges where a round meets its faces are tangent: alone they are not filleted.
    const TopoDS_Shape plain = Box();
    const TopoDS_Shape rounded = Peer(plain, Edges(plain, VerticalAtOrigin), 1);
    const std::vector<TopoDS_Edge> tangent = Edges(rounded, [](const TopoDS_Edge& e) {
        const BRepAdaptor_Curve c(e);
        return c.GetType() == GeomAbs_Line && std::abs(c.Value(c.FirstParameter()).Z() - c.Value(c.LastParameter()).Z()) > 1 &&
               (std::abs(c.Value(0).X()) < 1e-9 || std::abs(c.Value(0).Y()) < 1e-9) &&
               c.Value(c.FirstParameter()).Distance(gp_Pnt(0, 0, c.Value(c.FirstParameter()).Z())) > 0.5 &&
               c.Value(c.FirstParameter()).Distance(gp_Pnt(0, 0, c.Value(c.FirstParameter()).Z())) < 1.5;
    });
    ASSERT_EQ(tangent.size(), 2u);
    Model model = MakeModel(rounded, tangent);
    EXPECT_TRUE(Calculate(Fillet(Objects(model.edges), 0.5)).empty());

    // Wider than the box: OCCT cannot, so nothing is made and nothing removed.
    Model box = MakeModel(Box());
    GeometryFactoryBase::ObjectVector removed, created;
    Fillet({box.brep.Get()}, 5)->ProcessObjects(removed, created);
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(created.empty());
}

TEST_F(FilletCommandsTest, RadiusStationsOfPointSets)
{
    const TopoDS_Shape box = Box();
    Model model = MakeModel(box, Edges(box, VerticalAtOrigin));
    const IwEdge* edge = model.edges.front()->GetKernelEdge();
    // The edge may run either way: stations are read by their end.
    IwPoint3d start;
    edge->GetCurve()->EvaluatePoint(edge->GetInterval().min, start);
    const bool upwards = start.z < 3;

    struct Case
    {
        const char* what;
        std::vector<Point3> points;
        double radius;
        std::vector<RadiusStation> expected;
    };
    const std::vector<Case> cases = {
        {"the middle", {{0, 0, 3}}, 2, {{0, 1}, {0.5, 2}, {1, 1}}},
        {"at the start", {{start.x, start.y, start.z + (upwards ? 1e-9 : -1e-9)}}, 2, {{0, 2}, {1, 1}}},
        {"a tiny inner radius is raised", {{0, 0, 3}}, 1e-9, {{0, 1}, {0.5, -1}, {1, 1}}},
        {"a tiny radius near the end stays", {{0, 0, upwards ? 0.3 : 5.7}}, 1e-9, {{0, 1}, {0.05, 1e-9}, {1, 1}}},
        {"off the edge", {{1, 1, 3}}, 2, {}},
    };
    for (const Case& c : cases)
    {
        CRefPtr<GeometryFactoryBase> factory = Fillet(Objects(model.edges), 1);
        AddPointSet(factory, c.points, c.radius);
        auto* fillet = dynamic_cast<FilletFactory*>(factory.Get());
        EXPECT_TRUE(Calculate(factory).size() <= 1);
        bool linear = true;
        const std::vector<RadiusStation> stations = fillet->GetRadiusStations(edge, 1, linear);
        EXPECT_FALSE(linear);
        ASSERT_EQ(stations.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < stations.size(); ++i)
        {
            EXPECT_NEAR(stations[i].parameter, c.expected[i].parameter, 1e-9) << c.what << " " << i;
            if (c.expected[i].radius > 0)
                EXPECT_NEAR(stations[i].radius, c.expected[i].radius, 1e-15) << c.what << " " << i;
            else
                EXPECT_GT(stations[i].radius, 1e-9) << c.what << " raised";
        }
    }

    // A closed edge with its point at the seam: the radius at both ends, the base radius half way round.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(3, 5).Shape();
    const std::vector<TopoDS_Edge> top = Edges(cylinder, [](const TopoDS_Edge& e) {
        return BRepAdaptor_Curve(e).GetType() == GeomAbs_Circle && BRep_Tool::Pnt(TopExp::FirstVertex(e)).Z() > 4;
    });
    Model round = MakeModel(cylinder, top);
    const IwEdge* circle = round.edges.front()->GetKernelEdge();
    IwPoint3d seam;
    circle->GetCurve()->EvaluatePoint(circle->GetInterval().min, seam);
    CRefPtr<GeometryFactoryBase> factory = Fillet(Objects(round.edges), 1);
    AddPointSet(factory, {{seam.x, seam.y, seam.z}}, 2);
    Calculate(factory);
    bool linear = false;
    const std::vector<RadiusStation> stations =
        dynamic_cast<FilletFactory*>(factory.Get())->GetRadiusStations(circle, 1, linear);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].parameter, 0);
    EXPECT_EQ(stations[0].radius, 2);
    EXPECT_NEAR(stations[1].parameter, 0.5, 1e-9);
    EXPECT_EQ(stations[1].radius, 1);
    EXPECT_EQ(stations[2].parameter, 1);
    EXPECT_EQ(stations[2].radius, 2);
}

TEST(CubicBlendFilletLaw, ValuesAndSlopesBetweenStations)
{
    const CubicBlendFilletLaw law(*GetIwContext(), {{0, 1}, {0.5, 2}, {1, 1}});
    struct Case
    {
        double t;
        bool reversed;
        double radius, slope;
    };
    // Over the interval [2, 6]: l = 0.5 in the first span gives the middle value and the steepest slope.
    const std::vector<Case> cases = {
        {2, false, 1, 0}, {3, false, 1.5, 3}, {4, false, 2, 0}, {5, false, 1.5, -3}, {6, false, 1, 0},
        {3, true, 1.5, 3},  {2.4, false, 1 + 3 * 0.04 - 2 * 0.008, 6 * 0.2 * 0.8 * 2},
    };
    for (const Case& c : cases)
    {
        double out[3] = {};
        ASSERT_EQ(law.Evaluate(c.t, {2, 6}, c.reversed, out), IW_SUCCESS) << c.t;
        EXPECT_NEAR(out[0], c.radius, 1e-12) << c.t;
        EXPECT_NEAR(out[1], c.slope, 1e-12) << c.t << (c.reversed ? " reversed" : "");
        EXPECT_EQ(out[2], 0);
    }
    double out[3] = {};
    EXPECT_EQ(CubicBlendFilletLaw(*GetIwContext(), {{0.5, 1}}).Evaluate(3, {2, 6}, false, out), IW_ERR_GENERAL);
}

TEST_F(FilletCommandsTest, CommandsReplaceTheSolidWithUndoAndRedo)
{
    struct Case
    {
        const wchar_t* command;
        std::map<std::wstring, QorVariant> options;
        TopoDS_Shape expected;
    };
    const TopoDS_Shape box = Box();
    BRepFilletAPI_MakeChamfer chamfer(box);
    for (const TopoDS_Edge& e : Edges(box, [](auto&) { return true; }))
        chamfer.Add(0.5, e);
    const std::vector<Case> cases = {
        {L"Fillet", {{L"FilletRadius", QorVariant(0.75)}}, Peer(box, Edges(box, [](auto&) { return true; }), 0.75)},
        {L"Chamfer", {{L"ChamferDistA", QorVariant(0.5)}, {L"ChamferDistB", QorVariant(1.0)}}, chamfer.Shape()},
    };
    for (const Case& c : cases)
    {
        const std::string what(c.command, c.command + std::wcslen(c.command));
        Options() = c.options;
        Model model = MakeModel(box);
        m_Database->AddObject(model.brep);
        model.brep->SetSelected(true);
        RunCommand(c.command);
        ASSERT_EQ(1u, ShownObjects().size()) << what;
        const auto* result = dynamic_cast<const BRep*>(ShownObjects().front());
        ASSERT_TRUE(result && result != model.brep.Get()) << what;
        EXPECT_FALSE(model.brep->IsInDatabase()) << what;
        ExpectSame(Measure(ToOcctShape(*result->GetIwBrep())), Measure(c.expected), what);

        Undo();
        ASSERT_EQ(1u, ShownObjects().size()) << what;
        EXPECT_EQ(model.brep.Get(), ShownObjects().front()) << what;
        ExpectSame(Measure(ToOcctShape(*model.brep->GetIwBrep())), Measure(box), what + " undone");
        Redo();
        ASSERT_EQ(1u, ShownObjects().size()) << what;
        EXPECT_NE(model.brep.Get(), ShownObjects().front()) << what;
        m_Database->RemoveObject(ShownObjects().front());
    }
    EXPECT_TRUE(ScriptErrors().empty());
}

// With nothing selected the commands wait for picks: the edge or face picked until "Done" is rounded or
// bevelled in one undo step; a cancelled pick makes no factory, changes nothing and leaves no undo step.
TEST_F(FilletCommandsTest, WithNothingSelectedTheCommandsTakeThePickedEdgesOrFacesAndACancelLeavesAll)
{
    struct Case
    {
        const wchar_t* command;
        std::map<std::wstring, QorVariant> options;
        bool pickFace;
        size_t faces;
    };
    const TopoDS_Shape box = Box();
    const std::vector<Case> cases = {
        {L"Fillet", {{L"FilletRadius", QorVariant(0.75)}}, false, 7},
        {L"Chamfer", {{L"ChamferDistA", QorVariant(0.5)}, {L"ChamferDistB", QorVariant(0.5)}}, false, 7},
        {L"Fillet", {{L"FilletRadius", QorVariant(0.75)}}, true, 10},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.command, c.command + std::wcslen(c.command)) +
                                 (c.pickFace ? " of a face" : " of an edge");
        Options() = c.options;
        const std::vector<TopoDS_Edge> edge = Edges(box, VerticalAtOrigin);
        Model model = MakeModel(box, edge);
        m_Database->AddObject(model.brep);
        GeomObjectBase* picked = model.edges.front();
        if (c.pickFace)
            picked = model.brep->GetFaces().front().Get();
        ClearUndoHistory();

        const size_t factories = CreatedFactories().size();
        RunCommand(c.command);
        EXPECT_EQ(CreatedFactories().size(), factories) << what << ": cancelled";
        EXPECT_EQ(ShownObjects(), std::vector<GeomObjectBase*>{model.brep.Get()}) << what;
        EXPECT_EQ(GetUndoManager().GetUndoCount(), 0u) << what;

        RunCommand(c.command, {}, {ObjectPick{{picked}, L"done"}});
        ASSERT_EQ(1u, ShownObjects().size()) << what;
        const auto* result = dynamic_cast<const BRep*>(ShownObjects().front());
        ASSERT_TRUE(result && result != model.brep.Get()) << what;
        EXPECT_EQ(result->GetFaces().size(), c.faces) << what;
        EXPECT_TRUE(BRepCheck_Analyzer(ToOcctShape(*result->GetIwBrep())).IsValid()) << what;
        if (!c.pickFace && c.command == std::wstring(L"Fillet"))
            ExpectSame(Measure(ToOcctShape(*result->GetIwBrep())), Measure(Peer(box, edge, 0.75)), what);
        EXPECT_EQ(GetUndoManager().GetUndoCount(), 1u) << what;
        Undo();
        EXPECT_EQ(ShownObjects(), std::vector<GeomObjectBase*>{model.brep.Get()}) << what << " undone";
        m_Database->RemoveObject(model.brep.Get());
    }
    EXPECT_TRUE(ScriptErrors().empty());
}

// "Fillet" with "Variable radius": after the edge, three points pressed on it take the page's radius of new
// points, the page then removes one and edits another; "Done" keeps the round, which matches OCCT's variable
// fillet of the (abscissa, radius) pairs that the smooth law through those radii gives (the kernel's
// samples); with linear laws asked for, one point at an end gives OCCT's linear law.  A cancel while
// placing points leaves the box and no undo step.
TEST_F(FilletCommandsTest, RadiusPointsPressedOnTheEdgeAndEditedOnThePageVaryTheRound)
{
    const TopoDS_Shape box = Box();
    const std::vector<TopoDS_Edge> edge = Edges(box, VerticalAtOrigin);
    Model model = MakeModel(box, edge);
    m_Database->AddObject(model.brep);
    ClearUndoHistory();
    Options() = {{L"FilletRadius", QorVariant(1.0)},
                 {L"FilletVariableRadius", QorVariant(true)},
                 {L"FilletPointRadius", QorVariant(2.0)}};
    const ObjectPick picked{{model.edges.front()}, L"done"};
    // Down and up at the same place: no radius dragged out.
    const auto press = [](const Point3& at) { return std::vector<Pick>{Pick(at), Pick(at)}; };

    std::vector<Pick> picks = press({0.3, -0.2, 1.5});
    RunCommand(L"Fillet", picks, {picked});
    EXPECT_EQ(ShownObjects(), std::vector<GeomObjectBase*>{model.brep.Get()}) << "cancelled";
    EXPECT_EQ(GetUndoManager().GetUndoCount(), 0u) << "no step";

    // Off the edge: each point is taken to the edge, at heights 1.5, 4.5 and 3 of 6; the page then removes
    // the third and gives the second a radius of 3.
    for (const Point3& at : {Point3{-0.1, 0.2, 4.5}, Point3{0, 0, 3}})
    {
        const std::vector<Pick> more = press(at);
        picks.insert(picks.end(), more.begin(), more.end());
    }
    picks.push_back(Pick::PageEvent(
        L"options",
        []
        {
            const std::wstring listed = Options()[L"FilletRadiusPoints"].ToString();
            EXPECT_EQ(std::count(listed.begin(), listed.end(), L'{'), 3) << "the page lists the points";
            Options()[L"FilletRadiusPoints"] =
                QorVariant(std::wstring(L"[{\"x\":0,\"y\":0,\"z\":1.5,\"radius\":2},{\"x\":0,\"y\":0,\"z\":4.5,\"radius\":3}]"));
        }));
    picks.push_back(Pick::PageEvent(L"done"));
    RunCommand(L"Fillet", picks, {picked});
    ASSERT_EQ(ShownObjects().size(), 1u);
    const auto* result = dynamic_cast<const BRep*>(ShownObjects().front());
    ASSERT_TRUE(result && result != model.brep.Get());

    // Heights and radii of the stations, the smooth step between them.
    const std::vector<std::pair<double, double>> stations = {{0, 1}, {1.5, 2}, {4.5, 3}, {6, 1}};
    const auto radiusAt = [&](double z)
    {
        size_t i = 1;
        while (i + 1 < stations.size() && z > stations[i].first)
            ++i;
        const double l = (z - stations[i - 1].first) / (stations[i].first - stations[i - 1].first);
        return stations[i - 1].second + (3 * l * l - 2 * l * l * l) * (stations[i].second - stations[i - 1].second);
    };
    BRepFilletAPI_MakeFillet peer(box);
    peer.Add(1, edge.front());
    const double first = BRep_Tool::Pnt(peer.FirstVertex(1)).Z(), last = BRep_Tool::Pnt(peer.LastVertex(1)).Z();
    constexpr int samples = 24;
    TColgp_Array1OfPnt2d table(1, samples + 1);
    for (int k = 0; k <= samples; ++k)
        table.SetValue(k + 1, gp_Pnt2d(double(k) / samples, radiusAt(first + (last - first) * k / samples)));
    peer.SetRadius(table, 1, 1);
    ExpectSame(Measure(ToOcctShape(*result->GetIwBrep())), Measure(peer.Shape()), "two radius points");
    EXPECT_EQ(GetUndoManager().GetUndoCount(), 1u);
    Undo();
    EXPECT_EQ(ShownObjects(), std::vector<GeomObjectBase*>{model.brep.Get()});

    // "Linear between points" with one point at the edge's top end: the radius grows evenly from 1 to 2.
    Options()[L"FilletLinearRadius"] = QorVariant(true);
    picks = press({0, 0, 6});
    picks.push_back(Pick::PageEvent(L"done"));
    RunCommand(L"Fillet", picks, {picked});
    ASSERT_EQ(ShownObjects().size(), 1u);
    BRepFilletAPI_MakeFillet growing(box);
    growing.Add(1, 2, edge.front());
    ExpectSame(Measure(ToOcctShape(*dynamic_cast<const BRep*>(ShownObjects().front())->GetIwBrep())),
               Measure(growing.Shape()), "linear");
    EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(FilletCommandsTest, AFilletThatCannotBeMadeLeavesTheSolid)
{
    Options() = {{L"FilletRadius", QorVariant(20.0)}};
    Model model = MakeModel(Box());
    m_Database->AddObject(model.brep);
    model.brep->SetSelected(true);
    RunCommand(L"Fillet");
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(model.brep.Get(), ShownObjects().front());
    EXPECT_TRUE(CalculationFailedShown());
}

TEST_F(FilletCommandsTest, DoingEdgesTellsWhetherEdgesWouldBeFilleted)
{
    const TopoDS_Shape box = Box();
    Model model = MakeModel(box, Edges(box, VerticalAtOrigin));
    ASSERT_EQ(model.edges.size(), 1u);
    struct Case
    {
        const char* what;
        std::vector<GeomObjectBase*> objects;
        bool doingEdges;
    };
    const std::vector<Case> cases = {
        {"an edge", {model.edges.front()}, true},
        {"a face", {model.brep->GetFaces().front().Get()}, true},
        {"the B-rep", {model.brep.Get()}, true},
        {"nothing", {}, false},
    };
    for (const Case& c : cases)
    {
        QorVariant value;
        ASSERT_TRUE(Fillet(c.objects, 1)->GetProperty(L"doingEdges", value)) << c.what;
        EXPECT_EQ(value.ToBool(), c.doingEdges) << c.what;
    }
}

TEST_F(FilletCommandsTest, TheEdgesOfOneFaceOfEachSharedModelSolid)
{
    if (occt_solids::ModelFiles().empty())
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    int compared = 0;
    for (const std::string& file : occt_solids::ModelFiles())
        for (const auto& [name, solid] : occt_solids::ModelSolids(file))
        {
            Model model = MakeModel(solid);
            if (!model.brep || ToOcctShape(*model.brep->GetIwBrep()).IsNull())
                continue;
            // The first face with edges; a radius of a tenth of its shortest edge.
            const CRefPtr<Face> face = model.brep->GetFaces().front();
            IwShapeMap map;
            const TopoDS_Shape shape = ToOcctShape(*model.brep->GetIwBrep(), &map);
            std::vector<TopoDS_Edge> edges;
            double shortest = 1e300;
            for (const CRefPtr<Curve>& curve : face->GetEdgeCurves())
            {
                const TopoDS_Shape edge = map.FindShape(curve->GetKernelEdge());
                if (edge.IsNull() || BRep_Tool::Degenerated(TopoDS::Edge(edge)))
                    continue;
                edges.push_back(TopoDS::Edge(edge));
                GProp_GProps length;
                BRepGProp::LinearProperties(edge, length);
                shortest = std::min(shortest, length.Mass());
            }
            if (edges.empty())
                continue;
            const double radius = shortest / 10;
            std::cout << name << ": " << edges.size() << " edges, radius " << radius << std::endl;
            const TopoDS_Shape expected = Peer(shape, edges, radius);
            const GeometryFactoryBase::ObjectVector created = Calculate(Fillet({face.Get()}, radius));
            if (expected.IsNull() || !BRepCheck_Analyzer(expected).IsValid())
            {
                // Tiny radii that OCCT cannot round at their size may still round on the enlarged copy.
                std::cout << "  OCCT makes no valid fillet; ours made " << created.size() << " solids\n";
                for (const CRefPtr<GeomObjectBase>& made : created)
                    EXPECT_TRUE(Measure(ToOcctShape(*static_cast<const BRep*>(made.Get())->GetIwBrep())).valid) << name;
                continue;
            }
            const Measures peer = Measure(expected);
            ExpectSame(Measure(ShapeOf(created)), peer, name);
            ++compared;
            // Straight corners: each round runs on through its corners; where two rounds of the face meet
            // beside a sharp third edge that is what OCCT makes of them too.
            CRefPtr<GeometryFactoryBase> straight = Fillet({face.Get()}, radius);
            straight->SetBoolInput(1, true);
            const Measures corners = Measure(ShapeOf(Calculate(straight)));
            if (corners.volume > 0)
            {
                EXPECT_TRUE(corners.valid) << name;
                // The corners differ from OCCT's by pieces of the order of r³: never most of the solid.
                EXPECT_NEAR(corners.volume / peer.volume, 1, 1e-2) << name;
                std::cout << "  straight corners: volume / OCCT's " << corners.volume / peer.volume << ", area / OCCT's "
                          << corners.area / peer.area << std::endl;
            }
            else
                std::cout << "  straight corners: nothing made" << std::endl;
        }
    EXPECT_GT(compared, 0);
}

TEST_F(FilletCommandsTest, TwoSurfacesAreTrimmedAndJoinedByTheRound)
{
    // The floor z = 0 over x in [−2, 8] and the wall x = 0 over z in [−2, 8]: their parameter centres lie in
    // the (+x, +z) quadrant; clicks choose another.
    const auto plane = [](const gp_Pln& plane, double u0, double u1, double v0, double v1)
    { return MakeModel(BRepBuilderAPI_MakeFace(plane, u0, u1, v0, v1).Face()).brep; };
    struct Case
    {
        const char* what;
        const wchar_t* command;
        double radius;
        std::optional<Point3> clickFloor, clickWall;
        double x, z; // the round's axis, or where the bevel meets floor (x) and wall (z)
    };
    const std::vector<Case> cases = {
        {"round by parameter centres", L"fillet", 1, std::nullopt, std::nullopt, 1, 1},
        {"round by clicks", L"fillet", 1, Point3{-1, 2, 0}, Point3{0, 2, 5}, -1, 1},
        {"a small round on enlarged copies", L"fillet", 0.01, std::nullopt, std::nullopt, 0.01, 0.01},
        {"bevel: B on the first picked", L"chamfer", 0, std::nullopt, std::nullopt, 2, 1},
    };
    for (const Case& c : cases)
    {
        CRefPtr<BRep> floor = plane(gp_Pln(gp::XOY()), -2, 8, 0, 4);
        CRefPtr<BRep> wall = plane(gp_Pln(gp_Ax3(gp::Origin(), gp::DX(), gp::DY())), 0, 4, -2, 8);
        if (c.clickFloor)
        {
            floor->GetFaces().front()->SetPickData(1, *c.clickFloor + Point3{0, 0, 10}, {0, 0, -1});
            wall->GetFaces().front()->SetPickData(1, *c.clickWall + Point3{10, 0, 0}, {-1, 0, 0});
        }
        floor->GetFaces().front()->SetSelectionOrder(1);
        wall->GetFaces().front()->SetSelectionOrder(2);
        CRefPtr<GeometryFactoryBase> factory =
            c.radius > 0 ? Fillet({floor.Get(), wall.Get()}, c.radius) : Chamfer({floor.Get(), wall.Get()}, 1, 2);
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        EXPECT_EQ(removed.size(), 2u) << c.what;
        const TopoDS_Shape shape = ShapeOf(created);
        ASSERT_FALSE(shape.IsNull()) << c.what;
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << c.what;
        int faces = 0;
        bool found = false;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next(), ++faces)
        {
            const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
            // The round (a B-spline after the enlarged copy is shrunk back): the face whose points all lie the
            // radius from the axis.
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            BRepTools::UVBounds(TopoDS::Face(f.Current()), u0, u1, v0, v1);
            const auto at = [&](double fu, double fv) { return surface.Value(u0 + fu * (u1 - u0), v0 + fv * (v1 - v0)); };
            const auto fromAxis = [&](const gp_Pnt& p) { return std::hypot(p.X() - c.x, p.Z() - c.z); };
            if (c.radius > 0)
            {
                bool round = true;
                for (double fu : {0.0, 0.3, 1.0})
                    for (double fv : {0.0, 0.5, 1.0})
                        round = round && std::abs(fromAxis(at(fu, fv)) - c.radius) <= 1e-6 * c.radius;
                EXPECT_FALSE(round && found) << c.what << ": one round";
                found = found || round;
            }
            else if (c.radius == 0 && surface.GetType() == GeomAbs_Plane &&
                     std::abs(surface.Plane().Axis().Direction().X()) > 0.1 &&
                     std::abs(surface.Plane().Axis().Direction().Z()) > 0.1)
            {
                found = true;
                for (TopExp_Explorer v(f.Current(), TopAbs_VERTEX); v.More(); v.Next())
                {
                    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
                    EXPECT_TRUE(std::abs(p.X() - c.x) + std::abs(p.Z()) < 1e-9 ||
                                std::abs(p.X()) + std::abs(p.Z() - c.z) < 1e-9)
                        << c.what;
                }
            }
        }
        EXPECT_EQ(faces, 3) << c.what;
        EXPECT_TRUE(found) << c.what;
    }
}

TEST_F(FilletCommandsTest, TwoSurfacesAreJoinedByABlendOfTheirContinuity)
{
    for (const auto& [shape, level] : std::vector<std::pair<const wchar_t*, int>>{{L"G1", 1}, {L"G2", 2}, {L"G3", 3}})
    {
        CRefPtr<BRep> floor = MakeModel(BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), -2, 8, 0, 4).Face()).brep;
        CRefPtr<BRep> wall =
            MakeModel(BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp::Origin(), gp::DX(), gp::DY())), 0, 4, -2, 8).Face())
                .brep;
        GeometryFactoryBase::ObjectVector removed, created;
        Fillet({floor.Get(), wall.Get()}, 1, shape)->ProcessObjects(removed, created);
        EXPECT_EQ(removed.size(), 2u) << level;
        ASSERT_EQ(created.size(), 1u) << level;
        const auto* result = dynamic_cast<const BRep*>(created.front().Get());
        EXPECT_TRUE(BRepCheck_Analyzer(ToOcctShape(*result->GetIwBrep())).IsValid()) << level;
        ASSERT_EQ(result->GetFaces().size(), 3u) << level;
        int blends = 0;
        for (const CRefPtr<Face>& face : result->GetFaces())
            if (!face->GetIwFace()->GetSurface()->IsAnalytic())
            {
                ++blends;
                ExpectBlendMeetsPlanes(*face->GetIwFace()->GetSurface(), level, {0, 2});
            }
        EXPECT_EQ(blends, 1) << level;
    }
}

TEST_F(FilletCommandsTest, APointSetIsShownAndStaysShownThroughRecalculation)
{
    const TopoDS_Shape box = Box();
    Model model = MakeModel(box, Edges(box, VerticalAtOrigin));
    m_Database->AddObject(model.brep);
    CRefPtr<GeometryFactoryBase> factory = Fillet(Objects(model.edges), 1);
    AddPointSet(factory, {{0, 0, 3}, {0, 0, 5}}, 2);
    QorVariant result;
    const QorVariant one(1.0);
    ASSERT_TRUE(factory->CallMethod(L"showPointSet", 1, &one, result));
    EXPECT_EQ(factory->GetUIObjects().size(), 2u);
    factory->Update();
    EXPECT_EQ(factory->GetUIObjects().size(), 2u) << "shown again after the calculation";
    const QorVariant none(0.0);
    ASSERT_TRUE(factory->CallMethod(L"showPointSet", 1, &none, result));
    EXPECT_TRUE(factory->GetUIObjects().empty());
    factory->Cancel();
}

TEST_F(FilletCommandsTest, BlendSectionsMeetTheFacesWithTheirContinuity)
{
    const TopoDS_Shape box = Box();
    for (const auto& [shape, level] : std::vector<std::pair<const wchar_t*, int>>{{L"G1", 1}, {L"g2", 2}, {L"G3", 3}})
    {
        Model model = MakeModel(box, Edges(box, VerticalAtOrigin));
        const GeometryFactoryBase::ObjectVector created = Calculate(Fillet(Objects(model.edges), 1.5, shape));
        ASSERT_EQ(created.size(), 1u) << level;
        const auto* result = dynamic_cast<const BRep*>(created.front().Get());
        const TopoDS_Shape shapeOf = ToOcctShape(*result->GetIwBrep());
        EXPECT_TRUE(BRepCheck_Analyzer(shapeOf).IsValid()) << level;
        EXPECT_EQ(result->GetFaces().size(), 7u);
        // The blend: the one face whose surface is free (the box's are planes); across its sections it leaves the face x = 0
        // and enters y = 0 (or the other way round) along them, flat across for G2.
        int blends = 0;
        for (const CRefPtr<Face>& face : result->GetFaces())
        {
            const IwSurface& surface = *face->GetIwFace()->GetSurface();
            if (surface.IsAnalytic())
                continue;
            ++blends;
            ExpectBlendMeetsPlanes(surface, level, {0, 1});
        }
        EXPECT_EQ(blends, 1) << level;
    }
    // With straight corners every round is a strip: each becomes its blend, and the blends cut through each
    // other at the corners, leaving the six planes and twelve blends, no corner patches.
    for (const wchar_t* shape : {L"G1", L"G2", L"G3"})
    {
        Model straight = MakeModel(box);
        CRefPtr<GeometryFactoryBase> factory = Fillet({straight.brep.Get()}, 1, shape);
        factory->SetBoolInput(1, true);
        const GeometryFactoryBase::ObjectVector created = Calculate(factory);
        ASSERT_EQ(created.size(), 1u) << "straight corners";
        const auto* result = dynamic_cast<const BRep*>(created.front().Get());
        EXPECT_TRUE(Measure(ToOcctShape(*result->GetIwBrep())).valid);
        int blends = 0;
        for (const CRefPtr<Face>& face : result->GetFaces())
            blends += face->GetIwFace()->GetSurface()->IsAnalytic() ? 0 : 1;
        EXPECT_EQ(blends, 12);
        EXPECT_EQ(result->GetFaces().size(), 18u);
    }
}

TEST_F(FilletCommandsTest, RoundedCornersOfBlendsAreFilledBetweenTheirEndSections)
{
    // Every edge of a box in G1 with rounded corners: the twelve blends, and at each of the eight corners a
    // patch through the three blends' end sections, as smooth across them as the blends are across the
    // planes, between the points the patch's fill is held to as well as at them (its fit waved there by up
    // to 0.26 degrees by the patch's corners). The corners are alike, so are their patches; each lies in its corner's cube of the radius,
    // inside what the straight corners keep.
    const TopoDS_Shape box = Box();
    const double radius = 1;
    Model model = MakeModel(box);
    const GeometryFactoryBase::ObjectVector created = Calculate(Fillet({model.brep.Get()}, radius, L"G1"));
    ASSERT_EQ(created.size(), 1u);
    const auto* result = dynamic_cast<const BRep*>(created.front().Get());
    ASSERT_EQ(result->GetFaces().size(), 26u);
    const TopoDS_Shape rounded = ToOcctShape(*result->GetIwBrep());
    EXPECT_TRUE(BRepCheck_Analyzer(rounded).IsValid());
    // Sizes to a millionth: the checks below ask a ten-thousandth at most, and the plates' high degree makes
    // the default precision of the integration costly.
    const auto integrated = [](const TopoDS_Shape& shape, bool volume)
    {
        GProp_GProps props;
        volume ? BRepGProp::VolumeProperties(shape, props, 1e-6) : BRepGProp::SurfaceProperties(shape, props, 1e-6);
        return std::abs(props.Mass());
    };
    const double volume = integrated(rounded, true);
    EXPECT_EQ(ExpectTangentWhereFreeformFacesMeet(rounded), 24);
    const double between = WorstNormalAngleWhereFreeformFacesMeet(rounded, 300);
    std::cout << "G1 corners: normals within " << between << " degrees between the fill's points" << std::endl;
    EXPECT_LT(between, 0.1);

    std::vector<double> corners;
    for (TopExp_Explorer f(rounded, TopAbs_FACE); f.More(); f.Next())
    {
        int sides = 0;
        for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            sides += BRep_Tool::Degenerated(TopoDS::Edge(e.Current())) ? 0 : 1;
        if (sides == 3)
        {
            corners.push_back(integrated(f.Current(), false));
        }
    }
    ASSERT_EQ(corners.size(), 8u);
    for (const double area : corners)
        EXPECT_NEAR(area, corners.front(), 1e-4 * corners.front());

    Model again = MakeModel(box);
    CRefPtr<GeometryFactoryBase> straight = Fillet({again.brep.Get()}, radius, L"G1");
    straight->SetBoolInput(1, true);
    const double kept = integrated(ShapeOf(Calculate(straight)), true);
    EXPECT_GT(kept - volume, 0);
    EXPECT_LT(kept - volume, 8 * std::pow(radius, 3));
}

// The normal curvature of the face along a tangent direction at the point of the edge, as the direction
// lies in the tangent plane there and signed by the face's own normal turned to the given one, with its
// rate of change along `across` (one-sided differences of the second order, steps h and 2h into the face:
// the first order's error, half a step times the curvature's second derivative, is already a good part of
// G3's allowance where a piece bends quickly away from a plane). The point is found on the face by the
// edge's curve there, the stepped ones from it.
std::pair<double, double> CurvatureAcross(const TopoDS_Face& face, const TopoDS_Edge& edge, double t,
                                          const gp_Vec& direction, const gp_Vec& across, const gp_Dir& normal, double h)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    const auto at = [&](const gp_Pnt2d& uv)
    {
        gp_Pnt q;
        gp_Vec du, dv, duu, dvv, duv;
        surface->D2(uv.X(), uv.Y(), q, du, dv, duu, dvv, duv);
        // The direction in the face's parameters, from its tangent plane.
        const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv), ru = du.Dot(direction), rv = dv.Dot(direction);
        const double x = (c * ru - b * rv) / (a * c - b * b), y = (a * rv - b * ru) / (a * c - b * b);
        const gp_Vec second = x * x * duu + 2 * x * y * duv + y * y * dvv;
        gp_Vec own = du.Crossed(dv).Normalized();
        if (own.Dot(gp_Vec(normal)) < 0)
            own.Reverse();
        return second.Dot(own) / (x * du + y * dv).SquareMagnitude();
    };
    const gp_Pnt2d uv = BRepAdaptor_Curve2d(edge, face).Value(t);
    ShapeAnalysis_Surface onFace(surface);
    const gp_Pnt2d once = onFace.NextValueOfUV(uv, surface->Value(uv.X(), uv.Y()).Translated(h * across), 1e-12);
    const gp_Pnt2d twice = onFace.NextValueOfUV(once, surface->Value(uv.X(), uv.Y()).Translated(2 * h * across), 1e-12);
    const double here = at(uv);
    return {here, (4 * at(once) - at(twice) - 3 * here) / (2 * h)};
}

// How the corner pieces of a rounded solid meet the blends: sampled across every edge between a blend and a
// piece, as close to the patch's corners as to their middles, the worst difference of
// the normal curvatures in three directions and of their rates of change across.
struct CornerContinuity
{
    int edges = 0;
    double curvature = 0, rate = 0;
};

CornerContinuity MeasureCornerContinuity(const TopoDS_Shape& rounded, double radius)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(rounded, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    // A blend runs between two planes; a piece touches one at most, along a half side.
    const auto isBlend = [&](const TopoDS_Shape& face)
    {
        TopTools_IndexedMapOfShape planes;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
            for (const TopoDS_Shape& other : edgeFaces.FindFromKey(e.Current()))
                if (BRepAdaptor_Surface(TopoDS::Face(other)).GetType() == GeomAbs_Plane)
                    planes.Add(other);
        return planes.Extent() >= 2;
    };
    CornerContinuity worst;
    for (int i = 1; i <= edgeFaces.Extent(); ++i)
    {
        const TopTools_ListOfShape& faces = edgeFaces(i);
        if (faces.Extent() != 2 || BRep_Tool::Degenerated(TopoDS::Edge(edgeFaces.FindKey(i))))
            continue;
        const TopoDS_Face& a = TopoDS::Face(faces.First());
        const TopoDS_Face& b = TopoDS::Face(faces.Last());
        if (BRepAdaptor_Surface(a).GetType() == GeomAbs_Plane || BRepAdaptor_Surface(b).GetType() == GeomAbs_Plane ||
            isBlend(a) == isBlend(b))
            continue;
        ++worst.edges;
        const TopoDS_Face& blend = isBlend(a) ? a : b;
        const TopoDS_Face& piece = isBlend(a) ? b : a;
        const BRepAdaptor_Curve curve(TopoDS::Edge(edgeFaces.FindKey(i)));
        // Where two blends disagree, the pieces settle it in a short stretch by the patch's corners.
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        for (const double f : {0.002, 0.01, 0.04, 0.2, 0.5, 0.8, 0.96, 0.99, 0.998})
        {
            const double t = curve.FirstParameter() + f * (curve.LastParameter() - curve.FirstParameter());
            gp_Pnt p;
            gp_Vec tangent;
            curve.D1(t, p, tangent);
            const gp_Pnt2d uv = BRepAdaptor_Curve2d(edge, blend).Value(t);
            BRepLProp_SLProps props(BRepAdaptor_Surface(blend, false), uv.X(), uv.Y(), 1, 1e-9);
            const gp_Dir normal = props.Normal();
            // Across the edge, pointing into the piece (the blend lies on the other side).
            gp_Vec across = gp_Vec(normal).Crossed(tangent).Normalized();
            // The piece's middle lies on its side of the edge.
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            BRepTools::UVBounds(piece, u0, u1, v0, v1);
            const gp_Vec inward(p, BRep_Tool::Surface(piece)->Value(0.5 * (u0 + u1), 0.5 * (v0 + v1)));
            if (inward.Dot(across) < 0)
                across.Reverse();
            for (const gp_Vec& direction : {tangent.Normalized(), across, tangent.Normalized() + across})
            {
                const double h = 1e-4 * radius;
                const auto [kPiece, ratePiece] = CurvatureAcross(piece, edge, t, direction, across, normal, h);
                const auto [kBlend, rateBlend] = CurvatureAcross(blend, edge, t, direction, -across, normal, h);
                worst.curvature = std::max(worst.curvature, std::abs(kPiece - kBlend));
                // The rates by steps either way: the blend's, stepped back, has the sign turned.
                worst.rate = std::max(worst.rate, std::abs(ratePiece + rateBlend));
            }
        }
    }
    return worst;
}

// A prism over a triangle with a 60 degree corner.
TopoDS_Shape Prism()
{
    BRepBuilderAPI_MakePolygon triangle(gp_Pnt(0, 0, 0), gp_Pnt(8, 0, 0), gp_Pnt(2, 6, 0), Standard_True);
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(triangle.Wire()).Face(), gp_Vec(0, 0, 5)).Shape();
}

// An L of two blocks, 10 long and 2 high with a 2 x 6 upright at x = 0, 8 deep: its inner edge concave,
// and where it meets the front and back faces a corner of one concave and two convex rounds in four sides.
TopoDS_Shape LBlock()
{
    ShapeUpgrade_UnifySameDomain unify(
        BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(10, 8, 2).Shape(), BRepPrimAPI_MakeBox(2, 8, 6).Shape()).Shape());
    unify.Build();
    return unify.Shape();
}

TEST_F(FilletCommandsTest, RoundedCornersOfG2AndG3BlendsMeetThemWithTheirContinuity)
{
    // Every edge of a box blended in G2 and G3 with rounded corners: each corner patch comes in three
    // four-sided pieces from its centre, which meet the blends with their curvature across the blends' end
    // sections and, in G3, with its rate of change; the pieces share their tangent planes along the cuts
    // between them.
    const TopoDS_Shape box = Box();
    const double radius = 1;
    for (const auto& [shape, level] : std::vector<std::pair<const wchar_t*, int>>{{L"G2", 2}, {L"G3", 3}})
    {
        const GeometryFactoryBase::ObjectVector created = BlendAllEdges(box, radius, shape);
        ASSERT_EQ(created.size(), 1u) << level;
        const TopoDS_Shape rounded = ShapeOf(created);
        EXPECT_TRUE(Measure(rounded).valid) << level;
        EXPECT_EQ(dynamic_cast<const BRep*>(created.front().Get())->GetFaces().size(), 6u + 12 + 24) << level;
        // Blend to piece (48 half sides) and piece to piece (24 cuts).
        EXPECT_EQ(ExpectTangentWhereFreeformFacesMeet(rounded), 72) << level;
        const CornerContinuity continuity = MeasureCornerContinuity(rounded, radius);
        EXPECT_EQ(continuity.edges, 48) << level;
        // Within 1 % of the blends' curvature (1 / radius at most here).
        EXPECT_LT(continuity.curvature, 0.01 / radius) << level;
        if (level == 3)
            EXPECT_LT(continuity.rate, 0.01 / (radius * radius)) << level;

        // Three edges at one corner: the rounds run out on the far faces, the corner comes in three pieces.
        Model three = MakeModel(box, Edges(box, AtOriginCorner));
        const GeometryFactoryBase::ObjectVector one = Calculate(Fillet(Objects(three.edges), radius, shape));
        ASSERT_EQ(one.size(), 1u) << level;
        EXPECT_TRUE(Measure(ShapeOf(one)).valid) << level;
        EXPECT_EQ(dynamic_cast<const BRep*>(one.front().Get())->GetFaces().size(), 6u + 3 + 3) << level;
    }
}

TEST_F(FilletCommandsTest, RoundedCornersWhereTheBlendsDisagreeMeetThemInG2AndG3)
{
    // At a prism's corners, and where the L block's concave round meets two convex ones, the blends'
    // third-order terms (fourth-order in G3) disagree at the patch's corners: no surface smooth there meets
    // both. The pieces settle it within their finest spans there and meet each blend with its curvature, in
    // G3 also with its rate of change across, everywhere else; at the prism's 45 degree corner in G3 (where
    // the blends' end sections meet at 135 degrees) that takes each corner derivative from the side it is
    // the higher derivative across of, and fits the sides' derivatives along as well as their values. The L
    // block moved 20 along each axis meets its blends as well: the pieces are built about the corner, not in
    // coordinates whose rounding would take the fine spans' third derivatives. Their poles still lie in the
    // model's coordinates: a box rounded in G3 a thousand radii from the origin missed the rate by 2.8 % at
    // the finest spans by its corners, which are now as long as that rounding allows.
    gp_Trsf away, far;
    away.SetTranslation(gp_Vec(20, 20, 20));
    far.SetTranslation(gp_Vec(1000, 1000, 1000));
    struct Case
    {
        const char* name;
        TopoDS_Shape solid;
        double radius;
        int level;
        std::size_t faces; // planes, blends and pieces
        int sides;         // blend to piece: two half sides a side, less those that lie against a plane
    };
    const std::size_t prismFaces = 5 + 9 + 6 * 3, lFaces = 8 + 18 + 10 * 3 + 2 * 4;
    const int prismSides = 6 * 3 * 2, lSides = (10 * 3 + 2 * 4) * 2 - 2 * 2;
    for (const Case& c : {Case{"prism", Prism(), 0.7, 2, prismFaces, prismSides},
                          Case{"prism", Prism(), 0.7, 3, prismFaces, prismSides},
                          Case{"L block", LBlock(), 0.5, 2, lFaces, lSides},
                          Case{"L block", LBlock(), 0.5, 3, lFaces, lSides},
                          Case{"L block moved", LBlock().Moved(TopLoc_Location(away)), 0.5, 3, lFaces, lSides},
                          Case{"box far away", Box().Moved(TopLoc_Location(far)), 1, 3, 6 + 12 + 24, 48}})
    {
        SCOPED_TRACE(testing::Message() << c.name << " G" << c.level);
        const GeometryFactoryBase::ObjectVector created = BlendAllEdges(c.solid, c.radius, c.level == 2 ? L"G2" : L"G3");
        ASSERT_EQ(created.size(), 1u);
        const TopoDS_Shape rounded = ShapeOf(created);
        EXPECT_TRUE(Measure(rounded).valid);
        EXPECT_EQ(dynamic_cast<const BRep*>(created.front().Get())->GetFaces().size(), c.faces);
        const CornerContinuity continuity = MeasureCornerContinuity(rounded, c.radius);
        EXPECT_EQ(continuity.edges, c.sides);
        // Within 1 % of the blends' curvature (1 / radius is at most what they have), and of its square.
        EXPECT_LT(continuity.curvature, 0.01 / c.radius);
        if (c.level == 3)
            EXPECT_LT(continuity.rate, 0.01 / (c.radius * c.radius));
        std::cout << c.name << " G" << c.level << ": blend-piece curvature difference "
                  << continuity.curvature * c.radius << " / radius, rate " << continuity.rate * c.radius * c.radius
                  << " / radius^2\n";
    }
}

TEST_F(FilletCommandsTest, RoundedCornersOfG1BlendsMeetThemBetweenTheFillsPointsOnOtherSolids)
{
    // The G1 corner fills of a prism's 60 degree corners, of the L block's corners where a concave round meets
    // convex ones (four of its sides among them), and of a box far from the origin, where the fill's sample
    // grid lies in coordinates a thousand radii off: each meets the blends across every side as the blends
    // meet the planes, densely between the points the plate is held to.
    gp_Trsf far;
    far.SetTranslation(gp_Vec(1000, 1000, 1000));
    struct Case
    {
        const char* name;
        TopoDS_Shape solid;
        double radius;
        std::size_t faces; // planes, blends and corners
    };
    for (const Case& c : {Case{"prism", Prism(), 0.7, 5 + 9 + 6}, Case{"L block", LBlock(), 0.5, 8 + 18 + 12},
                          Case{"box far away", Box().Moved(TopLoc_Location(far)), 1, 6 + 12 + 8}})
    {
        SCOPED_TRACE(c.name);
        const GeometryFactoryBase::ObjectVector created = BlendAllEdges(c.solid, c.radius, L"G1");
        ASSERT_EQ(created.size(), 1u);
        const TopoDS_Shape rounded = ShapeOf(created);
        EXPECT_TRUE(BRepCheck_Analyzer(rounded).IsValid());
        EXPECT_EQ(dynamic_cast<const BRep*>(created.front().Get())->GetFaces().size(), c.faces);
        const double between = WorstNormalAngleWhereFreeformFacesMeet(rounded, 300);
        std::cout << c.name << " G1 corners: normals within " << between << " degrees" << std::endl;
        EXPECT_LT(between, 0.1);
    }
}

TEST_F(FilletCommandsTest, StraightCornerBlendsOfAnOpenSheetAreTheSolidsWhereItsFacesLie)
{
    // The three faces of a box at the origin as one sheet, its three edges there blended with straight
    // corners: valid, the three blends, and the area the whole box has outside its far faces when its
    // edges at the origin are blended the same way.
    const TopoDS_Shape box = Box();
    BRep_Builder builder;
    TopoDS_Shell sheet;
    builder.MakeShell(sheet);
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(f.Current())).Plane().Distance(gp::Origin()) < 1e-12)
            builder.Add(sheet, f.Current());
    for (const wchar_t* shape : {L"G1", L"G2", L"G3"})
    {
        Model solid = MakeModel(box, Edges(box, AtOriginCorner));
        CRefPtr<GeometryFactoryBase> whole = Fillet(Objects(solid.edges), 1.5, shape);
        whole->SetBoolInput(1, true);
        double expected = 0;
        for (TopExp_Explorer f(ShapeOf(Calculate(whole)), TopAbs_FACE); f.More(); f.Next())
        {
            const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
            const bool far = surface.GetType() == GeomAbs_Plane && surface.Plane().Distance(gp::Origin()) > 1;
            GProp_GProps area;
            BRepGProp::SurfaceProperties(f.Current(), area, 1e-11);
            expected += far ? 0 : area.Mass();
        }
        ASSERT_GT(expected, 0);

        Model model = MakeModel(sheet);
        CRefPtr<GeometryFactoryBase> factory = Fillet({model.brep.Get()}, 1.5, shape);
        factory->SetBoolInput(1, true);
        const TopoDS_Shape result = ShapeOf(Calculate(factory));
        const Measures measures = Measure(result);
        EXPECT_TRUE(measures.valid);
        EXPECT_FALSE(TopExp_Explorer(result, TopAbs_SOLID).More());
        EXPECT_NEAR(measures.area, expected, 1e-6 * expected);
        int blends = 0;
        for (TopExp_Explorer f(result, TopAbs_FACE); f.More(); f.Next())
            blends += BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType() == GeomAbs_Plane ? 0 : 1;
        EXPECT_EQ(blends, 3);
    }
}

