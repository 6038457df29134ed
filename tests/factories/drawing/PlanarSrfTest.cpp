// Planar surfaces from closed planar curves and the capping of open planar ends, checked with OCCT: each face
// valid, the expected count and area, every edge on the curve it came from; then "planarsrf" run from its
// script with undo, redo and construction history.

#include "DrawingFixture.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveRegions.h"
#include "objects/PlanarFaces.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <functional>
#include <list>

namespace
{
constexpr double c_Pi = 3.14159265358979323846;

// Comes back as a raw pointer; the tests put it into a CRefPtr or an object list.
Curve* Circle(const Point3& centre, double radius, const Point3& normal = {0, 0, 1})
{
    return CreateCircleCurve({centre, normal}, radius, nullptr);
}

// The faces the shapes hold, in order.
std::vector<TopoDS_Face> FacesOf(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(TopoDS::Face(it.Current()));
    return faces;
}

// Asks OCCT for a relative integration error of 1e-11, well below the 1e-9 the areas are compared
// with, so a mismatch comes from the face and not from the measuring.
double Area(const TopoDS_Shape& shape)
{
    GProp_GProps area;
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    return area.Mass();
}

// The largest distance of points along the face's edges from the nearest of the curves.
double EdgesOffTheCurves(const TopoDS_Face& face, const std::vector<CRefPtr<Curve>>& curves)
{
    double worst = 0;
    // The explorer may visit an edge more than once, such as a seam; that does no harm, since only
    // the largest distance is kept.
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next())
    {
        const BRepAdaptor_Curve edge(TopoDS::Edge(it.Current()));
        // Seventeen points evenly spaced in the edge's parameter, both ends included.
        for (int i = 0; i <= 16; ++i)
        {
            const gp_Pnt p = edge.Value(edge.FirstParameter() + (edge.LastParameter() - edge.FirstParameter()) * i / 16);
            // Stays this large when no curve yields a projection, so such a point fails the
            // caller's limit instead of passing unnoticed.
            double nearest = 1e300;
            for (const CRefPtr<Curve>& curve : curves)
            {
                GeomAPI_ProjectPointOnCurve project(p, OcctGeometry(*curve->GetJoinedSpline()).curve3d);
                // A point may have no perpendicular foot on a curve, and LowerDistance throws when
                // there is none.
                if (project.NbPoints() > 0)
                    nearest = std::min(nearest, project.LowerDistance());
            }
            // The nearest curve counts for each point, because the edges of one face may come from
            // different curves, as the two circles of a ring do.
            worst = std::max(worst, nearest);
        }
    }
    return worst;
}

struct FaceCase
{
    const char* name;
    // A function rather than ready curves, so that they are made when the test runs and not while
    // the static table is initialized.
    std::function<std::vector<Curve*>()> curves;
    size_t faces;
    // The total over all the faces of the case, not the area of each.
    double area;
};

// Expected areas follow from the nesting. Radii 1, 3 and 2 give a ring between 3 and 2 plus a disc
// of 1, (9 - 4 + 1) pi = 6 pi, and are listed out of size order so that the result can't rest on
// the order of input. Circles that cross or touch cut nothing out of each other: radii 2 and 1
// touching from inside still add up to 4 pi + pi.
const FaceCase c_FaceCases[] = {
    {"two concentric circles: a ring", [] { return std::vector<Curve*>{Circle({}, 2), Circle({}, 1)}; }, 1,
     3 * c_Pi},
    {"three concentric circles: a ring and a disc",
     [] { return std::vector<Curve*>{Circle({}, 1), Circle({}, 3), Circle({}, 2)}; }, 2, (9 - 4 + 1) * c_Pi},
    {"crossing circles: two discs", [] { return std::vector<Curve*>{Circle({}, 1), Circle({1.5, 0, 0}, 1)}; }, 2,
     2 * c_Pi},
    {"touching circles: two discs", [] { return std::vector<Curve*>{Circle({}, 1), Circle({2, 0, 0}, 1)}; }, 2,
     2 * c_Pi},
    {"a circle touching its hole from inside: two discs",
     [] { return std::vector<Curve*>{Circle({}, 2), Circle({1, 0, 0}, 1)}; }, 2, 5 * c_Pi},
    {"rounded rectangle with a round hole",
     [] {
         // The rounding takes 4 - pi off the 6 by 4 rectangle and the hole takes pi, so the
         // expected area is exactly 20.
         return std::vector<Curve*>{CreateRoundedRectangle({}, 6, 4, 1), Circle({3, 2, 0}, 1)};
     },
     1, 24 - (4 - c_Pi) - c_Pi},
    {"circles in parallel planes: a disc each",
     [] { return std::vector<Curve*>{Circle({0, 0, 0}, 1), Circle({0, 0, 1}, 1)}; }, 2, 2 * c_Pi},
    {"a tilted disc", [] { return std::vector<Curve*>{Circle({1, 2, 3}, 2, {1, 1, 1})}; }, 1, 4 * c_Pi},
};

