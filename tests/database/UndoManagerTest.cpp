#include "UndoFixture.h"

#include "database/Selection.h"
#include "database/SelectionServices.h"
#include "objects/BRep.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"

namespace
{
CRefPtr<PointObject> Point(double x)
{
    return CRefPtr<PointObject>(CreatePointObject({x, 0, 0}));
}

TEST_F(UndoTest, AddingAndRemovingInOneCommandFilesNothing)
{
    Command(
        [&]
        {
            CRefPtr<PointObject> point = Point(1);
            m_Database->AddObject(point);
            m_Database->RemoveObject(point);
        });
    EXPECT_EQ(Manager().GetUndoCount(), 0u);
}

TEST_F(UndoTest, UndoOfAReplacementBringsBackTheSameObjectOrACopyWithItsIdAndState)
{
    CRefPtr<PointObject> a = Point(1);
    a->SetName(L"A");
    m_Database->AddObject(a);
    const QUuid aId = a->GetId();
    CRefPtr<PointObject> b = Point(2);
    const QUuid bId = b->GetId();
    Command(
        [&]
        {
            m_Database->RemoveObject(a);
            m_Database->AddObject(b);
            Manager().RelateGeometry(a, b);
        },
        L"Move");
    ASSERT_EQ(Manager().GetUndoCount(), 1u);
    EXPECT_EQ(Manager().PeekUndo()->GetDescription(), L"Move");

    Manager().Undo();
    EXPECT_EQ(m_Database->FindObject(aId), a.Get()) << "A is still alive, so A itself comes back";
    EXPECT_EQ(m_Database->FindObject(bId), nullptr);
    EXPECT_EQ(b->GetObjectDatabaseState(), ObjectDatabaseState_Removed);
    ASSERT_EQ(Manager().GetRedoCount(), 1u);
    EXPECT_EQ(Manager().PeekRedo()->GetDescription(), L"Move");

    Manager().Redo();
    EXPECT_EQ(m_Database->FindObject(bId), b.Get());
    EXPECT_EQ(m_Database->FindObject(aId), nullptr);

    // With A gone from memory, undo makes a copy with A's id and state.
    a = CRefPtr<PointObject>();
    ASSERT_EQ(GeomObjectFromId(aId), nullptr) << "nothing but the record keeps A";
    Manager().Undo();
    GeomObjectBase* restored = m_Database->FindObject(aId);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetName(), L"A");
    EXPECT_EQ(m_Database->GetObjectCount(), 1u);
}

TEST_F(UndoTest, ValueUnitsAndTheGeometryUnitOfACommandAreOneStepBothWays)
{
    CRefPtr<PointObject> a = Point(1);
    a->SetName(L"before");
    m_Database->AddObject(a);
    CRefPtr<PointObject> b = Point(2);
    Command(
        [&]
        {
            AddObjectPropertyUndoUnit(a, L"name");
            a->SetName(L"after");
            AddObjectStateUndoUnit({a.Get()});
            a->SetStyleIndex(3, true);
            m_Database->AddObject(b);
        });
    ASSERT_EQ(Manager().GetUndoCount(), 1u);

    Manager().Undo();
    EXPECT_EQ(a->GetName(), L"before");
    EXPECT_EQ(a->GetStyleIndex(), 0u);
    EXPECT_EQ(b->GetObjectDatabaseState(), ObjectDatabaseState_Removed);
    EXPECT_EQ(Manager().GetUndoCount(), 0u);
    EXPECT_EQ(Manager().GetRedoCount(), 1u) << "redo of a group is one step, as its undo was";

    Manager().Redo();
    EXPECT_EQ(a->GetName(), L"after");
    EXPECT_EQ(a->GetStyleIndex(), 3u);
    EXPECT_EQ(b->GetObjectDatabaseState(), ObjectDatabaseState_InDatabase);
    EXPECT_EQ(Manager().GetRedoCount(), 0u);
    EXPECT_EQ(Manager().GetUndoCount(), 1u);
}

TEST_F(UndoTest, StateUnitRestoresNamesStylesHiddenAndLockedOfObjectAndSubObjects)
{
    CRefPtr<BRep> brep(CreateBox({}, 1, 1, 1));
    m_Database->AddObject(brep);
    GeomObjectBase* face = brep->GetFirstSubObject();
    face->SetName(L"face");
    brep->SetName(L"solid");
    AddAllObjectsStateUndoUnit();
    brep->SetName(L"renamed");
    face->SetName(L"other");
    face->SetStyleIndex(2, false);
    brep->SetFlagBits(ObjectFlags::Hidden | ObjectFlags::Locked, true);
    face->SetFlagBits(ObjectFlags::Hidden, true);
    const uint64_t revision = m_Database->GetRevision();

    Manager().ExecUndo();
    EXPECT_EQ(brep->GetName(), L"solid");
    EXPECT_EQ(face->GetName(), L"face");
    EXPECT_EQ(face->GetStyleIndex(), 0u);
    EXPECT_FALSE(brep->IsHidden());
    EXPECT_FALSE(brep->IsLocked());
    EXPECT_FALSE(face->IsHidden());
    EXPECT_GT(m_Database->GetRevision(), revision);
    EXPECT_EQ(Manager().GetRedoCount(), 1u);
}

