// The label that follows a dragged point: when it shows, where, and that it leaves the document with the
// drag.

#include "database/GeometryDatabase.h"
#include "objects/PointObject.h"
#include "picking/DragLabel.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"

#include <gtest/gtest.h>

namespace
{
size_t PointObjectCount()
{
    return GetGeometryDatabase()->GetPointObjects().size();
}
} // namespace

// Shown while the point snaps to nothing, or only to an "On" kind along a straight snap, or to a snap off
// the straight-snap line; hidden while it snaps to anything else.
TEST(DragLabelTest, ShowsWhileThePointSnapsToNothingElse)
{
    if (!GetGeometryDatabase())
        CreateDocumentGeometryDatabase();
    ClearPickedPoints();
    CRefPtr<PointPicker> picker(CreatePointPicker());
    const size_t before = PointObjectCount();
    {
        DragLabel label;
        label.Initialize(L"End", picker.Get());
        picker->pt = {1, 2, 0};
        picker->targetsDirty = true;
        picker->ApplyToTargets(false);
        ASSERT_NE(label.GetLabelPoint(), nullptr) << "bound to the picker's updates";
        EXPECT_EQ(label.GetLabelPoint()->GetLabel(), L"End");
        EXPECT_EQ(label.GetLabelPoint()->GetLabelCode(), DragLabel::c_LabelCode);
        EXPECT_EQ(PointObjectCount(), before + 1);

        const struct
        {
            const char* name;
            std::vector<OsnapPoint> snaps;
            bool singleOnSnapStraight, snapOffStraightLine;
            bool shown;
        } cases[] = {
            {"no snap", {}, false, false, true},
            {"an end", {OsnapPoint(3, {2, 2, 0})}, false, false, false},
            {"on, along a straight snap", {OsnapPoint(13, {2, 2, 0})}, true, false, true},
            {"an end, along a straight snap", {OsnapPoint(3, {2, 2, 0})}, true, false, false},
            {"two on snaps, along a straight snap", {OsnapPoint(13, {2, 2, 0}), OsnapPoint(13, {2, 2, 0})}, true,
             false, false},
            {"an end off the straight-snap line", {OsnapPoint(3, {2, 2, 0})}, false, true, true},
        };
        for (const auto& c : cases)
        {
            picker->pt = {2, 2, 0};
            picker->osnaps = c.snaps;
            picker->singleOnSnapStraight = c.singleOnSnapStraight;
            picker->snapOffStraightLine = c.snapOffStraightLine;
            label.CallbackFunc(picker.Get());
            EXPECT_EQ(!label.GetLabelPoint()->IsHidden(), c.shown) << c.name;
            if (c.shown)
                EXPECT_EQ(label.GetLabelPoint()->GetPoint(), picker->pt) << c.name;
        }
        EXPECT_EQ(PointObjectCount(), before + 1) << "one label point, moved";
    }
    EXPECT_EQ(PointObjectCount(), before);

    // Without text nothing follows the picker.
    DragLabel silent;
    silent.Initialize(L"", picker.Get());
    picker->osnaps.clear();
    picker->targetsDirty = true;
    picker->ApplyToTargets(false);
    EXPECT_EQ(silent.GetLabelPoint(), nullptr);
}
