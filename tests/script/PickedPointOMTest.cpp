#include "script/PickedPointOM.h"

#include "RunScript.h"
#include "ScriptTestObjects.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

int s_Calculations = 0;

// A picker stand-in: labels kind 3 only and completes parameters of kinds other than 5.
bool LabelEndOnly(ObjectSnap_Type kind, std::wstring& text)
{
    if (kind != 3)
        return false;
    text = L"End";
    return true;
}

bool CompleteParameters(OsnapPoint& snap)
{
    // Returns before the counter, so a refused snap does not count as a calculation.
    if (snap.kind == 5)
        return false;
    ++s_Calculations;
    // Fills in only what is still unset, so a parameter that already has a value is kept.
    if (snap.parameter == c_UnsetOsnapParameter)
        snap.parameter = 0.25;
    if (snap.otherParameter == c_UnsetOsnapParameter)
        snap.otherParameter = 0.75;
    return true;
}

// A viewport of the views stand-in, found through its script object.
Viewport* const c_Viewport = reinterpret_cast<Viewport*>(uintptr_t(0x1000));

class PickedPointOMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pickers install their services when the library loads; these tests play them.
        m_InstalledServices = GetObjectSnapServices();
        SetObjectSnapServices({});
        OsnapPoint end(3, {1, 2, 3});
        end.object = new Probe;
        end.otherObject = new Probe;
        // The square of the distance, so scripts read screenDist as 4.
        end.screenDistanceSq = 16;
        snaps = {end, OsnapPoint(5, {4, 5, 6})};
    }
    void TearDown() override
    {
        SetObjectSnapServices(m_InstalledServices);
        SetViewportOfScriptObject(nullptr);
    }

    std::wstring Run(const std::wstring& script, PickedPoint* picked)
    {
        // The helper e turns a thrown error into text, so one script can report either outcome.
        // The test's script comes last because its final expression is the result.
        return RunScript(L"function e(f) { try { return f(); } catch (x) { return 'throws ' + x; } }" +
                             script,
                         {{L"pp", QorVariant(picked)}});
    }

    std::vector<OsnapPoint> snaps;
    ObjectSnapServices m_InstalledServices;
};

TEST_F(PickedPointOMTest, PointWithoutSnapsOrViewport)
{
    CRefPtr<PickedPoint> picked(CreatePickedPoint({1, 2, 3}, {10, 20}, {}, nullptr));
    EXPECT_EQ(
        Run(L"pp.numOsnaps + ' ' + pp.screenX + ' ' + pp.screenY + ' ' + (pp.viewport === null)", picked),
        L"0 10 20 true");
    // With no snaps even index 0 is out of range. Messages count arguments from 1, and a missing
    // index is told apart from a bad one.
    EXPECT_EQ(Run(L"e(function() { pp.osnap(0); })", picked), L"throws Invalid function argument 1");
    EXPECT_EQ(Run(L"e(function() { pp.osnap(); })", picked),
              L"throws Required function argument 1 (integer) missing.");
    // Setting (4, 5, 6), doubling to (8, 10, 12) and adding 1 to each gives (9, 11, 13).
    EXPECT_EQ(Run(L"pp.set(4, 5, 6); pp.scale(2); pp.add({x: 1, y: 1, z: 1}); pp.toString()", picked),
              L"9,11,13");
    EXPECT_EQ(picked->GetViewport(), nullptr);
    BasePoint3D<double> read;
    ASSERT_TRUE(PointFromInterface(read, picked.Get()));
    EXPECT_EQ(read, (BasePoint3D<double>{9, 11, 13}));
}

TEST_F(PickedPointOMTest, SnapsAreIndependentCopies)
{
    CRefPtr<PickedPoint> picked(CreatePickedPoint({0, 0, 0}, {0, 0}, snaps, nullptr));
    EXPECT_EQ(Run(L"e(function() { pp.osnap(-1); })", picked), L"throws Invalid function argument 1");

    // Without the pickers' services: no labels and no parameters.
    EXPECT_EQ(
        Run(L"var o = pp.osnap(0); o.type + ' [' + o.typeString + '] ' + o.parameter + ' ' + o.isOnCurve + "
            L"' ' + o.screenDist + ' ' + o.pt.z + ' ' + (o.object !== null)",
            picked),
        L"3 [] 0 true 4 3 true");

    s_Calculations = 0;
    SetObjectSnapServices({&LabelEndOnly, &CompleteParameters});
    EXPECT_EQ(
        Run(L"var a = pp.osnap(0); var b = pp.osnap(0); pp.x = 7;"
            L"a.typeString + ' ' + a.parameter + ' ' + a.otherParameter + ' ' + b.otherParameter + ' ' + "
            L"a.pt.x",
            picked),
        L"End 0.25 0.75 0.75 1");
    // Matches the three parameter reads in the script, two on a and one on b; reading typeString
    // adds none.
    EXPECT_EQ(s_Calculations, 3);
    // When completion is refused the parameter reads as 0 and the label as empty text, with no
    // error thrown.
    EXPECT_EQ(Run(L"var c = pp.osnap(1); c.typeString + '|' + c.parameter + ' ' + c.isOnCurve + ' ' + "
                  L"(c.otherObject === null)",
                  picked),
              L"|0 false true");
}

TEST_F(PickedPointOMTest, KindsOnCurves)
{
    std::vector<OsnapPoint> kinds;
    for (ObjectSnap_Type kind = 0; kind <= 19; ++kind)
        kinds.emplace_back(kind, BasePoint3D<double>{});
    CRefPtr<PickedPoint> picked(CreatePickedPoint({0, 0, 0}, {0, 0}, kinds, nullptr));
    // Each position in the expected text is a kind: 0, 1, 5, 11 and 14 do not lie on a curve, the
    // rest up to 19 do.
    EXPECT_EQ(Run(L"var t = ''; for (var i = 0; i < pp.numOsnaps; ++i) t += pp.osnap(i).isOnCurve ? 1 : 0; t",
                  picked),
              L"00111011111011011111");
}

TEST_F(PickedPointOMTest, ViewportOfThePick)
{
    CRefPtr<Probe> viewportObject(new Probe);
    CRefPtr<PickedPoint> picked(CreatePickedPoint({0, 0, 0}, {0, 0}, {}, viewportObject));
    // One reference is the test's own, the other is held by the picked point.
    EXPECT_EQ(viewportObject->GetRefCount(), 2);
    // Having a viewport object is not enough: native code gets null until a lookup is installed.
    // TearDown removes the lookup again.
    EXPECT_EQ(picked->GetViewport(), nullptr);
    SetViewportOfScriptObject([](QorScriptable* object)
                              { return dynamic_cast<Probe*>(object) ? c_Viewport : nullptr; });
    EXPECT_EQ(picked->GetViewport(), c_Viewport);
    // Writing through pp.viewport changes the test's own Probe, so scripts get the object itself
    // and not a copy.
    EXPECT_EQ(Run(L"pp.viewport.value = 'seen'; (pp.viewport !== null)", picked), L"true");
    EXPECT_EQ(viewportObject->m_Value.ToString(), L"seen");
}

} // namespace
