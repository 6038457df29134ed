// "sweep" with one rail checked against OCCT's pipe shell on the same profile and rail (valid, volume and
// area within 1e-6 relative), the rail preparation and the sweeper's section parameters, mitered corners,
// and the command run from its script.

#include "SurfaceFixture.h"
#include "deform/DeformCommandTest.h"

#include "commands/AsyncFactoryCalculation.h"
#include "database/GeometryDatabase.h"
#include "factories/surfaces/SweepRailPreparation.h"
#include "factories/surfaces/SweeperBase.h"
#include "factories/surfaces/SurfaceInputs.h"
#include "factories/surfaces/SweepFactory.h"
#include "kernel/KernelConstruction.h"
#include "objects/PointObject.h"
#include "objects/CurveConstructors.h"
#include "objects/ArcLength.h"
#include "objects/CurveOrientation.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "runtime/Units.h"
#include "script/List.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <QString>
#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS.hxx>
#include <TopExp_Explorer.hxx>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace
{
constexpr double c_SweepPi = std::numbers::pi;

class SweepTest : public SurfaceTest
{
protected:
    // A factory over the profiles and rails with freeform frames.
    static CRefPtr<GeometryFactoryBase> Sweep(const std::vector<GeomObjectBase*>& profiles,
                                              const std::vector<GeomObjectBase*>& rails, bool cap = true)
    {
        CRefPtr<GeometryFactoryBase> factory = WithList(L"sweep", profiles);
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* rail : rails)
            list->Add(rail);
        factory->SetObjectListInput(1, list);
        factory->SetInput(5, QorVariant(L"freeform"));
        factory->SetBoolInput(7, cap);
        return factory;
    }

    // The "Sweep" command with caps: the rail selected when it starts, the profile picked while it waits;
    // the one object it adds, or null.
    CRefPtr<GeomObjectBase> RunSweep(Curve* rail, Curve* profile)
    {
        m_Database->AddObject(profile);
        AddSelected({rail});
        Options()[L"SweepCapEnds"] = QorVariant(true);
        RunCommand(L"Sweep", {}, {ObjectPick{{profile}, L"done"}});
        const std::vector<GeomObjectBase*> shown = ShownObjects();
        return CRefPtr<GeomObjectBase>(shown.size() == 3 ? shown.back() : nullptr);
    }
};

double VolumeOfObject(GeomObjectBase* object)
{
    const auto* brep = dynamic_cast<const BRep*>(object);
    return brep ? VolumeOf(ShapeOf(*brep)) : 0.0;
}

// The curve's joined spline as an OCCT wire over its interval.
TopoDS_Wire BoundedWire(const Curve& curve)
{
    const IwCurveGeometry& geometry = OcctGeometry(*curve.GetJoinedSpline());
    return BRepBuilderAPI_MakeWire(
               BRepBuilderAPI_MakeEdge(geometry.curve3d, geometry.interval.min, geometry.interval.max))
        .Wire();
}

// A cubic through points of a helix about z: radius 3, rising 4 a turn, 1.5 turns from (3, 0, 0).
Curve* Helix()
{
    std::vector<Point3> points;
    for (int i = 0; i <= 48; ++i)
    {
        const double a = 3 * c_SweepPi * i / 48;
        points.push_back({3 * std::cos(a), 3 * std::sin(a), 4 * a / (2 * c_SweepPi)});
    }
    return CreateUniformCurve(points.data(), points.size(), 3);
}

TEST_F(SweepTest, ACircleAlongOneRailMatchesOcctsPipe)
{
    struct Case
    {
        const char* name;
        CRefPtr<Curve> rail;
        double radius;
    };
    const Case cases[] = {
        {"along a line: a cylinder", CreateLineCurve({0, 0, 0}, {0, 0, 5}), 1},
        {"along an arc: part of a torus", CreateArcCurve({{5, 0, 0}, {0, 0, 1}}, 5, 0, 90, nullptr), 1},
        {"along a helix", Helix(), 0.5},
    };
    std::optional<int> facesAlongALine;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.rail);
        const Point3 start = c.rail->GetStartPoint();
        CRefPtr<Curve> profile(Circle(start, c.radius, c.rail->GetStartTangent()));
        const CRefPtr<BRep> swept = OneBRep(Calculate(Sweep({profile.Get()}, {c.rail.Get()})));
        ASSERT_TRUE(swept);
        const TopoDS_Shape ours = ShapeOf(*swept);

        BRepOffsetAPI_MakePipeShell pipe(BoundedWire(*c.rail));
        pipe.Add(BoundedWire(*profile));
        pipe.Build();
        ASSERT_TRUE(pipe.IsDone());
        ASSERT_TRUE(pipe.MakeSolid());
        const TopoDS_Shape theirs = pipe.Shape();

        EXPECT_TRUE(AnalyzerAccepts(ours));
        EXPECT_TRUE(TopExp_Explorer(ours, TopAbs_SOLID).More());
        EXPECT_NEAR(VolumeOf(theirs), VolumeOf(ours), 1e-6 * VolumeOf(theirs));
        EXPECT_NEAR(AreaOf(theirs), AreaOf(ours), 1e-6 * AreaOf(theirs));
        // A tube with ends square to its rail holds the disc times the rail's length.
        const double tube = c_SweepPi * c.radius * c.radius * GetArcLength(c.rail.Get());
        EXPECT_NEAR(tube, VolumeOf(ours), 1e-6 * tube);
        EXPECT_TRUE(swept->HasFlag(ObjectFlags::UpdateWithHistory));
        // The knots of a rail that runs on smoothly through them add no faces.
        int faces = 0;
        for (TopExp_Explorer it(ours, TopAbs_FACE); it.More(); it.Next())
            ++faces;
        EXPECT_EQ(facesAlongALine.value_or(faces), faces);
        facesAlongALine = facesAlongALine.value_or(faces);
    }
}
} // namespace

