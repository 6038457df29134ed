// "extrude" checked against OCCT's own prism of the same profiles (valid, volume and area within 1e-6
// relative), faces pushed into and pulled out of a box against OCCT's fuse and cut of the box and the prism,
// the default direction and its alignment, then the command run from its script with undo, redo and
// construction history; and the tolerances every merge runs at.

#include "../drawing/DrawingFixture.h"
#include "deform/DeformCommandTest.h"

#include "commands/AsyncFactoryCalculation.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "factories/surfaces/ExtrudeFactory.h"
#include "factories/surfaces/Extrusion.h"
#include "factories/surfaces/MergeTolerances.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
constexpr double c_Pi = 3.14159265358979323846;

// The defaults describe a failed measurement, so an object that cannot be measured fails the
// validity check instead of passing with stray numbers.
struct Measures
{
    bool valid = false;
    double volume = 0, area = 0;
};

// Integrates with a tolerance of 1e-11, far below the 1e-6 the results are compared at. The volume
// is taken without its sign, which depends on the orientation of the shape. For an open sheet the
// figure is no enclosed volume; it is comparable because both sheets lie in the same place.
Measures Measure(const TopoDS_Shape& shape)
{
    GProp_GProps volume, area;
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    return {BRepCheck_Analyzer(shape).IsValid() == Standard_True, std::abs(volume.Mass()), area.Mass()};
}

// Converts the kernel's own body to an OCCT shape, so that both sides of a comparison go through
// the same integration. Null or any object that is no BRep gives the default, invalid measures.
Measures Measure(const GeomObjectBase* object)
{
    const auto* brep = dynamic_cast<const BRep*>(object);
    return brep ? Measure(ToOcctShape(*brep->GetIwBrep())) : Measures{};
}

// OCCT's own wire along the curve: a polygon through a polyline's points, else the curve's exact form.
TopoDS_Wire Wire(const Curve& curve)
{
    // A polygon has one edge per segment, so its prism gets one flat wall per side.
    if (curve.IsPolyline())
    {
        BRepBuilderAPI_MakePolygon polygon;
        for (const Point3& p : curve.GetControlPoints())
            polygon.Add(gp_Pnt(p.x, p.y, p.z));
        return polygon.Wire();
    }
    // The underlying curve is used over its own interval, as one edge, so no approximation enters
    // the expected values.
    const IwCurveGeometry& geometry = OcctGeometry(*curve.GetJoinedSpline());
    return BRepBuilderAPI_MakeWire(
               BRepBuilderAPI_MakeEdge(geometry.curve3d, geometry.interval.min, geometry.interval.max).Edge())
        .Wire();
}

// OCCT's prism of the face the loops bound in the plane z = 0 (the first loop outer), or of the one curve.
TopoDS_Shape OcctPrism(const std::vector<CRefPtr<Curve>>& loops, const gp_Vec& along, bool face)
{
    // Sweeping a bare wire gives an open sheet. This branch reads the first loop and ignores the
    // others.
    if (!face)
        return BRepPrimAPI_MakePrism(Wire(*loops.front()), along).Shape();
    BRepBuilderAPI_MakeFace make(gp_Pln(), Wire(*loops.front()), true);
    // The loops are drawn the same way round as the outer one, so the inner wires are reversed to
    // bound holes instead of more material.
    for (std::size_t i = 1; i < loops.size(); ++i)
        make.Add(TopoDS::Wire(Wire(*loops[i]).Reversed()));
    return BRepPrimAPI_MakePrism(make.Face(), along).Shape();
}

// A curve as an object input holds it.
QorVariant Held(Curve* curve)
{
    return QorVariant(static_cast<QorScriptable*>(curve));
}

// The point is a corner of the rectangle, not its centre: 6 by 4 at the origin has its middle at
// (3, 2), where the profile table puts the hole.
Curve* Rectangle(double width, double height, const Point3& corner = {})
{
    return CreateRectangle(BaseParamPlane<double>(corner, {0, 0, 1}), width, height);
}

