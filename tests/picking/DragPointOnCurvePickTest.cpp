// Dragging a point of a curve: the press grabs the point, the picker follows the mouse on the plane through
// it, and the release commits the deformed curve.

#include "PointPickerFixture.h"

#include "database/DragPointOnCurve.h"
#include "database/GeometryDatabase.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "views/ActiveViewport.h"

TEST_F(PointPickerViewportTest, DraggedCurvePointFollowsTheMouseAndTheReleaseCommits)
{
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_NE(database, nullptr);
    const BasePoint3D<double> corners[] = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    CRefPtr<Curve> curve(CreatePolylineCurve(corners, 3));
    database->AddObject(curve);
    SetLastClickedViewport(viewport);

    const QPoint grab = Pixel({0.5, 0, 0}), to = Pixel({0.5, 0.5, 0});
    bool committed = false;
    UserInput user;
    user.Step([&] { committed = DragPointOnCurve(grab.x(), grab.y(), curve); });
    user.Move(viewport, grab + QPoint(0, -20)).Move(viewport, to).Release(viewport, Qt::LeftButton, to);
    ASSERT_TRUE(user.Run());
    EXPECT_TRUE(committed);
    bool moved = false;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        if (const auto* shown = dynamic_cast<const Curve*>(object.Get()); shown && !shown->IsHidden())
            moved |= shown->IsPointOnCurve({0.5, 0.5, 0});
    EXPECT_TRUE(moved);
    database->RemoveObject(curve);
}
