// "fillet" and "chamfer" on curves, checked against closed forms: the quarter arc of an L, bevel distances,
// a rectangle rounded at its corners; the choice among candidates; and the corner picking with its
// selection locks, run from a script.

#include "FilletFixture.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/SubObjectIterator.h"
#include "kernel/KernelContext.h"
#include "objects/CurveConstructors.h"
#include "objects/ObjectTypes.h"
#include "platform/kernel/IwCurveLength.h"
#include "script/List.h"

#include <cmath>
#include <optional>
#include <numbers>

namespace
{
constexpr double c_FilletPi = std::numbers::pi;

// Every helper here is static and leaves the inputs to the test, so a test can run two factories
// on the same curves and compare what comes out.
class CurveFilletTest : public FilletTestBase
{
protected:
    // Puts one flag per corner into input 2, in corner order. The length has to fit the curve:
    // four flags for a closed rectangle, three for an open curve of three segments, where the
    // first stands for the start. Two flags on a rectangle make the factory return nothing.
    static void SetCorners(GeometryFactoryBase* factory, const std::vector<bool>& corners)
    {
        CRefPtr<QorList> list(CreateList());
        for (bool corner : corners)
            list->Items().emplace_back(corner);
        factory->SetListInput(2, list);
    }
    // The curves made, by kind: lines and others.
    struct Made
    {
        // Borrowed pointers into the objects that the vector below holds; they are good for as
        // long as this struct is.
        std::vector<const Curve*> lines, others;
        size_t removed = 0;
        GeometryFactoryBase::ObjectVector created; // keeps the curves
    };
    // Calculates the factory once and sorts the results by whether they are straight. A trimmed
    // line or a bevel lands in one list, an arc, a blend or a whole rounded outline in the other;
    // an object that is no curve stays in the created vector and appears in neither.
    static Made Run(GeometryFactoryBase* factory)
    {
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        Made made;
        made.removed = removed.size();
        // The references are copied before the pointers are taken, so the curves outlive the local
        // vectors and travel with the returned struct.
        made.created = created;
        for (const auto& object : made.created)
            if (const Curve* curve = CastToCurve(object.Get()))
                (curve->IsLine() ? made.lines : made.others).push_back(curve);
        return made;
    }
    static CRefPtr<Curve> Line(const Point3& a, const Point3& b) { return CreateLineCurve(a, b); }
    // Integrates the arc length over the whole natural interval, for curves of several segments
    // too. The tolerance of 1e-10 stays below the 1e-6 and 1e-9 that the tests allow.
    static double Length(const Curve* curve)
    {
        double length = 0;
        IwCurveLength(*curve->GetJoinedSpline(), curve->GetJoinedSpline()->GetNaturalInterval(), 1e-10, length);
        return length;
    }
    // As a click from above at the point selects it.
    static void Click(Curve* curve, const Point3& at)
    {
        // The pick ray starts 10 above the point and runs straight down, so it meets the curve in
        // the plane z = 0 at the point itself.
        curve->SetPickData(1, at + Point3{0, 0, 10}, {0, 0, -1});
    }
    // Accepts the two ends in either order, because the tests do not prescribe which way a result
    // runs.
    static bool HasEnds(const Curve* curve, const Point3& a, const Point3& b, double tolerance = 1e-9)
    {
        const Point3 s = curve->GetStartPoint(), e = curve->GetEndPoint();
        return (Near(s, a, tolerance) && Near(e, b, tolerance)) || (Near(s, b, tolerance) && Near(e, a, tolerance));
    }
};
} // namespace

