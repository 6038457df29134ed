// "revolve" checked against OCCT's own revolution of the same profiles (valid, volume and area within 1e-6
// relative), the trimming of profiles at the axis, then the command run from its script with undo and redo.

#include "../drawing/DrawingFixture.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "factories/surfaces/RevolveFactory.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopoDS.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Elips.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Ax1.hxx>

#include <cmath>
#include <functional>

namespace
{
constexpr double c_RevolvePi = 3.14159265358979323846;

struct RevolvedMeasures
{
    // The defaults describe a failed result, so an object that could not be measured fails the
    // checks of validity.
    bool valid = false, solid = false;
    double volume = 0, area = 0;
    size_t faces = 0;
};

// The sign of the volume integral follows the orientation of the faces, hence the absolute value.
// An open sheet also gets a number, the volume between it and the origin: the cone's wall of
// radius 2 and height 2 gives 8 pi / 3, because its missing base lies in a plane through the
// origin.
RevolvedMeasures MeasureRevolved(const TopoDS_Shape& shape)
{
    GProp_GProps volume, area;
    // The integration error is kept far below the 1e-6 of the comparisons, so that a difference
    // found there comes from the shapes.
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    size_t faces = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        ++faces;
    return {BRepCheck_Analyzer(shape).IsValid() == Standard_True, TopExp_Explorer(shape, TopAbs_SOLID).More(),
            std::abs(volume.Mass()), area.Mass(), faces};
}

RevolvedMeasures MeasureRevolved(const GeomObjectBase* object)
{
    // A null object and one that is not a B-rep both end in the default measures instead of a
    // crash.
    const auto* brep = dynamic_cast<const BRep*>(object);
    return brep ? MeasureRevolved(ToOcctShape(*brep->GetIwBrep())) : RevolvedMeasures{};
}

// As a face the outline revolves into a solid, as a wire into a sheet. Close adds the last edge
// itself, so the points must not repeat the first one, unlike those given to CreatePolylineCurve
// for a closed profile.
TopoDS_Shape Polygon(const std::vector<Point3>& points, bool face)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const Point3& p : points)
        polygon.Add(gp_Pnt(p.x, p.y, p.z));
    if (face)
    {
        polygon.Close();
        return BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
    }
    return polygon.Wire();
}

// The tolerance scales with the expected value, so an expected zero would demand an exact zero.
void ExpectRevolvedRelative(double expected, double actual, const char* what)
{
    EXPECT_NEAR(expected, actual, 1e-6 * std::abs(expected)) << what;
}

class RevolveTest : public DrawingTest
{
protected:
    // Inputs 1 and 2 are two points of the axis, the first at the origin, and input 3 is the angle
    // in degrees. The factory is only set up here; the caller passes it to Calculate.
    static CRefPtr<GeometryFactoryBase> Revolve(Curve* profile, double angle, bool cap,
                                                const Point3& axisEnd = {0, 0, 1})
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"revolve");
        CRefPtr<ObjectList> list(CreateObjectList());
        list->Add(profile);
        factory->SetObjectListInput(0, list);
        SetPoint(factory, 1, {});
        SetPoint(factory, 2, axisEnd);
        factory->SetDoubleInput(3, angle);
        factory->SetBoolInput(4, cap);
        return factory;
    }
};

struct RevolveCase
{
    const char* name;
    std::vector<Point3> points; // the profile in the xz plane
    // Says whether the points outline a face. The test then repeats the first point for the curve,
    // while Polygon closes its own outline.
    bool closed;
    double angle;
    bool cap;
    // One face for each side of the profile, and two more for the caps of a partial turn: the
    // rectangle gives 4 for the ring and 4 + 2 = 6 at 90 degrees.
    size_t faces;
};

// Profiles in the xz plane turned about the z axis.
const RevolveCase c_Cases[] = {
    {"a rectangle, a full turn: a ring", {{1, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 0, 2}}, true, 360, false, 4},
    {"a rectangle by 90 degrees, capped", {{1, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 0, 2}}, true, 90, true, 6},
    {"a rectangle by -90 degrees, capped", {{1, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 0, 2}}, true, -90, true, 6},
    {"a line touching the axis: a cone", {{0, 0, 2}, {2, 0, 0}}, false, 360, false, 1},
};

