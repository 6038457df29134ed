// The orientation picker's frame: aligned to what the base point snapped to, and turned by dragging its axes.

#include "PickingFixture.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/OrientationPicker.h"
#include "picking/PointPicker.h"
#include "views/ConstructionPlanes.h"
#include "views/ScreenScaledLines.h"

#include <cmath>

namespace
{
constexpr double c_Tolerance = 1e-9;

void ExpectVector(const BasePoint3D<double>& actual, const BasePoint3D<double>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, c_Tolerance);
    EXPECT_NEAR(actual.y, expected.y, c_Tolerance);
    EXPECT_NEAR(actual.z, expected.z, c_Tolerance);
}

class OrientationPickerTest : public PickingTest
{
protected:
    void SetUp() override
    {
        PickingTest::SetUp();
        picker = CreateOrientationPicker();
        inner = picker->GetInnerPicker();
        inner->viewport = viewport.get();
    }

    // A line curve kept for the test; its one segment.
    CurveSegment* Line(const BasePoint3D<double>& start, const BasePoint3D<double>& end, const wchar_t* name = nullptr)
    {
        curves.emplace_back(CreateLineCurve(start, end));
        if (name)
            curves.back()->SetName(name);
        return curves.back()->GetSegment(0);
    }

    // The base point at the point with the snaps, as the inner picker hands it to the frame after an update.
    void SnapBasePoint(const BasePoint3D<double>& point, std::vector<OsnapPoint> snaps)
    {
        inner->pt = point;
        inner->pointValid = true;
        inner->osnaps = std::move(snaps);
        picker->BasePointFunction(inner);
    }

    // The cursor over the point, as a pick in the edit-axes stage sees it.
    void HoverAt(const BasePoint3D<double>& point)
    {
        inner->screenPt = Screen(point);
        picker->PickAxisFunction(inner);
    }

    void DragTo(const BasePoint3D<double>& point)
    {
        CRefPtr<PointPicker> drag(CreatePointPicker());
        drag->viewport = viewport.get();
        drag->pt = point;
        picker->DragAxisFunction(drag.Get());
    }

    std::vector<CRefPtr<Curve>> curves;
    CRefPtr<OrientationPicker> picker;
    PointPicker* inner = nullptr;
};

// The shared end of two perpendicular lines gives X and Y along them, pointing away from that end, and a
// second line named "x" swaps them; lines less than 89 degrees apart do not, and the tangent of the last snapped
// curve sets Z instead; a centre snap aligns nothing.
TEST_F(OrientationPickerTest, BasePointSnapsAlignTheFrame)
{
    const BasePoint3D<double> corner{2, 3, 0};
    CurveSegment* up = Line(corner, {2, 8, 0});
    CurveSegment* right = Line({7, 3, 0}, corner);
    SnapBasePoint(corner, {{0, up, 0, 3, corner}, {0, right, 1, 3, corner}});
    EXPECT_TRUE(picker->IsAligned());
    ExpectVector(picker->GetFrame().xaxis, {0, 1, 0});
    ExpectVector(picker->GetFrame().yaxis, {1, 0, 0});
    ExpectVector(picker->GetFrame().zaxis, {0, 0, -1});
    ExpectVector(picker->GetFrame().origin, corner);

    CurveSegment* named = Line({7, 3, 0}, corner, L"X");
    SnapBasePoint(corner, {{0, up, 0, 3, corner}, {0, named, 1, 3, corner}});
    ExpectVector(picker->GetFrame().xaxis, {1, 0, 0});
    ExpectVector(picker->GetFrame().yaxis, {0, 1, 0});

    // Under 89 degrees: the second line's tangent (it ends at the corner, so it runs towards it) becomes Z.
    const double angle = 88.9 * M_PI / 180;
    const BasePoint3D<double> far{corner.x + 5 * std::cos(angle), corner.y + 5 * std::sin(angle), 0};
    CurveSegment* skew = Line(far, corner);
    SnapBasePoint(corner, {{0, right, 1, 3, corner}, {0, skew, 1, 3, corner}});
    EXPECT_TRUE(picker->IsAligned());
    ExpectVector(picker->GetFrame().zaxis, (corner - far).Normalized());

    CRefPtr<Curve> circle(CreateCircleCurve({corner, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, nullptr));
    SnapBasePoint(corner, {{0, circle->GetSegment(0), 0, 5, corner}});
    EXPECT_FALSE(picker->IsAligned());
    ExpectVector(picker->GetFrame().zaxis, GetGlobalCPlane().zaxis);

    BaseParamPlane<double> last;
    ASSERT_TRUE(GetLastOrientationPickerFrame(last));
    ExpectVector(last.origin, corner);
}

// The cursor near an axis line highlights it; dragging an axis with none locked turns the whole frame about
// its origin, a drag onto the origin changes nothing, and with Z locked a dragged Y stays normal to Z while
// X is rebuilt.
TEST_F(OrientationPickerTest, DraggingAnAxisTurnsTheFrameOrKeepsItNormalToTheLockedAxis)
{
    SnapBasePoint({0, 0, 0}, {});
    const std::shared_ptr<ScreenScaledLines> lines = picker->GetAxisDisplay();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->lines.size(), 3u);
    // 150 pixels at 7.5 pixels a unit: the axes are drawn 20 units long.
    HoverAt({15, 0.5, 0});
    EXPECT_EQ(picker->GetHighlightedItem(), OrientationPicker::Item_XAxis);
    EXPECT_TRUE(lines->lines[0].selected);
    EXPECT_FALSE(lines->lines[1].selected);

    DragTo({0, 0, 0});
    ExpectVector(picker->GetFrame().xaxis, {1, 0, 0});
    DragTo({0, 4, 0});
    ExpectVector(picker->GetFrame().xaxis, {0, 1, 0});
    ExpectVector(picker->GetFrame().yaxis, {-1, 0, 0});
    ExpectVector(picker->GetFrame().zaxis, {0, 0, 1});

    // Aligned to two lines along world X and Y, the edit stage locks Z.
    CurveSegment* alongX = Line({0, 0, 0}, {5, 0, 0});
    CurveSegment* alongY = Line({0, 0, 0}, {0, 5, 0});
    SnapBasePoint({0, 0, 0}, {{0, alongX, 0, 3, {0, 0, 0}}, {0, alongY, 0, 3, {0, 0, 0}}});
    picker->InitEditAxisStage();
    EXPECT_EQ(picker->GetLockedAxis(), OrientationPicker::Item_ZAxis);
    HoverAt({0.4, 12, 0});
    EXPECT_EQ(picker->GetHighlightedItem(), OrientationPicker::Item_YAxis);
    DragTo({1, 1, 0.5});
    const double h = std::sqrt(0.5);
    ExpectVector(picker->GetFrame().yaxis, {h, h, 0});
    ExpectVector(picker->GetFrame().xaxis, {h, -h, 0});
    ExpectVector(picker->GetFrame().zaxis, {0, 0, 1});

    // Near the origin the origin wins over the axes.
    HoverAt({0.5, 0.5, 0});
    EXPECT_EQ(picker->GetHighlightedItem(), OrientationPicker::Item_Origin);
    HoverAt({-15, -15, 0});
    EXPECT_EQ(picker->GetHighlightedItem(), OrientationPicker::Item_None);
}
} // namespace