namespace
{
// The B-rep's vertices.
std::vector<Point3> Vertices(const TopoDS_Shape& shape)
{
    std::vector<Point3> points;
    for (TopExp_Explorer it(shape, TopAbs_VERTEX); it.More(); it.Next())
    {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(it.Current()));
        points.push_back({p.X(), p.Y(), p.Z()});
    }
    return points;
}

// A square of side 2 about the point, in the plane with the normal (along x or y).
Curve* Square(const Point3& centre, const Point3& normal)
{
    const Point3 across = std::abs(normal.x) > 0.5 ? Point3{0, 1, 0} : Point3{1, 0, 0}, up{0, 0, 1};
    const Point3 corners[] = {centre - across - up, centre + across - up, centre + across + up, centre - across + up,
                              centre - across - up};
    return CreatePolylineCurve(corners, 5);
}

// The swept B-rep's shape, checked to be one valid solid without free edges.
TopoDS_Shape ClosedSolidOf(const BRep& swept)
{
    const TopoDS_Shape shape = ShapeOf(swept);
    EXPECT_TRUE(AnalyzerAccepts(shape));
    EXPECT_TRUE(TopExp_Explorer(shape, TopAbs_SOLID).More());
    EXPECT_EQ(0u, FreeBoundaries(shape));
    return shape;
}

TEST_F(SweepTest, CornersOfTheRailAreMiteredInTheirBisectingPlanes)
{
    struct Case
    {
        const char* name;
        std::vector<Point3> rail;
        Point3 profileAt, normal;
        double volume; // the square's area times the rail's length
        bool closed;
    };
    const Case cases[] = {
        {"an L of two lines, capped", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {0, 0, 0}, {1, 0, 0}, 4 * 20, false},
        {"a closed rectangle: a ring", {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 0}}, {5, 0, 0}, {1, 0, 0},
         4 * 32, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRefPtr<Curve> rail(CreatePolylineCurve(c.rail.data(), c.rail.size()));
        CRefPtr<Curve> profile(Square(c.profileAt, c.normal));
        const CRefPtr<BRep> swept = OneBRep(Calculate(Sweep({profile.Get()}, {rail.Get()})));
        ASSERT_TRUE(swept);
        const TopoDS_Shape shape = ClosedSolidOf(*swept);
        EXPECT_NEAR(c.volume, VolumeOf(shape), 1e-6 * c.volume);
        // Every vertex at a corner of the rail lies in the plane halving the corner.
        const size_t corners = c.rail.size() - (c.closed ? 1 : 0);
        for (const Point3& v : Vertices(shape))
        {
            size_t nearest = 0;
            for (size_t i = 0; i < corners; ++i)
                if (v.DistanceTo(c.rail[i]) < v.DistanceTo(c.rail[nearest]))
                    nearest = i;
            const bool end = !c.closed && (nearest == 0 || nearest + 1 == corners);
            if (end)
                continue;
            const Point3& p = c.rail[nearest];
            const Point3 before = c.rail[(nearest + corners - 1) % corners], after = c.rail[(nearest + 1) % corners];
            const Point3 bisector = (p - before).Normalized() + (after - p).Normalized();
            EXPECT_NEAR(0, (v - p).Dot(bisector.Normalized()), 1e-6) << v.x << " " << v.y << " " << v.z;
        }
    }
}
} // namespace

