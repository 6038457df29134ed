#include "SelectionFixture.h"

#include "database/ClickSelection.h"
#include "database/DragObjects.h"
#include "database/SelectionScreenTests.h"
#include "objects/CurveSegment.h"

namespace
{
// Counts the drags handed to the drag factory.
class DragCounter
{
public:
    DragCounter() : m_Saved(GetDragServices())
    {
        s_Drags = 0;
        // The factory gives the dragged objects their hit testing back when it ends.
        GetDragServices().runDragFactory = [](const DragRequest& request)
        {
            ++s_Drags;
            for (GeomObjectBase* object : request.objects)
                object->SetHitTest(true);
            return true;
        };
        GetDragServices().pointOnConstructionPlane = [](int, int, BasePoint3D<double>& point)
        {
            point = {0, 0, 0};
            return true;
        };
    }
    ~DragCounter() { GetDragServices() = m_Saved; }
    static inline int s_Drags = 0;

private:
    DragServices m_Saved;
};

class ClickSelectionTest : public SelectionTest
{
protected:
    SelectionItem Track(QPoint pixel)
    {
        SelectionItem item;
        TrackActiveObject(&viewport, pixel.x(), pixel.y(), item, false, nullptr, nullptr, SelectionTransition_All);
        return item;
    }
    bool Click(QPoint pixel, bool touch = false)
    {
        return SelectionLButtonDown(&viewport, pixel.x(), pixel.y(), true, true, touch);
    }
};
} // namespace

TEST_F(ClickSelectionTest, PointObjectsWinOverCurves)
{
    AddLine({-5, 0, 0}, {5, 0, 0});
    PointObject* point = Add(CreatePointObject({0.4, 0, 0}));
    const SelectionItem item = Track(viewport.Pixel({0, 0, 0}));
    EXPECT_EQ(item.object.Get(), point);
    EXPECT_EQ(item.distance, 64);
    EXPECT_TRUE(point->HasFlag(ObjectFlags::SelectionTransition));
}

TEST_F(ClickSelectionTest, CloseRangeAndSecondPass)
{
    Curve* nearer = AddLine({-5, 0.2, 0}, {5, 0.2, 0}); // 4 px above the probe
    Curve* wanted = AddLine({-5, -0.25, 0}, {5, -0.25, 0}); // 5 px below
    nearer->SetSelected(true);
    const QPoint probe = viewport.Pixel({0, 0, 0});
    EXPECT_EQ(Track(probe).object.Get(), wanted) << "the close pass reaches past a selected curve";
    m_Database->RemoveObject(wanted);
    m_Database->RemoveObject(nearer);
    Curve* lone = AddLine({-5, -0.5, 0}, {5, -0.5, 0}); // 10 px below
    lone->SetSelected(true);
    EXPECT_EQ(Track(probe).object.Get(), lone) << "the second pass takes it, selected or not";
    EXPECT_TRUE(Track(viewport.Pixel({0, 5, 0})).IsEmpty());
}

TEST_F(ClickSelectionTest, CurvesBehindSurfacesAreOccluded)
{
    FlatFaceMeshes meshes;
    AddBox(0, 0, 10);
    Curve* below = AddLine({-5, 5, -1}, {15, 5, -1});
    Curve* above = AddLine({-5, 6, 11}, {15, 6, 11});
    std::vector<HitTestObjectEntry> entries;
    const QPoint probe = viewport.Pixel({5, 5.5, 0});
    ASSERT_TRUE(viewport.FindHitTestObjects(probe.x(), probe.y(), 12, entries));
    int found = 0;
    for (const HitTestObjectEntry& entry : entries)
        if (const CurveSegment* segment = CastToCurveSegment(entry.object))
        {
            EXPECT_EQ(entry.occluded, segment->GetParentCurve() == below);
            ++found;
        }
    EXPECT_EQ(found, 2);
    EXPECT_EQ(entries.front().object->GetType(), GeomObject_Face) << "the face under the pixel comes first";
    EXPECT_EQ(Track(probe).object.Get(), above);
}

