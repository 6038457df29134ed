// The picker's viewport input on a shown Top viewport: the press gesture (a click finishes, a drag draws a
// construction line until the release, a cancel does nothing), Shift recalculating at rest, the edits of
// the active construction line, and the texts drawn beside the cursor.

#include "PointPickerFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/ConstructionLine.h"
#include "views/ConstructionPlanes.h"

#include <QKeyEvent>

namespace
{
// The active construction line, made for the test and removed after it.
class ActiveLine
{
public:
    // The picker is told the active line by its id, so the line goes into the document first and
    // the id is handed over after it. Making a second ActiveLine moves the active id to the newer
    // line.
    explicit ActiveLine(const BaseLine3D<double>& line) : m_Line(CreateConstructionLine(line, true))
    {
        GetGeometryDatabase()->AddObject(m_Line);
        PointPicker::SetActiveConstructionLineId(m_Line->GetId());
    }
    // Also runs when a failed ASSERT leaves the test early, so neither the line nor its id reaches
    // the next test.
    ~ActiveLine()
    {
        GetGeometryDatabase()->RemoveObject(m_Line);
        PointPicker::SetActiveConstructionLineId(QUuid());
    }
    ConstructionLine* operator->() const { return m_Line.Get(); }
    ConstructionLine* Get() const { return m_Line.Get(); }

private:
    // A reference of its own, which keeps operator-> and Get usable whatever the database does
    // with its entry.
    CRefPtr<ConstructionLine> m_Line;
};

// Counts over the whole document, which this fixture does not empty. Compare a count with an
// earlier one instead of expecting a fixed number.
int CountConstructionLines()
{
    int count = 0;
    for (const CRefPtr<GeomObjectBase>& object : GetGeometryDatabase()->GetObjects())
        count += CastToConstructionLine(object.Get()) != nullptr;
    return count;
}
} // namespace

TEST_F(PointPickerViewportTest, APressFinishesOnReleaseDrawsALineOnDragAndDoesNothingOnCancel)
{
    struct Case
    {
        DragOrUp_Type gesture;
        bool finished;
        bool drawing;
    };
    // The drag case has to stay last: the steps after the loop go on with the picker it leaves,
    // which is still drawing its line from (1, 1, 0).
    for (const Case& c : {Case{DragOrUp_Released, true, false}, Case{DragOrUp_Cancelled, false, false},
                          Case{DragOrUp_Dragged, false, true}})
    {
        // A finished picker cannot show whether the next press finishes it, and the point count
        // below must hold this press alone, so each case starts with a new picker and an empty
        // history.
        picker = CreatePointPicker();
        ClearPickedPoints();
        // The hook answers at once with the case's gesture, so the press handler runs to its end
        // without real mouse input.
        picker->waitForDragOrUp = [&](Viewport*, const QPoint&) { return c.gesture; };
        // Pixel rounds to whole pixels of 0.005 units, so the picked point can be off by 0.0025
        // along each axis, about 0.0035 diagonally. That is why the results are compared by
        // NearPoint, with its limit of 0.004.
        const QPoint press = Pixel({1, 1, 0});
        picker->OnViewportLButtonDown(viewport, press.x(), press.y(), false);
        EXPECT_EQ(picker->GetEventState() == WaitableEvent_Finished, c.finished) << c.gesture;
        EXPECT_EQ(picker->creatingConstructionLine, c.drawing) << c.gesture;
        EXPECT_EQ(GetPointPickerData().points.size(), c.finished ? 1u : 0u) << c.gesture;
        // The press state is over when the handler returns, whatever the gesture was.
        EXPECT_FALSE(picker->inMouseDown);
    }

    // The dragged line follows the mouse from the press point and is made at the release; the pick goes on.
    const int before = CountConstructionLines();
    const QPoint to = Pixel({3, 2, 0});
    picker->OnViewportMouseMove(viewport, to.x(), to.y(), false);
    EXPECT_THAT(picker->constructionLine.start, NearPoint(BasePoint3D<double>{1, 1, 0}));
    EXPECT_THAT(picker->constructionLine.end, NearPoint(BasePoint3D<double>{3, 2, 0}));
    picker->OnViewportLButtonUp(viewport, to.x(), to.y(), false);
    EXPECT_FALSE(picker->creatingConstructionLine);
    // The release ends only the drawing of the line. The picker still waits for its point, unlike
    // after a click.
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_None);
    ASSERT_EQ(CountConstructionLines(), before + 1);
    ConstructionLine* line = PointPicker::GetActiveConstructionLine();
    ASSERT_NE(line, nullptr);
    EXPECT_THAT(line->GetLine().end, NearPoint(BasePoint3D<double>{3, 2, 0}));
    // The picker made this line itself, so no ActiveLine removes it, and the test has to take out
    // both the line and the active id.
    GetGeometryDatabase()->RemoveObject(line);
    PointPicker::SetActiveConstructionLineId(QUuid());
}

