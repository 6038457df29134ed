// The picker's rules that need no viewport: the base point, the typed distance, the history levels, the
// bindings and the guarded callbacks.

#include "commands/GeometryFactoryInput.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerCallbacks.h"
#include "picking/PointPickerData.h"
#include "script/CoordinateFrameOM.h"
#include "script/PointOM.h"
#include "script/Variant.h"

#include <gtest/gtest.h>

namespace
{
// The picked-point history is shared by the whole program and not owned by a picker, so it is
// emptied on both sides of each test.
class PointPickerRulesTest : public ::testing::Test
{
protected:
    PointPickerRulesTest() { ClearPickedPoints(); }
    ~PointPickerRulesTest() override { ClearPickedPoints(); }

    // Made before the constructor's body runs, so the history is emptied with the picker already
    // there, and the destructor's body empties it again before the picker is released.
    CRefPtr<PointPicker> picker{CreatePointPicker()};
};

// Returns false when the picker has no base point. The point is then not to be relied on, and the
// callers do not look at it.
bool BasePoint(PointPicker& picker, BasePoint3D<double>& point)
{
    return picker.GetBasePoint(&point, nullptr);
}
} // namespace

TEST_F(PointPickerRulesTest, BasePointRules)
{
    const BasePoint3D<double> picked{1, 2, 3}, lineStart{4, 5, 6}, custom{7, 8, 9}, through{-1, -2, -3};
    struct Case
    {
        const char* name;
        // Brings a new picker and an empty history into the state under test. Where a case sets
        // several sources of a base point, each has different coordinates, so the result shows
        // which one won.
        std::function<void(PointPicker&)> setUp;
        bool expected;
        BasePoint3D<double> point;
    };
    const Case cases[] = {
        {"nothing picked", [](PointPicker&) {}, false, {}},
        {"the last picked point", [&](PointPicker&) { GetPointPickerData().AddPickedPoint(picked, {}); }, true, picked},
        {"a line restriction beats the history",
         [&](PointPicker& p)
         {
             GetPointPickerData().AddPickedPoint(picked, {});
             // The line runs from (4, 5, 6) to (5, 5, 6), and its start serves as the base point.
             p.RestrictToLine({lineStart, lineStart + BasePoint3D<double>{1, 0, 0}}, false);
         },
         true, lineStart},
        {"a custom base point beats the history and the line",
         [&](PointPicker& p)
         {
             GetPointPickerData().AddPickedPoint(picked, {});
             p.RestrictToLine({lineStart, lineStart + BasePoint3D<double>{1, 0, 0}}, false);
             p.SetBasePt(custom);
         },
         true, custom},
        {"disableBasePt",
         [&](PointPicker& p)
         {
             GetPointPickerData().AddPickedPoint(picked, {});
             p.SetBasePt(custom);
             // Beats even a custom base point, the strongest of the other sources, and leaves the
             // picker with none.
             p.disableBasePt = true;
         },
         false, {}},
        {"a plane through a point without history", [&](PointPicker& p) { p.RestrictToPlaneThroughPt(through, false); },
         true, through},
        {"the history beats the plane's point",
         [&](PointPicker& p)
         {
             GetPointPickerData().AddPickedPoint(picked, {});
             p.RestrictToPlaneThroughPt(through, false);
         },
         true, picked},
    };
    for (const Case& c : cases)
    {
        ClearPickedPoints();
        // A picker for each case instead of the fixture's, since a restriction or custom base
        // point would carry over into the next one.
        CRefPtr<PointPicker> p(CreatePointPicker());
        c.setUp(*p);
        BasePoint3D<double> base;
        EXPECT_EQ(BasePoint(*p, base), c.expected) << c.name;
        if (c.expected)
            EXPECT_EQ(base, c.point) << c.name;
    }
}

TEST_F(PointPickerRulesTest, DistanceConstraintPlacesThePointAlongTheMouseDirection)
{
    picker->SetBasePt({0, 0, 0});
    picker->SetDistanceConstraint(5);
    ASSERT_TRUE(picker->distanceConstraintOn);
    // The first point is already 5 away from the base and stays. The second is 10 away and is
    // pulled back along its direction by 5 / 10, to (3, 4, 0) as well.
    for (const BasePoint3D<double> mouse : {BasePoint3D<double>{3, 4, 0}, BasePoint3D<double>{6, 8, 0}})
    {
        picker->pt = mouse;
        picker->ApplyConstraints();
        EXPECT_NEAR(picker->pt.DistanceTo({3, 4, 0}), 0, 1e-12);
    }
    // A distance of zero switches the constraint off. It does not pin the point to the base point.
    picker->SetDistanceConstraint(0);
    EXPECT_FALSE(picker->distanceConstraintOn);
}