class ExtrudeTest : public DrawingTest
{
protected:
    // Sets the objects (input 0) and the distance (input 2). The tests add the rest by number: 1
    // the target point, 5 capped ends, 6 both sides, 7 the path, 8 whether the path is turned
    // round, 9 extrude to the point, 10 the draft angle in degrees, 11 its opposite sign, 12 keep
    // the result separate. A test whose length comes from a path clears input 2 again.
    static CRefPtr<GeometryFactoryBase> Extrude(const std::vector<GeomObjectBase*>& objects, double distance)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"extrude");
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : objects)
            list->Add(object);
        factory->SetObjectListInput(0, list);
        factory->SetDoubleInput(2, distance);
        return factory;
    }
    // Hands out plain pointers, so the vector of references has to stay alive while they are in
    // use.
    static std::vector<GeomObjectBase*> Raw(const std::vector<CRefPtr<Curve>>& curves)
    {
        return {curves.begin(), curves.end()};
    }
};

// The tolerance shrinks with the expected value, so an expected 0 would demand an exact match. The
// expected value must come first, since the tolerance is taken from it.
void ExpectRelative(double expected, double actual, const char* what)
{
    EXPECT_NEAR(expected, actual, 1e-6 * std::abs(expected)) << what;
}

struct ProfileCase
{
    const char* name;
    // A function instead of finished curves: the table is static, and the curves must be made when
    // the test runs, not while the table is initialised.
    std::function<std::vector<CRefPtr<Curve>>()> loops;
    // The first two are inputs of the factory, the third tells OcctPrism whether to sweep a face
    // or a bare wire. They differ for the open arc, which asks for caps but bounds no face and so
    // stays a surface.
    bool capEnds, bothSides, face;
    size_t results;
};

const ProfileCase c_Profiles[] = {
    {"a rectangle", [] { return std::vector<CRefPtr<Curve>>{Rectangle(4, 3)}; }, true, false, true, 1},
    {"a rectangle with a round hole",
     [] { return std::vector<CRefPtr<Curve>>{Rectangle(6, 4), CreateCircleCurve({{3, 2, 0}, {0, 0, 1}}, 1, nullptr)}; },
     true, false, true, 1},
    {"a disc on both sides",
     [] { return std::vector<CRefPtr<Curve>>{CreateCircleCurve({{1, 1, 0}, {0, 0, 1}}, 2, nullptr)}; }, true, true,
     true, 1},
    {"an open arc: a surface",
     [] { return std::vector<CRefPtr<Curve>>{CreateArcCurve({}, 2, 0, c_Pi, nullptr)}; }, true, false, false, 1},
    {"an uncapped circle: a tube",
     [] { return std::vector<CRefPtr<Curve>>{CreateCircleCurve({{}, {0, 0, 1}}, 2, nullptr)}; }, false, false, false,
     1},
};

TEST_F(ExtrudeTest, ProfilesMatchOcctsPrism)
{
    for (const ProfileCase& c : c_Profiles)
    {
        SCOPED_TRACE(c.name);
        const std::vector<CRefPtr<Curve>> loops = c.loops();
        CRefPtr<GeometryFactoryBase> factory = Extrude(Raw(loops), 5);
        factory->SetBoolInput(5, c.capEnds);
        factory->SetBoolInput(6, c.bothSides);
        const GeometryFactoryBase::ObjectVector created = Calculate(factory);
        ASSERT_EQ(c.results, created.size());
        const Measures ours = Measure(created.front().Get());
        // A distance of 5 on both sides is 10 in all. OCCT's prism starts at z = 0 while the
        // factory's solid runs from -5 to 5, which changes neither volume nor area of a solid.
        const Measures occt = Measure(OcctPrism(loops, gp_Vec(0, 0, c.bothSides ? 10 : 5), c.face));
        EXPECT_TRUE(ours.valid);
        ExpectRelative(occt.volume, ours.volume, "volume");
        ExpectRelative(occt.area, ours.area, "area");
        EXPECT_TRUE(created.front()->HasFlag(ObjectFlags::UpdateWithHistory));
        BoundingBox box;
        ASSERT_TRUE(created.front()->GetBoundingBox(box));
        // Volume and area cannot tell where a solid lies, so the extent along z is checked
        // separately.
        EXPECT_NEAR(c.bothSides ? -5 : 0, box.min.z, 1e-9);
        EXPECT_NEAR(5, box.max.z, 1e-9);
    }
}