TEST_F(RevolveTest, ProfilesMatchOcctsRevolution)
{
    for (const RevolveCase& c : c_Cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Point3> points = c.points;
        if (c.closed)
            points.push_back(points.front());
        CRefPtr<Curve> profile(CreatePolylineCurve(points.data(), points.size()));
        const GeometryFactoryBase::ObjectVector created = Calculate(Revolve(profile, c.angle, c.cap));
        ASSERT_EQ(1u, created.size());
        const RevolvedMeasures ours = MeasureRevolved(created.front().Get());
        const gp_Ax1 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        const TopoDS_Shape base = Polygon(c.points, c.closed);
        // OCCT takes radians and has a separate constructor for the full turn. A negative angle is
        // passed on with its sign, so both sides turn the same way.
        const RevolvedMeasures occt = MeasureRevolved(std::abs(c.angle) >= 360
                                          ? BRepPrimAPI_MakeRevol(base, axis).Shape()
                                          : BRepPrimAPI_MakeRevol(base, axis, c.angle * c_RevolvePi / 180).Shape());
        EXPECT_TRUE(ours.valid);
        // A closed profile must give a solid even for the uncapped ring, since a full turn leaves
        // no ends to close.
        EXPECT_EQ(c.closed, ours.solid);
        EXPECT_EQ(c.faces, ours.faces);
        ExpectRevolvedRelative(occt.volume, ours.volume, "volume");
        ExpectRevolvedRelative(occt.area, ours.area, "area");
        BoundingBox box;
        ASSERT_TRUE(created.front()->GetBoundingBox(box));
        // Volume and area are the same for both directions of turning, but the box is not: the
        // outer side at x = 3 reaches y = 3 after 90 degrees and y = -3 after -90.
        if (std::abs(c.angle) == 90)
            EXPECT_NEAR(c.angle > 0 ? 3 : -3, c.angle > 0 ? box.max.y : box.min.y, 1e-6);
        EXPECT_TRUE(created.front()->HasFlag(ObjectFlags::UpdateWithHistory));
    }

    // Too small an angle makes nothing; so does a profile that passes through the axis out of its plane.
    const Point3 rect[] = {{1, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 0, 0}};
    EXPECT_TRUE(Calculate(Revolve(CreatePolylineCurve(rect, 4), 0.009, false)).empty());
    // The first segment meets the axis at z = 0.5, and the last point, at y = 1, takes the profile
    // out of the plane that holds the axis and that segment.
    const Point3 across[] = {{1, 0, 0}, {-1, 0, 1}, {-1, 1, 2}};
    EXPECT_TRUE(Calculate(Revolve(CreatePolylineCurve(across, 3), 360, false)).empty());
}

TEST_F(RevolveTest, EndLinesOnTheAxisAreDroppedForCapsAtAFullTurn)
{
    // Out from the axis, up along it, back to it: a capped cylinder of radius 2 and height 3.
    const Point3 points[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}};
    // At a full turn the end lines are dropped and the ends capped, or, without caps, turned into the discs
    // that close it all the same; just short of a full turn they are kept and the wedge stays open.
    for (const auto& [angle, cap, solid] : {std::tuple{360.0, true, true}, {360.0, false, true}, {359.9, true, false}})
    {
        SCOPED_TRACE(angle);
        SCOPED_TRACE(cap);
        CRefPtr<Curve> profile(CreatePolylineCurve(points, 4));
        const GeometryFactoryBase::ObjectVector created = Calculate(Revolve(profile, angle, cap));
        ASSERT_EQ(1u, created.size());
        const RevolvedMeasures m = MeasureRevolved(created.front().Get());
        EXPECT_TRUE(m.valid);
        // The count is three in each case, a wall and two flat ends, whether the ends are caps or
        // come from turning the end lines. Only the solid flag tells the closed results from the
        // open wedge.
        EXPECT_EQ(3u, m.faces);
        EXPECT_EQ(solid, m.solid);
        // A cylinder of radius 2 and height 3 holds pi * 4 * 3, about 37.7. The open wedge
        // encloses nothing, so its volume is not compared.
        if (solid)
            ExpectRevolvedRelative(c_RevolvePi * 4 * 3, m.volume, "volume");
    }
}

