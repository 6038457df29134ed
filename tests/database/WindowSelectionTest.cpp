#include "SelectionFixture.h"

#include "database/WindowSelection.h"
#include "objects/ObjectOwners.h"

namespace
{
std::list<SelectionItem> Collect(TestViewport& viewport, QPoint a, QPoint b, bool crossing,
                                 WindowHitTestTarget_Type target = WindowHitTestTarget_Select)
{
    WindowHitTestCache cache;
    std::list<SelectionItem> items;
    WindowHitTest(&viewport, {double(a.x()), double(a.y())}, {double(b.x()), double(b.y())}, crossing, target,
                  cache, items);
    return items;
}

bool Holds(const std::list<SelectionItem>& items, const GeomObjectBase* object)
{
    for (const SelectionItem& item : items)
        if (item.object.Get() == object && !item.isEditPoint)
            return true;
    return false;
}
} // namespace

TEST_F(SelectionTest, WindowNeedsTheWholeSolidCrossingATouch)
{
    // Screen square 400..440 x 260..300, meshed and unmeshed.
    for (bool meshed : {false, true})
    {
        std::unique_ptr<FlatFaceMeshes> meshes(meshed ? new FlatFaceMeshes : nullptr);
        BRep* box = AddBox(0, 0, 2);
        EXPECT_TRUE(Holds(Collect(viewport, {390, 250}, {450, 310}, false), box)) << meshed;
        EXPECT_FALSE(Holds(Collect(viewport, {390, 250}, {430, 310}, false), box)) << meshed;
        EXPECT_TRUE(Holds(Collect(viewport, {390, 250}, {430, 310}, true), box)) << meshed;
        m_Database->RemoveObject(box);
    }
}

TEST_F(SelectionTest, CrossingInsideAFaceSelectsThroughItsMesh)
{
    BRep* wire = AddBox(0, 0, 10); // screen 400..600 x 100..300
    wire->ClearMeshes();
    EXPECT_FALSE(Holds(Collect(viewport, {450, 150}, {460, 160}, true), wire)) << "without meshes only edges show";
    m_Database->RemoveObject(wire);
    FlatFaceMeshes meshes;
    BRep* box = AddBox(0, 0, 10);
    EXPECT_TRUE(Holds(Collect(viewport, {450, 150}, {460, 160}, true), box));
    EXPECT_FALSE(Holds(Collect(viewport, {450, 150}, {460, 160}, false), box));
}

TEST_F(SelectionTest, PartSelectionKeepsTheWindowOnParts)
{
    FlatFaceMeshes meshes;
    BRep* box = AddBox(0, 0, 2);
    Face* selectedFace = box->GetFaces()[0].Get();
    selectedFace->SetSelected(true);
    std::list<SelectionItem> items = Collect(viewport, {390, 250}, {450, 310}, false);
    EXPECT_FALSE(Holds(items, box));
    EXPECT_FALSE(Holds(items, selectedFace));
    ASSERT_FALSE(items.empty());
    for (const SelectionItem& item : items)
        EXPECT_EQ(item.object->GetType(), GeomObject_Face);

    selectedFace->SetSelected(false);
    box->GetEdgeCurves()[0]->SetSelected(true);
    items = Collect(viewport, {390, 250}, {450, 310}, false);
    ASSERT_FALSE(items.empty());
    for (const SelectionItem& item : items)
        EXPECT_TRUE(IsEdgeCurve(item.object.Get())) << "edge selection keeps the window on edges";
}

TEST_F(SelectionTest, CurveLeavingTheViewportIsNeverContained)
{
    Curve* curve = AddLine({-25, 0, 0}, {5, 0, 0}); // starts at pixel x = -100
    EXPECT_FALSE(Holds(Collect(viewport, {0, 290}, {799, 310}, false), curve));
    EXPECT_TRUE(Holds(Collect(viewport, {0, 290}, {799, 310}, true), curve));
    Curve* inside = AddLine({0, 0, 0}, {5, 0, 0});
    EXPECT_TRUE(Holds(Collect(viewport, {390, 290}, {510, 310}, false), inside));
}