TEST_F(ExtrudeTest, UncappedNestedLoopsMakeSeparateTubesAndDirectionsAreAligned)
{
    const std::vector<CRefPtr<Curve>> ring{CreateCircleCurve({{}, {0, 0, 1}}, 3, nullptr),
                                           CreateCircleCurve({{}, {0, 0, 1}}, 1, nullptr)};
    CRefPtr<GeometryFactoryBase> factory = Extrude(Raw(ring), 2);
    // Without caps no face ties the two circles together, and each becomes a tube of its own.
    factory->SetBoolInput(5, false);
    const GeometryFactoryBase::ObjectVector tubes = Calculate(factory);
    ASSERT_EQ(2u, tubes.size());
    for (const CRefPtr<GeomObjectBase>& tube : tubes)
        EXPECT_FALSE(static_cast<const BRep*>(tube.Get())->IsSolid());
    // The same factory is calculated again with caps: now the inner circle is a hole and one solid
    // results, of volume 16 pi, about 50.27.
    factory->SetBoolInput(5, true);
    const GeometryFactoryBase::ObjectVector solid = Calculate(factory);
    ASSERT_EQ(1u, solid.size());
    ExpectRelative(c_Pi * (9 - 1) * 2, Measure(solid.front().Get()).volume, "ring volume");

    // A rectangle drawn clockwise (normal -Z) in a plane above another still goes up with it.
    const Point3 clockwise[] = {{0, 0, 3}, {0, 2, 3}, {2, 2, 3}, {2, 0, 3}, {0, 0, 3}};
    const std::vector<CRefPtr<Curve>> two{Rectangle(2, 2), CreatePolylineCurve(clockwise, 5)};
    const GeometryFactoryBase::ObjectVector both = Calculate(Extrude(Raw(two), 1));
    ASSERT_EQ(2u, both.size());
    for (const CRefPtr<GeomObjectBase>& made : both)
    {
        BoundingBox box;
        ASSERT_TRUE(made->GetBoundingBox(box));
        EXPECT_NEAR(1, box.max.z - box.min.z, 1e-9);
        // Each solid has to start at its own profile and rise by 1. Had the clockwise rectangle
        // followed its own normal, its solid would span 2 to 3 and this check would see 2.
        EXPECT_TRUE(std::abs(box.min.z) < 1e-9 || std::abs(box.min.z - 3) < 1e-9) << box.min.z;
    }

    // A line alone: the plane is the construction plane's, the helper point is the line's middle.
    CRefPtr<GeometryFactoryBase> line = Extrude({CreateLineCurve({0, 0, 0}, {4, 0, 0})}, 2);
    auto* extrude = dynamic_cast<ExtrudeFactory*>(line.Get());
    ASSERT_TRUE(extrude);
    Point3 base, direction;
    // Starts as true, so the false expected below must have been written by the call.
    bool given = true;
    extrude->GetExtrusionPlane(base, direction, given);
    EXPECT_FALSE(given);
    EXPECT_TRUE(Near({0, 0, 1}, direction, 1e-12));
    // The middle of the line from (0, 0, 0) to (4, 0, 0).
    EXPECT_TRUE(Near({2, 0, 0}, base, 1e-12));
    // A circle alone is based at its centre.
    CRefPtr<GeometryFactoryBase> disc = Extrude({CreateCircleCurve({{1, 2, 0}, {0, 0, 1}}, 3, nullptr)}, 1);
    static_cast<ExtrudeFactory*>(disc.Get())->GetExtrusionPlane(base, direction, given);
    EXPECT_TRUE(Near({1, 2, 0}, base, 1e-12));
    // The line factory is calculated only now, after its plane was queried, so the plane must be
    // available from the inputs alone. The sheet measures 4 by 2.
    const GeometryFactoryBase::ObjectVector wall = Calculate(line);
    ASSERT_EQ(1u, wall.size());
    ExpectRelative(8, Measure(wall.front().Get()).area, "line area");
}

