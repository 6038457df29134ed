/*
 * Checks the bounding box object that scripts work with. Each test runs short scripts against one
 * native box and compares the text they return, which covers both values and error messages. Boxes
 * of document objects come through a reader function installed with SetGeometryObjectBoxReader,
 * here one that answers for Probe objects with a box the test chooses. At the end a box is read
 * back on the native side.
 */
#include "script/BoundingBoxOM.h"

#include "RunScript.h"
#include "ScriptTestObjects.h"
#include "script/PointOM.h"

#include <gtest/gtest.h>

namespace
{

// A document object stand-in: probes are geometry objects whose box is the one given here.
BoundingBox s_ObjectBox;
// Records the flag of the last read, to show that addObject passes on its second argument.
bool s_LastAccurate = false;

// Returns false for what is no geometry object, which the script sees as a missing argument. An
// object without extents gives true and leaves the box as it was.
bool ReadProbeBox(QorScriptable* object, bool accurate, BoundingBox& box)
{
    if (!dynamic_cast<Probe*>(object))
        return false;
    s_LastAccurate = accurate;
    if (s_ObjectBox.valid)
        box = s_ObjectBox;
    return true;
}

class BoundingBoxOMTest : public ::testing::Test
{
protected:
    // The reader is global and would otherwise stay installed for later tests.
    void TearDown() override { SetGeometryObjectBoxReader(nullptr); }

    std::wstring Run(const std::wstring& script)
    {
        // The box and the object belong to the fixture, so each script in a test sees what the
        // earlier ones did to them.
        const ScriptGlobals globals{{L"b", QorVariant(box.Get())},
                                    {L"empty", QorVariant(CreateBoundingBox(BoundingBox()))},
                                    {L"object", QorVariant(object.Get())}};
        // s writes a point as x,y,z and e turns a thrown error into text, so that both can be
        // compared as strings.
        return RunScript(L"function s(p) { return p.x + ',' + p.y + ',' + p.z; }"
                         L"function e(f) { try { return f(); } catch (x) { return 'throws ' + x; } }" +
                             script,
                         globals);
    }