TEST_F(PointPickerRulesTest, DistanceTypedBeforeTheFirstPointWaitsInTheHistory)
{
    // There is no base point to measure from, so the distance is not put on the picker but kept as
    // pending in the shared history.
    picker->SetDistanceConstraint(2.5);
    EXPECT_FALSE(picker->distanceConstraintOn);
    ASSERT_TRUE(GetPointPickerData().pendingDistanceSet);
    GetPointPickerData().AddPickedPoint({1, 1, 1}, {});
    // Comes after the point is added, which supplies the base point. The call moves the value from
    // the history to the picker and clears the pending flag, so one typed distance is not taken
    // over twice.
    picker->ApplyPendingDistanceAngleConstraints();
    EXPECT_TRUE(picker->distanceConstraintOn);
    EXPECT_EQ(picker->distanceConstraint, 2.5);
    EXPECT_FALSE(GetPointPickerData().pendingDistanceSet);
}

TEST_F(PointPickerRulesTest, ProjectToCPlaneMovesPointsAboveThePlaneOnlyDown)
{
    picker->projectToCPlane = true;
    // Three units above the plane: only the height is taken away. The point three units below,
    // further down, stays where it is.
    picker->pt = {1, 2, 3};
    picker->ApplyConstraints();
    EXPECT_EQ(picker->pt, (BasePoint3D<double>{1, 2, 0}));
    picker->pt = {1, 2, -3};
    picker->ApplyConstraints();
    EXPECT_EQ(picker->pt, (BasePoint3D<double>{1, 2, -3}));
}

TEST_F(PointPickerRulesTest, HistoryLevelsKeepTheOuterPointsAndPopOnAnEmptyStackEmptiesIt)
{
    PointPickerData& history = GetPointPickerData();
    history.AddPickedPoint({1, 0, 0}, {});
    history.pendingAngleSet = true;
    history.pendingAngle = 45;
    // Puts the points and pending values aside and starts an empty level, so a nested pick sees
    // nothing of the outer one.
    history.Push();
    EXPECT_TRUE(history.points.empty());
    EXPECT_FALSE(history.pendingAngleSet);
    history.AddPickedPoint({2, 0, 0}, {});
    // Throws away the inner level with its point (2, 0, 0) and brings back the saved one, pending
    // angle included.
    history.Pop();
    ASSERT_EQ(history.points.size(), 1u);
    EXPECT_EQ(history.points[0], (BasePoint3D<double>{1, 0, 0}));
    EXPECT_TRUE(history.pendingAngleSet);
    EXPECT_EQ(history.pendingAngle, 45);

    history.pendingDistanceSet = true;
    // The one saved level is already used up. With nothing to bring back, the call clears the
    // points, their snaps and both pending values.
    history.Pop();
    EXPECT_TRUE(history.points.empty());
    EXPECT_TRUE(history.pointOsnaps.empty());
    EXPECT_FALSE(history.pendingDistanceSet);
    EXPECT_FALSE(history.pendingAngleSet);
}

TEST_F(PointPickerRulesTest, FinishingATanTanSnapReplacesThePreviousPointByTheRelocatedOne)
{
    GetPointPickerData().AddPickedPoint({1, 1, 0}, {});
    // Where the earlier end belongs once the second snap is known. It differs from the recorded
    // (1, 1, 0), so a missing replacement would show.
    picker->relocatedBasePt = {5, 5, 0};
    picker->osnaps = {OsnapPoint(18, {6, 6, 0})};
    picker->pt = {6, 6, 0};
    // First overwrites the last history entry by the relocated point, then adds the picked one.
    // The history therefore ends with two points, not three.
    picker->FinishPick();
    const PointPickerData& history = GetPointPickerData();
    ASSERT_EQ(history.points.size(), 2u);
    EXPECT_EQ(history.points[0], (BasePoint3D<double>{5, 5, 0}));
    EXPECT_EQ(history.points[1], (BasePoint3D<double>{6, 6, 0}));
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_Finished);
}