TEST_F(ExtrudeTest, DraftsPointsAndPathsMatchOcctsFrustumsConesAndPrisms)
{
    // How far a wall leaning by 10 degrees moves over a height of 3, about 0.529. The top radius
    // is 2 - 0.529 = 1.471 when the solid narrows and 2.529 when it widens.
    const double slope = 3 * std::tan(10 * c_Pi / 180);
    // Makes a new circle at each call, so no two cases share a profile.
    const auto disc = [] { return CRefPtr<Curve>(CreateCircleCurve({{}, {0, 0, 1}}, 2, nullptr)); };
    struct Case
    {
        const char* name;
        CRefPtr<Curve> profile;
        // Applied on top of the distance of 3 that the loop sets for every case.
        std::function<void(GeometryFactoryBase*)> inputs;
        TopoDS_Shape expected;
        // The closed form where OCCT's measure of its own shape is off (its oblique prism by 2.6e-4).
        double area = 0;
    };
    // The wall of a disc of radius 2 moved by (0, 2, 3): 2 times the integral of sqrt(9 + 4 sin^2) over a turn.
    double slantedWall = 0;
    // Midpoint rule over 100000 steps of the turn. The integrand is the length of the cross
    // product of the circle's unit tangent (-sin, cos, 0) with the sweep (0, 2, 3), which is
    // sqrt(9 + 4 sin^2); the factor 2 in front is the radius.
    for (int i = 0; i < 100000; ++i)
        slantedWall += 2 * std::sqrt(9 + 4 * std::pow(std::sin(2 * c_Pi * (i + 0.5) / 100000), 2)) * 2 * c_Pi / 100000;
    const Case cases[] = {
        {"a disc drafted by 10 degrees: a frustum", disc(),
         [](GeometryFactoryBase* f) { f->SetDoubleInput(10, 10); },
         BRepPrimAPI_MakeCone(2, 2 - slope, 3).Shape()},
        {"a disc drafted by -10 degrees widens", disc(),
         [](GeometryFactoryBase* f)
         {
             // The angle stays positive and input 11 reverses it, so the solid widens as it would
             // with -10.
             f->SetDoubleInput(10, 10);
             f->SetBoolInput(11, true);
         },
         BRepPrimAPI_MakeCone(2, 2 + slope, 3).Shape()},
        {"a disc to a point above its centre: a cone", disc(),
         [](GeometryFactoryBase* f)
         {
             f->SetBoolInput(9, true);
             f->SetPointInput(1, {0, 0, 3});
         },
         BRepPrimAPI_MakeCone(2, 0, 3).Shape()},
        {"a disc along a slanted line", disc(),
         [](GeometryFactoryBase* f) { f->SetInput(7, Held(CreateLineCurve({0, 0, 0}, {0, 2, 3}))); },
         BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(gp_Pln(), Wire(*CreateCircleCurve({{}, {0, 0, 1}}, 2, nullptr)),
                                                       true)
                                   .Face(),
                               gp_Vec(0, 2, 3))
             .Shape(),
         8 * c_Pi + slantedWall},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRefPtr<GeometryFactoryBase> factory = Extrude({c.profile.Get()}, 3);
        c.inputs(factory);
        // The case is recognised by the word "line" in its name, so renaming it changes the test.
        // Its distance is cleared so that the path alone sets the length.
        if (std::string(c.name).find("line") != std::string::npos)
            factory->ClearInput(2);
        const GeometryFactoryBase::ObjectVector created = Calculate(factory);
        ASSERT_EQ(1u, created.size());
        const Measures ours = Measure(created.front().Get()), occt = Measure(c.expected);
        EXPECT_TRUE(ours.valid);
        EXPECT_TRUE(static_cast<const BRep*>(created.front().Get())->IsSolid());
        ExpectRelative(occt.volume, ours.volume, "volume");
        // The closed form is used where a case has one. For the slanted disc it is two caps of 4
        // pi each plus the wall integrated above; the volume still comes from OCCT.
        ExpectRelative(c.area > 0 ? c.area : occt.area, ours.area, "area");
    }

    // A circle to a point on its axis keeps an exact cone for its wall; off the axis the wall is a free
    // B-spline (the cap is an exact plane either way).
    for (const auto& [apex, exact] : {std::pair{Point3{0, 0, 3}, true}, std::pair{Point3{1, 0, 3}, false}})
    {
        CRefPtr<GeometryFactoryBase> cone = Extrude({disc().Get()}, 3);
        cone->SetBoolInput(9, true);
        cone->SetPointInput(1, apex);
        const GeometryFactoryBase::ObjectVector made = Calculate(cone);
        ASSERT_EQ(1u, made.size());
        IwTArray<IwFace*> faces;
        static_cast<const BRep*>(made.front().Get())->GetIwBrep()->GetFaces(faces);
        std::size_t analytic = 0;
        // Adds 1 for each face whose surface is analytic.
        for (std::size_t i = 0; i < faces.GetSize(); ++i)
            analytic += faces[i]->GetSurface()->IsAnalytic();
        // With the apex on the axis all faces count, cap and wall; with the apex at x = 1 the wall
        // drops out. The message prints x to tell the two apart.
        EXPECT_EQ(exact ? faces.GetSize() : faces.GetSize() - 1, analytic) << apex.x;
    }

    // A line to a point is a triangle; a path drawn towards the profile is turned round and the decision kept.
    CRefPtr<GeometryFactoryBase> triangle = Extrude({CreateLineCurve({0, 0, 0}, {4, 0, 0})}, 0);
    triangle->SetBoolInput(9, true);
    triangle->SetPointInput(1, {1, 3, 0});
    const GeometryFactoryBase::ObjectVector flat = Calculate(triangle);
    ASSERT_EQ(1u, flat.size());
    // The base is 4 and the point lies 3 away in the same plane: 4 * 3 / 2 = 6.
    ExpectRelative(6, Measure(flat.front().Get()).area, "triangle");

    CRefPtr<GeometryFactoryBase> reversed = Extrude({disc().Get()}, 0);
    reversed->ClearInput(2);
    // This path ends at the profile instead of starting there, so the factory has to turn it round
    // before sweeping.
    reversed->SetInput(7, Held(CreateLineCurve({0, 2, 3}, {0, 0, 0})));
    const GeometryFactoryBase::ObjectVector along = Calculate(reversed);
    ASSERT_EQ(1u, along.size());
    // The volume is the disc times the height of 3, not times the length of the slanted path: 12
    // pi, about 37.70.
    ExpectRelative(4 * c_Pi * 3, Measure(along.front().Get()).volume, "reversed path");
    bool written = false;
    // Input 8 is not set by the test. After the calculation it holds the factory's own decision to
    // turn the path, so it has to be read after Calculate.
    EXPECT_TRUE(reversed->GetBoolInput(8, written));
    EXPECT_TRUE(written);

    // A closed path makes nothing, not even the helper point.
    CRefPtr<GeometryFactoryBase> closed = Extrude({disc().Get()}, 0);
    closed->ClearInput(2);
    closed->SetInput(7, Held(CreateCircleCurve({{5, 0, 0}, {1, 0, 0}}, 1, nullptr)));
    EXPECT_TRUE(Calculate(closed).empty());
    EXPECT_TRUE(closed->GetUIObjects().empty());
}

