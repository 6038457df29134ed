// The add-point command's snap function in a point picker waiting in a shown Top viewport (200 pixels a
// unit): points on shown control polygons, and the curve each pick makes.

#include "PointPickerFixture.h"

#include "commands/FactoryRegistry.h"
#include "factories/drawing/AddPointFactories.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

namespace
{
using P3 = BasePoint3D<double>;

class AddPointSnapTest : public ObjectSnapViewportTest
{
protected:
    void SetUp() override
    {
        ObjectSnapViewportTest::SetUp();
        if (IsSkipped())
            return;
        factory = dynamic_cast<AddPointFactory*>(CreateFactory(L"addpoint", nullptr));
        ASSERT_TRUE(factory);
        QorVariant argument(static_cast<QorScriptable*>(picker.Get()));
        MethodArgs args(1, &argument);
        ASSERT_FALSE(factory->setSnapFunc(args).IsException());
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        SetMidSnaps(true);
        factory.Reset();
        ObjectSnapViewportTest::TearDown();
    }
    static void SetMidSnaps(bool on) { SetAid(L"ObjectSnapMid", &DrawingAids::objectSnapMid, on); }
    // The polyline (0.2, 0.2), (1.2, 0.2), (1.2, 1.0) with its points shown.
    Curve* AddShownPolyline()
    {
        const P3 corners[] = {{0.2, 0.2, 0}, {1.2, 0.2, 0}, {1.2, 1.0, 0}};
        Curve* curve = Add(CreatePolylineCurve(corners, 3));
        curve->SetShowPoints(true);
        return curve;
    }
    void MoveTo(const P3& point, int dx, int dy)
    {
        const QPoint p = Pixel(point);
        picker->recalcRequested = true;
        picker->CalculatePoint(viewport, p.x() + dx, p.y() + dy);
    }

    CRefPtr<AddPointFactory> factory;
};
} // namespace

// Near a leg's midpoint (within two thirds of the 15-pixel radius) the midpoint wins over nearer points of
// the leg; elsewhere, and with midpoint snaps off, the leg's point under the mouse; hidden points, locked or
// hidden curves offer nothing.
TEST_F(AddPointSnapTest, MidpointsOfLegsWinNearbyAndOtherwiseThePointOnTheLeg)
{
    Curve* curve = AddShownPolyline();
    const struct
    {
        const char* name;
        P3 near;
        int dx, dy;
        bool mid;
        bool snapped;
        const wchar_t* label;
        P3 point;
    } cases[] = {
        {"8 px along the first leg from its middle", {0.7, 0.2, 0}, 8, 0, true, true, L"Mid", {0.7, 0.2, 0}},
        {"3 px above the first leg", {0.35, 0.2, 0}, 0, -3, true, true, L"On", {0.35, 0.2, 0}},
        {"beside the second leg", {1.2, 0.8, 0}, 4, 0, true, true, L"On", {1.2, 0.8, 0}},
        {"mid snaps off", {0.7, 0.2, 0}, 8, 0, false, true, L"On", {0.74, 0.2, 0}},
        {"16 px off the leg", {0.35, 0.2, 0}, 0, -16, true, false, L"", {}},
    };
    for (const auto& c : cases)
    {
        SetMidSnaps(c.mid);
        MoveTo(c.near, c.dx, c.dy);
        ASSERT_EQ(picker->snapFuncPointSet, c.snapped) << c.name;
        if (!c.snapped)
            continue;
        EXPECT_EQ(picker->snapFuncLabel, c.label) << c.name;
        EXPECT_THAT(picker->pt, NearPoint(c.point)) << c.name;
    }

    SetMidSnaps(true);
    for (const auto& hide : std::initializer_list<std::function<void(bool)>>{
             [&](bool on) { curve->SetShowPoints(!on); }, [&](bool on) { curve->SetLocked(on); },
             [&](bool on) { curve->SetHidden(on); }})
    {
        hide(true);
        MoveTo({0.7, 0.2, 0}, 0, 0);
        EXPECT_FALSE(picker->snapFuncPointSet);
        hide(false);
    }
}

// A pick on a polygon's leg makes the curve with a new control point there; a pick on a curve (an "On"
// snap) makes the curve with a new knot and the same shape.  Each replaces the curve picked.
TEST_F(AddPointSnapTest, APolygonPickAddsAnEditPointAndACurvePickAKnot)
{
    Curve* polyline = AddShownPolyline();
    MoveTo({0.7, 0.2, 0}, 0, 4);
    ASSERT_TRUE(picker->snapFuncPointSet);
    GeometryFactoryBase::ObjectVector removed, created;
    factory->ProcessObjects(removed, created);
    ASSERT_EQ(created.size(), 1u);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front().Get(), polyline);
    const Curve* withPoint = CastToCurve(created.front().Get());
    ASSERT_TRUE(withPoint);
    ASSERT_EQ(withPoint->GetEditPoints().size(), 4u);
    EXPECT_THAT(withPoint->GetEditPoints()[1].point, NearPoint(P3{0.7, 0.2, 0}));

    polyline->SetShowPoints(false);
    const P3 arc[] = {{0.2, 0.2, 0}, {0.6, 0.9, 0}, {1.0, 0.9, 0}, {1.4, 0.2, 0}};
    Curve* smooth = Add(CreateUniformCurve(arc, 4, 3));
    const IwExtent1d domain = smooth->GetDomain();
    const P3 on = smooth->EvaluatePoint((domain.min + domain.max) * 0.4);
    MoveTo(on, 0, 0);
    ASSERT_FALSE(picker->snapFuncPointSet);
    ASSERT_FALSE(picker->osnaps.empty());
    ASSERT_EQ(picker->osnaps.front().kind, 13);
    removed.clear();
    created.clear();
    factory->ProcessObjects(removed, created);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(removed.front().Get(), smooth);
    const Curve* withKnot = CastToCurve(created.front().Get());
    ASSERT_TRUE(withKnot);
    IwTArray<double> before, after;
    smooth->GetSegment(0)->GetCurve()->GetKnots(before);
    withKnot->GetSegment(0)->GetCurve()->GetKnots(after);
    EXPECT_EQ(after.GetSize(), before.GetSize() + 1);
    for (int i = 0; i <= 10; ++i)
    {
        const double t = domain.min + (domain.max - domain.min) * i / 10;
        EXPECT_LT(withKnot->EvaluatePoint(t).DistanceTo(smooth->EvaluatePoint(t)), 1e-9);
    }
}

TEST_F(AddPointSnapTest, SetSnapFuncRefusesAnythingButAPicker)
{
    QorVariant notAPicker(1.0);
    MethodArgs args(1, &notAPicker);
    EXPECT_TRUE(factory->setSnapFunc(args).IsException());
    GeometryFactoryBase::ObjectVector removed, created;
    AddShownPolyline();
    MoveTo({0.7, 0.2, 0}, 0, 4);
    factory->ProcessObjects(removed, created);
    EXPECT_TRUE(created.empty());
}
