#include "SelectionFixture.h"

#include "database/SelectionCommands.h"

TEST_F(SelectionTest, SelectAllInvertAndDeselect)
{
    BRep* box = AddBox(0, 0, 1);
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* locked = AddLine({0, 1, 0}, {1, 1, 0});
    locked->SetLocked(true);
    box->GetFaces()[0]->SetSelected(true);
    SelectAll();
    EXPECT_TRUE(box->IsSelected());
    EXPECT_FALSE(box->HasSubObjectSelection());
    EXPECT_TRUE(curve->IsSelected());
    EXPECT_FALSE(locked->IsSelected());
    EXPECT_TRUE(IsSelectionUndoAvailable());

    curve->SetSelected(false);
    InvertSelection();
    EXPECT_FALSE(box->IsSelected());
    EXPECT_TRUE(curve->IsSelected());
    DeselectAll();
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_TRUE(DoSelectionUndo());
    EXPECT_TRUE(curve->IsSelected());
}

TEST_F(SelectionTest, SelectNamedNeedsAName)
{
    Curve* named = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* unnamed = AddLine({0, 1, 0}, {1, 1, 0});
    BRep* box = AddBox(0, 0, 1);
    named->SetName(L"rail");
    box->GetFaces()[3]->SetName(L"rail");
    EXPECT_FALSE(SelectNamed(L""));
    EXPECT_FALSE(unnamed->IsSelected()) << "an empty name selects nothing";
    EXPECT_TRUE(SelectNamed(L"rail"));
    EXPECT_TRUE(named->IsSelected());
    EXPECT_TRUE(box->GetFaces()[3]->IsSelected());
    EXPECT_FALSE(box->IsSelected());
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
    SelectLastCreated();
    EXPECT_TRUE(made->IsSelected());
}