TEST_F(ExtrudeTest, FacesGoToAPointOrAlongAPathOrWithADraftInPlaceOfTheirSheet)
{
    // A 2 by 2 square drafted by 10 degrees over 1: a frustum of a pyramid with a top of side 2 - 2 tan 10.
    const double top = 2 - 2 * std::tan(10 * c_Pi / 180);
    // A frustum of height 1 holds a third of the sum of its two areas and their geometric mean.
    // The areas are 4 and top * top, the mean is 2 * top; with top about 1.647 the volume is about
    // 3.336.
    const double frustum = (4 + top * top + 2 * top) / 3;
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        const bool toPoint = mode == 0;
        const CRefPtr<BRep> plane(CreatePlane({}, 2, 2));
        ASSERT_TRUE(plane);
        CRefPtr<GeometryFactoryBase> factory = Extrude({plane.Get()}, 0);
        // Leaves no distance behind for the point and the path, which set the length themselves.
        // The draft case puts a distance of 1 back.
        factory->ClearInput(2);
        if (toPoint)
        {
            factory->SetBoolInput(9, true);
            factory->SetPointInput(1, {1, 1, 3});
        }
        else if (mode == 1)
            factory->SetInput(7, Held(CreateLineCurve({0, 0, 0}, {1, 0, 3})));
        else
        {
            factory->SetDoubleInput(2, 1);
            factory->SetDoubleInput(10, 10);
        }
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        ASSERT_EQ(1u, created.size());
        // The sheet becomes the base of the solid, so it is reported as removed and must not
        // remain beside it.
        ASSERT_EQ(1u, removed.size());
        EXPECT_EQ(plane.Get(), removed.front().Get());
        const Measures m = Measure(created.front().Get());
        EXPECT_TRUE(m.valid);
        EXPECT_TRUE(static_cast<const BRep*>(created.front().Get())->IsSolid());
        // To the point it is a pyramid, 4 * 3 / 3 = 4. Along the path it is an oblique prism of
        // height 3, 4 * 3 = 12, however far it leans.
        ExpectRelative(mode == 0 ? 4 : mode == 1 ? 12 : frustum, m.volume, "volume");
    }
}