TEST_F(RevolveTest, ProfilesCrossingTheAxisAreTrimmed)
{
    const Point3 start{}, up{0, 0, 1}, down{0, 0, -1};
    const auto trimmed = [&](const Point3& a, const Point3& b, const Point3& axisEnd)
    {
        CRefPtr<Curve> line(CreateLineCurve(a, b));
        // The outcome is read back from the same variable, so it makes no difference whether the
        // trimming alters the curve or puts another in its place.
        TrimByAxis(start, axisEnd, line);
        return line;
    };
    // The longer part wins.
    CRefPtr<Curve> kept = trimmed({-1, 0, 1}, {3, 0, 1}, up);
    // The line crosses the axis at x = 0 into parts 1 and 3 long. A ratio of a third is well under
    // 80 %, so length decides and the part from 0 to 3 stays.
    EXPECT_TRUE(Near({0, 0, 1}, kept->GetStartPoint(), 1e-9));
    EXPECT_TRUE(Near({3, 0, 1}, kept->GetEndPoint(), 1e-9));
    // Within 80 % the negative side of the cutting plane wins; turning the axis round keeps the other half.
    const double keptUp = trimmed({-1.9, 0, 1}, {2, 0, 1}, up)->GetStartPoint().x;
    const double keptDown = trimmed({-1.9, 0, 1}, {2, 0, 1}, down)->GetStartPoint().x;
    // The parts are 1.9 and 2 long, a ratio of 0.95, so the side decides instead of the length.
    // One direction of the axis must leave a line starting on the axis and the other a line
    // starting at x = -1.9; which is which is left open, but the two must differ.
    EXPECT_NEAR(0, std::min(std::abs(keptUp), std::abs(keptDown)) , 1e-9);
    EXPECT_NE(keptUp < -1, keptDown < -1);
    // A planar profile half a tolerance off the axis's plane is moved onto it; three tolerances off it stays.
    for (const auto& [off, moved] : {std::pair{0.0005, true}, {0.003, false}})
    {
        // The profile is a triangle because a straight line would not fix a plane of its own.
        const Point3 points[] = {{1, off, 0}, {2, off, 0}, {2, off, 1}, {1, off, 0}};
        CRefPtr<Curve> profile(CreatePolylineCurve(points, 4));
        TrimByAxis(start, up, profile);
        // The bound of 1e-12 is far below either offset, so the profile must be moved fully onto
        // the plane or not at all.
        EXPECT_NEAR(moved ? 0 : off, profile->GetStartPoint().y, 1e-12) << off;
    }
}

TEST_F(RevolveTest, RailRevolvesFollowTheRailLikeOcctsRevolutionsAndPrisms)
{
    // Unlike "revolve", this factory takes the profile and the rail as single objects in inputs 0
    // and 1, which moves the axis points to inputs 2 and 3.
    const auto railRevolve = [&](Curve* profile, Curve* rail, bool cap)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"railrevolve");
        factory->SetInput(0, QorVariant(static_cast<QorScriptable*>(profile)));
        factory->SetInput(1, QorVariant(static_cast<QorScriptable*>(rail)));
        SetPoint(factory, 2, {});
        SetPoint(factory, 3, {0, 0, 1});
        factory->SetBoolInput(4, cap);
        return Calculate(factory);
    };
    const gp_Ax1 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    // The cases keep bare pointers to their rails, so the circle, like the ellipse below, is held
    // here until the loop is done.
    const CRefPtr<Curve> circle(CreateCircleCurve({{}, {0, 0, 1}}, 2, nullptr));
    struct Case
    {
        const char* name;
        Point3 from, to;
        Curve* rail;
        bool cap;
        TopoDS_Shape expected;
        // The closed form where OCCT's measure of its own shape is off (its prism of an ellipse by 7e-3).
        double area = 0;
    };
    double ellipseWall = 0; // the perimeter of the ellipse with radii 2 and 1, times 3
    // The midpoint rule over one turn of (2 cos a, sin a): each step adds the length of the
    // derivative times the step times the height 3. The sum comes to about 29.07.
    for (int i = 0; i < 100000; ++i)
    {
        const double a = 2 * c_RevolvePi * (i + 0.5) / 100000;
        ellipseWall += 3 * std::hypot(2 * std::sin(a), std::cos(a)) * 2 * c_RevolvePi / 100000;
    }
    const CRefPtr<Curve> ellipse(CreateEllipseCurve(BaseParamPlane<double>(), 2, 1));
    // The default gp_Ax2 is the world frame with z up, so the major radius 2 runs along x and the
    // profile line at (2, 0, 0) starts on the ellipse.
    BRepBuilderAPI_MakeEdge ellipseEdge(gp_Elips(gp_Ax2(), 2, 1));
    const Case cases[] = {
        {"a line along a circle: a cylinder", {2, 0, 0}, {2, 0, 3}, circle.Get(), true,
         BRepPrimAPI_MakeRevol(Polygon({{2, 0, 0}, {2, 0, 3}, {0, 0, 3}, {0, 0, 0}}, true), axis).Shape()},
        {"a line drawn from its far end: a frustum's wall", {3, 0, 2}, {2, 0, 0}, circle.Get(), false,
         BRepPrimAPI_MakeRevol(Polygon({{2, 0, 0}, {3, 0, 2}}, false), axis).Shape()},
        {"a line along an ellipse: an elliptic wall", {2, 0, 0}, {2, 0, 3}, ellipse.Get(), false,
         BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeWire(ellipseEdge.Edge()).Wire(), gp_Vec(0, 0, 3)).Shape(),
         ellipseWall},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRefPtr<Curve> profile(CreateLineCurve(c.from, c.to));
        const GeometryFactoryBase::ObjectVector created = railRevolve(profile, c.rail, c.cap);
        ASSERT_EQ(1u, created.size());
        const RevolvedMeasures ours = MeasureRevolved(created.front().Get()), occt = MeasureRevolved(c.expected);
        EXPECT_TRUE(ours.valid);
        // None of these walls is a solid by itself; caps are what close the cylinder. For the same
        // reason the volume is compared only in the capped case.
        EXPECT_EQ(c.cap, ours.solid);
        ExpectRevolvedRelative(c.area > 0 ? c.area : occt.area, ours.area, "area");
        if (c.cap)
            ExpectRevolvedRelative(occt.volume, ours.volume, "volume");
    }
}