class PlanarSrfTest : public DrawingTest
{
protected:
    // Returns the factory with the objects as a list in input 0, not yet calculated; the caller
    // runs it.
    CRefPtr<GeometryFactoryBase> Planarsrf(const std::vector<GeomObjectBase*>& objects)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"planarsrf");
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : objects)
            list->Add(object);
        factory->SetObjectListInput(0, list);
        return factory;
    }
};

TEST_F(PlanarSrfTest, ClosedPlanarCurvesGiveValidFacesWithHolesOnTheirCurves)
{
    for (const FaceCase& c : c_FaceCases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Curve*> made = c.curves();
        // Holds the curves through the whole case, as the edges are compared with them after the
        // calculation.
        const std::vector<CRefPtr<Curve>> curves(made.begin(), made.end());
        CRefPtr<GeometryFactoryBase> factory = Planarsrf(std::vector<GeomObjectBase*>(made.begin(), made.end()));
        const GeometryFactoryBase::ObjectVector created = Calculate(factory);
        ASSERT_EQ(c.faces, created.size());
        double area = 0;
        for (const CRefPtr<GeomObjectBase>& object : created)
        {
            const auto* brep = dynamic_cast<const BRep*>(object.Get());
            ASSERT_TRUE(brep);
            const TopoDS_Shape shape = ToOcctShape(*brep->GetIwBrep());
            EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
            // Several regions must come as several objects of one face each, not as one B-rep with
            // many faces.
            ASSERT_EQ(1u, FacesOf(shape).size());
            area += Area(shape);
            EXPECT_LT(EdgesOffTheCurves(FacesOf(shape).front(), curves), 1e-7);
            EXPECT_TRUE(object->HasFlag(ObjectFlags::UpdateWithHistory));
        }
        // The tolerance is relative: a ring of 3 pi may be off by about 9.4e-9.
        EXPECT_NEAR(c.area, area, 1e-9 * c.area);
    }
}

TEST_F(PlanarSrfTest, OpenOrBentCurvesAloneGiveNothing)
{
    // A half circle: planar, but open.
    const CRefPtr<Curve> open(CreateArcCurve({}, 1, 0, c_Pi, nullptr));
    // A closed square with one corner lifted.
    const CRefPtr<Curve> bent(CreateRectangle({}, 2, 2));
    std::vector<BasePoint3D<double>> points = bent->GetControlPoints();
    // Point 2 is neither the first nor the last, so the loop stays closed, while the other three
    // corners still lie in z = 0 and no plane holds all four.
    points[2].z = 0.5;
    const CRefPtr<Curve> lifted(CreatePolylineCurve(points.data(), points.size()));
    ASSERT_TRUE(lifted && lifted->IsClosed());
    // A closed planar loop crossing itself bounds no valid face.
    const Point3 bowTie[] = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}};
    // The two diagonals cross at (1, 1), between their ends.
    const CRefPtr<Curve> crossing(CreatePolylineCurve(bowTie, 5));
    EXPECT_TRUE(Calculate(Planarsrf({open.Get()})).empty());
    EXPECT_TRUE(Calculate(Planarsrf({lifted.Get()})).empty());
    EXPECT_TRUE(Calculate(Planarsrf({crossing.Get()})).empty());
    // The unusable curves are passed over and don't keep the circle given with them from getting
    // its face.
    EXPECT_EQ(1u, Calculate(Planarsrf({open.Get(), lifted.Get(), crossing.Get(), Circle({}, 1)})).size());

    // From the script: nothing is added and the calculation-failed note shows.
    for (Curve* curve : {open.Get(), lifted.Get(), crossing.Get()})
    {
        // The command is run without picks and takes its curves from the selection.
        m_Database->AddObject(curve);
        curve->SetSelected(true);
    }
    RunCommand(L"PlanarSrf");
    EXPECT_EQ(3u, m_Database->GetObjectCount());
    EXPECT_TRUE(CalculationFailedShown());
}

