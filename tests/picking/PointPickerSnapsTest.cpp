// Straight snaps, custom snap points and snap functions, calculated in a shown Top viewport with the base
// point at the origin (200 pixels a unit).

#include "PointPickerFixture.h"

#include "objects/ConstructionLine.h"

#include <cmath>

namespace
{
constexpr double c_Deg = M_PI / 180;

class PointPickerSnapsTest : public PointPickerViewportTest
{
protected:
    // A skip raised in the base SetUp returns only from that function, so this one has to ask
    // before it touches the viewport or the settings.
    void SetUp() override
    {
        PointPickerViewportTest::SetUp();
        if (IsSkipped())
            return;
        SetGridSnap(false, 1);
        // The straight snaps alone: the construction plane's axis lines through the base point would snap
        // "On axis" too.
        SetAid(L"ObjectSnap", &DrawingAids::objectSnap, false);
        picker->SetBasePt({0, 0, 0});
    }
    // Object snap is switched back on before the base teardown. After a skip the switch was never
    // changed, so nothing is put back.
    void TearDown() override
    {
        if (IsSkipped())
            return;
        SetAid(L"ObjectSnap", &DrawingAids::objectSnap, true);
        PointPickerViewportTest::TearDown();
    }

    // Degrees run from the x axis towards y. At 200 pixels a unit, Polar(1, 44) is 200 pixels from
    // the base point.
    QPoint Polar(double radius, double degrees) const
    {
        return Pixel({radius * std::cos(degrees * c_Deg), radius * std::sin(degrees * c_Deg), 0});
    }
    // The angle-step candidates for the mouse at the pixel.
    std::vector<StraightSnapInfo> AngleCandidates(QPoint mouse)
    {
        // The candidates are asked for directly here, not through CalculatePoint, so the mouse
        // position is put into the picker by hand first.
        picker->screenPt = {double(mouse.x()), double(mouse.y())};
        std::vector<StraightSnapInfo> all;
        picker->GetStraightSnapCandidates(viewport, mouse.x(), mouse.y(), all);
        std::vector<StraightSnapInfo> angles;
        // Only kind 1, the angle steps, is kept. The tangent and perpendicular lines carry kinds 3
        // and 4 and are tested on their own below.
        for (const StraightSnapInfo& c : all)
            if (c.kind == 1)
                angles.push_back(c);
        return angles;
    }
    bool Calculate(QPoint mouse)
    {
        // Raised before every calculation, because a test may calculate twice at the same pixel
        // with only the Alt key changed between.
        picker->recalcRequested = true;
        return picker->CalculatePoint(viewport, mouse.x(), mouse.y());
    }

};

// The press carries the Alt modifier and the release none, matching the key state after each
// event. Pending events are handled before returning, so the next calculation follows the key
// change.
void PressAlt(Viewport* viewport, bool down)
{
    if (down)
        QTest::keyPress(viewport->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    else
        QTest::keyRelease(viewport->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::processEvents();
}
} // namespace

// With no angle typed the steps are 90 degrees. 44 rounds down to 0 and 46 up to 90; 316 rounds to
// 360, which is reported as 0. With 90 disabled, 80 falls back to 0, which is 80 degrees away,
// rather than to 180, which is 100 away.
TEST_F(PointPickerSnapsTest, AngleStepsRoundToTheNearestMultipleAndSkipDisabledAngles)
{
    struct Case
    {
        double mouseDegrees;
        std::vector<double> disabled;
        double expectedDegrees;
    };
    const Case cases[] = {{44, {}, 0}, {46, {}, 90}, {80, {90}, 0}, {170, {}, 180}, {316, {}, 0}, {300, {}, 270}};
    for (const Case& c : cases)
    {
        // The whole list is replaced for each case, so the disabled 90 does not reach the cases
        // after it.
        picker->disabledStraightSnapAngles = c.disabled;
        const std::vector<StraightSnapInfo> lines = AngleCandidates(Polar(1, c.mouseDegrees));
        ASSERT_EQ(lines.size(), 1u) << c.mouseDegrees;
        EXPECT_NEAR(lines[0].angle / c_Deg, c.expectedDegrees, 1e-9) << c.mouseDegrees;
    }
}

// The offset (4, 4) is about 5.7 pixels long and still gives nothing, while (5, 0) is enough. The
// limit therefore fits the larger of the two axis offsets, not the straight distance.
TEST_F(PointPickerSnapsTest, NoCandidatesWithinFivePixelsOfTheBasePointUnlessAnAngleIsTyped)
{
    const QPoint base = Pixel({0, 0, 0});
    EXPECT_TRUE(AngleCandidates(base + QPoint(4, 4)).empty());
    EXPECT_FALSE(AngleCandidates(base + QPoint(5, 0)).empty());
    // A typed angle lifts the limit: 2 pixels from the base point already give a line.
    picker->SetAngleConstraint(45);
    EXPECT_FALSE(AngleCandidates(base + QPoint(2, 1)).empty());
}

// The four calculations depend on their order, as each starts from the snap the one before it
// left. The same 7 pixel offset misses while nothing is snapped and holds once the x axis line is
// active.
TEST_F(PointPickerSnapsTest, StraightSnapEngagesWithinSixPixelsAndStaysWithinTwelve)
{
    const QPoint base = Pixel({0, 0, 0});
    ASSERT_TRUE(Calculate(base + QPoint(150, -7)));
    EXPECT_TRUE(picker->straightSnaps.empty()) << "a new snap does not engage at 7 pixels";
    // Screen y runs down, so 7 pixels up is 7 / 200 = 0.035 units of positive y: the point stayed
    // under the mouse.
    EXPECT_GT(picker->pt.y, 0.03);

    ASSERT_TRUE(Calculate(base + QPoint(150, -2)));
    ASSERT_FALSE(picker->straightSnaps.empty());
    EXPECT_EQ(picker->pt.y, 0);

    ASSERT_TRUE(Calculate(base + QPoint(160, -7)));
    EXPECT_FALSE(picker->straightSnaps.empty()) << "an active snap stays at 7 pixels";
    EXPECT_EQ(picker->pt.y, 0);

    ASSERT_TRUE(Calculate(base + QPoint(170, -13)));
    EXPECT_TRUE(picker->straightSnaps.empty()) << "and lets go beyond 12";
}

// Each mouse position is 10 degrees off the expected multiple of 30. At 1.5 units that is about 52
// pixels from the line, far outside the 6 pixels at which an ordinary straight snap engages.
TEST_F(PointPickerSnapsTest, TypedAngleHoldsThePointOnItsMultiplesAtAnyDistance)
{
    picker->SetAngleConstraint(30);
    for (const auto& [mouseDegrees, expected] : {std::pair{40.0, 30.0}, {50.0, 60.0}, {100.0, 90.0}})
    {
        ASSERT_TRUE(Calculate(Polar(1.5, mouseDegrees)));
        EXPECT_NEAR(std::atan2(picker->pt.y, picker->pt.x) / c_Deg, expected, 1e-9) << mouseDegrees;
    }
}

// A base point snapped to a line offers its tangent and its perpendicular in the snap plane.
TEST_F(PointPickerSnapsTest, TangentAndPerpendicularOfTheBasePointsCurve)
{
    // The line runs at 45 degrees, so its perpendicular lies at 135. The mouse at 44 and 136
    // degrees is one degree off, about 3.5 pixels at this radius.
    CRefPtr<ConstructionLine> line(CreateConstructionLine({{0, 0, 0}, {1, 1, 0}}, false));
    OsnapPoint end(3, {0, 0, 0});
    // The snap given with the base point names the curve and the parameter on it, here its start.
    // The two directions come from this curve.
    end.object = line.Get();
    end.parameter = 0;
    picker->SetBasePt({0, 0, 0}, {end});
    for (const auto& [mouseDegrees, kind] : {std::pair{44.0, 3}, {136.0, 4}})
    {
        ASSERT_TRUE(Calculate(Polar(1, mouseDegrees)));
        ASSERT_FALSE(picker->straightSnaps.empty()) << mouseDegrees;
        EXPECT_EQ(picker->straightSnaps.front().kind, kind);
        // Both diagonals have x and y of equal size, so one check serves the tangent and the
        // perpendicular.
        EXPECT_NEAR(std::abs(picker->pt.x), std::abs(picker->pt.y), 1e-9);
    }
}

TEST_F(PointPickerSnapsTest, GridSnapAlongAStraightSnapLine)
{
    SetGridSnap(true, 0.25);
    ASSERT_TRUE(Calculate(Pixel({0.8, 0.005, 0})));
    ASSERT_FALSE(picker->straightSnaps.empty());
    EXPECT_EQ(picker->pt, (BasePoint3D<double>{0.75, 0, 0}));
}

TEST_F(PointPickerSnapsTest, CustomPointWinsWithoutConstraintsAndAltSuppressesIt)
{
    // The custom points lie about 0.71 from the base point. Accepting one unchanged shows that the
    // typed distance of 5 is not applied to it.
    picker->SetDistanceConstraint(5);
    picker->AddSnapPoint({0.5, 0.5, 0}, L"Cube snap");
    picker->AddSnapPoint({0.5, 0.5, 0}, L"Second");
    const QPoint near = Pixel({0.5, 0.5, 0}) + QPoint(3, 2);
    ASSERT_TRUE(Calculate(near));
    EXPECT_EQ(picker->pt, (BasePoint3D<double>{0.5, 0.5, 0}));
    EXPECT_EQ(picker->customSnapIndex, 0) << "the earlier point wins a tie";

    PressAlt(viewport, true);
    ASSERT_TRUE(Calculate(near));
    PressAlt(viewport, false);
    EXPECT_EQ(picker->customSnapIndex, -1);
    EXPECT_NEAR(picker->pt.Length(), 5, 1e-9) << "the typed distance applies again";
}

// The first function sets no point, so the search goes on to the second; the third is never
// called. Alt is held to show that it suppresses custom points but not functions.
TEST_F(PointPickerSnapsTest, FirstSnapFunctionThatSetsAPointWinsAndAltDoesNotStopThem)
{
    std::vector<int> called;
    picker->AddSnapFunc([&](PointPicker* p) { called.push_back(1); });
    picker->AddSnapFunc([&](PointPicker* p) {
        called.push_back(2);
        p->SetSnapFuncPoint({1, 1, 0}, L"two");
    });
    picker->AddSnapFunc([&](PointPicker* p) {
        called.push_back(3);
        p->SetSnapFuncPoint({2, 2, 0}, L"three");
    });
    PressAlt(viewport, true);
    ASSERT_TRUE(Calculate(Polar(0.7, 20)));
    PressAlt(viewport, false);
    EXPECT_EQ(picker->pt, (BasePoint3D<double>{1, 1, 0}));
    EXPECT_EQ(called, (std::vector<int>{1, 2}));
}

// Unlike the snap functions, a point set by one of these does not stop the next. At 20 degrees the
// mouse is about 48 pixels from the nearest angle step, so no straight snap joins in.
TEST_F(PointPickerSnapsTest, EverySnapPostFunctionRunsAndTheLastPointWins)
{
    std::vector<BasePoint3D<double>> seen;
    picker->AddSnapPostFunc([&](PointPicker* p) {
        seen.push_back(p->pt);
        p->SetSnapFuncPoint({1, 0, 0}, L"");
    });
    picker->AddSnapPostFunc([&](PointPicker* p) {
        seen.push_back(p->pt);
        p->SetSnapFuncPoint({0, 1, 0}, L"");
    });
    ASSERT_TRUE(Calculate(Polar(0.7, 20)));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(picker->pt, (BasePoint3D<double>{0, 1, 0}));
}

TEST_F(PointPickerSnapsTest, OnlySnapFunctionPointsAreAcceptedWhenAsked)
{
    picker->onlyUseSnapFunc = true;
    // Captured by reference, so turning it off changes what the registered function does without
    // adding it again.
    bool offer = true;
    picker->AddSnapFunc([&](PointPicker* p) {
        if (offer)
            p->SetSnapFuncPoint({0.25, 0.25, 0}, L"");
    });
    EXPECT_TRUE(Calculate(Polar(0.7, 20)));
    offer = false;
    // With no function offering a point the calculation fails; the point under the mouse is not
    // used in its place.
    EXPECT_FALSE(Calculate(Polar(0.8, 20)));
    EXPECT_FALSE(picker->pointValid);
}

// A snap function that cancels the wait during the press does not turn the press into a finished pick.
TEST_F(PointPickerSnapsTest, SnapFunctionCancellingDuringAPressLeavesTheCancel)
{
    // The press itself would finish the pick, so the cancel made while its point is calculated has
    // to outlast that step.
    picker->finishOnMouseDown = true;
    picker->AddSnapFunc([](PointPicker* p) { p->Cancel(CancelReason_ScriptCall); });
    const QPoint at = Polar(0.7, 20);
    picker->OnViewportLButtonDown(viewport, at.x(), at.y(), false);
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_Cancel);
    // A cancelled press adds nothing to the picked point history.
    EXPECT_TRUE(GetPointPickerData().points.empty());
}

// A snap or post function that lets go of the last reference to the picker does not pull it away under the
// calculation: the functions after it still see the live picker, which goes only when the calculation
// returns.
TEST_F(PointPickerSnapsTest, SnapFunctionsDroppingTheLastReferenceKeepThePickerThroughTheCalculation)
{
    using Add = void (PointPicker::*)(PointPicker::NativeFunc);
    for (const Add add : {Add(&PointPicker::AddSnapFunc), Add(&PointPicker::AddSnapPostFunc)})
    {
        picker = CreatePointPicker();
        // The weak token does not keep the picker alive, so its expiry shows when the picker is
        // destroyed.
        const std::weak_ptr<void> alive = picker->GetLifeToken();
        bool aliveAfter = false;
        (picker.Get()->*add)([this](PointPicker*) { picker.Reset(); });
        (picker.Get()->*add)([&](PointPicker* p) {
            aliveAfter = !alive.expired();
            p->SetSnapFuncPoint({0.25, 0.25, 0}, L"");
        });
        // The first function empties the member during the call, so the call is made through a raw
        // pointer. That pointer dangles once CalculatePoint returns, and only the token is read
        // after it.
        PointPicker* raw = picker.Get();
        const QPoint at = Polar(0.7, 20);
        raw->recalcRequested = true;
        EXPECT_TRUE(raw->CalculatePoint(viewport, at.x(), at.y()));
        EXPECT_TRUE(aliveAfter);
        EXPECT_TRUE(alive.expired());
    }
}

// The release of the click that ended the previous pick does not end this one; a press that is released
// where it was does; a drag's picker, waiting after its press, finishes on the release.
TEST_F(PointPickerSnapsTest, OnlyAReleaseAfterThisPicksPressFinishesUnlessAskedToFinishOnRelease)
{
    const QPoint at = Polar(0.7, 20);
    picker->OnViewportLButtonUp(viewport, at.x(), at.y(), false);
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_None);
    // Stands in for the wait after a press and reports a release at once, so no real mouse events
    // are needed.
    picker->waitForDragOrUp = [](Viewport*, const QPoint&) { return DragOrUp_Released; };
    picker->OnViewportLButtonDown(viewport, at.x(), at.y(), false);
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_Finished);

    // This picker never sees a press, yet finishOnMouseUp lets the bare release finish it, where
    // the same release left the first picker waiting.
    CRefPtr<PointPicker> drag(CreatePointPicker());
    drag->finishOnMouseUp = true;
    drag->OnViewportLButtonUp(viewport, at.x(), at.y(), false);
    EXPECT_EQ(drag->GetEventState(), WaitableEvent_Finished);
}