    CRefPtr<QorBoundingBox> box{CreateBoundingBox(BoundingBox())};
    CRefPtr<Probe> object{new Probe};
};

TEST_F(BoundingBoxOMTest, EmptyBoxHasNoExtents)
{
    for (const wchar_t* extent :
         {L"min", L"max", L"center", L"xLength", L"yLength", L"zLength", L"diagonalLength"})
        EXPECT_EQ(Run(L"e(function() { return b." + std::wstring(extent) + L"; })"),
                  L"throws Operation failed");
    // A single point makes a valid box of size zero, in which minimum, maximum and center
    // coincide.
    EXPECT_EQ(Run(L"b.addPoint({x: 1, y: 2, z: 3}); s(b.min) + ' ' + s(b.max) + ' ' + s(b.center) + ' ' + "
                  L"b.xLength"),
              L"1,2,3 1,2,3 1,2,3 0");
    EXPECT_EQ(Run(L"b.clear(); e(function() { return b.xLength; })"), L"throws Operation failed");
    EXPECT_EQ(Run(L"e(function() { b.addPoint(3); })"), L"throws Invalid function argument 1");
}

TEST_F(BoundingBoxOMTest, SetReplacesOnlyWithAllSixValues)
{
    EXPECT_EQ(
        Run(L"b.set(0, 0, 0, 2, 4, 6); s(b.center) + ' ' + b.xLength + ' ' + b.yLength + ' ' + b.zLength"),
        L"1,2,3 2 4 6");
    // The sixth number is missing, so the call throws and the box keeps its maximum of 2,4,6.
    EXPECT_EQ(Run(L"e(function() { b.set(0, 0, 0, 1, 1); }) + ' ' + s(b.max)"),
              L"throws Required function argument 6 (number) missing. 2,4,6");
    // The corners are stored as given and not sorted: 1 - 5 gives a length of -4.
    EXPECT_EQ(Run(L"b.set(5, 0, 0, 1, 1, 1); b.xLength"), L"-4");
    const BoundingBox& held = box->GetBox();
    // Corner 4 takes x from the maximum, 1, and y and z from the minimum.
    EXPECT_EQ(held.corners[4], (BasePoint3D<double>{1, 0, 0}));
}

TEST_F(BoundingBoxOMTest, WritingExtremes)
{
    // The box is still empty here, so writing one extreme sets the other to the same point.
    EXPECT_EQ(Run(L"b.min = {x: 1, y: 1, z: 1}; s(b.max)"), L"1,1,1");
    // Once the box has extents, a write moves that extreme alone, even past the other: x gives 3 -
    // 5 = -2 and y gives 2 - 0 = 2.
    EXPECT_EQ(Run(L"b.max = {x: 3, y: 2, z: 1}; b.min = {x: 5, y: 0, z: 0}; b.xLength + ' ' + b.yLength"),
              L"-2 2");
    // The message ends without an argument number, since this is a property write; the 3,2,1 after
    // it is the unchanged maximum.
    EXPECT_EQ(Run(L"e(function() { b.max = 7; }) + ' ' + s(b.max)"),
              L"throws Invalid function argument 3,2,1");
}

TEST_F(BoundingBoxOMTest, UnitingObjectsAndBoxes)
{
    // Without a reader no object counts as a geometry object.
    EXPECT_EQ(Run(L"e(function() { b.addObject(object); })"),
              L"throws Required function argument 1 (geomobject) missing.");
    SetGeometryObjectBoxReader(&ReadProbeBox);
    EXPECT_EQ(Run(L"e(function() { b.addObject({}); })"),
              L"throws Required function argument 1 (geomobject) missing.");

    // An object without extents adds nothing.
    s_ObjectBox = BoundingBox();
    // The reader accepted the object, so addObject does not throw, but the box stays empty.
    EXPECT_EQ(Run(L"b.addObject(object); e(function() { return b.center; })"), L"throws Operation failed");
    EXPECT_FALSE(s_LastAccurate);

    const BasePoint3D<double> corners[] = {{-1, -1, -1}, {1, 2, 3}};
    s_ObjectBox.Initialize(corners, 2);
    EXPECT_EQ(Run(L"b.addObject(object, true); s(b.min) + ' ' + s(b.max)"), L"-1,-1,-1 1,2,3");
    EXPECT_TRUE(s_LastAccurate);

    EXPECT_EQ(Run(L"b.addBoundingBox(empty); s(b.min) + ' ' + s(b.max)"), L"-1,-1,-1 1,2,3");
    // A plain script object with min and max will do. Only x grows, from 1 to 5; the y and z
    // already held reach further.
    EXPECT_EQ(Run(L"b.addBoundingBox({min: {x: 0, y: 0, z: 0}, max: {x: 5, y: 0, z: 0}}); s(b.max)"),
              L"5,2,3");
    EXPECT_EQ(Run(L"e(function() { b.addBoundingBox({min: {x: 0, y: 0, z: 0}}); })"),
              L"throws Invalid function argument 1");

    BoundingBox read;
    ASSERT_TRUE(BoundingBoxFromInterface(read, box.Get()));
    EXPECT_TRUE(read.valid);
    // Corner 7 is the maximum in all three directions.
    EXPECT_EQ(read.corners[7], (BasePoint3D<double>{5, 2, 3}));
    CRefPtr<QorBoundingBox> emptyBox(CreateBoundingBox(BoundingBox()));
    // Reading an empty box succeeds as well and replaces the valid box held before. The result
    // says whether it was a box, and the valid flag whether it has extents.
    ASSERT_TRUE(BoundingBoxFromInterface(read, emptyBox.Get()));
    EXPECT_FALSE(read.valid);
}

} // namespace
