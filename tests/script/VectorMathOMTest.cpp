/*
 * Runs short scripts against the vector math object and compares the text each one ends with.
 * RunVectorMath puts a few helpers in front of every script: vm is the object under test, s writes
 * a point as "x,y,z", and e calls a function and turns a thrown error into "throws " plus its
 * message. Errors can therefore be checked as plain text, like results.
 */
#include "script/VectorMathOM.h"

#include "RunScript.h"
#include "script/PointOM.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

std::wstring RunVectorMath(const std::wstring& script)
{
    // Held here for the whole run of the script. The caller's text is appended straight after the
    // helpers, so it shares their scope and should not reuse the names vm, s or e for something
    // else.
    CRefPtr<VectorMathObjectModel> vectorMath(new VectorMathObjectModel);
    return RunScript(L"var vm = v; function s(p) { return p.x + ',' + p.y + ',' + p.z; }"
                     L"function e(f) { try { return f(); } catch (x) { return 'throws ' + x; } }" +
                         script,
                     {{L"v", QorVariant(vectorMath.Get())}});
}

TEST(VectorMathOM, ComparisonsIn3DOr2D)
{
    // 1 + 1e-15 is a different double from 1, so exact equality fails while the comparison within
    // tolerance holds. Plain objects with x, y and z serve as points too.
    EXPECT_EQ(RunVectorMath(L"var a = vm.createPoint(1, 0, 0), b = vm.createPoint(1 + 1e-15, 0, 0);"
                            L"vm.pointsAreEqual(a, b) + ' ' + vm.pointsWithinTolerance(a, b) + ' ' + "
                            L"vm.pointsAreEqual(a, {x: 1, y: 0, z: 0})"),
              L"false true true");
    // A 3D point against an object with only x and y: both are read in 2D.
    EXPECT_EQ(RunVectorMath(L"vm.distance(vm.createPoint(3, 0, 100), {x: 0, y: 4})"), L"5");
    // One operand without z makes the result 2D: the 3 is dropped and the new point has no z
    // property at all, rather than a zero.
    EXPECT_EQ(
        RunVectorMath(
            L"var r = vm.add(vm.createPoint(1, 2, 3), {x: 1, y: 1}); r.x + ',' + r.y + ' ' + ('z' in r)"),
        L"2,3 false");
    // The vector runs from the first point to the second: 2-1, 4-1, 6-1.
    EXPECT_EQ(RunVectorMath(L"s(vm.average({x: 0, y: 0, z: 0}, {x: 2, y: 4, z: 6})) + ' ' + "
                            L"s(vm.makeVector({x: 1, y: 1, z: 1}, {x: 2, y: 4, z: 6}))"),
              L"1,2,3 1,3,5");
    // A number in place of a point is reported as a missing object, with the same text as an
    // argument left out.
    EXPECT_EQ(RunVectorMath(L"e(function() { vm.distance(vm.createPoint(0, 0, 0), 5); })"),
              L"throws Required function argument 2 (object) missing.");
    EXPECT_EQ(RunVectorMath(L"e(function() { vm.distance(); })"),
              L"throws Required function argument 1 (object) missing.");
    // Objects without coordinates pass the argument check and fail only when they are read, hence
    // the different message.
    EXPECT_EQ(RunVectorMath(L"e(function() { vm.distance({a: 1}, {b: 2}); })"), L"throws Operation failed");
}

TEST(VectorMathOM, NewPointsFramesAndBoxes)
{
    EXPECT_EQ(RunVectorMath(L"s(vm.createPoint(1)) + ' ' + s(vm.createPoint())"), L"1,0,0 0,0,0");
    EXPECT_EQ(RunVectorMath(L"var f = vm.createFrame(); s(f.xaxis) + ' ' + s(f.yaxis) + ' ' + s(f.zaxis)"),
              L"1,0,0 0,1,0 0,0,1");
    // Axes of length 2 and 5 come back with length 1, and the z axis follows as x cross y.
    EXPECT_EQ(
        RunVectorMath(L"var f = vm.createFrame({x: 1, y: 2, z: 3}, {x: 2, y: 0, z: 0}, {x: 0, y: 5, z: 0});"
                      L"s(f.origin) + ' ' + s(f.xaxis) + ' ' + s(f.yaxis) + ' ' + s(f.zaxis)"),
        L"1,2,3 1,0,0 0,1,0 0,0,1");
    // A y axis 45 degrees off is made perpendicular in the plane of the two.
    EXPECT_EQ(
        RunVectorMath(L"var f = vm.createFrame(null, {x: 1, y: 0, z: 0}, {x: 1, y: 1, z: 0}); s(f.yaxis)"),
        L"0,1,0");
    // The x axis follows from these two as y cross z: (0,0,1) x (0,-1,0) = (1,0,0).
    EXPECT_EQ(RunVectorMath(L"var f = vm.createFrontFrame(); s(f.yaxis) + ' ' + s(f.zaxis)"),
              L"0,0,1 0,-1,0");
    EXPECT_EQ(RunVectorMath(L"var f = vm.createRightFrame(); s(f.xaxis) + ' ' + s(f.zaxis)"), L"0,1,0 1,0,0");
    EXPECT_EQ(RunVectorMath(L"s(vm.createTopFrame().zaxis)"), L"0,0,1");
    // A new box holds no points yet, so reading its center throws.
    EXPECT_EQ(RunVectorMath(L"var b = vm.createBoundingBox(); e(function() { return b.center; })"),
              L"throws Operation failed");
}

TEST(VectorMathOM, FrameAxesMustBeLongAndApart)
{
    // Gives a y axis one degree off the x axis, about (0.999848, 0.017452). That is too close to
    // parallel to be made perpendicular, unlike the 45 degrees accepted above. The message has no
    // argument number.
    const double c = std::cos(M_PI / 180), s = std::sin(M_PI / 180);
    EXPECT_EQ(RunVectorMath(L"e(function() { vm.createFrame(null, {x: 1, y: 0, z: 0}, {x: " +
                            std::to_wstring(c) + L", y: " + std::to_wstring(s) + L", z: 0}); })"),
              L"throws Invalid function argument");
    // A zero axis is named by its position, the origin being argument 1. Null for an earlier axis
    // is accepted, so the next call gets as far as argument 3.
    EXPECT_EQ(RunVectorMath(L"e(function() { vm.createFrame(null, {x: 0, y: 0, z: 0}); })"),
              L"throws Invalid function argument 2");
    EXPECT_EQ(RunVectorMath(L"e(function() { vm.createFrame(null, null, {x: 0, y: 0, z: 0}); })"),
              L"throws Invalid function argument 3");
}

} // namespace