TEST_F(UndoTest, PropertyAndStyleUnitsWithNothingToRecord)
{
    CRefPtr<PointObject> point = Point(0);
    m_Database->AddObject(point);
    // Getters that fail record no pair, but the unit is filed and changes nothing when run.
    AddObjectPropertiesUndoUnit(point, std::vector<std::wstring>{L"noSuchProperty", L""});
    ASSERT_EQ(Manager().GetUndoCount(), 1u);
    const std::vector<uint8_t> before = Image();
    Manager().ExecUndo();
    EXPECT_EQ(Image(), before);
    // Null objects and empty names file nothing.
    AddObjectPropertyUndoUnit(nullptr, L"name");
    AddObjectPropertyUndoUnit(point, L"");
    AddObjectStateUndoUnit({});
    EXPECT_EQ(Manager().GetUndoCount(), 0u);

    // An empty style list files no unit.
    std::vector<CRefPtr<ObjectStyle>> saved;
    saved.swap(GetObjectStyleManager().GetStyles());
    AddStyleListUndoUnit();
    EXPECT_EQ(Manager().GetUndoCount(), 0u);
    saved.swap(GetObjectStyleManager().GetStyles());
}

TEST_F(UndoTest, UndoDefersToTheCommandTheSelectionAndActiveFactories)
{
    CRefPtr<PointObject> point = Point(0);
    Command([&] { m_Database->AddObject(point); });
    ASSERT_EQ(Manager().GetUndoCount(), 1u);

    // Command-specific undo: the command gets "undo" and "redo", the history is untouched.
    Manager().OnCommandStart();
    Manager().SetCommandSpecificUndo(true);
    Manager().Undo();
    Manager().Redo();
    EXPECT_EQ(m_Events, (std::vector<std::wstring>{L"undo", L"redo"}));
    EXPECT_EQ(Manager().GetUndoCount(), 1u);
    Manager().OnCommandEnd(L"picking");
    EXPECT_FALSE(Manager().IsCommandSpecificUndo());

    // A selection step taken since the last change is undone first.
    SaveSelectionUndo();
    point->SetSelected(true);
    SetSelectionUndoRevision();
    Manager().Undo();
    EXPECT_FALSE(point->IsSelected());
    EXPECT_TRUE(point->IsInDatabase());

    // Active factories: the command is cancelled and nothing is undone.
    GetDatabaseServices().anyActiveFactories = [] { return true; };
    Manager().Undo();
    EXPECT_EQ(m_Cancels, 1);
    EXPECT_TRUE(point->IsInDatabase());
    GetDatabaseServices().anyActiveFactories = nullptr;

    Manager().Undo();
    EXPECT_FALSE(point->IsInDatabase());
}

TEST_F(UndoTest, DamagedGeometryRecordRestoresWhatItCanAndSaysSo)
{
    CRefPtr<PointObject> added = Point(1);
    m_Database->AddObject(added);
    GeometryUndoUnit::RelationshipRecord record;
    record.removedIds.push_back(QUuid::createUuid());
    record.addedIds.push_back(added->GetId());
    Manager().AddUndoUnit(new GeometryUndoUnit(L"Damaged", {record}, std::vector<uint8_t>(40, 0x5A)));

    Manager().Undo();
    EXPECT_FALSE(added->IsInDatabase()) << "what the step added is still taken away";
    EXPECT_EQ(m_Incomplete, 1);
    ASSERT_EQ(Manager().GetRedoCount(), 1u);
    Manager().Redo();
    EXPECT_TRUE(added->IsInDatabase());
}
} // namespace