TEST_F(PointPickerRulesTest, FrameInputBoundAsPointTargetMovesOnlyItsOrigin)
{
    CRefPtr<GeometryFactoryInputBase> frameInput(CreateInput(FactoryInput_CoordinateFrame));
    // No axis lies along its world counterpart, so a frame rebuilt with world axes would fail the
    // checks below.
    const BaseParamPlane<double> tilted{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    frameInput->SetValue(QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(tilted))));
    picker->BindResultPt(frameInput);
    picker->pt = {3, 4, 5};
    // The point is assigned directly and not by a mouse move, so the change has to be announced by
    // hand. ApplyToTargets leaves the targets alone while this flag is off.
    picker->targetsDirty = true;
    picker->ApplyToTargets(false);
    BaseParamPlane<double> frame;
    ASSERT_TRUE(PlaneFromCoordinateFrame(frame, frameInput->GetValue()));
    EXPECT_EQ(frame.origin, (BasePoint3D<double>{3, 4, 5}));
    EXPECT_EQ(frame.xaxis, tilted.xaxis);
    EXPECT_EQ(frame.yaxis, tilted.yaxis);
}

TEST_F(PointPickerRulesTest, ClearingTargetsEmptiesInputsAndStillCallsTheFunctions)
{
    CRefPtr<GeometryFactoryInputBase> pointInput(CreateInput(FactoryInput_Point));
    CRefPtr<QorScriptable> basePoint(CreatePoint({9, 9, 9}));
    std::vector<std::string> calls;
    // Both functions write to one list, so the checks below cover their order as well as the
    // number of calls.
    picker->BindFunc([&](PointPicker*) { calls.push_back("before"); });
    picker->BindFuncPostUpdate([&](PointPicker*) { calls.push_back("after"); });
    picker->BindResultPt(pointInput);
    picker->BindBasePt(basePoint);

    // No base point: the base-point target keeps its value while the point target follows.
    picker->pt = {1, 2, 3};
    picker->targetsDirty = true;
    picker->ApplyToTargets(false);
    BasePoint3D<double> value;
    ASSERT_TRUE(PointFromInterface(value, pointInput->GetValue()));
    EXPECT_EQ(value, (BasePoint3D<double>{1, 2, 3}));
    ASSERT_TRUE(PointFromInterface(value, QorVariant(basePoint.Get())));
    EXPECT_EQ(value, (BasePoint3D<double>{9, 9, 9}));

    // Nothing changed: no update.
    picker->ApplyToTargets(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after"}));

    // Clearing does not depend on the dirty flag, which is off here. The point input loses its
    // object, and both functions still run so that they can react to it.
    picker->ApplyToTargets(true);
    EXPECT_EQ(pointInput->GetValue().ToObject(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after", "before", "after"}));
}

// Kept script wrappers and thunks do nothing once their owner is gone, or for an argument that is no
// picker.
TEST_F(PointPickerRulesTest, WrappersOutlivingTheirOwnersDoNothing)
{
    int calls = 0;
    // Declared outside the block so that the wrapper is still there when its owner has been
    // released.
    CRefPtr<QorScriptable> kept;
    {
        CRefPtr<PointPicker> owner(CreatePointPicker());
        kept = new TargetFuncWrapper(owner, [&](PointPicker*) { ++calls; });
        kept->CallFunctionObject(0, nullptr);
        EXPECT_EQ(calls, 1);
    }
    // The owner is gone by now. This also holds the wrapper to not keeping its picker alive, since
    // the function would then run a second time.
    kept->CallFunctionObject(0, nullptr);
    EXPECT_EQ(calls, 1);

    struct Target
    {
        void Snap(PointPicker*) { ++count; }
        int count = 0;
        // Lives exactly as long as the target, and is what tells the thunk whether the target's
        // address may still be used.
        std::shared_ptr<int> alive = std::make_shared<int>(0);
    };
    auto target = std::make_unique<Target>();
    CRefPtr<QorScriptable> thunk(new PointPickerCallbackThunk<Target>(target.get(), target->alive, &Target::Snap));
    const QorVariant pickerArg(static_cast<QorScriptable*>(picker.Get()));
    const QorVariant otherArg(static_cast<QorScriptable*>(CreatePoint({0, 0, 0})));
    EXPECT_TRUE(thunk->CallFunctionObject(0, nullptr).IsUndefined());
    // An object that is not a picker is turned down before the member function is reached, so the
    // count stays at zero.
    thunk->CallFunctionObject(1, &otherArg);
    EXPECT_EQ(target->count, 0);
    thunk->CallFunctionObject(1, &pickerArg);
    EXPECT_EQ(target->count, 1);
    // Destroys the target and its token together. The thunk still holds the old address and has to
    // look at the token before using it.
    target.reset();
    EXPECT_TRUE(thunk->CallFunctionObject(1, &pickerArg).IsUndefined());
}

// A bound function that lets go of the last reference to the picker does not pull it away under the
// update: the post function still runs on the live picker, which goes only when the update returns.
TEST_F(PointPickerRulesTest, BoundFunctionDroppingTheLastReferenceKeepsThePickerThroughTheUpdate)
{
    // Watches the picker's life without prolonging it, which a further CRefPtr would do and so
    // spoil the test.
    std::weak_ptr<void> alive = picker->GetLifeToken();
    bool postCalled = false;
    bool aliveInPost = false;
    picker->BindFunc([&](PointPicker*) { picker.Reset(); });
    // Finding the flag already false here shows that it is cleared before the post functions run,
    // not after them.
    picker->BindFuncPostUpdate([&](PointPicker* p) {
        postCalled = true;
        aliveInPost = !alive.expired() && p->targetsDirty == false;
    });
    // The bound function empties the fixture's pointer, so the call goes through a raw one. It
    // must not be used once ApplyToTargets has returned, as the picker is gone by then.
    PointPicker* raw = picker.Get();
    raw->targetsDirty = true;
    raw->ApplyToTargets(false);
    EXPECT_TRUE(postCalled);
    EXPECT_TRUE(aliveInPost);
    EXPECT_TRUE(alive.expired());
}

// A bound function that cancels the wait stops the update: the functions after it are not called.
TEST_F(PointPickerRulesTest, BoundFunctionCancellingStopsTheUpdate)
{
    int later = 0;
    picker->BindFunc([](PointPicker* p) { p->Cancel(CancelReason_ScriptCall); });
    // A second BindFunc adds to the first and does not replace it. Otherwise the cancelling
    // function would never run and this one would be called.
    picker->BindFunc([&](PointPicker*) { ++later; });
    picker->BindFuncPostUpdate([&](PointPicker*) { ++later; });
    picker->targetsDirty = true;
    picker->ApplyToTargets(false);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_Cancel);
}

TEST_F(PointPickerRulesTest, StickToSurfacesModeFromScripts)
{
    struct Case
    {
        const wchar_t* written;
        const wchar_t* read;
    };
    // Case is ignored on writing and the mode reads back in lower case. An unknown word leaves the
    // mode as it was, so the last row reads the min of the row before it and the order of the rows
    // matters.
    const Case cases[] = {{L"MAXPLANES", L"maxplanes"}, {L"", L"default"}, {L"min", L"min"}, {L"bogus", L"min"}};
    for (const Case& c : cases)
    {
        QorVariant value(c.written);
        picker->put_stickToSurfacesMode(value);
        EXPECT_EQ(picker->get_stickToSurfacesMode().ToString(), c.read) << QString::fromWCharArray(c.written).toStdString();
    }
}

TEST_F(PointPickerRulesTest, ObjectRestrictionMovesThePointOntoTheCurveAndClearingReleasesIt)
{
    CRefPtr<Curve> curve(CreateLineCurve({0, 0, 0}, {2, 0, 0}));
    // Restricting to an object also turns straight snaps off and snapping onto the object on, as
    // the checks below show.
    picker->RestrictToObject(curve);
    EXPECT_EQ(picker->restriction, 4);
    EXPECT_TRUE(picker->disableStraightSnap);
    EXPECT_TRUE(picker->enableOnObjectSnap);
    picker->pt = {0.5, 1, 0};
    // The point moves to the nearest one on the curve, (0.5, 0, 0), and param is set along with
    // it, so evaluating the curve there gives the same place.
    picker->ApplyConstraints();
    EXPECT_NEAR(picker->pt.DistanceTo({0.5, 0, 0}), 0, 1e-9);
    EXPECT_NEAR(curve->EvaluatePoint(picker->param).DistanceTo({0.5, 0, 0}), 0, 1e-9);

    // Read while the restriction holds, so the count includes the picker's own reference. Clearing
    // must give back exactly that one.
    const int32_t before = curve->GetRefCount();
    picker->ClearRestriction();
    EXPECT_EQ(picker->restriction, 0);
    EXPECT_EQ(curve->GetRefCount(), before - 1);
}