TEST_F(PointPickerViewportTest, FinishOnMouseDownAndUpRecordTheKeysOfTheFinishingClick)
{
    // With this switch a release finishes the pick by itself. No press comes before it here.
    picker->finishOnMouseUp = true;
    const QPoint at = Pixel({1, 0, 0});
    picker->OnViewportLButtonUp(viewport, at.x(), at.y(), false);
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_Finished);

    // The first picker is already finished, so the press needs one whose event state is still
    // unset.
    picker = CreatePointPicker();
    picker->finishOnMouseDown = true;
    // Being called at all fails the test. The cancel it returns would also leave the pick
    // unfinished, as in the gesture test above.
    picker->waitForDragOrUp = [](Viewport*, const QPoint&) -> DragOrUp_Type
    {
        ADD_FAILURE() << "a press that finishes waits for nothing";
        return DragOrUp_Cancelled;
    };
    picker->OnViewportLButtonDown(viewport, at.x(), at.y(), false);
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_Finished);
    EXPECT_FALSE(picker->finishShiftDown);
}

// A relative point typed before any point exists shifts the click that follows, along the construction
// plane's axes when coordinates are shown in it, and no point after that one.
TEST_F(PointPickerViewportTest, AnOffsetTypedBeforeAnyPointShiftsTheNextClickAlongTheShownAxes)
{
    struct Case
    {
        const char* plane;
        BaseParamPlane<double> cplane;
        // What the typed offset (1, 2, 0) comes to in world coordinates on the case's plane.
        BasePoint3D<double> shift;
    };
    // The plane's x axis points along world Y and its y axis along world -X. The offset (1, 2, 0)
    // becomes 1 * (0, 1, 0) + 2 * (-1, 0, 0) = (-2, 1, 0).
    const BaseParamPlane<double> turned{{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (const Case& c : {Case{"world", {}, {1, 2, 0}}, Case{"turned a quarter", turned, {-2, 1, 0}}})
    {
        ASSERT_TRUE(SetCPlane(c.cplane, true, false)) << c.plane;
        picker = CreatePointPicker();
        ClearPickedPoints();
        picker->waitForDragOrUp = [](Viewport*, const QPoint&) { return DragOrUp_Released; };
        // The history is empty at this moment, so there is no point the offset could be added to
        // and it has to wait for the click.
        picker->SetPendingRelativeOffset({1, 2, 0});
        const BasePoint3D<double> clicked{3, 3, 0};
        const QPoint at = Pixel(clicked);
        picker->OnViewportLButtonDown(viewport, at.x(), at.y(), false);
        ASSERT_EQ(GetPointPickerData().points.size(), 1u) << c.plane;
        // The click at (3, 3, 0) is recorded as (4, 5, 0) on the world plane and as (1, 4, 0) on
        // the turned one.
        EXPECT_THAT(GetPointPickerData().points.back(), NearPoint(clicked + c.shift)) << c.plane;
        EXPECT_THAT(PickAt(clicked), NearPoint(clicked)) << c.plane << ": the offset went with the pick";
    }
    // The construction plane is set outside the picker and outlasts it, so it is put back for the
    // tests that follow.
    ResetCPlane();
}

TEST_F(PointPickerViewportTest, ShiftRecalculatesAtRestOnlyWhenItChangesTheStraightSnap)
{
    int updates = 0;
    picker->BindFunc([&](PointPicker*) { ++updates; });
    const QPoint at = Pixel({1, 1, 0});
    // The move gives the picker a mouse position and makes the first update. The key events below
    // come without any further move.
    picker->OnViewportMouseMove(viewport, at.x(), at.y(), false);
    ASSERT_EQ(updates, 1);
    // The user input's X headers define KeyPress and KeyRelease as macros: the toolkit's values by number.
    const auto keyPress = static_cast<QEvent::Type>(6), keyRelease = static_cast<QEvent::Type>(7);
    QKeyEvent press(keyPress, Qt::Key_Shift, Qt::ShiftModifier);
    // The last argument marks the event as an auto-repeat, the only thing that sets it apart from
    // the press above.
    QKeyEvent repeat(keyPress, Qt::Key_Shift, Qt::ShiftModifier, QString(), true);
    QKeyEvent release(keyRelease, Qt::Key_Shift, Qt::NoModifier);
    QKeyEvent other(keyPress, Qt::Key_A, Qt::NoModifier);
    picker->OnKeyboardMessage(&press);
    EXPECT_EQ(updates, 2) << "no straight snap shown: a press recalculates";
    picker->OnKeyboardMessage(&repeat);
    picker->OnKeyboardMessage(&other);
    picker->OnKeyboardMessage(&release);
    EXPECT_EQ(updates, 2) << "auto-repeat, other keys and a release without a straight snap do nothing";
}

TEST_F(PointPickerViewportTest, TheActiveConstructionLineIsRepositionedReorientedRotatedAndDivided)
{
    ActiveLine line({{0, 0, 0}, {2, 0, 0}});
    const QPoint to = Pixel({1, 1, 0});

    picker->DoConstructionLineReposition();
    ASSERT_TRUE(picker->editingConstructionLine);
    EXPECT_TRUE(line->HasFlag(ObjectFlags::NotHitTestable)) << "the moving line does not snap to itself";
    picker->OnViewportMouseMove(viewport, to.x(), to.y(), false);
    // The start goes to the mouse and the end moves along with it by the same (1, 1, 0), so
    // direction and length stay as they were.
    EXPECT_THAT(line->GetLine().start, NearPoint(BasePoint3D<double>{1, 1, 0}));
    EXPECT_THAT(line->GetLine().end, NearPoint(BasePoint3D<double>{3, 1, 0}));
    // The release ends the edit and must also lift the flag, or later picks could not snap to the
    // line.
    picker->OnViewportLButtonUp(viewport, to.x(), to.y(), false);
    EXPECT_FALSE(picker->editingConstructionLine);
    EXPECT_FALSE(line->HasFlag(ObjectFlags::NotHitTestable));

    // Reorient keeps the start and turns the end towards the mouse, at the line's length.
    picker->DoConstructionLineReorient();
    // The mouse is 4 units above the start but the line is 2 long, so the end stops at (1, 3, 0).
    const QPoint up = Pixel({1, 5, 0});
    picker->OnViewportMouseMove(viewport, up.x(), up.y(), false);
    picker->OnViewportLButtonUp(viewport, up.x(), up.y(), false);
    EXPECT_THAT(line->GetLine().start, NearPoint(BasePoint3D<double>{1, 1, 0}));
    EXPECT_THAT(line->GetLine().end, NearPoint(BasePoint3D<double>{1, 3, 0}));

    // Rotation about the start in the construction plane, counter-clockwise seen from above.
    picker->RotateConstructionLine(90);
    EXPECT_THAT(line->GetLine().end, NearPoint(BasePoint3D<double>{-1, 1, 0}));

    picker->SetDivisionSnap(4);
    EXPECT_TRUE(line->HasDivisionSnap());
    EXPECT_EQ(line->GetDivisionSnap(), 4);
    picker->DoConstructionLineProject();
    EXPECT_TRUE(picker->projectToActiveConstructionLine);

    // While a line is drawn the edits wait; without an active line they do nothing.
    picker->creatingConstructionLine = true;
    picker->RotateConstructionLine(90);
    EXPECT_THAT(line->GetLine().end, NearPoint(BasePoint3D<double>{-1, 1, 0}));
    // Cleared again so that the missing active line is the only thing that can stop the reposition
    // below.
    picker->creatingConstructionLine = false;
    PointPicker::SetActiveConstructionLineId(QUuid());
    picker->DoConstructionLineReposition();
    EXPECT_FALSE(picker->editingConstructionLine);
}

TEST_F(PointPickerViewportTest, TheLabelsNameTheSnapsTheirAxesAndTheDivisionIndex)
{
    const auto snap = [](ObjectSnap_Type kind, BasePoint3D<double> point, QorScriptable* object = nullptr,
                         double parameter = c_UnsetOsnapParameter)
    {
        OsnapPoint osnap;
        osnap.kind = kind;
        osnap.point = point;
        osnap.object = object;
        osnap.parameter = parameter;
        return osnap;
    };
    ActiveLine divided({{0, 0, 0}, {4, 0, 0}});
    divided->SetDivisionSnap(true, 4);
    // This line takes over the active id from the one above. The labels do not suffer from it,
    // because each snap carries the object it lies on.
    ActiveLine undivided({{0, 0, 0}, {4, 0, 0}});
    // Division snapping is on but without a count, so there is no index to show and the label is
    // the bare name.
    undivided->SetDivisionSnap(true, 0);
    struct Case
    {
        std::vector<OsnapPoint> snaps;
        const wchar_t* text;
    };
    // An On srf snap is dropped beside a more exact one, several names come in a fixed order and
    // not in that of the list, and kind 1 is marked as the construction plane's when its point is
    // not the world origin. The division index is the parameter times the count: 0.5 * 4 gives
    // 2/4.
    const Case cases[] = {
        {{snap(3, {1, 0, 0}), snap(14, {1, 0, 0})}, L"End"},
        {{snap(14, {1, 0, 0})}, L"On srf"},
        {{snap(1, {1, 0, 0})}, L"Origin (cplane)"},
        {{snap(1, {0, 0, 0})}, L"Origin"},
        {{snap(7, {0, 0, 0}), snap(3, {0, 0, 0}), snap(12, {0, 0, 0})}, L"End, Int, Pt"},
        {{snap(19, {2, 0, 0}, divided.Get(), 0.5)}, L"Div(2/4)"},
        {{snap(19, {2, 0, 0}, undivided.Get(), 0.5)}, L"Div"},
    };
    for (const Case& c : cases)
    {
        // The snaps are put straight into the picker, so the text depends on them alone and not on
        // a search in the viewport.
        picker->osnaps = c.snaps;
        EXPECT_EQ(picker->GetObjectSnapText(), c.text);
    }

    StraightSnapInfo x, tangent, angle, elevation;
    x.kind = 1;
    x.dir = {1, 0, 0};
    tangent.kind = 3;
    tangent.dir = {0.6, 0.8, 0};
    // The same kind as x, but with an angle set: the label is then the angle in degrees, pi / 4
    // giving 45, and not an axis name.
    angle.kind = 1;
    angle.angle = M_PI / 4;
    angle.dir = {M_SQRT1_2, M_SQRT1_2, 0};
    elevation.kind = 2;
    elevation.dir = {0, 0, 1};
    picker->straightSnaps = {x, tangent};
    EXPECT_EQ(picker->GetStraightSnapText(), L"StraightSnapX, StraightSnapTan");
    picker->straightSnaps = {angle};
    EXPECT_EQ(picker->GetStraightSnapText(), L"45");
    picker->straightSnaps = {elevation};
    EXPECT_EQ(picker->GetStraightSnapText(), L"StraightSnapZ");
    // Still a unit vector, but no longer vertical, so the label changes from the Z axis to a
    // general elevation.
    elevation.dir = {0, 0.6, 0.8};
    picker->straightSnaps = {elevation};
    EXPECT_EQ(picker->GetStraightSnapText(), L"StraightSnapElev");
    picker->straightSnaps.clear();
    EXPECT_EQ(picker->GetStraightSnapText(), L"");
}
