#include "SelectionFixture.h"

#include "database/SelectionCommands.h"

TEST_F(SelectionTest, SelectAllExtendsPartsOrSelectsUnblockedObjects)
{
    BRep* box = AddBox(0, 0, 1);
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* locked = AddLine({0, 1, 0}, {1, 1, 0});
    Curve* pinned = AddLine({0, 2, 0}, {1, 2, 0});
    locked->SetLocked(true);
    pinned->SetSelectionLock(true);
    box->GetFaces()[0]->SetSelected(true);
    EXPECT_TRUE(SelectAll());
    for (const CRefPtr<Face>& face : box->GetFaces())
        EXPECT_TRUE(face->IsSelected());
    EXPECT_FALSE(box->IsSelected());
    EXPECT_FALSE(curve->IsSelected()) << "a face selection extends within its B-rep only";

    box->ClearSubObjectSelection();
    EXPECT_TRUE(SelectAll());
    EXPECT_TRUE(box->IsSelected());
    EXPECT_TRUE(curve->IsSelected());
    EXPECT_FALSE(locked->IsSelected());
    EXPECT_FALSE(pinned->IsSelected());
    EXPECT_TRUE(IsSelectionUndoAvailable());
    EXPECT_FALSE(SelectAll()) << "nothing left to select";
    EXPECT_FALSE(IsSelectionUndoAvailable()) << "a command that changes nothing offers no undo";
}

TEST_F(SelectionTest, InvertFlipsEditPointsOrObjects)
{
    auto* points = Add(new EditPointObject({{0, 0, 0}, {1, 0, 0}}));
    points->SetShowPoints(true);
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    std::vector<EditPoint>& editPoints = *points->GetEditPointsForSelection();
    editPoints[0].flags = EditPoint::Selected;
    EXPECT_TRUE(InvertSelection());
    EXPECT_FALSE(editPoints[0].flags & EditPoint::Selected);
    EXPECT_TRUE(editPoints[1].flags & EditPoint::Selected);
    EXPECT_FALSE(curve->IsSelected()) << "partly selected points keep the inversion on points";

    editPoints[0].flags = EditPoint::Selected;
    EXPECT_TRUE(InvertSelection());
    EXPECT_FALSE(editPoints[0].flags & EditPoint::Selected);
    EXPECT_FALSE(editPoints[1].flags & EditPoint::Selected);
    EXPECT_TRUE(curve->IsSelected());
    EXPECT_FALSE(points->IsSelected());

    EXPECT_TRUE(DeselectAll());
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_TRUE(DoSelectionUndo());
    EXPECT_TRUE(curve->IsSelected());
}

TEST_F(SelectionTest, SelectNamedMatchesIgnoringCaseAndWildcards)
{
    EXPECT_TRUE(MatchesNamePattern(L"Box1", L"bo?1"));
    EXPECT_TRUE(MatchesNamePattern(L"BOX1", L"bo?1"));
    EXPECT_FALSE(MatchesNamePattern(L"Box12", L"bo?1"));
    EXPECT_TRUE(MatchesNamePattern(L"anything", L"*"));
    EXPECT_TRUE(MatchesNamePattern(L"rail left", L"r*l*t"));
    EXPECT_FALSE(MatchesNamePattern(L"rail", L"r*x"));

    Curve* named = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* hidden = AddLine({0, 1, 0}, {1, 1, 0});
    BRep* lockedBox = AddBox(0, 0, 1);
    named->SetName(L"Rail");
    hidden->SetName(L"RAIL");
    hidden->SetHidden(true);
    lockedBox->GetFaces()[3]->SetName(L"rail");
    lockedBox->SetLocked(true);
    EXPECT_FALSE(SelectNamed(L""));
    EXPECT_TRUE(SelectNamed(L"rail"));
    EXPECT_TRUE(named->IsSelected());
    EXPECT_FALSE(hidden->IsHidden()) << "a hidden match is shown";
    EXPECT_TRUE(hidden->IsSelected());
    EXPECT_FALSE(lockedBox->GetFaces()[3]->IsSelected()) << "inside a locked B-rep";
}

TEST_F(SelectionTest, LastCreatedAreTheLastCommandsAdditions)
{
    static uint64_t begin = 0, end = 0;
    AddLine({0, 0, 0}, {1, 0, 0});
    begin = m_Database->GetRevision();
    Curve* made = AddLine({0, 1, 0}, {1, 1, 0});
    end = m_Database->GetRevision();
    AddLine({0, 2, 0}, {1, 2, 0});
    EXPECT_TRUE(GetLastCreated().empty()) << "no command ran";
    GetSelectionServices().lastCommandRevisions = [](uint64_t& b, uint64_t& e)
    {
        b = begin;
        e = end;
        return true;
    };
    ASSERT_EQ(GetLastCreated(), std::vector<GeomObjectBase*>{made});
    EXPECT_TRUE(SelectLastCreated());
    EXPECT_TRUE(made->IsSelected());
    EXPECT_FALSE(SelectLastCreated());
}
