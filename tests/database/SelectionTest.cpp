#include "SelectionFixture.h"

#include "database/UpdateThrottler.h"
#include "runtime/SystemServices.h"

#include <QCoreApplication>

namespace
{
void ProcessEventsFor(uint32_t milliseconds)
{
    const uint64_t end = QorGetTickCount() + milliseconds;
    while (QorGetTickCount() < end)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        SleepMilliseconds(5);
    }
}

Face* FaceOf(BRep* brep, size_t index)
{
    return brep->GetFaces().at(index).Get();
}
} // namespace

TEST_F(SelectionTest, BurstOfChangesRefreshesThePanelsOnce)
{
    ProcessEventsFor(150);
    panelRefreshes = 0;
    const uint64_t before = GetSelectionRevision();
    for (int i = 0; i < 10; ++i)
        SelectionChange();
    EXPECT_EQ(GetSelectionRevision(), before + 10);
    EXPECT_EQ(panelRefreshes, 0);
    ProcessEventsFor(300);
    EXPECT_EQ(panelRefreshes, 1);
}

TEST_F(SelectionTest, SelectionUndoRestoresUntilTheGeometryChanges)
{
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    SaveSelectionUndo();
    curve->SetSelected(true);
    SetSelectionUndoRevision();
    ASSERT_TRUE(IsSelectionUndoAvailable());
    EXPECT_TRUE(DoSelectionUndo());
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_FALSE(DoSelectionUndo()) << "one step only";

    SaveSelectionUndo();
    curve->SetSelected(true);
    SetSelectionUndoRevision();
    AddLine({0, 1, 0}, {1, 1, 0});
    EXPECT_FALSE(IsSelectionUndoAvailable());
    EXPECT_FALSE(DoSelectionUndo());
    EXPECT_TRUE(curve->IsSelected());
}

TEST_F(SelectionTest, SelectionUndoBringsBackHiddenObjects)
{
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    SaveSelectionUndo();
    curve->SetHidden(true);
    SetSelectionUndoRevision();
    const uint64_t revision = m_Database->GetRevision();
    ASSERT_TRUE(DoSelectionUndo());
    EXPECT_FALSE(curve->IsHidden());
    EXPECT_GT(m_Database->GetRevision(), revision);
}

TEST_F(SelectionTest, FilteredClearDeselectsOnlyFacesButClearsEveryHighlight)
{
    BRep* box = AddBox(0, 0, 1);
    Curve* curve = AddLine({5, 0, 0}, {6, 0, 0});
    Face* face = FaceOf(box, 0);
    face->SetSelected(true);
    curve->SetSelected(true);
    curve->SetFlagBits(ObjectFlags::SelectionTransition, true);
    box->GetEdgeCurves()[0]->SetFlagBits(ObjectFlags::EdgeHighlight, true);
    GetSelectionFilters().types = {TypeFilter_Faces};

    EXPECT_TRUE(ClearSelection(true, false));
    EXPECT_FALSE(face->IsSelected());
    EXPECT_TRUE(curve->IsSelected());
    EXPECT_FALSE(curve->HasFlag(ObjectFlags::SelectionTransition));
    EXPECT_FALSE(box->GetEdgeCurves()[0]->HasFlag(ObjectFlags::EdgeHighlight));
}

TEST_F(SelectionTest, SelectionLockedObjectsKeepTheirSelectionAndPoints)
{
    auto* points = Add(new EditPointObject({{0, 0, 0}, {1, 0, 0}}));
    points->SetShowPoints(true);
    points->SetSelected(true);
    points->GetEditPointsForSelection()->at(1).flags = EditPoint::Selected;
    points->SetSelectionLock(true);
    Curve* curve = AddLine({5, 0, 0}, {6, 0, 0});
    curve->SetSelected(true);

    EXPECT_TRUE(ClearSelection(false, false));
    EXPECT_TRUE(points->IsSelected());
    EXPECT_TRUE(points->GetEditPoints()[1].flags & EditPoint::Selected);
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_TRUE(ClearSelectionLock());
    EXPECT_FALSE(points->HasFlag(ObjectFlags::SelectionLock));
}

TEST_F(SelectionTest, TypeStyleAndNameFilters)
{
    BRep* box = AddBox(0, 0, 1);
    BaseParamPlane<double> frame;
    BRep* plane = Add(CreatePlane(frame, 2, 2));
    Curve* curve = AddLine({5, 0, 0}, {6, 0, 0});
    Curve* edge = box->GetEdgeCurves()[0].Get();
    Face* face = FaceOf(box, 0);
    auto* point = Add(CreatePointObject({0, 0, 0}));
    SelectionFilters& filters = GetSelectionFilters();

    struct Case
    {
        std::set<int32_t> types;
        GeomObjectBase* object;
        bool passes;
    };
    const Case cases[] = {
        {{TypeFilter_Edges}, edge, true},     {{TypeFilter_Curves}, edge, false},
        {{TypeFilter_Curves}, curve, true},   {{TypeFilter_Solids}, box, true},
        {{TypeFilter_Surfaces}, box, false},  {{TypeFilter_Surfaces}, plane, true},
        {{TypeFilter_Faces}, face, true},     {{TypeFilter_Points}, point, true},
        {{TypeFilter_Faces}, point, false},   {{}, curve, true},
    };
    for (const Case& c : cases)
    {
        filters.types = c.types;
        EXPECT_EQ(PassesSelectionFilter(c.object), c.passes) << c.object->GetType();
    }

    filters.Clear();
    box->SetName(L"Body");
    filters.names = {L"Body"};
    EXPECT_TRUE(PassesSelectionFilter(box));
    EXPECT_FALSE(PassesSelectionFilter(face)) << "an unnamed face needs a type filter as well";
    filters.types = {TypeFilter_Faces};
    EXPECT_TRUE(PassesSelectionFilter(face));

    filters.Clear();
    filters.styles = {curve->GetRawStyleIndex() + 1};
    EXPECT_FALSE(PassesSelectionFilter(curve));
    filters.styles = {curve->GetRawStyleIndex()};
    EXPECT_TRUE(PassesSelectionFilter(curve));
}

TEST_F(SelectionTest, ToggledFaceReplacesTheSelectedBRep)
{
    BRep* box = AddBox(0, 0, 1);
    box->SetSelected(true);
    Face* face = FaceOf(box, 2);
    const uint32_t order = GetSelectionCounter();
    ToggleSelectionClick(SelectionItem(face, 0.0), {0, 0, 10}, {0, 0, -1});
    EXPECT_TRUE(face->IsSelected());
    EXPECT_FALSE(box->IsSelected());
    EXPECT_EQ(face->GetPickKind(), 1);
    EXPECT_EQ(face->GetSelectionOrder(), order);
    EXPECT_EQ(GetSelectionCounter(), order + 1);
}
