// "offset" of curves against closed forms: rectangles and circles outward and inward, sharp and round;
// the distance through a picked point; open curves closed into outlines with end lines on one side or both.

#include "BooleanFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "runtime/BoundingBox.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>

#include <cmath>

namespace
{
class CurveOffsetTest : public BooleanTest
{
protected:
    // A 4 by 3 rectangle from the origin, a circle of radius 2 about it, and a vee opening upwards from it.
    const CRefPtr<Curve> m_Rectangle{CreateRectangle(BaseParamPlane<double>({0, 0, 0}, {0, 0, 1}), 4, 3)};
    const CRefPtr<Curve> m_Circle{CreateCircleCurve({Point3{0, 0, 0}, Point3{0, 0, 1}}, 2, nullptr)};
    const CRefPtr<Curve> m_Vee{[] {
        const Point3 corners[] = {{-5, 5, 0}, {0, 0, 0}, {5, 5, 0}};
        return CreatePolylineCurve(corners, 3);
    }()};

    // The offset of the curves towards the point, at the distance when it is positive.
    static Run OffsetCurves(const Objects& curves, const Point3& towards, double distance, const wchar_t* corner,
                            bool bothSides = false, bool capEnds = false, double* used = nullptr,
                            bool trim = true)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"offset");
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* curve : curves)
            list->Add(curve);
        factory->SetObjectListInput(0, list);
        if (distance > 0)
            factory->SetDoubleInput(1, distance);
        factory->SetCoordinateFrameInput(2, BaseParamPlane<double>(towards, Point3{0, 0, 1}));
        factory->SetInput(3, QorVariant(std::wstring(corner)));
        factory->SetBoolInput(4, trim);
        factory->SetBoolInput(6, bothSides);
        factory->SetBoolInput(7, capEnds);
        Run run;
        factory->ProcessObjects(run.removed, run.created);
        if (used)
            factory->GetDoubleInput(8, *used);
        return run;
    }
    static double Length(const GeomObjectBase* object)
    {
        const auto* curve = dynamic_cast<const Curve*>(object);
        const IwCurveGeometry& g = OcctGeometry(*curve->GetJoinedSpline());
        return GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(g.curve3d, g.interval.min, g.interval.max));
    }
    static BoundingBox Box(const GeomObjectBase* object)
    {
        BoundingBox box;
        EXPECT_TRUE(object->GetBoundingBox(box));
        return box;
    }
};

TEST_F(CurveOffsetTest, RectanglesAndCirclesMatchClosedForms)
{
    struct Case
    {
        const char* name;
        Curve* curve;
        Point3 towards;
        const wchar_t* corner;
        double length;
        BoundingBox box;
    };
    auto box = [](double x0, double y0, double x1, double y1) {
        BoundingBox b;
        b.min = {x0, y0, 0}, b.max = {x1, y1, 0};
        return b;
    };
    // The offsets of a circle's rational arcs are OCCT's approximations, a few parts in a hundred thousand
    // off the exact circle.
    const Case cases[] = {
        {"rectangle outward, sharp", m_Rectangle.Get(), {9, 1.5, 0}, L"Sharp", 2 * (6 + 5), box(-1, -1, 5, 4)},
        {"rectangle outward, round", m_Rectangle.Get(), {9, 1.5, 0}, L"Round", 2 * (4 + 3) + 2 * M_PI,
         box(-1, -1, 5, 4)},
        {"rectangle inward", m_Rectangle.Get(), {2, 1.2, 0}, L"sharp", 2 * (2 + 1), box(1, 1, 3, 2)},
        {"circle outward", m_Circle.Get(), {5, 0, 0}, L"Sharp", 2 * M_PI * 3, box(-3, -3, 3, 3)},
        {"circle inward", m_Circle.Get(), {0.5, 0, 0}, L"round", 2 * M_PI * 1, box(-1, -1, 1, 1)},
    };
    for (const Case& c : cases)
    {
        const Run run = OffsetCurves({c.curve}, c.towards, 1, c.corner);
        ASSERT_EQ(1u, run.created.size()) << c.name;
        EXPECT_NEAR(c.length, Length(run.created.front().Get()), 1e-4 * c.length) << c.name;
        const BoundingBox b = Box(run.created.front().Get());
        EXPECT_NEAR(c.box.min.x, b.min.x, 1e-4) << c.name;
        EXPECT_NEAR(c.box.min.y, b.min.y, 1e-4) << c.name;
        EXPECT_NEAR(c.box.max.x, b.max.x, 1e-4) << c.name;
        EXPECT_NEAR(c.box.max.y, b.max.y, 1e-4) << c.name;
        EXPECT_TRUE(run.removed.empty()) << c.name;
    }
}

