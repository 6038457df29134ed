#include "TestObjects.h"

#include "objects/ObjectOwners.h"
#include "runtime/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
void PutInDatabase(GeomObjectBase* object)
{
    object->SetObjectDatabaseState(ObjectDatabaseState_InDatabase);
}

TEST(GeomObjectIdTest, LiveIdIsReplacedAndLoggedNullIdFindsNothing)
{
    CRefPtr<GeomObjectBase> first = new GeomObjectBase(GeomObject_PointObject, QUuid());
    const QUuid id = first->GetId();
    CRefPtr<GeomObjectBase> second = new GeomObjectBase(GeomObject_PointObject, id);

    EXPECT_NE(second->GetId(), id);
    EXPECT_FALSE(second->GetId().isNull());
    EXPECT_EQ(GeomObjectFromId(id), first.Get());
    EXPECT_EQ(GeomObjectFromId(second->GetId()), second.Get());
    EXPECT_NE(ReadLog().find(id.toString().toStdString() + " is in use"), std::string::npos);
    EXPECT_EQ(GeomObjectFromId(QUuid()), nullptr);

    const QUuid secondId = second->GetId();
    second.Reset();
    EXPECT_EQ(GeomObjectFromId(secondId), nullptr);
}

// Worker threads make and drop objects while the main thread looks them up.
TEST(GeomObjectIdTest, IdMapServesManyThreads)
{
    CRefPtr<GeomObjectBase> kept = new GeomObjectBase(GeomObject_PointObject, QUuid());
    std::vector<std::thread> workers;
    std::vector<std::vector<QUuid>> made(4);
    for (int t = 0; t < 4; ++t)
        workers.emplace_back(
            [&made, t, id = kept->GetId()]
            {
                for (int i = 0; i < 500; ++i)
                {
                    // Asking for a live object's id always gives a fresh one.
                    CRefPtr<GeomObjectBase> object = new GeomObjectBase(GeomObject_PointObject, id);
                    made[t].push_back(object->GetId());
                    if (GeomObjectFromId(object->GetId()) != object.Get())
                        made[t].clear();
                }
            });
    for (std::thread& worker : workers)
        worker.join();
    std::set<QUuid> all;
    for (const auto& ids : made)
    {
        EXPECT_EQ(ids.size(), 500u);
        all.insert(ids.begin(), ids.end());
    }
    // Threads that drew the same ids would make the same ones again as soon as they are dropped.
    EXPECT_EQ(all.size(), 2000u);
    for (const QUuid& id : all)
    {
        ASSERT_EQ(id.version(), QUuid::Random) << id.toString().toStdString();
        ASSERT_EQ(id.variant(), QUuid::DCE) << id.toString().toStdString();
    }
    EXPECT_EQ(all.count(kept->GetId()), 0u);
    EXPECT_EQ(GeomObjectFromId(kept->GetId()), kept.Get());
    EXPECT_EQ(GeomObjectFromId(*all.begin()), nullptr);
}

TEST(GeomObjectIdTest, GivenFreeIdIsKept)
{
    const QUuid id = QUuid::createUuid();
    CRefPtr<GeomObjectBase> object = new GeomObjectBase(GeomObject_PointObject, id);
    EXPECT_EQ(object->GetId(), id);
    EXPECT_EQ(object->GetFlags(), ObjectFlags::PropertiesChanged);
    EXPECT_EQ(object->GetObjectDatabaseState(), ObjectDatabaseState_New);
    EXPECT_EQ(object->GetRawStyleIndex(), c_NoStyle);
}