TEST_F(SelectionTest, TargetDecidesWhatIsCollected)
{
    Curve* selected = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* unselected = AddLine({0, 1, 0}, {1, 1, 0});
    selected->SetSelected(true);
    std::list<SelectionItem> items = Collect(viewport, {390, 270}, {430, 310}, false);
    EXPECT_FALSE(Holds(items, selected));
    EXPECT_TRUE(Holds(items, unselected));
    items = Collect(viewport, {390, 270}, {430, 310}, false, WindowHitTestTarget_Deselect);
    EXPECT_TRUE(Holds(items, selected));
    EXPECT_FALSE(Holds(items, unselected));
}

TEST_F(SelectionTest, WindowOrCrossingFromTheSetting)
{
    const QPoint start(100, 100), right(200, 150), left(50, 150);
    struct Case
    {
        const wchar_t* mode;
        bool rightwards, leftwards;
    };
    for (const Case& c : {Case{L"Combo", false, true}, Case{L"CONTAINED", false, false}, Case{L"intersect", true, true}})
    {
        GetSelectionSettings().windowSelectMode = c.mode;
        EXPECT_EQ(IsCrossingWindow(start, right), c.rightwards);
        EXPECT_EQ(IsCrossingWindow(start, left), c.leftwards);
    }
}

TEST_F(SelectionTest, CompletedWindowSelectsObjectsThenEditPointOwners)
{
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    auto* points = Add(new EditPointObject({{0, -1, 0}, {8, 8, 0}}));
    points->SetShowPoints(true);
    viewport.rectMoves = {QPoint(450, 330)};
    viewport.rectEnd = QPoint(450, 330);

    EXPECT_TRUE(DoWindowSelection(&viewport, QPoint(390, 250)));
    EXPECT_TRUE(curve->IsSelected());
    EXPECT_EQ(curve->GetPickKind(), 2);
    EXPECT_TRUE(points->GetEditPoints()[0].flags & EditPoint::Selected);
    EXPECT_FALSE(points->GetEditPoints()[1].flags & EditPoint::Selected);
    EXPECT_GT(points->GetSelectionOrder(), curve->GetSelectionOrder());
    EXPECT_FALSE(curve->HasFlag(ObjectFlags::SelectionTransition)) << "the live highlight is cleared";
    EXPECT_EQ(viewport.rubberBand, RubberBand_Solid);

    // Ctrl deselects; a leftward drag is a crossing window drawn dashed.
    ctrl = true;
    viewport.rectMoves = {QPoint(390, 290)};
    viewport.rectEnd = QPoint(390, 290);
    EXPECT_TRUE(DoWindowSelection(&viewport, QPoint(410, 310)));
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_EQ(viewport.rubberBand, RubberBand_Dashed);
}

TEST_F(SelectionTest, LiveUpdateHighlightsWhatTheWindowWouldSelect)
{
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* outside = AddLine({10, 10, 0}, {11, 10, 0});
    WindowHitTestCache cache;
    OnWindowSelectMouseMove(&viewport, QPoint(390, 290), QPoint(430, 310), &cache);
    EXPECT_TRUE(curve->HasFlag(ObjectFlags::SelectionTransition));
    EXPECT_FALSE(outside->HasFlag(ObjectFlags::SelectionTransition));
    EXPECT_EQ(cache.count(curve), 1u) << "the curve's extent is kept for the drag";

    viewport.rectCompleted = false;
    EXPECT_FALSE(DoWindowSelection(&viewport, QPoint(390, 290)));
    EXPECT_FALSE(curve->HasFlag(ObjectFlags::SelectionTransition));
    EXPECT_FALSE(curve->IsSelected());
}