TEST_F(PlanarSrfTest, RegionFaceFacesTheGivenNormalAndTinyClustersMakeNoFace)
{
    const CRefPtr<Curve> circle(Circle({0, 0, 2}, 1));
    std::list<CurveObjectRegion> regions;
    std::list<CurveCluster> rest;
    SortCurvesIntoRegions({circle.Get()}, false, true, regions, rest);
    ASSERT_EQ(1u, regions.size());
    // The same region is built with opposite normals, so the direction has to come from the
    // argument and not from the way the circle runs.
    for (double side : {1.0, -1.0})
    {
        std::unique_ptr<IwBrep> brep(CreatePlanarFace(regions.front(), {0, 0, side}));
        ASSERT_TRUE(brep);
        const TopoDS_Face face = FacesOf(ToOcctShape(*brep)).front();
        BRepGProp_Face surface(face);
        gp_Pnt point;
        gp_Vec normal;
        double u0, u1, v0, v1;
        surface.Bounds(u0, u1, v0, v1);
        // Taken at the middle of the parameter bounds. The vector follows the orientation of the
        // face, which the sign check relies on, and isn't of unit length, hence the normalizing
        // below.
        surface.Normal((u0 + u1) / 2, (v0 + v1) / 2, point, normal);
        EXPECT_NEAR(side, normal.Normalized().Z(), 1e-12) << side;
    }

    // The cluster form on a given plane; a chain spanning less than the model tolerance across it makes none.
    std::unique_ptr<IwBrep> brep(CreatePlanarFace(regions.front().outer, {0, 0, 2}, {0, 0, 1}, nullptr));
    ASSERT_TRUE(brep);
    EXPECT_NEAR(c_Pi, Area(ToOcctShape(*brep)), 1e-9);
    const CRefPtr<Curve> tiny(Circle({}, 0.0004));
    std::list<CurveCluster> clusters;
    CalculateCurveClusters({tiny.Get()}, clusters);
    // The circle, 0.0008 across, still forms a cluster, so it is the making of the face that
    // refuses it.
    ASSERT_EQ(1u, clusters.size());
    EXPECT_FALSE(CreatePlanarFace(clusters.front(), {}, {0, 0, 1}, nullptr));
}

// An open tube: the side of a cylinder without its end discs.
BRep* OpenTube(double radius, double height)
{
    // OCCT builds a closed solid of three faces; the loop keeps the one whose surface is a
    // cylinder.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(radius, height).Shape();
    for (const TopoDS_Face& face : FacesOf(cylinder))
        if (BRepAdaptor_Surface(face).GetType() == GeomAbs_Cylinder)
            return CreateBRep(FromOcctShape(*GetIwContext(), face, 0.001), nullptr);
    return nullptr;
}