TEST(GeomObjectOwnerTest, ParentsAndTopLevel)
{
    CRefPtr<BRep> brep = MakeTestSquare();
    CRefPtr<Curve> curve = MakeTestCurve(1);
    CRefPtr<GeomObjectBase> lone = new CurveSegment(QUuid());
    GeomObjectBase* face = FaceOf(brep, 0);
    GeomObjectBase* edge = EdgeOf(brep, 0);
    CRefPtr<GeomObjectBase> edgeSegment = EdgeOf(brep, 0)->GetSegment(0);

    EXPECT_EQ(GetParentObject(face), brep.Get());
    EXPECT_EQ(GetParentBRep(edgeSegment), brep.Get());
    EXPECT_EQ(GetParentObject(edgeSegment), edge);
    EXPECT_EQ(GetTopLevelParent(edgeSegment), brep.Get());
    EXPECT_EQ(GetTopLevelParent(curve->GetSegment(0)), curve.Get());
    EXPECT_EQ(GetTopLevelParent(curve), curve.Get());
    EXPECT_EQ(GetTopLevelParent(lone), nullptr);
    EXPECT_EQ(GetParentObject(curve), nullptr);
    EXPECT_TRUE(IsBRepSubObject(edgeSegment));
    EXPECT_FALSE(IsBRepSubObject(curve->GetSegment(0)));
    EXPECT_FALSE(IsTopLevelObject(curve->GetSegment(0)));
    EXPECT_TRUE(IsTopLevelObject(curve));
    EXPECT_FALSE(IsTopLevelObject(edge));
    EXPECT_TRUE(IsSingleFaceBRep(brep));
    EXPECT_EQ(GetBRepFace(brep), face);

    // A sub-object is in the database when its top-level owner is.
    PutInDatabase(brep);
    EXPECT_TRUE(edgeSegment->IsInDatabase());
    EXPECT_FALSE(lone->IsInDatabase());
}

// Selection, hiding and locking through owner chains.
TEST(GeomObjectFlagRulesTest, FaceOfHiddenOrLockedBRepCannotBeSelected)
{
    for (uint16_t ownerFlag : {ObjectFlags::Hidden, ObjectFlags::Locked})
    {
        ServiceCounter counter;
        CRefPtr<BRep> brep = MakeTestBox();
        PutInDatabase(brep);
        brep->SetFlagBits(ownerFlag, true);
        FaceOf(brep, 0)->SetSelected(true);
        EXPECT_FALSE(FaceOf(brep, 0)->IsSelected()) << ownerFlag;
        EXPECT_EQ(counter.selectionChanges, 0);
    }
}

TEST(GeomObjectFlagRulesTest, SelectingInDatabaseNotifiesOutsideChangesSilently)
{
    ServiceCounter counter;
    CRefPtr<BRep> brep = MakeTestBox();
    FaceOf(brep, 0)->SetSelected(true);
    EXPECT_TRUE(FaceOf(brep, 0)->IsSelected());
    EXPECT_EQ(counter.selectionChanges + counter.colorChanges + counter.hitTestInvalidations, 0);

    PutInDatabase(brep);
    FaceOf(brep, 1)->SetSelected(true);
    EXPECT_EQ(counter.selectionChanges, 1);
    EXPECT_EQ(counter.colorChanges, 1);
    EXPECT_EQ(counter.hitTestInvalidations, 1);
}

TEST(GeomObjectFlagRulesTest, HidingDeselectsObjectAndSubObjects)
{
    ServiceCounter counter;
    CRefPtr<BRep> brep = MakeTestBox();
    PutInDatabase(brep);
    brep->SetSelected(true);
    FaceOf(brep, 0)->SetSelected(true);
    EdgeOf(brep, 1)->SetSelected(true);
    counter.selectionChanges = 0;

    brep->SetHidden(true);
    EXPECT_TRUE(brep->IsHidden());
    EXPECT_FALSE(brep->IsSelected());
    EXPECT_FALSE(FaceOf(brep, 0)->IsSelected());
    EXPECT_FALSE(EdgeOf(brep, 1)->IsSelected());
    EXPECT_EQ(counter.selectionChanges, 3);
    EXPECT_EQ(counter.hiddenChanges, 1);
    EXPECT_EQ(counter.revisions, 1);

    // A hidden object keeps its bit through SetSelected either way.
    brep->SetFlagBits(ObjectFlags::Selected, true);
    brep->SetSelected(false);
    EXPECT_TRUE(brep->IsSelected());
}