TEST_F(ClickSelectionTest, FirstClickSelectsTheSolidSecondTheFace)
{
    FlatFaceMeshes meshes;
    BRep* box = AddBox(0, 0, 10);
    const QPoint inside = viewport.Pixel({5, 5, 0});
    EXPECT_TRUE(Click(inside));
    EXPECT_TRUE(box->IsSelected());
    EXPECT_FALSE(box->HasSubObjectSelection());
    EXPECT_TRUE(IsSelectionUndoAvailable());

    EXPECT_TRUE(Click(inside));
    EXPECT_FALSE(box->IsSelected());
    EXPECT_TRUE(box->HasFaceSelection());

    box->ClearSubObjectSelection();
    box->SetSelected(true);
    ctrl = true;
    EXPECT_TRUE(Click(inside));
    EXPECT_FALSE(box->IsSelected()) << "Ctrl-click deselects the solid";
    EXPECT_FALSE(box->HasSubObjectSelection());
}

TEST_F(ClickSelectionTest, EmptySpaceClearsOnlyWhatPassesTheFilter)
{
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    PointObject* point = Add(CreatePointObject({3, 3, 0}));
    curve->SetSelected(true);
    point->SetSelected(true);
    GetSelectionFilters().types = {TypeFilter_Curves};
    EXPECT_TRUE(Click({700, 50}));
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_TRUE(point->IsSelected());
}

TEST_F(ClickSelectionTest, OnlyWithShiftKeyReplacesTheSelection)
{
    GetSelectionSettings().multipleSelectMode = MultipleSelectMode_OnlyWithShiftKey;
    Curve* first = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* second = AddLine({0, 5, 0}, {1, 5, 0});
    first->SetSelected(true);
    Click(viewport.Pixel({0.5, 5, 0}));
    EXPECT_TRUE(second->IsSelected());
    EXPECT_FALSE(first->IsSelected());
    shift = true;
    Click(viewport.Pixel({0.5, 0, 0}));
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(second->IsSelected());
}

TEST_F(ClickSelectionTest, DragThresholds)
{
    DragCounter drags;
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    curve->SetSelected(true);
    const QPoint press = viewport.Pixel({0.5, 0, 0});
    viewport.moveTo = std::make_unique<QPoint>(press + QPoint(14, 0));
    Click(press);
    EXPECT_EQ(viewport.lastThreshold, 15u);
    EXPECT_EQ(DragCounter::s_Drags, 0);
    EXPECT_FALSE(curve->IsSelected()) << "14 pixels is a click";

    curve->SetSelected(true);
    *viewport.moveTo = press + QPoint(16, 0);
    Click(press);
    EXPECT_EQ(DragCounter::s_Drags, 1) << "16 pixels drags";
    EXPECT_TRUE(curve->IsSelected());

    Click(press, true);
    EXPECT_EQ(viewport.lastThreshold, 30u) << "touch doubles the threshold";

    ASSERT_FALSE(curve->IsSelected()) << "the touch tap toggled it on release";
    curve->SetSelected(true);
    GetSelectionSettings().disableObjectDrag = true;
    Click(press);
    EXPECT_EQ(DragCounter::s_Drags, 1);
    EXPECT_FALSE(curve->IsSelected()) << "without dragging a press toggles at once";
}

TEST_F(ClickSelectionTest, ShiftCtrlForcesAWindow)
{
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    shift = ctrl = true;
    const QPoint press = viewport.Pixel({0.5, 0, 0});
    viewport.waitResult = DragOrUp_Dragged;
    viewport.rectEnd = press + QPoint(100, 100);
    Click(press);
    EXPECT_EQ(viewport.rectDrags, 1);
    EXPECT_FALSE(curve->IsSelected());
}

