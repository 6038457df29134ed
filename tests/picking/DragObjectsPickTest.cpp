// Dragging objects: the picker runs the drag factory from the grab point to the release, which commits.

#include "PointPickerFixture.h"

#include "database/DragObjects.h"
#include "database/GeometryDatabase.h"
#include "objects/Curve.h"
#include "objects/ConstructionLine.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "picking/DragLabel.h"
#include "picking/GripData.h"
#include "picking/ObjectEditFrame.h"
#include "render/FrameSettings.h"

#include <cmath>

namespace
{
// The drag label in the document, shown or hidden; null when there is none.
const PointObject* FindDragLabel()
{
    for (GeomObjectBase* object : GetGeometryDatabase()->GetPointObjects())
        if (const PointObject* point = CastToPointObject(object); point && point->GetLabelCode() == DragLabel::c_LabelCode)
            return point;
    return nullptr;
}
} // namespace

TEST_F(PointPickerViewportTest, DraggedObjectsFollowThePickerAndTheReleaseCommits)
{
    // Curves of earlier tests would offer snaps, which hide the label.
    StartWithAnEmptyDocument();
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_NE(database, nullptr);
    CRefPtr<Curve> curve(CreateLineCurve({-1, 0, 0}, {0, 0, 0}));
    database->AddObject(curve);
    SetGridSnap(true, 0.25);

    DragRequest request;
    request.objects = {curve.Get()};
    request.basePoint = {0, 0, 0};
    request.snapKind = 3;
    const QPoint to = Pixel({1.01, 0.49, 0});
    bool committed = false;
    // The drag started at an end: "End" follows the moving point, never snapped to itself.
    std::wstring label;
    BasePoint3D<double> labelAt;
    bool labelPickable = true;
    UserInput user;
    user.Step([&] { committed = GetDragServices().runDragFactory(request); });
    user.Move(viewport, Pixel({0.3, 0.1, 0})).Move(viewport, to);
    user.Step(
        [&]
        {
            if (const PointObject* shown = FindDragLabel(); shown && !shown->IsHidden())
            {
                label = shown->GetLabel();
                labelAt = shown->GetPoint();
                labelPickable = !shown->HasFlag(ObjectFlags::NotHitTestable);
            }
        });
    user.Release(viewport, Qt::LeftButton, to);
    ASSERT_TRUE(user.Run());
    EXPECT_TRUE(committed);
    EXPECT_EQ(label, L"End");
    EXPECT_EQ(labelAt, (BasePoint3D<double>{1, 0.5, 0}));
    EXPECT_FALSE(labelPickable);
    EXPECT_EQ(FindDragLabel(), nullptr) << "the label leaves with the drag";
    bool moved = false;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        if (const auto* shown = dynamic_cast<const Curve*>(object.Get()); shown && !shown->IsHidden())
            moved |= shown->IsPointOnCurve({1, 0.5, 0}) && shown->IsPointOnCurve({0, 0.5, 0});
    EXPECT_TRUE(moved);
}

// The edit frame of a dragged selection goes with it while the drag runs; a copy drag leaves it with the
// originals.
TEST_F(PointPickerViewportTest, TheEditFrameFollowsAnObjectDragButNotACopy)
{
    StartWithAnEmptyDocument();
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_NE(database, nullptr);
    CRefPtr<Curve> curve(CreateLineCurve({-1, 0, 0}, {0, 1, 0}));
    database->AddObject(curve);
    curve->SetSelected(true);
    SetGridSnap(true, 0.25);
    const bool showed = GetFrameSettings().showEditFrame;
    GetFrameSettings().showEditFrame = true;
    const auto frameOrigin = [this]
    {
        GripData data;
        GetGripManager().Update();
        return GetGripManager().GetGripData(viewport, data) ? data.frame.origin
                                                            : BasePoint3D<double>{std::nan(""), 0, 0};
    };
    for (const bool copy : {false, true})
    {
        // The committed drag moved the curve: each drag starts from where the frame is.
        const BasePoint3D<double> start = frameOrigin();
        ASSERT_FALSE(std::isnan(start.x));
        DragRequest request;
        request.objects = {curve.Get()};
        request.basePoint = {0, 0, 0};
        request.makeCopies = copy;
        const QPoint to = Pixel({1.01, 0.49, 0});
        BasePoint3D<double> during;
        UserInput user;
        user.Step([&] { GetDragServices().runDragFactory(request); });
        user.Move(viewport, Pixel({0.3, 0.1, 0})).Move(viewport, to);
        user.Step([&] { during = frameOrigin(); });
        user.Release(viewport, Qt::LeftButton, to);
        ASSERT_TRUE(user.Run());
        if (copy)
            EXPECT_LT(during.DistanceTo(start), 1e-9) << "a copy drag leaves the frame";
        else
            EXPECT_LT(during.DistanceTo(start + BasePoint3D<double>{1, 0.5, 0}), 1e-9) << "the frame moves along";
    }
    GetFrameSettings().showEditFrame = showed;
    // The next test's frame is its own selection's.
    for (GeomObjectBase* object : std::vector<GeomObjectBase*>(database->GetObjects().begin(), database->GetObjects().end()))
        database->RemoveObject(object);
}

// Finishing a dragged-out construction line makes the line and makes it the active one, unless the drag
// ended on its start.
TEST_F(PointPickerViewportTest, FinishingAConstructionLineMakesItUnlessItEndsOnItsStart)
{
    for (const bool moved : {false, true})
    {
        PointPicker::SetActiveConstructionLineId(QUuid());
        picker->creatingConstructionLine = true;
        picker->constructionLineStart = {0, 0, 0};
        picker->pt = moved ? BasePoint3D<double>{1, 1, 0} : BasePoint3D<double>{0, 0, 0};
        picker->FinishPick();
        EXPECT_FALSE(picker->creatingConstructionLine);
        EXPECT_EQ(picker->GetEventState(), WaitableEvent_None) << "the pick itself goes on";
        ConstructionLine* line = PointPicker::GetActiveConstructionLine();
        ASSERT_EQ(line != nullptr, moved);
        if (line)
        {
            EXPECT_EQ(line->GetLine().end, (BasePoint3D<double>{1, 1, 0}));
            GetGeometryDatabase()->RemoveObject(line);
        }
    }
}