namespace
{
TEST_F(UndoTest, StyleEditorSessionIsOneStepAndDragsAreBracketed)
{
    CRefPtr<PointObject> point = Point(0);
    m_Database->AddObject(point);
    point->SetStyleIndex(2, false);
    const std::vector<uint8_t> before = Image();

    StyleEditorOpened();
    GetObjectStyleManager().GetStyles()[1]->SetColor(0x123456);
    AddStyle();
    GetObjectStyleManager().RemoveStyle(1);
    StyleEditorClosed();
    ASSERT_EQ(Manager().GetUndoCount(), 1u);
    EXPECT_EQ(Manager().PeekUndo()->GetDescription(), L"Edit styles");
    const std::vector<uint8_t> edited = Image();
    EXPECT_EQ(point->GetStyleIndex(), 1u) << "removing style 1 renumbered the point";

    Manager().Undo();
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(point->GetStyleIndex(), 2u);
    Manager().Redo();
    EXPECT_EQ(Image(), edited);

    // The selection's drag bracket makes its replacement one step named after the drag.
    SelectionServices& selection = GetSelectionServices();
    ASSERT_TRUE(selection.beginUndoStep && selection.endUndoStep);
    selection.beginUndoStep();
    CRefPtr<PointObject> moved = Point(5);
    m_Database->RemoveObject(point);
    m_Database->AddObject(moved);
    Manager().RelateGeometry(point, moved);
    selection.endUndoStep(L"Drag");
    EXPECT_EQ(Manager().PeekUndo()->GetDescription(), L"Drag");
    Manager().Undo();
    EXPECT_TRUE(point->IsInDatabase());
    EXPECT_FALSE(moved->IsInDatabase());
}
} // namespace

namespace
{
TEST_F(UndoTest, ReplacementWhoseNewObjectIsRemovedAgainStillBringsBackTheOriginal)
{
    CRefPtr<PointObject> a = Point(1);
    m_Database->AddObject(a);
    Command(
        [&]
        {
            CRefPtr<PointObject> b = Point(2);
            m_Database->RemoveObject(a);
            m_Database->AddObject(b);
            Manager().RelateGeometry(a, b);
            m_Database->RemoveObject(b);
        });
    EXPECT_TRUE(m_Database->IsEmpty());
    ASSERT_EQ(Manager().GetUndoCount(), 1u);
    Manager().Undo();
    EXPECT_TRUE(a->IsInDatabase());
    EXPECT_EQ(m_Database->GetObjectCount(), 1u);
}
} // namespace

namespace
{
// A command that previews the original's replacement `previews` times, each preview taking the place of
// the one before, as a factory's updates do, and then ends as `end` says with the last preview shown.
void Previews(GeometryDatabase& database, PointObject* original, int previews,
              const std::function<void(PointObject* shown)>& end)
{
    CRefPtr<PointObject> shown;
    for (int i = 0; i < previews; ++i)
    {
        if (shown)
            database.RemoveObject(shown);
        shown = CreatePointObject({2.0 + i, 0, 0});
        GetUndoManager().RelateGeometry(original, shown);
        database.AddObject(shown);
    }
    end(shown);
}

// Undo keeps what brings the original back from the shown preview, not every preview before it: the step
// of a hundred previews is as large as that of one, and undo and redo go between the original and the last
// preview.  A command whose last preview goes too leaves no step; an original that such a command then
// removes plainly still comes back.
TEST_F(UndoTest, AReplacementPreviewedAgainAndAgainKeepsOnlyTheShownOneForUndo)
{
    CRefPtr<PointObject> a = Point(1);
    m_Database->AddObject(a);
    const QUuid id = a->GetId();
    uint64_t sizes[2] = {};
    CRefPtr<PointObject> committed;
    for (int previews : {1, 100})
    {
        Command(
            [&]
            {
                Previews(*m_Database, a, previews,
                         [&](PointObject* shown)
                         {
                             committed = shown;
                             m_Database->RemoveObject(a);
                         });
            });
        ASSERT_EQ(Manager().GetUndoCount(), 1u) << previews;
        sizes[previews == 100] = Manager().PeekUndo()->GetDataSize();
        EXPECT_EQ(m_Database->GetObjectCount(), 1u);
        Manager().Undo();
        EXPECT_TRUE(a->IsInDatabase()) << previews;
        EXPECT_EQ(m_Database->GetObjectCount(), 1u) << previews;
        Manager().Redo();
        EXPECT_EQ(m_Database->GetObjectCount(), 1u) << previews;
        EXPECT_TRUE(committed->IsInDatabase()) << previews;
        Manager().Undo();
        ClearUndoHistory();
    }
    EXPECT_EQ(sizes[1], sizes[0]) << "the original is stored once";

    Command([&]
            { Previews(*m_Database, a, 20, [&](PointObject* shown) { m_Database->RemoveObject(shown); }); });
    EXPECT_EQ(Manager().GetUndoCount(), 0u) << "a cancelled preview changed nothing";
    EXPECT_TRUE(a->IsInDatabase());

    Command(
        [&]
        {
            Previews(*m_Database, a, 3, [&](PointObject* shown) { m_Database->RemoveObject(shown); });
            m_Database->RemoveObject(a);
        });
    a = CRefPtr<PointObject>();
    EXPECT_TRUE(m_Database->IsEmpty());
    Manager().Undo();
    ASSERT_NE(m_Database->FindObject(id), nullptr) << "the removal was recorded";
    EXPECT_EQ(m_Database->GetObjectCount(), 1u);
}
} // namespace