namespace
{
TEST_F(SweepTest, TheCommandSweepsWithUndoRedoHistoryAndWrittenBackOrientations)
{
    // Calculated in a real command-processor child, as the application calculates it.
    ProcessorCalculationScope processor;
    const Point3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    CRefPtr<Curve> rail(CreatePolylineCurve(corners, 3));
    CRefPtr<Curve> profile(Square({}, {1, 0, 0}));
    const CRefPtr<GeomObjectBase> solid = RunSweep(rail.Get(), profile.Get());
    ASSERT_TRUE(solid);
    EXPECT_NEAR(80, VolumeOfObject(solid.Get()), 1e-6 * 80);
    // Calculated by the command processor's child; the window's own calculation gives the same solid.
    EXPECT_NE(0u, CreatedFactories().back()->GetLastSentRequestId());
    EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "the window calculated it after all";
    const CRefPtr<GeometryFactoryBase> inWindow = Sweep({profile.Get()}, {rail.Get()});
    const CRefPtr<BRep> here = OneBRep(Calculate(inWindow));
    ASSERT_TRUE(here);
    // Both orientation lists were worked out and written back.
    std::vector<CurveOrientationData> profiles, rails;
    EXPECT_TRUE(inWindow->GetOrientationListInput(2, profiles));
    EXPECT_TRUE(inWindow->GetOrientationListInput(3, rails));
    EXPECT_EQ(1u, profiles.size());
    EXPECT_EQ(1u, rails.size());
    EXPECT_NEAR(VolumeOf(ShapeOf(*here)), VolumeOfObject(solid.Get()), 1e-9);
    ASSERT_TRUE(solid->HasHistory());
    Undo();
    EXPECT_EQ(2u, ShownObjects().size());
    Redo();
    ASSERT_EQ(3u, ShownObjects().size());
    EXPECT_EQ(solid.Get(), ShownObjects().back());

    // Moving the rail's far end (and nothing else) rebuilds the sweep as a fresh run makes it.
    profile->SetSelected(false);
    rail->SetShowPoints(true);
    rail->SetSelected(true);
    (*rail->GetEditPointsForSelection())[2].flags |= EditPoint::Selected;
    RunCommand(L"Move", {Pick(corners[2]), Pick(corners[2] + Point3{0, 5, 0})});
    std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(3u, shown.size());
    ASSERT_NE(solid.Get(), shown.back());
    Curve* moved = nullptr;
    for (GeomObjectBase* object : shown)
        if (auto* curve = CastToCurve(object); curve && curve != profile.Get())
            moved = curve;
    ASSERT_TRUE(moved);
    const CRefPtr<BRep> fresh = OneBRep(Calculate(Sweep({profile.Get()}, {moved})));
    ASSERT_TRUE(fresh);
    EXPECT_NEAR(4 * 25, VolumeOfObject(shown.back()), 1e-6 * 100);
    EXPECT_NEAR(VolumeOf(ShapeOf(*fresh)), VolumeOfObject(shown.back()), 1e-9);
}
} // namespace

