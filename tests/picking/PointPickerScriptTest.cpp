// The point picker's script table as command scripts use it, run through the script engine: typed
// coordinates and constraints, the binding rule, the straight-snap angle lists, the switches and reset,
// and the errors of missing or wrong arguments.

#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "script/Script.h"
#include "script/Variant.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class PointPickerScriptTest : public ::testing::Test
{
protected:
    PointPickerScriptTest() { ClearPickedPoints(); }
    ~PointPickerScriptTest() override { ClearPickedPoints(); }

    // Runs the script with the picker as the global "picker"; its completion value as text, or "threw".
    std::wstring Run(const std::wstring& script)
    {
        const ScriptGlobals globals = {{L"picker", QorVariant(static_cast<QorScriptable*>(picker.Get()))}};
        QorVariant result;
        if (!ExecScript(script.c_str(), L"picker_test.js", nullptr, &globals, &result))
            return L"threw";
        return result.ToString();
    }

    CRefPtr<PointPicker> picker{CreatePointPicker()};
};
} // namespace

TEST_F(PointPickerScriptTest, TypedCoordinatesFinishOnceAllThreeAreSetWithTheConstraintsApplied)
{
    GetPointPickerData().AddPickedPoint({0, 0, 0}, {});
    // x and y alone leave the pick waiting; a coordinate that is not finite is ignored; z finishes, and
    // the typed distance from the base point applies.
    EXPECT_EQ(Run(L"picker.setDistanceConstraint(10); picker.setX(3); picker.setY(4); var waiting = picker.event;"
                  L"picker.setX(NaN); picker.setY(Infinity); var stillWaiting = picker.event; picker.setZ(0);"
                  L"[waiting, stillWaiting, picker.event, picker.pt.x, picker.pt.y, picker.pt.z].join()"),
              L"none,none,finished,6,8,0");
    EXPECT_EQ(GetPointPickerData().points.size(), 2u);
}

TEST_F(PointPickerScriptTest, DistanceAndAngleConstraintsSwitchOffAtZeroAndBelow)
{
    GetPointPickerData().AddPickedPoint({0, 0, 0}, {});
    struct Case
    {
        const wchar_t* script;
        bool distanceOn;
        bool angleOn;
        double angleDegrees;
    };
    const Case cases[] = {
        {L"picker.setDistanceConstraint(5)", true, false, 0},
        {L"picker.setDistanceConstraint(5); picker.setDistanceConstraint(-5)", false, false, 0},
        {L"picker.setDistanceConstraint(5); picker.setDistanceConstraint(NaN)", false, false, 0},
        {L"picker.setAngleConstraint(-30)", false, true, -30},
        {L"picker.setAngleConstraint(-30); picker.setAngleConstraint(0)", false, false, -30},
        {L"picker.setAngleConstraint(45); picker.setAngleConstraint(Infinity)", false, true, 45},
    };
    for (const Case& c : cases)
    {
        picker = CreatePointPicker();
        EXPECT_NE(Run(c.script), L"threw") << c.script;
        EXPECT_EQ(picker->distanceConstraintOn, c.distanceOn) << c.script;
        EXPECT_EQ(picker->angleConstraintOn, c.angleOn) << c.script;
        if (c.angleOn)
            EXPECT_NEAR(picker->angleConstraint * 180 / M_PI, c.angleDegrees, 1e-12) << c.script;
    }
}

TEST_F(PointPickerScriptTest, AConstraintTypedWhileNoPickerWaitsWaitsForTheNextPicker)
{
    EXPECT_EQ(SetDistanceConstraint(7), 7);
    EXPECT_EQ(SetAngleConstraint(30), 30);
    const PointPickerData& history = GetPointPickerData();
    EXPECT_TRUE(history.pendingDistanceSet);
    EXPECT_TRUE(history.pendingAngleSet);
    GetPointPickerData().AddPickedPoint({0, 0, 0}, {});
    picker->ApplyPendingDistanceAngleConstraints();
    EXPECT_TRUE(picker->distanceConstraintOn);
    EXPECT_EQ(picker->distanceConstraint, 7);
    EXPECT_TRUE(picker->angleConstraintOn);
    EXPECT_FALSE(history.pendingDistanceSet);
}