TEST_F(CurveFilletTest, AnLIsRoundedByAQuarterArcAndItsLinesTrimmed)
{
    // Touching, and stopping short of each other (extended first): the same result.
    for (const auto& [a, b] : std::vector<std::pair<Point3, Point3>>{{{5, 0, 0}, {5, 0, 0}}, {{4.5, 0, 0}, {5, 0.5, 0}}})
    {
        // In the second case both lines stop 0.5 short of the corner (5, 0, 0). With radius 1 at a
        // right angle the arc touches them 1 away from that corner, at (4, 0, 0) and (5, 1, 0),
        // about the centre (4, 1, 0), so the gap leaves no trace in the result.
        CRefPtr<Curve> first = Line({0, 0, 0}, a), second = Line(b, {5, 5, 0});
        const Made made = Run(Fillet({first.Get(), second.Get()}, 1));
        ASSERT_EQ(made.others.size(), 1u);
        ASSERT_EQ(made.lines.size(), 2u);
        // Both inputs are replaced, by two trimmed lines and one arc.
        EXPECT_EQ(made.removed, 2u);
        const Curve* arc = made.others.front();
        double radius = 0, sweep = 0;
        BaseParamPlane<double> frame;
        ASSERT_TRUE(arc->IsArc(&frame, &radius, &sweep));
        EXPECT_NEAR(radius, 1, 1e-9);
        EXPECT_NEAR(sweep, c_FilletPi / 2, 1e-9);
        EXPECT_TRUE(Near(frame.origin, {4, 1, 0}, 1e-9));
        EXPECT_TRUE(HasEnds(arc, {4, 0, 0}, {5, 1, 0}));
        // The order of the two trimmed lines is left open, so either may be the lower one.
        EXPECT_TRUE(HasEnds(made.lines[0], {0, 0, 0}, {4, 0, 0}) || HasEnds(made.lines[1], {0, 0, 0}, {4, 0, 0}));
        EXPECT_TRUE(HasEnds(made.lines[0], {5, 1, 0}, {5, 5, 0}) || HasEnds(made.lines[1], {5, 1, 0}, {5, 5, 0}));
    }
}

