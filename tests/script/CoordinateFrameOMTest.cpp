/*
 * Checks the coordinate frame object that scripts work with: its axes, the frames derived from it,
 * evaluation, distances and projections, and the conversion between frames and script objects.
 * Scripts run against one native frame that lasts for the whole test, so later expectations build
 * on earlier scripts. The z axis is the cross product of the x and y axes throughout, whatever is
 * written to it.
 */
#include "script/CoordinateFrameOM.h"

#include "RunScript.h"
#include "ScriptTestObjects.h"
#include "script/PointOM.h"

#include <gtest/gtest.h>

namespace
{

using P = BasePoint3D<double>;

class CoordinateFrameOMTest : public ::testing::Test
{
protected:
    std::wstring Run(const std::wstring& script)
    {
        const ScriptGlobals globals{{L"f", QorVariant(frame.Get())},
                                    {L"probe", QorVariant(probe.Get())},
                                    {L"point", QorVariant(CreatePoint({0, 1, 0}))},
                                    {L"minusX", QorVariant(CreatePoint({-1, 0, 0}))}};
        return RunScript(L"function s(p) { return p.x + ',' + p.y + ',' + p.z; }" + script, globals);
    }

    CRefPtr<QorCoordinateFrame> frame{CreateCoordinateFrame(c_WorldPlane)};
    CRefPtr<Probe> probe{new Probe};
};

TEST_F(CoordinateFrameOMTest, ZAxisIsDerivedAndNeverNormalised)
{
    // (2,0,0) x (0,3,0) is (0,0,6), and it keeps that length. The distance is a plain product with
    // this axis, so a height of 1 gives 6.
    EXPECT_EQ(Run(L"f.xaxis.x = 2; f.yaxis.y = 3; s(f.zaxis) + ' ' + f.distancez({x: 0, y: 0, z: 1})"),
              L"0,0,6 6");
    // A write through the z reference lasts only until the next use.
    EXPECT_EQ(Run(L"f.zaxis.z = 1; s(f.zaxis)"), L"0,0,6");
}

TEST_F(CoordinateFrameOMTest, AxesTakePointsAndDerivedFramesFollow)
{
    // (0,1,0) x (-1,0,0) gives (0,0,1).
    EXPECT_EQ(Run(L"f.xaxis = point; f.yaxis = minusX; s(f.zaxis)"), L"0,0,1");
    // The front frame keeps the x axis and takes the old z as its y axis; (0,1,0) x (0,0,1) gives
    // (1,0,0).
    EXPECT_EQ(Run(L"var g = f.front(); s(g.xaxis) + ' ' + s(g.yaxis) + ' ' + s(g.zaxis)"),
              L"0,1,0 0,0,1 1,0,0");
    // The right frame takes the old y as its x axis and the old z as its y axis.
    EXPECT_EQ(Run(L"var g = f.right(); s(g.xaxis) + ' ' + s(g.yaxis) + ' ' + s(g.zaxis)"),
              L"-1,0,0 0,0,1 0,1,0");
    // A derived frame is a copy: moving its origin leaves that of f at 0.
    EXPECT_EQ(Run(L"var g = f.top(); g.origin.x = 5; s(g.xaxis) + ' ' + f.origin.x"), L"0,1,0 0");
    // What is no point leaves the frame as it was, without an error.
    EXPECT_EQ(Run(L"f.xaxis = 4; f.xaxis = {y: 1}; f.origin = null; s(f.xaxis) + ' ' + s(f.origin)"),
              L"0,1,0 0,0,0");
}

TEST_F(CoordinateFrameOMTest, SetEvaluateDistanceAndProjection)
{
    // The numbers are stored as they are read. Eight of nine leave the origin at 1,2,3 and the y
    // axis at 7,8 with its former z of 0 when the error is thrown.
    EXPECT_EQ(
        Run(L"try { f.set(1, 2, 3, 4, 5, 6, 7, 8) } catch (e) { e + ' ' + s(f.origin) + ' ' + s(f.yaxis) }"),
        L"Required function argument 9 (number) missing. 1,2,3 7,8,0");
    // Undoes what the incomplete set left in the frame.
    frame->SetFrame(c_WorldPlane);
    // The third coordinate is optional and counts as 0.
    EXPECT_EQ(Run(L"s(f.evaluate(1, 2)) + ' ' + s(f.evaluate(1, 2, 3))"), L"1,2,0 1,2,3");
    EXPECT_EQ(Run(L"try { f.evaluate(1) } catch (e) { e }"),
              L"Required function argument 2 (number) missing.");
    // Each projection drops the part along its own axis: z for projectz, x for projectx.
    EXPECT_EQ(
        Run(L"var q = {x: 3, y: 4, z: 5}; s(f.projectz(q)) + ' ' + s(f.projectx(q)) + ' ' + f.distancey(q)"),
        L"3,4,0 0,4,5 4");
    EXPECT_EQ(Run(L"try { f.distancex(7) } catch (e) { e }"), L"Invalid function argument 1");
    EXPECT_EQ(Run(L"try { f.projecty({x: 1}) } catch (e) { e }"), L"Invalid function argument 1");
}

TEST_F(CoordinateFrameOMTest, FramesReadFromScriptObjects)
{
    // The probe keeps the value it is given, so that the native code below can read an object made
    // by a script.
    Run(L"probe.keep({origin: point, xaxis: {x: 0, y: 0, z: 2}, yaxis: {x: 1, y: 0, z: 0}})");
    BaseParamPlane<double> read;
    ASSERT_TRUE(PlaneFromCoordinateFrame(read, probe->m_Kept));
    // The script object names no z axis; it is worked out as (0,0,2) x (1,0,0) = (0,2,0).
    EXPECT_EQ(read, (BaseParamPlane<double>{P{0, 1, 0}, P{0, 0, 2}, P{1, 0, 0}, P{0, 2, 0}}));

    // Without a y axis the object is no frame.
    Run(L"probe.keep({origin: point, xaxis: point})");
    EXPECT_FALSE(PlaneFromCoordinateFrame(read, probe->m_Kept));
    EXPECT_FALSE(PlaneFromCoordinateFrame(read, QorVariant(1.0)));

    // The z axis passed in does not fit the other two and is replaced by (0,2,0) x (0,0,1) =
    // (2,0,0).
    frame->SetFrame({P{1, 1, 1}, P{0, 2, 0}, P{0, 0, 1}, P{9, 9, 9}});
    ASSERT_TRUE(PlaneFromCoordinateFrame(read, frame.Get()));
    EXPECT_EQ(read.zaxis, (P{2, 0, 0}));

    EXPECT_TRUE(IsCoordinateFrame(frame));
    EXPECT_FALSE(IsCoordinateFrame(probe));
    EXPECT_FALSE(SetCoordinateFrame(probe, c_FrontPlane));
    ASSERT_TRUE(SetCoordinateFrame(frame, c_FrontPlane));
    EXPECT_EQ(frame->GetFrame(), c_FrontPlane);
}

} // namespace