namespace
{
// A closed rectangle in the plane y = at, from x = 0 to the width and z = 0 to the height.
Curve* Upright(double at, double width, double height)
{
    const Point3 corners[] = {{0, at, 0}, {width, at, 0}, {width, at, height}, {0, at, height}, {0, at, 0}};
    return CreatePolylineCurve(corners, 5);
}

TEST_F(SweepTest, TwoRailsCarryTheProfileBetweenThem)
{
    struct Case
    {
        const char* name;
        Point3 rail2Start, rail2End;
        bool maintainHeight;
        double volume; // with caps
        double width, height; // at the far end
    };
    // Rail 1 runs along y from the origin; the profile, 4 wide and 2 high, spans the rails at y = 0 (at
    // y = 10 where the rails meet at the start).
    const Case cases[] = {
        {"parallel lines: a box", {4, 0, 0}, {4, 10, 0}, true, 80, 4, 2},
        {"rails twice as far apart at the end, height kept", {4, 0, 0}, {8, 10, 0}, true, 2 * 60, 8, 2},
        {"rails twice as far apart at the end, scaled", {4, 0, 0}, {8, 10, 0}, false, 2 * 10 * 28.0 / 3, 8, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRefPtr<Curve> rail1(CreateLineCurve({0, 0, 0}, {0, 10, 0}));
        CRefPtr<Curve> rail2(CreateLineCurve(c.rail2Start, c.rail2End));
        CRefPtr<Curve> profile(Upright(0, 4, 2));
        CRefPtr<GeometryFactoryBase> factory = Sweep({profile.Get()}, {rail1.Get(), rail2.Get()});
        factory->SetBoolInput(6, c.maintainHeight);
        const CRefPtr<BRep> swept = OneBRep(Calculate(factory));
        ASSERT_TRUE(swept);
        const TopoDS_Shape shape = ShapeOf(*swept);
        EXPECT_TRUE(AnalyzerAccepts(shape));
        EXPECT_TRUE(TopExp_Explorer(shape, TopAbs_SOLID).More());
        EXPECT_NEAR(c.volume, VolumeOf(shape), 1e-6 * c.volume);
        BoundingBox box;
        ASSERT_TRUE(swept->GetBoundingBox(box));
        EXPECT_NEAR(c.width, box.max.x, 1e-6);
        EXPECT_NEAR(c.height, box.max.z, 1e-6);
    }
}

// Whether every face's iso curves in one of its directions lie in planes square to the y axis.
bool SectionsSquareToY(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
    {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        double u1, u2, v1, v2;
        BRepTools::UVBounds(face, u1, u2, v1, v2);
        double spread[2] = {0, 0};
        for (int i = 0; i <= 8; ++i)
            for (int along = 0; along < 2; ++along)
            {
                double low = 1e300, high = -1e300;
                for (int j = 0; j <= 8; ++j)
                {
                    // along 0: the iso curve of the i-th u, along 1: that of the i-th v.
                    const double u = u1 + (u2 - u1) * (along == 0 ? i : j) / 8;
                    const double v = v1 + (v2 - v1) * (along == 0 ? j : i) / 8;
                    const double y = surface->Value(u, v).Y();
                    low = std::min(low, y);
                    high = std::max(high, y);
                }
                spread[along] = std::max(spread[along], high - low);
            }
        if (std::min(spread[0], spread[1]) > 1e-6)
            return false;
    }
    return true;
}

// "Maintain tangent" between a straight rail and a bulging one: the sections stay in the planes square to
// the rails' common rise, where the rail-to-rail frames tilt them; a closed profile keeps those frames.
TEST_F(SweepTest, MaintainTangentKeepsTwoRailSectionsInParallelPlanes)
{
    CRefPtr<Curve> rail1(CreateLineCurve({0, 0, 0}, {0, 10, 0}));
    const Point3 bulge[] = {{4, 0, 0}, {8, 2, 0}, {4, 10, 0}};
    CRefPtr<Curve> rail2(CreateUniformCurve(bulge, 3, 2));
    const Point3 roof[] = {{0, 0, 0}, {2, 0, 1}, {4, 0, 0}};
    CRefPtr<Curve> profile(CreatePolylineCurve(roof, 3));
    for (const bool maintainTangent : {true, false})
    {
        SCOPED_TRACE(maintainTangent ? "maintain tangent" : "rail-to-rail frames");
        CRefPtr<GeometryFactoryBase> factory = Sweep({profile.Get()}, {rail1.Get(), rail2.Get()}, false);
        factory->SetBoolInput(8, maintainTangent);
        const CRefPtr<BRep> swept = OneBRep(Calculate(factory));
        ASSERT_TRUE(swept);
        const TopoDS_Shape shape = ShapeOf(*swept);
        EXPECT_TRUE(AnalyzerAccepts(shape));
        EXPECT_EQ(maintainTangent, SectionsSquareToY(shape));
    }
    // A closed profile (a triangle across the rails) is not swept in planes.
    const Point3 triangle[] = {{0, 0, 0}, {2, 0, 1}, {4, 0, 0}, {0, 0, 0}};
    CRefPtr<Curve> closed(CreatePolylineCurve(triangle, 4));
    CRefPtr<GeometryFactoryBase> factory = Sweep({closed.Get()}, {rail1.Get(), rail2.Get()}, false);
    factory->SetBoolInput(8, true);
    const CRefPtr<BRep> swept = OneBRep(Calculate(factory));
    ASSERT_TRUE(swept);
    EXPECT_FALSE(SectionsSquareToY(ShapeOf(*swept)));
}

TEST_F(SweepTest, TwoRailsMeetingAtTheStartGiveAPointedUncappedStart)
{
    CRefPtr<Curve> rail1(CreateLineCurve({0, 0, 0}, {0, 10, 0}));
    CRefPtr<Curve> rail2(CreateLineCurve({0, 0, 0}, {4, 10, 0}));
    CRefPtr<Curve> profile(Upright(10, 4, 2));
    const CRefPtr<BRep> swept = OneBRep(Calculate(Sweep({profile.Get()}, {rail1.Get(), rail2.Get()})));
    ASSERT_TRUE(swept);
    const TopoDS_Shape shape = ShapeOf(*swept);
    EXPECT_TRUE(AnalyzerAccepts(shape));
    // "Maintain height" is off toward a point: a pyramid of height 10 on the 4 by 2 end, capped there only.
    EXPECT_TRUE(TopExp_Explorer(shape, TopAbs_SOLID).More());
    EXPECT_NEAR(80.0 / 3, VolumeOf(shape), 1e-6 * 80 / 3);

    // Open and closed rails together make nothing; so do rails that touch inside, where the section would
    // collapse.
    CRefPtr<Curve> ring(Circle({0, 5, 0}, 5));
    EXPECT_TRUE(Calculate(Sweep({profile.Get()}, {rail1.Get(), ring.Get()})).empty());
    const Point3 pinched[] = {{4, 0, 0}, {0, 5, 0}, {4, 10, 0}};
    CRefPtr<Curve> touching(CreatePolylineCurve(pinched, 3));
    CRefPtr<Curve> start(Upright(0, 4, 2));
    EXPECT_TRUE(Calculate(Sweep({start.Get()}, {rail1.Get(), touching.Get()})).empty());
}
// A straight segment turning a corner into an arc: no plane halves such a corner, so the two walls are cut
// back along the curve where they cross, and the sweep closes into one solid whose volume is nearly the
// square's area times the rail's length (the corner's gain and loss almost cancel). OCCT's right-corner
// pipe of the same rail and square gives 82.37 against that 71.42, so it is no reference here.
TEST_F(SweepTest, ACornerBetweenALineAndAnArcIsMiteredAlongTheWallsCrossing)
{
    CRefPtr<Curve> line(CreateLineCurve({0, 0, 0}, {10, 0, 0}));
    CRefPtr<Curve> arc(CreateArcCurve({{5, 0, 0}, {0, 0, 1}}, 5, 0, 90, nullptr));
    std::vector<IwBSplineCurve*> pieces{NewIwBSplineCurve(line->GetJoinedSpline()),
                                        NewIwBSplineCurve(arc->GetJoinedSpline())};
    CRefPtr<Curve> rail(Curve::Create(pieces, Curve::CreateOptions()));
    ASSERT_EQ(2u, rail->GetSegmentCount());
    CRefPtr<Curve> profile(Square({0, 0, 0}, {1, 0, 0}));
    const CRefPtr<BRep> swept = OneBRep(Calculate(Sweep({profile.Get()}, {rail.Get()})));
    ASSERT_TRUE(swept);
    const TopoDS_Shape shape = ClosedSolidOf(*swept);
    const double areaTimesLength = 4 * (10 + 2.5 * c_SweepPi);
    EXPECT_NEAR(areaTimesLength, VolumeOf(shape), 5e-3 * areaTimesLength);
}
} // namespace

namespace
{
TEST(SweepRailPreparation, ParametersSnapToKnotsAndSegmentEnds)
{
    const Point3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    CRefPtr<Curve> rail(CreatePolylineCurve(corners, 3));
    const double joint = rail->GetSegment(0)->GetDomain().max;
    const double perUnit = (rail->GetSegment(1)->GetDomain().max - joint) / 10; // parameter per unit length
    const std::pair<double, double> cases[] = {
        {5e-13, 0},                              // a knot within 1e-8
        {joint + 5e-9, joint},                   // likewise inside
        {joint + 0.0005 * perUnit, joint},       // a segment end within the model tolerance
        {joint + 0.01 * perUnit, joint + 0.01 * perUnit},
    };
    for (const auto& [t, snapped] : cases)
        EXPECT_NEAR(snapped, SnapRailParam(rail.Get(), t), 1e-15) << t;

    // The section parameters of a segment: ends within 2e-10 become the ends, neighbours within 1e-10 merge,
    // and a segment without profiles still gets both of its ends.
    const IwExtent1d segment{0, 1};
    EXPECT_EQ((std::vector<double>{0, 0.5, 1}), SweeperBase::GetSegmentSectionParameters({1e-10, 0.5, 0.5 + 5e-11}, {1 - 1e-10}, segment));
    EXPECT_EQ((std::vector<double>{0, 0.5, 0.5 + 1e-9, 1}), SweeperBase::GetSegmentSectionParameters({0.5, 0.5 + 1e-9}, {}, segment));
    EXPECT_EQ((std::vector<double>{0, 1}), SweeperBase::GetSegmentSectionParameters({2, 3}, {-1}, segment));
}

TEST(SweepRailPreparation, TangentJointsFuseAndCornersSplitClosedRails)
{
    // Three lines turning by 0.5 degrees at each joint fuse into one; by 2 degrees they stay apart.
    for (const auto& [degrees, segments] : {std::pair{0.5, size_t{1}}, {2.0, size_t{3}}})
    {
        std::vector<Point3> points{{0, 0, 0}};
        double heading = 0;
        for (int i = 0; i < 3; ++i)
        {
            points.push_back(points.back() + Point3{std::cos(heading), std::sin(heading), 0} * 5);
            heading += degrees * c_SweepPi / 180;
        }
        CRefPtr<Curve> rail(CreatePolylineCurve(points.data(), points.size()));
        std::vector<double> joints;
        FuseRailG1Segments(rail, &joints);
        EXPECT_EQ(segments, rail->GetSegmentCount()) << degrees;
        EXPECT_EQ(segments == 1 ? 2u : 0u, joints.size()) << degrees;
        EXPECT_TRUE(Near(points.back(), rail->GetEndPoint(), 1e-9));
    }

    // A closed curve of one segment with a corner at its seam is cut at a third and two thirds of its
    // length; a circle stays whole.
    const Point3 drop[] = {{0, 0, 0}, {4, 2, 0}, {6, 0, 0}, {4, -2, 0}, {0, 0, 0}};
    CRefPtr<Curve> teardrop(CreateUniformCurve(drop, 5, 3));
    ASSERT_TRUE(teardrop->IsClosed());
    ASSERT_EQ(1u, teardrop->GetSegmentCount());
    const double length = GetArcLength(teardrop.Get());
    SplitRailForMitering(teardrop);
    ASSERT_EQ(3u, teardrop->GetSegmentCount());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(length / 3, GetArcLength(teardrop->GetSegment(i)->GetCurve()), 1e-6 * length) << i;
    CRefPtr<Curve> ring(Circle({}, 3));
    SplitRailForMitering(ring);
    EXPECT_EQ(1u, ring->GetSegmentCount());
}

TEST(SweepRailPreparation, ProfilesDrawnApartAreSortedAlongTheirSpread)
{
    // Three circles in a row along y on the XY plane, given out of order.
    CRefPtr<Curve> circles[] = {CRefPtr<Curve>(Circle({20, 6, 0}, 1)), CRefPtr<Curve>(Circle({20, 0, 0}, 1)),
                                CRefPtr<Curve>(Circle({20, 3, 0}, 1))};
    std::vector<Curve*> profiles{circles[0].Get(), circles[1].Get(), circles[2].Get()};
    std::vector<BaseParamPlane<double>> frames;
    GetAutoPositionSourceFrames(profiles, frames, BaseParamPlane<double>());
    ASSERT_EQ(3u, frames.size());
    EXPECT_EQ((std::vector<Curve*>{circles[1].Get(), circles[2].Get(), circles[0].Get()}), profiles);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(Near({20, 3.0 * i, 0}, frames[i].origin));
        EXPECT_TRUE(Near({0, 1, 0}, frames[i].xaxis));
        EXPECT_TRUE(Near({-1, 0, 0}, frames[i].yaxis));
    }
}

TEST(SweepRailPreparation, AProfileEndOnTheRailWinsOverACrossing)
{
    CRefPtr<Curve> rail(CreateLineCurve({0, 0, 0}, {10, 0, 0}));
    // From the rail at x = 2 up and across it at x = 7.
    const Point3 points[] = {{2, 0, 0}, {2, 0, 3}, {7, 0, 3}, {7, 0, -1}};
    CRefPtr<Curve> profile(CreatePolylineCurve(points, 4));
    EXPECT_TRUE(Near({2, 0, 0}, rail->EvaluatePoint(GetProfileRailParam(rail.Get(), profile.Get(), 0))));
    // A planar profile off the rail whose plane the rail crosses inside its outline.
    CRefPtr<Curve> around(Square({6, 0, 0}, {1, 0, 0}));
    EXPECT_TRUE(Near({6, 0, 0}, rail->EvaluatePoint(GetProfileRailParam(rail.Get(), around.Get(), 0))));
}
} // namespace