TEST_F(ExtrudeTest, ThroughABoxReachesATenthOfItsDepthBeyondEachSide)
{
    // The circle lies inside the box, at z = 3, so the solid has to grow both ways from its
    // profile. The box is 10 deep; a tenth more at each end gives -1 to 11, a length of 12.
    const CRefPtr<Curve> circle(CreateCircleCurve({{0, 0, 3}, {0, 0, 1}}, 1, nullptr));
    BoundingBox box;
    const Point3 corners[] = {{-2, -2, 0}, {2, 2, 10}};
    box.Initialize(corners, 2);
    const CRefPtr<BRep> made(ExtrudeThroughBox(*circle, box, {0, 0, 3}, {0, 0, 1}, true, true));
    ASSERT_TRUE(made);
    BoundingBox reach;
    ASSERT_TRUE(made->GetBoundingBox(reach));
    EXPECT_NEAR(-1, reach.min.z, 1e-9);
    EXPECT_NEAR(11, reach.max.z, 1e-9);
    ExpectRelative(c_Pi * 12, Measure(made.Get()).volume, "volume");
    BoundingBox flat;
    // Taking just the first corner gives a box without any extent. There is no depth to reach
    // through, and the function must return null.
    flat.Initialize(corners, 1);
    EXPECT_FALSE(CRefPtr<BRep>(ExtrudeThroughBox(*circle, flat, {0, 0, 3}, {0, 0, 1}, true, true)));
}

// The box's face whose outward normal is +Z.
Face* TopFace(const BRep& box)
{
    // Returns a face that belongs to the box, so the box has to outlive its use. The six normals
    // lie along the axes, and 0.5 separates the upward one from the rest. Without such a face the
    // result is null, which the callers have to expect.
    for (const CRefPtr<Face>& face : box.GetFaces())
        if (Point3 p, n; face->IsPlanar(p, n) && n.z > 0.5)
            return face.Get();
    return nullptr;
}

TEST_F(ExtrudeTest, BoxFacesArePushedAndPulledLikeOcctsFuseAndCut)
{
    const TopoDS_Shape occtBox = BRepPrimAPI_MakeBox(4, 3, 2).Shape();
    TopoDS_Face occtTop;
    for (TopExp_Explorer it(occtBox, TopAbs_FACE); it.More(); it.Next())
    {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(it.Current(), props);
        // The face is recognised by its centre: the top has it at z = 2, the sides at 1 and the
        // bottom at 0.
        if (std::abs(props.CentreOfMass().Z() - 2) < 1e-9)
            occtTop = TopoDS::Face(it.Current());
    }
    ASSERT_FALSE(occtTop.IsNull());
    struct Case
    {
        double distance;
        bool keepSeparate;
        TopoDS_Shape expected;
    };
    // The box holds 24 and its top measures 12. Pulled out by 1.5 the volume is 24 + 18 = 42,
    // pushed in by 0.5 it is 24 - 6 = 18, and kept separate the new prism alone holds 18.
    const Case cases[] = {
        {1.5, false, BRepAlgoAPI_Fuse(occtBox, BRepPrimAPI_MakePrism(occtTop, gp_Vec(0, 0, 1.5)).Shape()).Shape()},
        {-0.5, false, BRepAlgoAPI_Cut(occtBox, BRepPrimAPI_MakePrism(occtTop, gp_Vec(0, 0, -0.5)).Shape()).Shape()},
        {1.5, true, BRepPrimAPI_MakePrism(occtTop, gp_Vec(0, 0, 1.5)).Shape()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        SCOPED_TRACE(c.keepSeparate);
        // Each case pushes a new box, so no result builds on an earlier one.
        const CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>(), 4, 3, 2));
        ASSERT_TRUE(box);
        Face* top = TopFace(*box);
        ASSERT_TRUE(top);
        CRefPtr<GeometryFactoryBase> factory = Extrude({top}, c.distance);
        factory->SetBoolInput(12, c.keepSeparate);
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        ASSERT_EQ(1u, created.size());
        // A merged result takes the place of the box; a separate one leaves the box in the drawing
        // and removes nothing.
        EXPECT_EQ(c.keepSeparate ? 0u : 1u, removed.size());
        if (!c.keepSeparate)
            EXPECT_EQ(box.Get(), removed.front().Get());
        const Measures ours = Measure(created.front().Get()), occt = Measure(c.expected);
        EXPECT_TRUE(ours.valid);
        EXPECT_TRUE(static_cast<const BRep*>(created.front().Get())->IsSolid());
        ExpectRelative(occt.volume, ours.volume, "volume");
        // Area and volume do not depend on how a flat wall is divided into faces, so the
        // comparison holds even if one side splits a wall that the other keeps whole.
        ExpectRelative(occt.area, ours.area, "area");
    }
}