TEST_F(PointPickerScriptTest, ABoundMemberNameBindsTheFunctionAndAnyOtherNameTheObject)
{
    // The member function is called with the picker (a wrapper of its own) when the pick finishes; the object bound for its
    // number member is no function and does nothing; null binds nothing.
    EXPECT_EQ(Run(L"var calls = 0, seen = null;"
                  L"var target = {f: function (p) { calls++; seen = p; }, n: 3};"
                  L"picker.bindFunc(target, 'f'); picker.bindFunc(target, 'n'); picker.bindFunc(null);"
                  L"picker.setX(1); picker.setY(2); picker.setZ(3);"
                  L"[calls, seen.event, seen.pt.z].join()"),
              L"1,finished,3");
    EXPECT_EQ(picker->boundFuncs.size(), 2u);
    EXPECT_EQ(Run(L"picker.bindResultPt(null); picker.clearBindings(); 'ok'"), L"ok");
    EXPECT_TRUE(picker->boundFuncs.empty());
    EXPECT_TRUE(picker->pointTargets.empty());
}

TEST_F(PointPickerScriptTest, ClearingTheCustomAnglesKeepsTheDisabledOnesUntilReset)
{
    EXPECT_EQ(Run(L"picker.disableStraightSnapAngle(45); picker.addStraightSnapAngle(30, 'thirty');"
                  L"picker.clearStraightSnapAngles(); 'ok'"),
              L"ok");
    EXPECT_EQ(picker->disabledStraightSnapAngles, std::vector<double>{45});
    EXPECT_TRUE(picker->customStraightSnaps.empty());

    // Reset clears the snap switches but keeps the gesture's and the custom snaps.
    EXPECT_EQ(Run(L"picker.finishOnMouseDown = 1; picker.DISABLEOBJECTSNAP = 'yes'; picker.onlyUseSnapFunc = true;"
                  L"picker.addStraightSnapAngle(15, 'fifteen'); picker.setDistanceConstraint(3); picker.reset();"
                  L"[picker.finishOnMouseDown, picker.disableObjectSnap, picker.onlyUseSnapFunc, picker.shiftDown,"
                  L" picker.inMouseDown].join()"),
              L"true,false,false,false,false");
    EXPECT_TRUE(picker->disabledStraightSnapAngles.empty());
    EXPECT_EQ(picker->customStraightSnaps.size(), 1u);
    EXPECT_FALSE(picker->distanceConstraintOn);
}

TEST_F(PointPickerScriptTest, MissingAndWrongArgumentsThrowWhereTheTableSays)
{
    struct Case
    {
        const wchar_t* script;
        bool throws;
    };
    const Case cases[] = {
        {L"picker.addStraightSnapAngle(30)", true},
        {L"picker.setX()", true},
        {L"picker.setDistanceConstraint()", true},
        {L"picker.disableStraightSnapAngle()", true},
        {L"picker.addSnapPoint(5, 'label')", true},
        {L"picker.setSnapFuncPoint('here', 'label')", true},
        {L"picker.bindFunc()", true},
        {L"picker.setPt()", true},
        // Not a point, or not finite: ignored without an error.
        {L"picker.setPt(5)", false},
        {L"picker.setX(NaN)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::wstring(c.script) + L"; 'ran'") == L"threw", c.throws) << c.script;
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_None);
}

TEST_F(PointPickerScriptTest, DisabledStraightSnapAnglesMatchWithinATrillionthOfADegree)
{
    ASSERT_EQ(Run(L"picker.disableStraightSnapAngle(45); picker.disableStraightSnapAngle(0); 'ok'"), L"ok");
    const BaseParamPlane<double> plane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const auto at = [](double degrees)
    {
        const double radians = degrees * M_PI / 180;
        return BasePoint3D<double>{std::cos(radians), std::sin(radians), 0};
    };
    struct Case
    {
        const char* name;
        BasePoint3D<double> direction;
        bool disabled;
    };
    const Case cases[] = {
        {"45", at(45), true},
        {"45 + 1e-13", at(45 + 1e-13), true},
        {"44.99999", at(44.99999), false},
        {"just below 360 counts as 0", at(-1e-13), true},
        {"90", at(90), false},
        {"along the normal, vertical snaps allowed", {0, 0, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picker->IsDisabledStraightSnapAngle(plane, c.direction), c.disabled) << c.name;
    picker->disableVerticalStraightSnap = true;
    EXPECT_TRUE(picker->IsDisabledStraightSnapAngle(plane, {0, 0, 1}));
    // While a construction line is drawn every angle is offered.
    picker->creatingConstructionLine = true;
    EXPECT_FALSE(picker->IsDisabledStraightSnapAngle(plane, at(45)));
}
