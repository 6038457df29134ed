#include "SelectionFixture.h"

#include "database/VisibilityCommands.h"

namespace
{
class VisibilityTest : public SelectionTest
{
protected:
    VisibilityTest() : m_Saved(GetVisibilityServices()) { s_Current = this; }
    ~VisibilityTest() override
    {
        GetVisibilityServices() = m_Saved;
        s_Current = nullptr;
    }

    // The subset pick ends as the test says, after running during it what the test gives.
    void ScriptPick(SubsetPick_Type result, std::function<void()> during = {})
    {
        pickResult = result;
        duringPick = std::move(during);
        GetVisibilityServices().runSubsetPick = [](const wchar_t*, std::vector<CRefPtr<GeomObjectBase>>& picked)
        {
            ++s_Current->picks;
            if (s_Current->duringPick)
                s_Current->duringPick();
            picked = s_Current->picked;
            return s_Current->pickResult;
        };
        GetVisibilityServices().sendDoneToActivePick = [] { ++s_Current->doneEvents; };
    }

    SubsetPick_Type pickResult = SubsetPick_Cancelled;
    std::function<void()> duringPick;
    std::vector<CRefPtr<GeomObjectBase>> picked;
    int picks = 0;
    int doneEvents = 0;

private:
    VisibilityServices m_Saved;
    static inline VisibilityTest* s_Current = nullptr;
};
} // namespace

TEST_F(VisibilityTest, HideWithNothingSelectedShowsAndSelectsEverything)
{
    BRep* box = AddBox(0, 0, 1);
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    box->GetFaces()[1]->SetSelected(true);
    DoHideShow(false);
    EXPECT_TRUE(box->GetFaces()[1]->IsHidden()) << "a selected face alone is hidden";
    EXPECT_FALSE(box->IsHidden());

    box->SetHidden(true);
    curve->SetHidden(true);
    DoHideShow(false);
    EXPECT_FALSE(box->IsHidden());
    EXPECT_FALSE(curve->IsHidden());
    EXPECT_FALSE(box->GetFaces()[1]->IsHidden());
    EXPECT_TRUE(box->IsSelected());
    EXPECT_TRUE(curve->IsSelected());
    EXPECT_FALSE(box->HasSubObjectSelection()) << "the B-rep is selected as a whole";
    EXPECT_TRUE(IsSelectionUndoAvailable());
}

TEST_F(VisibilityTest, LockWithNothingSelectedUnlocksAndSelectsTheShown)
{
    Curve* shown = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* hidden = AddLine({0, 1, 0}, {1, 1, 0});
    shown->SetSelected(true);
    DoHideShow(true);
    EXPECT_TRUE(shown->IsLocked());
    EXPECT_FALSE(shown->IsSelected());
    hidden->SetLocked(true);
    hidden->SetHidden(true);
    DoHideShow(true);
    EXPECT_FALSE(shown->IsLocked());
    EXPECT_FALSE(hidden->IsLocked());
    EXPECT_TRUE(shown->IsSelected());
    EXPECT_FALSE(hidden->IsSelected());
}

TEST_F(VisibilityTest, IsolateTwiceRestores)
{
    BRep* box = AddBox(0, 0, 1);
    Curve* selected = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* other = AddLine({0, 1, 0}, {1, 1, 0});
    Curve* wasHidden = AddLine({0, 2, 0}, {1, 2, 0});
    wasHidden->SetHidden(true);
    selected->SetSelected(true);
    DoIsolate(false);
    EXPECT_TRUE(box->IsHidden());
    EXPECT_TRUE(other->IsHidden());
    EXPECT_FALSE(selected->IsHidden());
    DoIsolate(false);
    EXPECT_FALSE(box->IsHidden());
    EXPECT_FALSE(other->IsHidden());
    EXPECT_TRUE(wasHidden->IsHidden()) << "hidden before the isolate, hidden after";
}

TEST_F(VisibilityTest, IsolateAFaceHidesTheRestOfItsBRep)
{
    BRep* box = AddBox(0, 0, 1);
    Curve* other = AddLine({0, 1, 0}, {1, 1, 0});
    Face* face = box->GetFaces()[2].Get();
    face->SetSelected(true);
    DoIsolate(false);
    EXPECT_FALSE(box->IsHidden());
    EXPECT_FALSE(face->IsHidden());
    for (const CRefPtr<Face>& f : box->GetFaces())
        EXPECT_EQ(f->IsHidden(), f.Get() != face);
    for (const CRefPtr<Curve>& edge : box->GetEdgeCurves())
        EXPECT_TRUE(edge->IsHidden());
    EXPECT_TRUE(other->IsHidden());
}