TEST_F(ExtrudeTest, WallsPushedOutOfABoxTakeTheStyleOfTheFacesBesideThem)
{
    const CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>(), 4, 3, 2));
    ASSERT_TRUE(box);
    // A style on the side facing -Y.
    IwSurface* styled = nullptr;
    for (const CRefPtr<Face>& face : box->GetFaces())
        if (Point3 p, n; face->IsPlanar(p, n) && n.y < -0.5)
            styled = face->GetIwFace()->GetSurface();
    ASSERT_TRUE(styled);
    // The bytes serve as a marker: the loop below finds every surface that carries the same three.
    std::vector<std::uint8_t> state{1, 2, 3};
    SetObjectState(styled, state, false);
    GeometryFactoryBase::ObjectVector removed, created;
    Extrude({TopFace(*box)}, 1.5)->ProcessObjects(removed, created);
    ASSERT_EQ(1u, created.size());
    std::vector<double> heights;
    for (const CRefPtr<Face>& face : static_cast<const BRep*>(created.front().Get())->GetFaces())
    {
        const std::vector<std::uint8_t>* bytes = nullptr;
        if (GetObjectState(face->GetIwFace()->GetSurface(), bytes, nullptr) && *bytes == std::vector<std::uint8_t>{1, 2, 3})
        {
            BoundingBox b;
            ASSERT_TRUE(face->GetBoundingBox(b));
            // The middle height tells the old side from the new wall, which both face -Y.
            heights.push_back((b.min.z + b.max.z) / 2);
        }
    }
    // The order of the faces is left open, so the heights are sorted before they are compared.
    std::sort(heights.begin(), heights.end());
    ASSERT_EQ(2u, heights.size());
    // The box's own side spans 0 to 2, with its middle at 1; the wall added by the pull spans 2 to
    // 3.5, with its middle at 2.75. Exactly two hits also show that the other three new walls did
    // not take this style.
    EXPECT_NEAR(1, heights[0], 1e-9);
    EXPECT_NEAR(2.75, heights[1], 1e-9);
    // The box's own curves keep no marks of the extrusion.
    IwTArray<IwEdge*> edges;
    box->GetIwBrep()->GetEdges(edges);
    // The input box is looked at again, not the result: its edge curves must come out of the
    // calculation without an ancestor attribute.
    for (const IwEdge* edge : edges)
        EXPECT_FALSE(GetAncestorAttribute(GetTrimmedCurveOfEdge(edge)));
}

TEST_F(ExtrudeTest, TheCommandExtrudesTheSelectionWithUndoRedoAndHistory)
{
    // Calculated in a real command-processor child, as the application calculates it.
    ProcessorCalculationScope processor;
    CRefPtr<Curve> rectangle(Rectangle(4, 3));
    m_Database->AddObject(rectangle);
    rectangle->SetSelected(true);
    Options()[L"ExtrudeDistance"] = QorVariant(2.0);
    RunCommand(L"Extrude");
    ASSERT_EQ(2u, ShownObjects().size());
    // Holds a reference across undo and redo, so that comparing the pointer afterwards says
    // something about the same object.
    const CRefPtr<GeomObjectBase> solid(ShownObjects().back());
    ExpectRelative(24, Measure(solid.Get()).volume, "volume");
    // The command processor's child calculated it, as it does every flagged command; the window's own
    // calculation gives the same solid.
    EXPECT_NE(0u, CreatedFactories().back()->GetLastSentRequestId());
    EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "the window calculated it after all";
    // The same inputs calculated directly in this process. The two results are compared at 1e-9,
    // much closer than the comparisons with OCCT.
    const GeometryFactoryBase::ObjectVector here = Calculate(Extrude({rectangle.Get()}, 2));
    ASSERT_EQ(1u, here.size());
    EXPECT_NEAR(Measure(here.front().Get()).volume, Measure(solid.Get()).volume, 1e-9);
    EXPECT_NEAR(Measure(here.front().Get()).area, Measure(solid.Get()).area, 1e-9);
    ASSERT_TRUE(solid->HasHistory());
    // Undo takes away the solid and leaves the profile. Redo must show the same object again, not
    // a newly calculated one.
    Undo();
    EXPECT_EQ(1u, ShownObjects().size());
    Redo();
    ASSERT_EQ(2u, ShownObjects().size());
    EXPECT_EQ(solid.Get(), ShownObjects().back());

    // Drag a corner of the rectangle outwards: the solid is rebuilt as a fresh run would make it.
    rectangle->SetSelected(false);
    rectangle->SetShowPoints(true);
    rectangle->SetSelected(true);
    (*rectangle->GetEditPointsForSelection())[2].flags |= EditPoint::Selected;
    // The same index as the point just marked, so the move starts exactly at that corner.
    const Point3 from = rectangle->GetControlPoints()[2];
    RunCommand(L"Move", {Pick(from), Pick(from + Point3{1, 1, 0})});
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    // A rebuilt solid is a new object, so finding the old one here would mean that history did not
    // run.
    ASSERT_NE(solid.Get(), shown.back());
    // The first object shown is the profile with its corner moved. Extruding it anew gives the
    // values the rebuilt solid must match, so no closed form is needed for the changed outline.
    const GeometryFactoryBase::ObjectVector fresh = Calculate(Extrude({shown.front()}, 2));
    ASSERT_EQ(1u, fresh.size());
    const Measures rebuilt = Measure(shown.back()), expected = Measure(fresh.front().Get());
    EXPECT_TRUE(rebuilt.valid);
    // Guards against both measures agreeing on an unchanged profile: moving the corner outwards
    // must raise the volume above 24.
    EXPECT_GT(rebuilt.volume, 24);
    EXPECT_NEAR(expected.volume, rebuilt.volume, 1e-9);
    EXPECT_NEAR(expected.area, rebuilt.area, 1e-9);
}