namespace
{
bool ShowCapEnds(GeometryFactoryBase* factory)
{
    auto* sweep = dynamic_cast<SweepFactory*>(factory);
    return sweep && sweep->get_showCapEnds().ToBool();
}

double VolumeOfOne(const GeometryFactoryBase::ObjectVector& created)
{
    const CRefPtr<BRep> brep = OneBRep(created);
    return brep ? VolumeOf(ShapeOf(*brep)) : 0.0;
}

TEST_F(SweepTest, RailsAreDispatchedReversedByTheirPickAndTheirRecordsWrittenBack)
{
    // Three rails sweep the profile each alone.
    CRefPtr<Curve> rails[] = {CRefPtr<Curve>(CreateLineCurve({0, 0, 0}, {0, 0, 5})),
                              CRefPtr<Curve>(CreateLineCurve({10, 0, 0}, {10, 0, 5})),
                              CRefPtr<Curve>(CreateLineCurve({20, 0, 0}, {20, 0, 5}))};
    CRefPtr<Curve> circle(Circle({}, 1));
    CRefPtr<GeometryFactoryBase> three = Sweep({circle.Get()}, {rails[0].Get(), rails[1].Get(), rails[2].Get()});
    EXPECT_EQ(3u, Calculate(three).size());

    // A rail list of the wrong length is replaced; an open rail clicked near its end runs backwards, so
    // the profile at its start is taken from the end: the tube still spans the whole rail.
    rails[0]->SetPickData(1, {0, 10, 4.5}, {0, -1, 0});
    CRefPtr<GeometryFactoryBase> one = Sweep({circle.Get()}, {rails[0].Get()});
    StoreOrientationList(*one, 3, {{}, {}});
    EXPECT_NEAR(5 * c_SweepPi, VolumeOfOne(Calculate(one)), 1e-6);
    std::vector<CurveOrientationData> records;
    ASSERT_TRUE(one->GetOrientationListInput(3, records));
    ASSERT_EQ(1u, records.size());
    EXPECT_TRUE(records[0].flipped);
    // A closed rail is never reversed by the pick, and never offers caps.
    CRefPtr<Curve> ring(Circle({}, 5));
    ring->SetPickData(1, {5, 0.1, 0}, {0, 0, -1});
    CRefPtr<Curve> disc(Circle({5, 0, 0}, 1, {0, 1, 0}));
    CRefPtr<GeometryFactoryBase> around = Sweep({disc.Get()}, {ring.Get()});
    EXPECT_FALSE(ShowCapEnds(around));
    EXPECT_NEAR(2 * c_SweepPi * c_SweepPi * 5, VolumeOfOne(Calculate(around)), 1e-4);
    std::vector<CurveOrientationData> ringRecords;
    ASSERT_TRUE(around->GetOrientationListInput(3, ringRecords));
    ASSERT_EQ(1u, ringRecords.size());
    EXPECT_FALSE(ringRecords[0].flipped);
    EXPECT_TRUE(ShowCapEnds(one));

    // A scaling rail that is not a curve is ignored.
    CRefPtr<GeometryFactoryBase> withPoint = Sweep({circle.Get()}, {rails[1].Get()});
    CRefPtr<PointObject> point(CreatePointObject({3, 0, 0}));
    withPoint->SetInput(9, QorVariant(static_cast<QorScriptable*>(point.Get())));
    EXPECT_EQ(1u, Calculate(withPoint).size());
}

TEST_F(SweepTest, OneRailOptions)
{
    CRefPtr<Curve> rail(CreateLineCurve({0, 0, 0}, {0, 0, 10}));
    const double cone = c_SweepPi / 3; // of radius 1 and height 1
    // Pointed ends: a point section at each pointed end, unless the profile sits there already.
    struct PointyCase
    {
        const char* option;
        double at;
        double volume;
    };
    const PointyCase pointy[] = {
        {"pointystartandend", 5, 2 * 5 * cone},
        {"PointyStartAndEnd", 0, 10 * cone},
        {"pointyend", 0, 10 * cone},
        {"pointystart", 10, 10 * cone},
    };
    for (const PointyCase& c : pointy)
    {
        SCOPED_TRACE(c.option);
        SCOPED_TRACE(c.at);
        CRefPtr<Curve> circle(Circle({0, 0, c.at}, 1));
        CRefPtr<GeometryFactoryBase> factory = Sweep({circle.Get()}, {rail.Get()});
        factory->SetInput(4, QorVariant(std::wstring(c.option, c.option + std::strlen(c.option))));
        const CRefPtr<BRep> swept = OneBRep(Calculate(factory));
        ASSERT_TRUE(swept);
        const TopoDS_Shape shape = ShapeOf(*swept);
        EXPECT_TRUE(AnalyzerAccepts(shape));
        EXPECT_NEAR(c.volume, VolumeOf(shape), 1e-6 * c.volume);
    }

    // Without "Twist" nothing is made; two profiles at one place make nothing.
    CRefPtr<Curve> circle(Circle({}, 1));
    CRefPtr<GeometryFactoryBase> untwisted = Sweep({circle.Get()}, {rail.Get()});
    untwisted->ClearInput(5);
    EXPECT_TRUE(Calculate(untwisted).empty());
    CRefPtr<Curve> again(Circle({}, 2));
    EXPECT_TRUE(Calculate(Sweep({circle.Get(), again.Get()}, {rail.Get()})).empty());
    // A point count beyond what a section could sensibly hold is refused rather than allocated.
    CRefPtr<GeometryFactoryBase> huge = Sweep({circle.Get()}, {rail.Get()});
    huge->SetIntInput(11, 100000000);
    EXPECT_TRUE(Calculate(huge).empty());

    // A scaling rail running from 1 to 2 away from the rail: toward it only with "Maintain height",
    // uniformly without.
    CRefPtr<Curve> scaling(CreateLineCurve({1, 0, 0}, {2, 0, 10}));
    for (const auto& [maintainHeight, volume] : {std::pair{true, 15 * c_SweepPi}, {false, 70 * c_SweepPi / 3}})
    {
        SCOPED_TRACE(maintainHeight);
        CRefPtr<GeometryFactoryBase> factory = Sweep({circle.Get()}, {rail.Get()});
        factory->SetInput(9, QorVariant(static_cast<QorScriptable*>(scaling.Get())));
        factory->SetBoolInput(6, maintainHeight);
        EXPECT_NEAR(volume, VolumeOfOne(Calculate(factory)), 1e-5 * volume);
    }
    // A scaling rail that touches the rail would flatten the section into it: the sweep fails instead.
    CRefPtr<Curve> touching(CreateLineCurve({1, 0, 0}, {0, 0, 10}));
    CRefPtr<GeometryFactoryBase> flattened = Sweep({circle.Get()}, {rail.Get()});
    flattened->SetInput(9, QorVariant(static_cast<QorScriptable*>(touching.Get())));
    EXPECT_TRUE(Calculate(flattened).empty());
}
} // namespace