TEST_F(PlanarSrfTest, CommandCapsAnOpenTubeInItsPlaceWithUndoAndRedo)
{
    CRefPtr<BRep> tube(OpenTube(2, 5));
    ASSERT_TRUE(tube);
    m_Database->AddObject(tube);
    tube->SetSelected(true);
    RunCommand(L"PlanarSrf");
    ASSERT_EQ(1u, ShownObjects().size());
    const auto* capped = dynamic_cast<const BRep*>(ShownObjects().front());
    ASSERT_TRUE(capped && capped != tube.Get());
    // The tube has left the document but the CRefPtr keeps it alive, so its address can be
    // compared after undo and redo, and its B-rep used again at the end.
    EXPECT_FALSE(tube->IsInDatabase());
    const TopoDS_Shape shape = ToOcctShape(*capped->GetIwBrep());
    EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
    EXPECT_TRUE(capped->GetIwBrep()->IsManifoldSolid());
    GProp_GProps volume;
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    // The sign of the volume depends on which way the faces are turned, so only its size is
    // compared: pi * 2 * 2 * 5 = 20 pi.
    EXPECT_NEAR(c_Pi * 4 * 5, std::abs(volume.Mass()), 1e-9 * c_Pi * 20);
    // Two end discs of 4 pi each and a side of 20 pi make 28 pi.
    EXPECT_NEAR(2 * c_Pi * 4 + 2 * c_Pi * 2 * 5, Area(shape), 1e-9 * c_Pi * 28);

    Undo();
    ASSERT_EQ(1u, ShownObjects().size());
    // Undo brings back the very same object, not a copy of it.
    EXPECT_EQ(tube.Get(), ShownObjects().front());
    Redo();
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_NE(tube.Get(), ShownObjects().front());

    // A single planar face is left alone: nothing to cap.
    const CRefPtr<BRep> plane(CreatePlane({}, 2, 3));
    EXPECT_TRUE(Calculate(Planarsrf({plane.Get()})).empty());

    // The document objects cap through the same construction (lofts and sweeps asking for solids).
    const CRefPtr<BRep> solid = CreateCappedBRep(NewIwBrep(tube->GetIwBrep()), true);
    ASSERT_TRUE(solid);
    EXPECT_TRUE(solid->GetIwBrep()->IsManifoldSolid());
    // The side and the two caps.
    EXPECT_EQ(3u, solid->GetFaces().size());
}

TEST_F(PlanarSrfTest, MovingAControlPointOfTheBoundaryRebuildsTheFaceAsAFreshRunWould)
{
    CRefPtr<Curve> circle(Circle({}, 2));
    m_Database->AddObject(circle);
    circle->SetSelected(true);
    RunCommand(L"PlanarSrf");
    ASSERT_EQ(2u, ShownObjects().size());
    // Shown objects come with the curve first and the face last. The old face is held so that its
    // address can't be reused by the rebuilt one, which would make the later pointer comparison
    // meaningless.
    const CRefPtr<GeomObjectBase> face(ShownObjects().back());
    ASSERT_TRUE(face->HasHistory());

    // Drag the circle's first control point outwards in its plane.
    circle->SetSelected(false);
    // The circle is selected again with its points showing and one edit point is then flagged, so
    // that Move shifts that point alone and not the whole curve.
    circle->SetShowPoints(true);
    circle->SetSelected(true);
    (*circle->GetEditPointsForSelection())[0].flags |= EditPoint::Selected;
    // Copied before the move, since it serves both as the base of the pick and as the reference
    // for where the point ends up.
    const Point3 from = circle->GetControlPoints().front();
    RunCommand(L"Move", {Pick(from), Pick(from + Point3{1, 0, 0})});

    std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    const Curve* moved = CastToCurve(shown.front());
    const auto* rebuilt = dynamic_cast<const BRep*>(shown.back());
    ASSERT_TRUE(moved && rebuilt);
    ASSERT_NE(face.Get(), rebuilt);
    EXPECT_TRUE(Near(from + Point3{1, 0, 0}, moved->GetControlPoints().front(), 1e-12));

    // A new factory run on the moved curve gives the reference for the face rebuilt through
    // history.
    const GeometryFactoryBase::ObjectVector fresh = Calculate(Planarsrf({shown.front()}));
    ASSERT_EQ(1u, fresh.size());
    const TopoDS_Shape expected = ToOcctShape(*static_cast<const BRep*>(fresh.front().Get())->GetIwBrep());
    const TopoDS_Shape actual = ToOcctShape(*rebuilt->GetIwBrep());
    EXPECT_TRUE(BRepCheck_Analyzer(actual).IsValid());
    // Larger than the original disc of radius 2, which shows that the face followed the point and
    // wasn't merely made again as before.
    EXPECT_GT(Area(actual), 4 * c_Pi);
    EXPECT_NEAR(Area(expected), Area(actual), 1e-12);
    Bnd_Box a, b;
    BRepBndLib::Add(expected, a);
    BRepBndLib::Add(actual, b);
    // Equal areas alone would miss a face that was shifted; the sum is near zero only if both
    // corners of the boxes agree.
    EXPECT_NEAR(0, a.CornerMin().Distance(b.CornerMin()) + a.CornerMax().Distance(b.CornerMax()), 1e-12);
}
} // namespace