TEST_F(ExtrudeTest, ZeroDistancesAndCrossingProfilesCommitNothing)
{
    // A distance point picked level with the profile, and a bow tie that crosses itself.
    const Point3 bowTie[] = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}};
    struct Case
    {
        CRefPtr<Curve> profile;
        double typed;
    };
    // The first case has a distance of 0 and falls back on the picked point, which lies in the
    // plane of the profile and so gives 0 again. The second has a usable distance, 3, and must
    // fail because of its outline.
    for (const Case& c : {Case{Rectangle(2, 2), 0.0}, Case{CreatePolylineCurve(bowTie, 5), 3.0}})
    {
        SCOPED_TRACE(c.typed);
        m_Database->AddObject(c.profile);
        c.profile->SetSelected(true);
        Options()[L"ExtrudeDistance"] = QorVariant(c.typed);
        RunCommand(L"Extrude", {Pick({1, 1, 0})});
        // The profile alone is left in the drawing, and the failure is reported to the user.
        EXPECT_EQ(1u, ShownObjects().size());
        EXPECT_TRUE(CalculationFailedShown());
        // Clears the drawing for the next case, whose count of one object would otherwise include
        // this profile.
        m_Database->RemoveObject(c.profile);
    }
}

TEST(MergeTolerances, LevelsScaleTheSmallerRelativeTolerance)
{
    // A box about 3 across takes the model tolerance; a cube with 0.04 edges 4e-7, its edges' own.
    const CRefPtr<BRep> largeBox(CreateBox(BaseParamPlane<double>(), 2, 2, 1));
    const CRefPtr<BRep> smallBox(CreateBox(BaseParamPlane<double>(), 0.04, 0.04, 0.04));
    IwBrep* large = largeBox->GetIwBrep();
    IwBrep* small = smallBox->GetIwBrep();
    // Level 0 is the base of 4e-7; levels 1, 2 and 3 divide it by 2, 10 and 50, down to 8e-9.
    // Levels outside that range, here 4 and -1, give the base value again. With one large and one
    // small body the smaller tolerance of the two is used.
    for (const auto& [level, expected] :
         {std::pair{0, 4e-7}, {1, 2e-7}, {2, 4e-8}, {3, 8e-9}, {4, 4e-7}, {-1, 4e-7}})
    {
        double tolerance = 0, angle = 0;
        GetBooleanTolerances(large, small, level, tolerance, angle);
        // The allowed error scales with the expected value, since a fixed one could hide a wrong
        // factor at 8e-9.
        EXPECT_NEAR(expected, tolerance, expected * 1e-9) << level;
        EXPECT_NEAR(20 * c_Pi / 180, angle, 1e-15) << level;
    }
    double tolerance = 0, angle = 0;
    // With the large box on both sides nothing pulls the tolerance down, and the model tolerance
    // of 0.001 remains.
    GetBooleanTolerances(large, large, 0, tolerance, angle);
    EXPECT_NEAR(0.001, tolerance, 1e-15);
}
} // namespace