TEST_F(CurveOffsetTest, WithoutTrimTheLoopsWhereTheOffsetsCrossStay)
{
    struct Case
    {
        const char* name;
        Curve* curve;
        Point3 towards;
        double distance;
        const wchar_t* corner;
        double length;
        bool closed;
    };
    // Inside a corner each offset keeps its whole length and the line between their ends closes a loop
    // over the corner; outside, the gaps fill as with trimming.
    const Case cases[] = {
        {"rectangle outward, sharp", m_Rectangle.Get(), {9, 1.5, 0}, 1, L"Sharp", 2 * (6 + 5), true},
        {"rectangle outward, round", m_Rectangle.Get(), {9, 1.5, 0}, 1, L"Round", 2 * (4 + 3) + 2 * M_PI, true},
        {"rectangle inward", m_Rectangle.Get(), {2, 1.2, 0}, 1, L"Sharp", 2 * (4 + 3) + 4 * M_SQRT2, true},
        {"rectangle inward past its middle", m_Rectangle.Get(), {2, 1.2, 0}, 2, L"Sharp", 2 * (4 + 3) + 8 * M_SQRT2,
         true},
        {"circle outward", m_Circle.Get(), {5, 0, 0}, 1, L"Sharp", 2 * M_PI * 3, true},
        {"circle inward", m_Circle.Get(), {0.5, 0, 0}, 1, L"Round", 2 * M_PI, true},
        {"vee inside", m_Vee.Get(), {0.5, 4, 0}, 1, L"Sharp", 2 * std::sqrt(50.0) + M_SQRT2, false},
    };
    for (const Case& c : cases)
    {
        const Run run = OffsetCurves({c.curve}, c.towards, c.distance, c.corner, false, false, nullptr, false);
        ASSERT_EQ(1u, run.created.size()) << c.name;
        const auto* offset = static_cast<const Curve*>(run.created.front().Get());
        EXPECT_EQ(c.closed, offset->IsClosed()) << c.name;
        EXPECT_NEAR(c.length, Length(offset), 1e-4 * c.length) << c.name;
    }
    // Trimmed, the loops go (the rectangle's in the table above): past the middle nothing is left.
    EXPECT_TRUE(OffsetCurves({m_Rectangle.Get()}, {2, 1.2, 0}, 2, L"Sharp").created.empty());
    const Run trimmedVee = OffsetCurves({m_Vee.Get()}, {0.5, 4, 0}, 1, L"Sharp");
    ASSERT_EQ(1u, trimmedVee.created.size());
    EXPECT_GT(2 * std::sqrt(50.0), Length(trimmedVee.created.front().Get()));
}

TEST_F(CurveOffsetTest, ThePickedPointGivesTheDistanceAndTheSide)
{
    CRefPtr<Curve> line(CreateLineCurve(Point3{0, 0, 0}, Point3{10, 0, 0}));
    double used = 0;
    for (double y : {5.0, -5.0})
    {
        const Run run = OffsetCurves({line.Get()}, {5, y, 0}, 0, L"Sharp", false, false, &used);
        EXPECT_NEAR(5, used, 1e-9);
        ASSERT_EQ(1u, run.created.size());
        const BoundingBox b = Box(run.created.front().Get());
        EXPECT_NEAR(y, b.min.y, 1e-6);
        EXPECT_NEAR(y, b.max.y, 1e-6);
    }
}

TEST_F(CurveOffsetTest, AChainMeasuredButNotOffsetStillReportsItsDistance)
{
    // The point lies on the first line: it measures 0 and gives nothing, the other line 5 away is moved
    // onto the first, and the least distance measured is reported.
    CRefPtr<Curve> through(CreateLineCurve(Point3{0, 0, 0}, Point3{10, 0, 0}));
    CRefPtr<Curve> beside(CreateLineCurve(Point3{0, 5, 0}, Point3{10, 5, 0}));
    double used = -1;
    const Run run = OffsetCurves({through.Get(), beside.Get()}, {5, 0, 0}, 0, L"Sharp", false, false, &used);
    EXPECT_EQ(0, used);
    ASSERT_EQ(1u, run.created.size());
    EXPECT_NEAR(0, Box(run.created.front().Get()).max.y, 1e-6);
}

