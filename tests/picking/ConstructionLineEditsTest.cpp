// In a shown viewport: the edits of the active construction line that the drawing aids offer.

#include "PointPickerFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/ConstructionLine.h"
#include "objects/ObjectTypes.h"

TEST_F(PointPickerViewportTest, TheActiveConstructionLineIsRotatedDividedProjectedAndHandedToTheMouse)
{
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_NE(database, nullptr);
    CRefPtr<ConstructionLine> line(CreateConstructionLine({{1, 1, 0}, {3, 1, 0}}, true));
    database->AddObject(line);
    PointPicker::SetActiveConstructionLineId(line->GetId());
    picker->viewport = viewport;

    // A quarter turn in the Top view's construction plane, about the start.
    picker->RotateConstructionLine(90);
    EXPECT_NEAR((line->GetLine().end - BasePoint3D<double>{1, 3, 0}).Length(), 0, 1e-12);
    picker->SetDivisionSnap(4);
    EXPECT_TRUE(line->HasDivisionSnap());
    EXPECT_EQ(line->GetDivisionSnap(), 4);
    picker->DoConstructionLineProject();
    EXPECT_TRUE(picker->projectToActiveConstructionLine);
    EXPECT_EQ(picker->activeConstructionLineCopy.end, line->GetLine().end);

    // Reorienting takes the line off the hit test and ends the projection; a second edit waits for it.
    picker->DoConstructionLineReorient();
    EXPECT_TRUE(picker->editingConstructionLine);
    EXPECT_TRUE(picker->reorientingConstructionLine);
    EXPECT_FALSE(picker->projectToActiveConstructionLine);
    EXPECT_TRUE(line->GetFlags() & ObjectFlags::NotHitTestable);
    picker->DoConstructionLineReposition();
    EXPECT_TRUE(picker->reorientingConstructionLine);
    const BaseLine3D<double> before = line->GetLine();
    picker->RotateConstructionLine(90);
    EXPECT_EQ(line->GetLine().end, before.end);

    picker->editingConstructionLine = false;
    PointPicker::SetActiveConstructionLineId(QUuid());
    database->RemoveObject(line);
}