TEST_F(RevolveTest, ARailRevolvedProfileEndNearTheAxisClosesInOnePoint)
{
    CRefPtr<GeometryFactoryBase> factory = Make(L"railrevolve");
    // The lower end stops 1e-4 short of the axis, a tenth of the tolerance that the trimming test
    // implies, so it has to be pulled onto the axis.
    const CRefPtr<Curve> profile(CreateLineCurve({1e-4, 0, 0}, {2, 0, 3}));
    const CRefPtr<Curve> rail(CreateCircleCurve({{}, {0, 0, 1}}, 2, nullptr));
    factory->SetInput(0, QorVariant(static_cast<QorScriptable*>(profile.Get())));
    factory->SetInput(1, QorVariant(static_cast<QorScriptable*>(rail.Get())));
    SetPoint(factory, 2, {});
    SetPoint(factory, 3, {0, 0, 1});
    const GeometryFactoryBase::ObjectVector created = Calculate(factory);
    ASSERT_EQ(1u, created.size());
    const auto* brep = dynamic_cast<const BRep*>(created.front().Get());
    ASSERT_TRUE(brep);
    EXPECT_TRUE(MeasureRevolved(brep).valid);
    // Of every face's four border rows of poles, the one at the apex has no spread at all.
    size_t apexes = 0;
    for (TopExp_Explorer it(ToOcctShape(*brep->GetIwBrep()), TopAbs_FACE); it.More(); it.Next())
    {
        // The check on poles needs B-spline faces; a surface of another kind gives a null handle
        // and stops the test below.
        const Handle(Geom_BSplineSurface) surface =
            Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(it.Current())));
        ASSERT_FALSE(surface.IsNull());
        const int nu = surface->NbUPoles(), nv = surface->NbVPoles();
        // The largest distance of a border row's poles from its first pole, which is zero only if
        // the whole row falls in one point. Poles count from 1, and `fixed` is the index in the
        // direction that does not run.
        const auto spread = [&](bool alongU, int fixed)
        {
            double largest = 0;
            const int count = alongU ? nu : nv;
            const gp_Pnt first = alongU ? surface->Pole(1, fixed) : surface->Pole(fixed, 1);
            for (int k = 2; k <= count; ++k)
                largest = std::max(largest, first.Distance(alongU ? surface->Pole(k, fixed) : surface->Pole(fixed, k)));
            return largest;
        };
        const double least = std::min({spread(true, 1), spread(true, nv), spread(false, 1), spread(false, nu)});
        // The comparison is exact on purpose: an end left where it was drawn would give a small
        // ring of poles with a spread in the order of 1e-4, not zero.
        EXPECT_EQ(0, least);
        apexes += least == 0;
    }
    // Without this the test would also pass on a shape with no faces, where the loop never runs.
    EXPECT_GT(apexes, 0u);
}

