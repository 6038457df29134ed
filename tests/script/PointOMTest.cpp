/*
 * Checks the 2D and 3D point objects that scripts use, the functions that read and write points
 * held by script objects, and the reference object that acts on a point inside another object.
 * Scripts run against points owned by the fixture, so what one Run changes is still there for the
 * next and can be checked natively in between. Number text depends on the locale, which is
 * therefore pinned for each test.
 */
#include "script/PointOM.h"

#include "../runtime/NumberTestSupport.h"
#include "RunScript.h"
#include "ScriptTestObjects.h"
#include "runtime/ParseNumber.h"
#include "script/CoordinateFrameOM.h"

#include <gtest/gtest.h>

namespace
{

class PointOMTest : public ::testing::Test
{
protected:
    std::wstring Run(const std::wstring& script)
    {
        const ScriptGlobals globals{{L"p", QorVariant(point.Get())},
                                    {L"p2", QorVariant(point2D.Get())},
                                    {L"probe", QorVariant(probe.Get())}};
        return RunScript(script, globals);
    }

    PinnedNumberLocale locale{c_PointLocale};
    CRefPtr<QorPoint> point{CreatePoint({0, 0, 0})};
    CRefPtr<QorPoint2D> point2D{CreatePoint2D({0, 0})};
    CRefPtr<Probe> probe{new Probe};
};

TEST_F(PointOMTest, SetStoresArgumentsUntilTheFirstMissingOne)
{
    // Arguments are stored as they are read, so the failure at the third leaves 1 and 2 in place
    // and z at 0.
    EXPECT_EQ(Run(L"try { p.set(1, 2); 'no' } catch (e) { e }"),
              L"Required function argument 3 (number) missing.");
    EXPECT_EQ(point->Point3D(), (BasePoint3D<double>{1, 2, 0}));
    // Arguments convert as JavaScript numbers do: '4' becomes 4 and true becomes 1.
    EXPECT_EQ(Run(L"p.set('4', true, 0); p.X + ',' + p.y + ',' + p.z"), L"4,1,0");
    EXPECT_EQ(Run(L"p.z = 'x'; p.scale(2); p.x + ',' + p.z"), L"8,0");
    EXPECT_EQ(Run(L"try { p.scale() } catch (e) { e }"), L"Required function argument 1 (number) missing.");
}

TEST_F(PointOMTest, AddTakesWhatReadsAsAPoint)
{
    point->Point3D() = {1, 1, 1};
    EXPECT_EQ(Run(L"typeof p.add({x: 1, y: 2})"), L"undefined");
    // From (1, 1, 1) only the last add takes effect, giving (2, 3, 4). An object whose z is
    // missing or undefined is passed over without an error, unlike the plain number below, which
    // throws.
    EXPECT_EQ(Run(L"p.add({x: 1, y: 2, z: undefined}); p.add({x: 1, y: 2, z: '3'}); p.toString()"), L"2,3,4");
    // (0, 0) plus (1, 2) plus the x and y of p, now (2, 3), gives (3, 5); the z of p is ignored.
    EXPECT_EQ(Run(L"p2.add({x: 1, y: 2}); p2.add(p); p2.x + ',' + p2.y"), L"3,5");
    EXPECT_EQ(Run(L"try { p.add(5) } catch (e) { e }"), L"Required function argument 1 (object) missing.");
}

TEST_F(PointOMTest, TextReadsBackAsAPoint)
{
    point->Point3D() = {1.5, -2, 3.126};
    // Two decimals are the default, so 3.126 becomes 3.13, while -2 gets no trailing zeros. With
    // none, 1.5 rounds to 2.
    EXPECT_EQ(Run(L"p.toString()"), L"1.5,-2,3.13");
    EXPECT_EQ(Run(L"p.toString(0)"), L"2,-2,3");
    EXPECT_EQ(Run(L"p2.set(0.26, 1); p2.toString(1)"), L"0.3,1");

    // Under a decimal comma the coordinates are set apart by blanks.
    PinnedNumberLocale comma(c_CommaLocale);
    // Three decimals are needed for 3.126 to come back exactly in the comparison below.
    const std::wstring text = Run(L"p.toString(3)");
    EXPECT_EQ(text, L"1,5 -2 3,126");
    BasePoint3D<double> read;
    ASSERT_TRUE(ParsePoint(text, read.x, read.y, read.z));
    EXPECT_EQ(read, point->Point3D());
}

TEST_F(PointOMTest, ReadersAndWriterOfScriptObjects)
{
    Run(L"probe.keep({x: 1, y: 2})");
    // A raw pointer that is valid only until the next keep replaces the object.
    QorScriptable* flat = probe->m_Kept.ToObject();
    // The nines show that a failed read leaves the target untouched.
    BasePoint3D<double> p3{9, 9, 9};
    BasePoint2D<double> p2;
    EXPECT_FALSE(PointFromInterface(p3, flat));
    EXPECT_EQ(p3, (BasePoint3D<double>{9, 9, 9}));
    ASSERT_TRUE(PointFromInterface(p2, flat));
    EXPECT_EQ(p2, (BasePoint2D<double>{1, 2}));
    // The object has no z, so the write is refused as a whole: x still reads 1 and not 7.
    EXPECT_FALSE(SetPointObject(flat, {7, 7, 7}));
    EXPECT_EQ(Run(L"probe.giveBack().x"), L"1");

    Run(L"probe.keep({x: 0, y: 0, z: 0})");
    EXPECT_TRUE(SetPointObject(probe->m_Kept.ToObject(), {4, 5, 6}));
    EXPECT_EQ(Run(L"var o = probe.giveBack(); o.x + ',' + o.y + ',' + o.z"), L"4,5,6");
    EXPECT_TRUE(SetPointObject(point, {1, 2, 3}));
    EXPECT_EQ(point->Point3D(), (BasePoint3D<double>{1, 2, 3}));
    EXPECT_FALSE(SetPointObject(nullptr, {1, 2, 3}));
    EXPECT_FALSE(PointFromInterface(p3, QorVariant(5.0)));
}

TEST_F(PointOMTest, ReferenceActsOnItsOwnerAndKeepsItAlive)
{
    CRefPtr<QorCoordinateFrame> frame(CreateCoordinateFrame(c_WorldPlane));
    QorVariant origin = frame->get_origin();
    QorCoordinateFrame* const owner = frame.Get();
    // The second reference belongs to the origin object, and after the Reset below it alone keeps
    // the frame alive.
    EXPECT_EQ(owner->GetRefCount(), 2);
    frame.Reset();
    EXPECT_EQ(owner->GetRefCount(), 1);

    QorVariant x(5.0);
    ASSERT_TRUE(origin.ToObject()->PutProperty(L"x", x));
    EXPECT_EQ(owner->GetFrame().origin.x, 5);
    // The whole frame is replaced, yet the origin object reads the new value: it refers to the
    // frame's own point and holds no copy.
    owner->SetFrame(c_FrontPlane);
    BasePoint3D<double> read{1, 1, 1};
    ASSERT_TRUE(PointFromInterface(read, origin));
    EXPECT_EQ(read, c_FrontPlane.origin);

    // Re-targeting within the same owner keeps its count; another owner takes over the reference.
    auto* ref = static_cast<QorPointRef*>(origin.ToObject());
    BaseParamPlane<double> other;
    ref->Initialize(&other.xaxis, owner);
    EXPECT_EQ(owner->GetRefCount(), 1);
    EXPECT_EQ(ref->Point3D(), (BasePoint3D<double>{1, 0, 0}));
    CRefPtr<Probe> keeper(new Probe);
    // Without this extra reference, moving to the new owner would release the last one and destroy
    // the frame before its count could be read. The Release at the end gives it back.
    owner->AddRef();
    ref->Initialize(&other.yaxis, keeper);
    EXPECT_EQ(owner->GetRefCount(), 1);
    EXPECT_EQ(keeper->GetRefCount(), 2);
    owner->Release();
}

} // namespace