TEST_F(VisibilityTest, IsolateAfterItsObjectsWereDeletedStartsAfresh)
{
    Curve* first = AddLine({0, 0, 0}, {1, 0, 0});
    first->SetSelected(true);
    DoIsolate(false);
    m_Database->RemoveObject(first);
    Curve* fresh = AddLine({0, 1, 0}, {1, 1, 0});
    Curve* other = AddLine({0, 2, 0}, {1, 2, 0});
    fresh->SetSelected(true);
    DoIsolate(false);
    EXPECT_TRUE(other->IsHidden()) << "a new isolate, not a restore";

    DoIsolate(false);
    other->SetSelected(false);
    fresh->SetSelected(false);
    const uint64_t revision = m_Database->GetRevision();
    DoIsolate(false);
    EXPECT_EQ(m_Database->GetRevision(), revision) << "nothing selected changes nothing";
}

TEST_F(VisibilityTest, ShowSubsetWithNothingHiddenReturnsAtOnce)
{
    AddLine({0, 0, 0}, {1, 0, 0});
    ScriptPick(SubsetPick_Done);
    DoShowSubset(false);
    EXPECT_EQ(picks, 0);
}

TEST_F(VisibilityTest, ShowSubsetShowsOnlyTheHiddenDuringThePick)
{
    Curve* shown = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* hidden = AddLine({0, 1, 0}, {1, 1, 0});
    Curve* alsoHidden = AddLine({0, 2, 0}, {1, 2, 0});
    hidden->SetHidden(true);
    alsoHidden->SetHidden(true);
    bool swapped = false;
    ScriptPick(SubsetPick_Done, [&] { swapped = shown->IsHidden() && !hidden->IsHidden() && InShowOrUnlockSubset(); });

    DoShowSubset(false);
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(InShowOrUnlockSubset());
    EXPECT_FALSE(shown->IsHidden());
    EXPECT_FALSE(hidden->IsHidden());
    EXPECT_FALSE(alsoHidden->IsHidden());
    EXPECT_TRUE(hidden->IsSelected()) << "\"done\" with nothing picked shows every hidden object, selected";
    EXPECT_FALSE(shown->IsSelected());

    hidden->SetHidden(true);
    alsoHidden->SetHidden(true);
    picked = {hidden};
    DoShowSubset(false);
    EXPECT_FALSE(hidden->IsHidden());
    EXPECT_TRUE(alsoHidden->IsHidden());

    ScriptPick(SubsetPick_Cancelled);
    DoShowSubset(false);
    EXPECT_TRUE(alsoHidden->IsHidden()) << "a cancelled pick restores every state";
    EXPECT_FALSE(shown->IsHidden());
}

TEST_F(VisibilityTest, LockDuringAnUnlockSubsetPickEndsItAsDone)
{
    Curve* locked = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* other = AddLine({0, 1, 0}, {1, 1, 0});
    locked->SetLocked(true);
    other->SetSelected(true);
    ScriptPick(SubsetPick_Done, [] { DoHideShow(true); });
    DoShowSubset(true);
    EXPECT_EQ(doneEvents, 1);
    EXPECT_FALSE(other->IsLocked()) << "the lock command only ended the pick";
    EXPECT_FALSE(locked->IsLocked());
}

TEST_F(VisibilityTest, ShowPointsIsAThreeWayToggle)
{
    auto* selected = Add(new EditPointObject({{0, 0, 0}, {1, 0, 0}}));
    auto* other = Add(new EditPointObject({{0, 1, 0}}));
    other->SetFlagBits(ObjectFlags::ShowPoints, true);
    selected->SetSelected(true);
    EXPECT_TRUE(ShowPoints());
    EXPECT_TRUE(selected->IsShowingPoints());
    EXPECT_TRUE(ShowPoints());
    EXPECT_FALSE(selected->IsShowingPoints());
    EXPECT_TRUE(other->IsShowingPoints());
    selected->SetSelected(false);
    EXPECT_TRUE(ShowPoints());
    EXPECT_FALSE(other->IsShowingPoints());
    EXPECT_FALSE(ShowPoints());
}