TEST_F(ClickSelectionTest, EditPointsArePickedInScreenSpace)
{
    auto* points = Add(new EditPointObject({{0, 0, 0}, {0.2, 0, 0}}));
    points->SetShowPoints(true);
    AddLine({-5, 0, 0}, {5, 0, 0});
    const QPoint press = viewport.Pixel({0.2, 0, 0}) + QPoint(0, 3);
    const SelectionItem item = Track(press);
    ASSERT_TRUE(item.isEditPoint);
    EXPECT_EQ(item.editPointIndex, 1u);
    EXPECT_EQ(item.distance, 9);

    EXPECT_TRUE(Click(press));
    EXPECT_EQ(viewport.lastThreshold, 7u);
    EXPECT_TRUE(points->GetEditPoints()[1].flags & EditPoint::Selected);
    EXPECT_FALSE(points->GetEditPoints()[0].flags & EditPoint::Selected);

    points->SetHitTest(false);
    EXPECT_FALSE(Track(press).isEditPoint);
}

TEST_F(ClickSelectionTest, HighlightFollowsTheModeAndTheCursor)
{
    FlatFaceMeshes meshes;
    BRep* box = AddBox(0, 0, 10);
    Curve* curve = AddLine({-5, -5, 0}, {-1, -5, 0});
    const QPoint onBox = viewport.Pixel({5, 5, 0}), onCurve = viewport.Pixel({-3, -5, 0});

    EXPECT_TRUE(SelectionMouseMove(&viewport, onBox.x(), onBox.y(), false, true, false));
    EXPECT_TRUE(box->HasFlag(ObjectFlags::SelectionTransition));
    EXPECT_FALSE(SelectionMouseMove(&viewport, onBox.x(), onBox.y(), false, true, false)) << "nothing changed";
    EXPECT_TRUE(SelectionMouseMove(&viewport, onCurve.x(), onCurve.y(), false, true, false));
    EXPECT_FALSE(box->HasFlag(ObjectFlags::SelectionTransition));
    EXPECT_TRUE(curve->HasFlag(ObjectFlags::SelectionTransition));

    // A face of a selected B-rep carries the highlight together with its B-rep.
    box->SetSelected(true);
    SelectionItem item;
    TrackActiveObject(&viewport, onBox.x(), onBox.y(), item, false, nullptr, nullptr, SelectionTransition_All);
    ASSERT_EQ(item.object->GetType(), GeomObject_Face);
    EXPECT_TRUE(item.object->HasFlag(ObjectFlags::SelectionTransition));
    EXPECT_TRUE(box->HasFlag(ObjectFlags::SelectionTransition));

    TrackActiveObject(&viewport, onBox.x(), onBox.y(), item, false, nullptr, nullptr,
                      SelectionTransition_CurvesOnly);
    EXPECT_FALSE(item.object->HasFlag(ObjectFlags::SelectionTransition)) << "curves only";
    EXPECT_FALSE(curve->HasFlag(ObjectFlags::SelectionTransition));

    shift = ctrl = true;
    curve->SetFlagBits(ObjectFlags::SelectionTransition, true);
    EXPECT_TRUE(SelectionMouseMove(&viewport, onCurve.x(), onCurve.y(), false, true, false));
    EXPECT_FALSE(curve->HasFlag(ObjectFlags::SelectionTransition)) << "a forced window highlights nothing";
}

TEST_F(ClickSelectionTest, PointsBehindThePerspectiveEyeAreNeverInside)
{
    View view;
    view.SetToDefaultView(BaseParamPlane<double>(), View_3D, true, true);
    view.SetScreenSize(800, 600);
    viewport.SetView(view);
    const BasePoint3D<double> front = view.Camera + view.Direction * 10.0;
    const BasePoint3D<double> behind = view.Camera - view.Direction * 10.0;
    unsigned d = 0;
    EXPECT_TRUE(IsPointInsideWindow(front, viewport, {0, 0}, {800, 600}));
    EXPECT_FALSE(IsPointInsideWindow(behind, viewport, {0, 0}, {800, 600}));
    EXPECT_TRUE(IsPointWithinRadius(viewport, 400, 300, 144, front, d));
    EXPECT_EQ(d, 0u);
    EXPECT_FALSE(IsPointWithinRadius(viewport, 400, 300, 144, behind, d));
}