// Two crossing lines admit four arcs of radius 1, one per quadrant, with centres at (±1, ±1). The
// centre of the arc therefore tells which candidate was chosen.
TEST_F(CurveFilletTest, CrossingLinesAreRoundedInTheQuadrantOfTheClicksOrNearestTheirMiddles)
{
    struct Case
    {
        const char* what;
        // Either both clicks are given or neither is: the loop tests the first and then reads
        // both.
        std::optional<Point3> clickA, clickB;
        Point3 centre;
    };
    // A from (-2, 0) to (8, 0), B from (0, -2) to (0, 8): their middles lie in the (+, +) quadrant.
    const std::vector<Case> cases = {
        {"no clicks", std::nullopt, std::nullopt, {1, 1, 0}},
        {"clicks at the far ends", Point3{6, 0, 0}, Point3{0, 6, 0}, {1, 1, 0}},
        {"clicks on the short sides", Point3{-1.5, 0, 0}, Point3{0, -1.5, 0}, {-1, -1, 0}},
        {"mixed clicks", Point3{-1.5, 0, 0}, Point3{0, 6, 0}, {-1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        // New lines for each case, so that pick data from one case cannot steer the choice in the
        // next.
        CRefPtr<Curve> a = Line({-2, 0, 0}, {8, 0, 0}), b = Line({0, -2, 0}, {0, 8, 0});
        if (c.clickA)
        {
            Click(a, *c.clickA);
            Click(b, *c.clickB);
        }
        // Without clicks the middles (3, 0, 0) and (0, 3, 0) decide, which leads to the centre (1,
        // 1, 0).
        const Made made = Run(Fillet({a.Get(), b.Get()}, 1));
        ASSERT_EQ(made.others.size(), 1u) << c.what;
        BaseParamPlane<double> frame;
        double radius = 0;
        ASSERT_TRUE(made.others.front()->IsArc(&frame, &radius, nullptr)) << c.what;
        EXPECT_TRUE(Near(frame.origin, c.centre, 1e-9)) << c.what;
    }
}

TEST_F(CurveFilletTest, ArcsStayArcsAndConstantDistanceAndChamfersKeepTheirSizes)
{
    // An arc of radius 3 about the origin from (3, 0) to (0, 3), and a line from (3, 0) along x.
    CRefPtr<Curve> arc = CreateArcCurve({}, 3, 0, 90, nullptr);
    CRefPtr<Curve> line = Line({3, 0, 0}, {8, 0, 0});
    const Made rounded = Run(Fillet({arc.Get(), line.Get()}, 0.5));
    // Two curves that are not straight: the trimmed input arc and the fillet itself. The trimmed
    // line is sorted into the other list.
    ASSERT_EQ(rounded.others.size(), 2u);
    int arcsOfThree = 0;
    for (const Curve* curve : rounded.others)
    {
        double radius = 0;
        // The fillet has radius 0.5, so a radius of 3 singles out the input arc. A spline
        // approximation of it would fail the arc test and leave the count at 0.
        if (curve->IsArc(nullptr, &radius, nullptr) && std::abs(radius - 3) < 1e-9)
            ++arcsOfThree;
    }
    EXPECT_EQ(arcsOfThree, 1) << "the trimmed input arc stays an exact arc of its radius";

    // Lines at 90°: a constant distance of 2 gives an arc whose ends lie 2 apart.
    CRefPtr<Curve> a = Line({0, 0, 0}, {5, 0, 0}), b = Line({5, 0, 0}, {5, 5, 0});
    // The value 2 is the chord here, not the radius: at a right angle the chord is the radius
    // times sqrt(2), so the radius comes out as sqrt(2).
    const Made distance = Run(Fillet({a.Get(), b.Get()}, 2, L"ConstantDistance"));
    ASSERT_EQ(distance.others.size(), 1u);
    EXPECT_NEAR((distance.others.front()->GetStartPoint() - distance.others.front()->GetEndPoint()).Length(), 2, 1e-9);
    // On a line and an arc it makes nothing.
    EXPECT_TRUE(Run(Fillet({arc.Get(), line.Get()}, 2, L"ConstantDistance")).others.empty());

    // A chamfer 1 along the first line and 2 along the second from their corner.
    CRefPtr<GeometryFactoryBase> chamfer = Factory(L"chamfer", {a.Get(), b.Get()});
    // Input 3 is the distance along the first curve, input 4 along the second. From the corner (5,
    // 0, 0) that gives (4, 0, 0) and (5, 2, 0), so swapped distances would miss the expected
    // bevel.
    chamfer->SetDoubleInput(3, 1);
    chamfer->SetDoubleInput(4, 2);
    const Made bevel = Run(chamfer);
    // The bevel is straight as well, so it is counted together with the two trimmed lines and has
    // to be found by its ends.
    ASSERT_EQ(bevel.lines.size(), 3u);
    int bevels = 0;
    for (const Curve* curve : bevel.lines)
        bevels += HasEnds(curve, {4, 0, 0}, {5, 2, 0}) ? 1 : 0;
    EXPECT_EQ(bevels, 1);
}

TEST_F(CurveFilletTest, BlendShapesJoinTheCurvesTangentially)
{
    // The lower-case name is deliberate input: the shape must be recognised in either case.
    for (const wchar_t* shape : {L"G1", L"g2", L"G3"})
    {
        CRefPtr<Curve> a = Line({0, 0, 0}, {5, 0, 0}), b = Line({5, 0, 0}, {5, 5, 0});
        const Made made = Run(Fillet({a.Get(), b.Get()}, 1, shape));
        ASSERT_EQ(made.others.size(), 1u);
        const Curve* blend = made.others.front();
        // The blends end where an arc of radius 1 would, 1 from the corner, but are held to 1e-6
        // instead of 1e-9.
        ASSERT_TRUE(HasEnds(blend, {4, 0, 0}, {5, 1, 0}, 1e-6));
        // Leaving along +x at (4, 0), arriving along +y at (5, 1).
        const bool forward = Near(blend->GetStartPoint(), {4, 0, 0}, 1e-6);
        // A blend that runs from (5, 1) to (4, 0) has both tangents negated, so that they describe
        // the forward direction. Its start then belongs to the +y end and its end to the +x end,
        // which is why the checks below swap the two.
        const Point3 start = blend->GetStartTangent().Normalized() * (forward ? 1 : -1);
        const Point3 end = blend->GetEndTangent().Normalized() * (forward ? 1 : -1);
        EXPECT_NEAR(forward ? start.x : end.x, 1, 1e-6);
        EXPECT_NEAR(forward ? end.y : start.y, 1, 1e-6);
    }
}

TEST_F(CurveFilletTest, TheChosenCornersOfOneCurve)
{
    // A 4 × 3 rectangle with every corner rounded at 0.5: one closed curve of four lines and four arcs.
    CRefPtr<Curve> rectangle = CreateRectangle({}, 4, 3);
    // Four segments on a closed curve mean four corners, hence the four flags in the lists below.
    ASSERT_EQ(rectangle->GetSegmentCount(), 4u);
    CRefPtr<GeometryFactoryBase> all = Fillet({rectangle.Get()}, 0.5);
    SetCorners(all, {true, true, true, true});
    const Made rounded = Run(all);
    ASSERT_EQ(rounded.others.size(), 1u);
    const Curve* result = rounded.others.front();
    EXPECT_TRUE(result->IsClosed());
    EXPECT_EQ(result->GetSegmentCount(), 8u);
    // The perimeter is 14. Each corner takes 0.5 off two sides, 4 in all, and the four quarter
    // arcs add up to one circle of radius 0.5, about 3.1416: 13.1416 together.
    EXPECT_NEAR(Length(result), 2 * (4 + 3) - 8 * 0.5 + 2 * c_FilletPi * 0.5, 1e-6);

    // One corner, and chamfers.
    CRefPtr<GeometryFactoryBase> one = Fillet({rectangle.Get()}, 0.5);
    SetCorners(one, {false, true, false, false});
    ASSERT_EQ(Run(one).others.size(), 1u);
    // Four sides and one arc. The vector returned by the call lives until the end of the
    // statement, which keeps the curve alive while its segments are counted.
    EXPECT_EQ(CastToCurve(DrawingTest::CalculateOf(one).front())->GetSegmentCount(), 5u);
    CRefPtr<GeometryFactoryBase> bevel = Factory(L"chamfer", {rectangle.Get()});
    bevel->SetDoubleInput(3, 1);
    bevel->SetDoubleInput(4, 1);
    SetCorners(bevel, {true, true, true, true});
    const GeometryFactoryBase::ObjectVector bevelled = DrawingTest::CalculateOf(bevel);
    ASSERT_EQ(bevelled.size(), 1u);
    // Each corner loses 1 from both of its sides and gains a bevel of sqrt(2): 14 - 8 + 5.657 =
    // 11.657.
    EXPECT_NEAR(Length(CastToCurve(bevelled.front())), 2 * (4 + 3) - 8 + 4 * std::sqrt(2.0), 1e-6);

    // An open zigzag of three lines: its two inner corners (the start is no corner).
    std::vector<IwBSplineCurve*> pieces;
    const Point3 zigzag[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {4, 2, 0}};
    // Each spline is copied because the line that holds it is released at the end of its
    // statement.
    for (size_t i = 0; i + 1 < 4; ++i)
        pieces.push_back(static_cast<IwBSplineCurve*>(Line(zigzag[i], zigzag[i + 1])->GetJoinedSpline()->Copy(*GetIwContext())));
    CRefPtr<Curve> open(CreateCurve(pieces));
    CRefPtr<GeometryFactoryBase> inner = Fillet({open.Get()}, 0.5);
    // One flag per segment, the first for the start of the curve. It is set here too and must have
    // no effect, since no two segments meet there.
    SetCorners(inner, {true, true, true});
    const GeometryFactoryBase::ObjectVector zig = DrawingTest::CalculateOf(inner);
    ASSERT_EQ(zig.size(), 1u);
    const Curve* rounded2 = CastToCurve(zig.front());
    EXPECT_FALSE(rounded2->IsClosed());
    // Three lines and two arcs; a rounded start would change both this count and the start point
    // checked next.
    EXPECT_EQ(rounded2->GetSegmentCount(), 5u);
    EXPECT_TRUE(Near(rounded2->GetStartPoint(), {0, 0, 0}) && Near(rounded2->GetEndPoint(), {4, 2, 0}));
    // The three lines measure 6. Two corners take 0.5 off two sides each, 2 in all, and two
    // quarter arcs add 1.5708, which makes 5.5708.
    EXPECT_NEAR(Length(rounded2), 6 - 4 * 0.5 + c_FilletPi * 0.5, 1e-6);

    // No corner set: an equal copy; a short list: nothing.
    CRefPtr<GeometryFactoryBase> none = Fillet({rectangle.Get()}, 0.5);
    SetCorners(none, {false, false, false, false});
    const GeometryFactoryBase::ObjectVector copy = DrawingTest::CalculateOf(none);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_NEAR(Length(CastToCurve(copy.front())), 14, 1e-9);
    CRefPtr<GeometryFactoryBase> shortList = Fillet({rectangle.Get()}, 0.5);
    SetCorners(shortList, {true, true});
    EXPECT_TRUE(DrawingTest::CalculateOf(shortList).empty());
}

// The property counts real corners, not flags: the open curve of three segments reports 2,
// although its corner list has three entries.
TEST_F(CurveFilletTest, CornerCounts)
{
    const std::vector<Point3> zigzag = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}};
    std::vector<IwBSplineCurve*> pieces;
    for (size_t i = 0; i + 1 < zigzag.size(); ++i)
        pieces.push_back(static_cast<IwBSplineCurve*>(
            Line(zigzag[i], zigzag[i + 1])->GetJoinedSpline()->Copy(*GetIwContext())));
    CRefPtr<Curve> open(CreateCurve(pieces));
    const Point3 ring[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    CRefPtr<Curve> smooth(CreateClosedUniformCurve(ring, 4, 3));
    struct Case
    {
        const char* what;
        Curve* curve;
        int corners;
    };
    for (const Case& c : std::vector<Case>{{"a rectangle", CreateRectangle({}, 4, 3), 4},
                                           {"an open polyline of three segments", open.Get(), 2},
                                           {"a smooth closed spline", smooth.Get(), 0}})
    {
        // Takes a reference for the length of the iteration. The rectangle has no other holder in
        // this test, while the two splines are also held outside the loop.
        CRefPtr<Curve> keep(c.curve);
        QorVariant count;
        // The count is read without a calculation, from the input curve alone.
        ASSERT_TRUE(Fillet({c.curve}, 1)->GetProperty(L"numVertices", count)) << c.what;
        EXPECT_EQ(count.ToDouble(), c.corners) << c.what;
    }
}

TEST_F(CurveFilletTest, CornerPickingLocksOnlyUntilItEnds)
{
    // The script picks no corner (so all are rounded), or cancels in the middle of the picking.
    CRefPtr<Curve> rectangle = CreateRectangle({}, 4, 3);
    m_Database->AddObject(rectangle);
    // Counts the locks on sub-objects as well as on whole objects, so one left on a part of the
    // curve would show up.
    const auto locked = []
    {
        int count = 0;
        for (GeomObjectBase* object : AllObjectsAndSubObjects())
            count += object->HasFlag(ObjectFlags::SelectionLock) ? 1 : 0;
        return count;
    };
    // Starts at 0, so the 4 expected afterwards can only come from the script.
    Options()[L"picked"] = QorVariant(0.0);
    // The number of corners that generateVertices returns is handed out through an option, because
    // the script has no other result the test reads. Input 3 is the radius.
    RunScript(L"var factory = qor.command.createFactory('fillet');\n"
              L"factory.setInput(0, qor.geometryDatabase.getObjects());\n"
              L"factory.setInput(3, 0.5);\n"
              L"qor.command.setOption('picked', factory.generateVertices());\n"
              L"factory.cancel();\n");
    EXPECT_EQ(Options()[L"picked"].ToDouble(), 4);
    EXPECT_EQ(locked(), 0) << "a cancel lets every lock go";
    ASSERT_EQ(ShownObjects().size(), 1u) << "and the corner points";

    // The same start, but the picking is ended properly. The order matters: the corners are
    // generated, the picking is finished, and only then is the result updated and committed.
    RunScript(L"var factory = qor.command.createFactory('fillet');\n"
              L"factory.setInput(0, qor.geometryDatabase.getObjects());\n"
              L"factory.setInput(3, 0.5);\n"
              L"factory.generateVertices();\n"
              L"factory.finishedPickingVertices();\n"
              L"factory.update();\n"
              L"factory.commit();\n");
    EXPECT_EQ(locked(), 0);
    // The rounded curve has taken the place of the rectangle, and no corner point remains beside
    // it.
    ASSERT_EQ(ShownObjects().size(), 1u);
    const Curve* rounded = CastToCurve(ShownObjects().front());
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->GetSegmentCount(), 8u) << "no corner picked rounds them all";
    EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(CurveFilletTest, TheCommandRoundsEveryCornerOfOneSelectedCurveWithUndo)
{
    CRefPtr<Curve> rectangle = CreateRectangle({}, 4, 3);
    m_Database->AddObject(rectangle);
    rectangle->SetSelected(true);
    // Assigning the whole map drops whatever options were set before, so the radius is the one
    // option the command finds.
    Options() = {{L"FilletRadius", QorVariant(0.5)}};
    // "Done" with no corner clicked rounds them all.
    RunCommand(L"Fillet", {}, {{{}, L"done"}});
    EXPECT_TRUE(ScriptErrors().empty());
    ASSERT_EQ(ShownObjects().size(), 1u);
    const Curve* rounded = CastToCurve(ShownObjects().front());
    ASSERT_TRUE(rounded && rounded != rectangle.Get());
    EXPECT_EQ(rounded->GetSegmentCount(), 8u);
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
        EXPECT_FALSE(object->HasFlag(ObjectFlags::SelectionLock));
    Undo();
    ASSERT_EQ(ShownObjects().size(), 1u);
    // Undo must bring back the very object that was replaced, not an equal copy.
    EXPECT_EQ(ShownObjects().front(), rectangle.Get());
}