TEST(GeomObjectFlagRulesTest, LockingDeselectsAndOutsideDatabaseNoRevision)
{
    ServiceCounter counter;
    CRefPtr<Curve> curve = MakeTestCurve();
    curve->SetSelected(true);
    curve->SetLocked(true);
    EXPECT_TRUE(curve->IsLocked());
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_EQ(counter.revisions, 0);
    curve->SetSelected(true);
    EXPECT_FALSE(curve->IsSelected());
}

TEST(GeomObjectFlagRulesTest, RestoreSelectionUndoNeverHidesSelectedObject)
{
    ServiceCounter counter;
    CRefPtr<BRep> brep = MakeTestBox();
    CRefPtr<Curve> other = MakeTestCurve();
    PutInDatabase(brep);
    brep->SetHidden(true);
    other->SetHidden(true);
    brep->SaveSelectionUndo();
    other->SaveSelectionUndo();
    brep->SetHidden(false);
    other->SetHidden(false);
    brep->SetSelected(true);
    // Restoring the selection deselects it again, and only then may it be hidden again.
    EXPECT_TRUE(brep->RestoreSelectionUndo());
    EXPECT_FALSE(brep->IsSelected());
    EXPECT_TRUE(brep->IsHidden());

    // With the saved selection made while selected, the restore keeps it selected and shown.
    CRefPtr<Curve> third = MakeTestCurve();
    third->SetSelected(true);
    third->SaveSelectionUndo();
    third->SetFlagBits(ObjectFlags::HiddenAtSelectionSave, true);
    EXPECT_FALSE(third->RestoreSelectionUndo());
    EXPECT_TRUE(third->IsSelected());
    EXPECT_FALSE(third->IsHidden());
    EXPECT_TRUE(other->RestoreSelectionUndo());
    EXPECT_TRUE(other->IsHidden());
}

TEST(GeomObjectFlagRulesTest, PropertiesChangedPassesToTopLevelOwner)
{
    CRefPtr<Curve> curve = MakeTestCurve();
    CRefPtr<GeomObjectBase> lone = new CurveSegment(QUuid());
    curve->ClearPropertiesChanged();
    lone->ClearPropertiesChanged();
    EXPECT_FALSE(curve->GetSegment(0)->HasFlag(ObjectFlags::PropertiesChanged));

    curve->GetSegment(0)->SetPropertiesChanged();
    EXPECT_TRUE(curve->HasFlag(ObjectFlags::PropertiesChanged));
    lone->SetPropertiesChanged();
    EXPECT_TRUE(lone->HasFlag(ObjectFlags::PropertiesChanged));

    CRefPtr<BRep> brep = MakeTestBox();
    brep->ClearPropertiesChanged();
    EdgeOf(brep, 2)->GetSegment(0)->SetPropertiesChanged();
    EXPECT_TRUE(brep->HasFlag(ObjectFlags::PropertiesChanged));
}