namespace
{
TEST_F(SweepTest, ProfilesDrawnApartOnAWorldPlaneAreMovedOntoTheRails)
{
    // Circles drawn on the XY plane well away from a rail along z are carried onto it: at its start, middle
    // and end by their order along x.
    CRefPtr<Curve> rail(CreateLineCurve({20, 0, 0}, {20, 0, 10}));
    CRefPtr<Curve> small(Circle({0, 0, 0}, 1)), large(Circle({-5, 0, 0}, 2)), last(Circle({5, 0, 0}, 1));
    const CRefPtr<BRep> swept = OneBRep(Calculate(Sweep({last.Get(), large.Get(), small.Get()}, {rail.Get()})));
    ASSERT_TRUE(swept);
    BoundingBox box;
    ASSERT_TRUE(swept->GetBoundingBox(box));
    EXPECT_NEAR(0, box.min.z, 1e-6);
    EXPECT_NEAR(10, box.max.z, 1e-6);
    EXPECT_NEAR(18, box.min.x, 1e-3);
    EXPECT_NEAR(22, box.max.x, 1e-3);
    // The same circles touching the rail's box stay where they are drawn.
    CRefPtr<Curve> near(Circle({20, 0, 10.05}, 1));
    const CRefPtr<BRep> inPlace = OneBRep(Calculate(Sweep({near.Get()}, {rail.Get()}, false)));
    ASSERT_TRUE(inPlace);
    ASSERT_TRUE(inPlace->GetBoundingBox(box));
    EXPECT_NEAR(10.05, box.max.z, 1e-6);

    // An open arc drawn apart spans two rails with its ends on them.
    CRefPtr<Curve> rail1(CreateLineCurve({20, 0, 0}, {20, 10, 0}));
    CRefPtr<Curve> rail2(CreateLineCurve({26, 0, 0}, {26, 10, 0}));
    CRefPtr<Curve> arc(CreateArc3PtCurve({0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, nullptr));
    const CRefPtr<BRep> spanning = OneBRep(Calculate(Sweep({arc.Get()}, {rail1.Get(), rail2.Get()}, false)));
    ASSERT_TRUE(spanning);
    const TopoDS_Shape shape = ShapeOf(*spanning);
    for (double y : {0.0, 3.3, 10.0})
    {
        EXPECT_LT(PointOffShape({20, y, 0}, shape), 1e-6) << y;
        EXPECT_LT(PointOffShape({26, y, 0}, shape), 1e-6) << y;
    }
}
} // namespace

namespace
{
// The largest distance of the shape's faces (sampled over their parameter boxes) from the torus about z
// through the ring of the radius in the plane z = 0, of the tube's radius.
double OffTheTorus(const TopoDS_Shape& shape, double ring, double tube)
{
    double largest = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        for (int i = 0; i <= 32; ++i)
            for (int j = 0; j <= 32; ++j)
            {
                const gp_Pnt p = surface->Value(u0 + (u1 - u0) * i / 32, v0 + (v1 - v0) * j / 32);
                largest = std::max(largest, std::abs(std::hypot(std::hypot(p.X(), p.Y()) - ring, p.Z()) - tube));
            }
    }
    return largest;
}

TEST_F(SweepTest, AClosedRailWithTwoProfilesClosesOnACopyOfTheFirst)
{
    // Discs of radius 1 on opposite sides of a ring of radius 5, one with its seam turned: a torus. Kept
    // exact, the sections sweep it to its closed form; the automatic choice approximates the two circles by
    // compatible cubics within the tolerance, and the torus follows them.
    struct Case
    {
        const wchar_t* compatible;
        double offTorus, volume; // largest distance from the torus, and relative volume error
    };
    const Case cases[] = {{L"Exact", 1e-5, 1e-6}, {L"Auto", GetTolerance(), 1e-4}};
    const double closedForm = 2 * c_SweepPi * c_SweepPi * 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.compatible).toStdString());
        CRefPtr<Curve> ring(Circle({}, 5));
        CRefPtr<Curve> near(Circle({5, 0, 0}, 1, {0, 1, 0})), far(Circle({-5, 0, 0}, 1, {0, -1, 0}));
        CRefPtr<GeometryFactoryBase> factory = Sweep({far.Get(), near.Get()}, {ring.Get()}, false);
        factory->SetInput(10, QorVariant(c.compatible));
        const CRefPtr<BRep> torus = OneBRep(Calculate(factory));
        ASSERT_TRUE(torus);
        const TopoDS_Shape shape = ShapeOf(*torus);
        EXPECT_TRUE(AnalyzerAccepts(shape));
        EXPECT_EQ(0u, FreeBoundaries(shape));
        EXPECT_LT(OffTheTorus(shape, 5, 1), c.offTorus);
        EXPECT_NEAR(closedForm, VolumeOf(shape), c.volume * closedForm);
        std::vector<CurveOrientationData> records;
        ASSERT_TRUE(factory->GetOrientationListInput(2, records));
        EXPECT_EQ(2u, records.size());
    }
}
} // namespace