TEST_F(CurveOffsetTest, APointWithoutOneNearestCurvePointOffsetsNothing)
{
    struct Case
    {
        const char* name;
        Curve* curve;
        Point3 ambiguous; // nearest at two or more places
        Point3 nudged;    // the same point moved off the symmetry
    };
    const Case cases[] = {
        {"rectangle at its centre", m_Rectangle.Get(), {2, 1.5, 0}, {2, 1.51, 0}},
        {"circle at its centre", m_Circle.Get(), {0, 0, 0}, {0.01, 0, 0}},
        {"open vee on its bisector", m_Vee.Get(), {0, 3, 0}, {0.01, 3, 0}},
    };
    for (const Case& c : cases)
        for (double distance : {0.0, 0.5})
        {
            double used = -1;
            const Run run = OffsetCurves({c.curve}, c.ambiguous, distance, L"Sharp", false, false, &used);
            EXPECT_TRUE(run.created.empty()) << c.name;
            // A typed distance is still reported; a measured one is not, as nothing was measured.
            EXPECT_EQ(distance, used) << c.name;
            EXPECT_EQ(1u, OffsetCurves({c.curve}, c.nudged, distance, L"Sharp").created.size()) << c.name;
        }
}

TEST_F(CurveOffsetTest, ACurveOffThePlaneIsOffsetAsItsProjection)
{
    // A closed skew quadrilateral over a 10 by 10 square: offset outward by 1 on the picked point's plane.
    const Point3 corners[] = {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 1}, {0, 0, 0}};
    CRefPtr<Curve> skew(CreatePolylineCurve(corners, 5));
    ASSERT_TRUE(skew);
    const Run run = OffsetCurves({skew.Get()}, {15, 5, -2}, 1, L"Sharp");
    ASSERT_EQ(1u, run.created.size());
    EXPECT_NEAR(4 * 12, Length(run.created.front().Get()), 1e-6);
    const BoundingBox b = Box(run.created.front().Get());
    EXPECT_NEAR(-1, b.min.x, 1e-6);
    EXPECT_NEAR(11, b.max.y, 1e-6);
    EXPECT_NEAR(-2, b.min.z, 1e-9);
    EXPECT_NEAR(-2, b.max.z, 1e-9);
}

TEST_F(CurveOffsetTest, CappedOpenCurvesCloseIntoOutlines)
{
    CRefPtr<Curve> line(CreateLineCurve(Point3{0, 0, 0}, Point3{10, 0, 0}));
    // One side: the original, the offset and two end lines in one outline; the original goes.
    const Run one = OffsetCurves({line.Get()}, {5, 3, 0}, 2, L"Sharp", false, true);
    ASSERT_EQ(1u, one.created.size());
    EXPECT_TRUE(static_cast<Curve*>(one.created.front().Get())->IsClosed());
    EXPECT_NEAR(2 * (10 + 2), Length(one.created.front().Get()), 1e-6);
    ASSERT_EQ(1u, one.removed.size());
    EXPECT_EQ(line.Get(), one.removed.front().Get());
    // Both sides: the two offsets and two end lines; the original stays.
    const Run both = OffsetCurves({line.Get()}, {5, 3, 0}, 2, L"Sharp", true, true);
    ASSERT_EQ(1u, both.created.size());
    EXPECT_TRUE(static_cast<Curve*>(both.created.front().Get())->IsClosed());
    EXPECT_NEAR(2 * (10 + 4), Length(both.created.front().Get()), 1e-6);
    EXPECT_TRUE(both.removed.empty());
}
}

namespace
{
TEST_F(CurveOffsetTest, TheOffsetCommandPicksTheSideWithUndo)
{
    const CRefPtr<Curve> circle(CreateCircleCurve({Point3{0, 0, 0}, Point3{0, 0, 1}}, 2, nullptr));
    m_Database->AddObject(circle);
    circle->SetSelected(true);
    Options()[L"OffsetDistance"] = QorVariant(1.0);
    RunCommand(L"Offset", {Pick(Point3{5, 0, 0})});
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    EXPECT_NEAR(2 * M_PI * 3, Length(shown.back()), 1e-4 * 2 * M_PI * 3);
    Undo();
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(circle.Get(), ShownObjects().front());
}
// A distance typed on the page while the side point waits is the one taken: the circle of radius 2 offset
// inwards by 0.5, where the distance read as the command started (none) would offset it through the picked
// point, by 1.
TEST_F(CurveOffsetTest, ADistanceTypedWhileTheSidePointWaitsIsTaken)
{
    const CRefPtr<Curve> circle(CreateCircleCurve({Point3{0, 0, 0}, Point3{0, 0, 1}}, 2, nullptr));
    m_Database->AddObject(circle);
    circle->SetSelected(true);
    // The side is picked inside the circle, where the distance to it (1) is not the one typed.
    Pick typeTheDistance([] { Options()[L"OffsetDistance"] = QorVariant(0.5); });
    typeTheDistance.point = {1, 0, 0};
    RunCommand(L"Offset", {typeTheDistance});
    EXPECT_EQ(ScriptErrors(), std::vector<std::wstring>{});
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    EXPECT_NEAR(2 * M_PI * 1.5, Length(shown.back()), 1e-4 * 2 * M_PI * 1.5);
}
}