TEST(GeomObjectSelectionTest, CopySelectionWithMismatchedSubObjectsAppliesOwnEntryAndPoints)
{
    ServiceCounter counter;
    CRefPtr<BRep> source = MakeTestBox();
    source->SetSelected(true);
    FaceOf(source, 1)->SetSelected(true);
    CRefPtr<BRep> target = MakeTestSquare();
    target->CopySelectionFrom(source.Get());
    EXPECT_TRUE(target->IsSelected());
    EXPECT_FALSE(FaceOf(target, 0)->IsSelected());
    EXPECT_FALSE(EdgeOf(target, 0)->IsSelected());

    CRefPtr<BRep> same = MakeTestBox();
    same->CopySelectionFrom(source.Get());
    EXPECT_TRUE(FaceOf(same, 1)->IsSelected());
    EXPECT_FALSE(FaceOf(same, 0)->IsSelected());

    CRefPtr<TestPointsObject> points = new TestPointsObject(3);
    points->SetFlagBits(ObjectFlags::ShowPoints, true);
    points->Points()[2].flags = EditPoint::Selected;
    SavedSelection saved;
    points->CopySelectionTo(saved);
    ASSERT_EQ(saved.editPoints.size(), 3u);
    CRefPtr<TestPointsObject> copy = new TestPointsObject(3);
    copy->CopySelectionFrom(saved);
    EXPECT_TRUE(copy->IsShowingPoints());
    EXPECT_EQ(copy->Points()[2].flags, EditPoint::Selected);
    CRefPtr<TestPointsObject> fewer = new TestPointsObject(2);
    fewer->CopySelectionFrom(saved);
    EXPECT_TRUE(fewer->IsShowingPoints());
    EXPECT_EQ(fewer->Points()[1].flags, 0);
}

TEST(GeomObjectPropertiesTest, ShowPointsPassesOnlyToObjectsWithEditPoints)
{
    GeomObjectProperties properties;
    properties.showPoints = true;
    CRefPtr<GeomObjectBase> plain = new GeomObjectBase(GeomObject_PointObject, QUuid());
    plain->CopyPropertiesFrom(properties);
    EXPECT_FALSE(plain->IsShowingPoints());
    CRefPtr<TestPointsObject> withPoints = new TestPointsObject(2);
    withPoints->CopyPropertiesFrom(properties);
    EXPECT_TRUE(withPoints->IsShowingPoints());
}

TEST(GeomObjectStyleTest, BRepStylePassesToFacesAndEdgesUnassignedReadsZero)
{
    ServiceCounter counter;
    CRefPtr<BRep> brep = MakeTestBox();
    EXPECT_EQ(brep->GetStyleIndex(), 0u);
    EXPECT_TRUE(brep->SetStyleIndex(3, true));
    for (const CRefPtr<Face>& face : brep->GetFaces())
        EXPECT_EQ(face->GetRawStyleIndex(), 3u);
    for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
        EXPECT_EQ(edge->GetRawStyleIndex(), 3u);
    // One notice for the B-rep and one for each face and edge curve.
    EXPECT_EQ(counter.colorChanges, 1 + 6 + 12);
    EXPECT_FALSE(brep->SetStyleIndex(3, true));
    EXPECT_TRUE(FaceOf(brep, 0)->SetStyleIndex(4, false));
    EXPECT_EQ(brep->GetRawStyleIndex(), 3u);
}

TEST(GeomObjectHistoryTest, InputsParsedOnceAndRemapped)
{
    static int parses = 0;
    ServiceCounter counter;
    GetObjectServices().getFactoryInputIds = [](std::wistringstream& text, std::set<QUuid>& ids)
    {
        ++parses;
        std::wstring word;
        while (text >> word)
            if (QUuid id(QString::fromStdWString(word)); !id.isNull())
                ids.insert(id);
    };
    const QUuid oldId = QUuid::createUuid();
    const QUuid newId = QUuid::createUuid();
    CRefPtr<GeomObjectBase> object = new GeomObjectBase(GeomObject_PointObject, QUuid());
    EXPECT_TRUE(object->GetHistoryInputs().empty());
    object->SetHistory(L"extrude " + oldId.toString().toUpper().toStdWString());
    EXPECT_EQ(object->GetHistoryInputs(), std::set<QUuid>{oldId});
    EXPECT_EQ(object->GetHistoryInputs().size(), 1u);
    EXPECT_EQ(parses, 1);

    object->RemapHistoryIds({{oldId, newId}});
    EXPECT_EQ(object->GetHistoryInputs(), std::set<QUuid>{newId});
    EXPECT_EQ(object->GetHistory(), L"extrude " + newId.toString().toStdWString());
    object->DeleteHistory();
    EXPECT_FALSE(object->HasHistory());
}
} // namespace