TEST_F(RevolveTest, TheCommandRevolvesTheSelectionWithUndoAndRedo)
{
    const Point3 points[] = {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    CRefPtr<Curve> profile(CreatePolylineCurve(points, 5));
    m_Database->AddObject(profile);
    profile->SetSelected(true);
    Options()[L"RevolveAngle"] = QorVariant(180.0);
    // The second pick only gives the axis its direction: the result keeps the profile's height of
    // 1 although the pick is at z = 5.
    RunCommand(L"Revolve", {Pick({0, 0, 0}), Pick({0, 0, 5})});
    // The profile stays in the document, so the result is the second object and the last one
    // shown.
    ASSERT_EQ(2u, ShownObjects().size());
    // The unit square between x = 1 and x = 2 makes a full ring of pi * (4 - 1) * 1, and the 180
    // degrees halve it to 3 pi / 2, about 4.71.
    ExpectRevolvedRelative(c_RevolvePi * 3 / 2, MeasureRevolved(ShownObjects().back()).volume, "volume");
    Undo();
    EXPECT_EQ(1u, ShownObjects().size());
    Redo();
    EXPECT_EQ(2u, ShownObjects().size());

    // The rail revolve of a profile and a rail selected in that order.
    for (GeomObjectBase* shown : ShownObjects())
        m_Database->RemoveObject(shown);
    CRefPtr<Curve> line(CreateLineCurve({2, 0, 0}, {2, 0, 3}));
    CRefPtr<Curve> circle(CreateCircleCurve({{}, {0, 0, 1}}, 2, nullptr));
    // The order matters: the object selected first is taken as the profile and the second as the
    // rail.
    for (Curve* curve : {line.Get(), circle.Get()})
    {
        m_Database->AddObject(curve);
        curve->SetSelected(true);
    }
    RunCommand(L"RailRevolve", {Pick({0, 0, 0}), Pick({0, 0, 1})});
    ASSERT_EQ(3u, ShownObjects().size());
    // The line at distance 2 from the axis sweeps a cylinder's wall of 2 pi * 2 * 3, about 37.7,
    // with no caps in the area.
    ExpectRevolvedRelative(2 * c_RevolvePi * 2 * 3, MeasureRevolved(ShownObjects().back()).area, "rail revolve area");
    Undo();
    EXPECT_EQ(2u, ShownObjects().size());
}

// The page's choices made while a point of the axis waits count for the run: a half turn typed, the ends
// capped.
TEST_F(RevolveTest, ChoicesMadeOnThePageWhileTheAxisWaitsCount)
{
    const Point3 points[] = {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    CRefPtr<Curve> profile(CreatePolylineCurve(points, 5));
    m_Database->AddObject(profile);
    profile->SetSelected(true);
    // The angle is changed between the two picks, after the command has started, so a value read
    // only at the start would miss it.
    RunCommand(L"Revolve", {Pick({0, 0, 0}), Pick::PageEvent(L"options", [] { Options()[L"RevolveAngle"] = 180.0; }),
                            Pick({0, 0, 5})});
    ASSERT_EQ(2u, ShownObjects().size());
    ExpectRevolvedRelative(c_RevolvePi * 3 / 2, MeasureRevolved(ShownObjects().back()).volume, "half turn");

    for (GeomObjectBase* shown : ShownObjects())
        m_Database->RemoveObject(shown);
    CRefPtr<Curve> line(CreateLineCurve({2, 0, 0}, {2, 0, 3}));
    CRefPtr<Curve> circle(CreateCircleCurve({{}, {0, 0, 1}}, 2, nullptr));
    for (Curve* curve : {line.Get(), circle.Get()})
    {
        m_Database->AddObject(curve);
        curve->SetSelected(true);
    }
    // Here the choice comes before the first axis point, with profile and rail already taken from
    // the selection.
    RunCommand(L"RailRevolve", {Pick::PageEvent(L"options", [] { Options()[L"RailRevolveCapEnds"] = true; }),
                                Pick({0, 0, 0}), Pick({0, 0, 1})});
    ASSERT_EQ(3u, ShownObjects().size());
    const auto* brep = dynamic_cast<const BRep*>(ShownObjects().back());
    ASSERT_NE(brep, nullptr);
    // The wall of the cylinder alone is an open sheet, so a solid shows that the late choice of
    // caps was used.
    EXPECT_TRUE(brep->IsSolid()) << "capped";
}
} // namespace
