#include "DatabaseFixture.h"

#include "database/VisibleObjectCaches.h"
#include "objects/ConstructionLine.h"
#include "objects/PointObject.h"
#include "runtime/Startup.h"

namespace
{
TEST_F(DatabaseTest, AddingTwiceGivesOneEntryAndOneRevision)
{
    CRefPtr<PointObject> point = CreatePointObject({0, 0, 0});
    const uint64_t before = m_Database->GetRevision();
    m_Database->AddObject(point);
    m_Database->AddObject(point);
    EXPECT_EQ(m_Database->GetObjectCount(), 1u);
    EXPECT_EQ(m_Database->GetPointObjects().size(), 1u);
    EXPECT_EQ(m_Database->GetRevision(), before + 1);
    EXPECT_EQ(point->GetObjectDatabaseState(), ObjectDatabaseState_InDatabase);
    EXPECT_EQ(point->GetAddedRevision(), m_Database->GetRevision());
    EXPECT_EQ(point->GetRefCount(), 2);
    EXPECT_TRUE(m_Database->IsDirty());
}

TEST_F(DatabaseTest, SubObjectsAndSegmentsAreIgnored)
{
    CRefPtr<BRep> brep = MakeTestSquare();
    CRefPtr<Curve> curve = MakeTestCurve(1);
    CRefPtr<GeomObjectBase> lone = new CurveSegment(QUuid());
    const uint64_t before = m_Database->GetRevision();
    for (GeomObjectBase* object :
         {static_cast<GeomObjectBase*>(FaceOf(brep, 0)), static_cast<GeomObjectBase*>(EdgeOf(brep, 0)),
          static_cast<GeomObjectBase*>(curve->GetSegment(0)), lone.Get(), (GeomObjectBase*)nullptr})
        m_Database->AddObject(object);
    EXPECT_EQ(m_Database->GetObjectCount(), 0u);
    EXPECT_EQ(m_Database->GetRevision(), before);

    m_Database->AddObject(brep);
    m_Database->RemoveObject(FaceOf(brep, 0));
    EXPECT_EQ(m_Database->GetObjectCount(), 1u);
}

TEST_F(DatabaseTest, BRepSubObjectIdsAreMappedWhileItIsIn)
{
    CRefPtr<BRep> brep = MakeTestBox();
    m_Database->AddObject(brep);
    EXPECT_EQ(m_Database->FindObject(FaceOf(brep, 1)->GetId()), FaceOf(brep, 1));
    EXPECT_EQ(m_Database->FindObject(EdgeOf(brep, 2)->GetId()), EdgeOf(brep, 2));
    EXPECT_EQ(m_Database->FindObject(brep->GetId()), brep.Get());
    EXPECT_EQ(m_Database->GetBReps().size(), 1u);
    EXPECT_EQ(m_Database->FindObject(QUuid()), nullptr);
    // Document objects find history inputs through the store.
    EXPECT_EQ(ObjectService::FindObject(FaceOf(brep, 0)->GetId()), FaceOf(brep, 0));

    m_Database->RemoveObject(brep);
    EXPECT_EQ(m_Database->FindObject(FaceOf(brep, 1)->GetId()), nullptr);
    EXPECT_EQ(m_Database->FindObject(brep->GetId()), nullptr);
    EXPECT_EQ(brep->GetObjectDatabaseState(), ObjectDatabaseState_Removed);
    EXPECT_TRUE(m_Database->GetBReps().empty());
    EXPECT_EQ(brep->GetRefCount(), 1);

    // A removed object can come back (undo does this).
    m_Database->AddObject(brep);
    EXPECT_EQ(m_Database->FindObject(EdgeOf(brep, 0)->GetId()), EdgeOf(brep, 0));
}

TEST_F(DatabaseTest, UnstyledObjectsAndSubObjectsGetTheActiveStyle)
{
    GetObjectServices().getActiveStyle = [] { return 4u; };
    CRefPtr<BRep> brep = MakeTestSquare();
    EdgeOf(brep, 0)->SetStyleIndex(2, false);
    CRefPtr<PointObject> styled = CreatePointObject({0, 0, 0});
    styled->SetStyleIndex(1, false);
    m_Database->AddObject(brep);
    m_Database->AddObject(styled);
    EXPECT_EQ(brep->GetRawStyleIndex(), 4u);
    EXPECT_EQ(FaceOf(brep, 0)->GetRawStyleIndex(), 4u);
    EXPECT_EQ(EdgeOf(brep, 0)->GetRawStyleIndex(), 2u);
    EXPECT_EQ(EdgeOf(brep, 1)->GetRawStyleIndex(), 4u);
    EXPECT_EQ(styled->GetRawStyleIndex(), 1u);
}

TEST_F(DatabaseTest, AddingAndRemovingSelectedThingsIsASelectionChange)
{
    struct Case
    {
        const char* what;
        std::function<CRefPtr<GeomObjectBase>()> make;
        int expected;
    };
    const std::vector<Case> cases = {
        {"unselected", [] { return CRefPtr<GeomObjectBase>(MakeTestCurve()); }, 0},
        {"selected",
         []
         {
             CRefPtr<GeomObjectBase> curve = MakeTestCurve();
             curve->SetSelected(true);
             return curve;
         },
         1},
        {"selected face",
         []
         {
             CRefPtr<BRep> brep = MakeTestBox();
             FaceOf(brep, 1)->SetSelected(true);
             return CRefPtr<GeomObjectBase>(brep.Get());
         },
         1},
        {"selected edit point",
         []
         {
             CRefPtr<TestPointsObject> points = new TestPointsObject(2);
             points->SetFlagBits(ObjectFlags::ShowPoints, true);
             points->Points()[1].flags = EditPoint::Selected;
             return CRefPtr<GeomObjectBase>(points.Get());
         },
         1},
    };
    for (const Case& c : cases)
    {
        CRefPtr<GeomObjectBase> object = c.make();
        m_Counter.selectionChanges = 0;
        m_Database->AddObject(object);
        EXPECT_EQ(m_Counter.selectionChanges, c.expected) << c.what;
        m_Counter.selectionChanges = 0;
        m_Database->RemoveObject(object);
        EXPECT_EQ(m_Counter.selectionChanges, c.expected) << c.what;
    }
}

TEST_F(DatabaseTest, CachesFollowVisibleObjectsOnly)
{
    VisibleObjectCache& statics = GetStaticObjectCache();
    VisibleObjectCache& dynamics = GetDynamicObjectCache();
    CRefPtr<PointObject> hidden = CreatePointObject({0, 0, 0});
    hidden->SetHidden(true);
    uint64_t s = statics.revision, d = dynamics.revision;
    m_Database->AddObject(hidden);
    m_Database->RemoveObject(hidden);
    EXPECT_EQ(statics.revision, s);
    EXPECT_EQ(dynamics.revision, d);

    CRefPtr<PointObject> old = CreatePointObject({0, 0, 0});
    m_Database->AddObject(old);
    EXPECT_EQ(dynamics.revision, d + 1);
    SetStaticObjectRevision();
    EXPECT_TRUE(IsStaticObject(old));
    CRefPtr<PointObject> fresh = CreatePointObject({0, 0, 0});
    m_Database->AddObject(fresh);
    EXPECT_FALSE(IsStaticObject(fresh));

    s = statics.revision;
    d = dynamics.revision;
    m_Database->RemoveObject(old);
    EXPECT_EQ(statics.revision, s + 1);
    EXPECT_EQ(dynamics.revision, d);
    m_Database->RemoveObject(fresh);
    EXPECT_EQ(statics.revision, s + 1);
    EXPECT_EQ(dynamics.revision, d + 1);
}

TEST_F(DatabaseTest, UndoIsToldUnlessShuttingDown)
{
    static std::vector<std::pair<char, GeomObjectBase*>> reports;
    reports.clear();
    GetDatabaseServices().addedGeometry = [](GeomObjectBase* o) { reports.push_back({'+', o}); };
    GetDatabaseServices().removedGeometry = [](GeomObjectBase* o) { reports.push_back({'-', o}); };
    CRefPtr<PointObject> first = CreatePointObject({0, 0, 0});
    CRefPtr<PointObject> second = CreatePointObject({0, 0, 0});
    m_Database->AddObject(first);
    m_Database->AddObject(second);
    m_Database->RemoveObject(first);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2], std::make_pair('-', (GeomObjectBase*)first.Get()));

    // Let the pending notice go out, so that a new one would show as a running timer.
    static uint64_t now = 0;
    m_Database->SetClock([] { return now; });
    m_Database->OnChange();
    now += 1000;
    m_Database->OnTimer();
    ASSERT_FALSE(m_Database->IsTimerRunning());

    g_ShuttingDown = true;
    const uint64_t before = m_Database->GetRevision();
    m_Database->RemoveObject(second);
    g_ShuttingDown = false;
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(m_Database->GetRevision(), before + 1);
    EXPECT_FALSE(m_Database->IsTimerRunning());
}

TEST_F(DatabaseTest, KindListsKeepOrderThroughRemoval)
{
    std::vector<CRefPtr<PointObject>> points;
    for (int i = 0; i < 4; ++i)
    {
        points.emplace_back(CreatePointObject({double(i), 0, 0}));
        m_Database->AddObject(points.back());
    }
    CRefPtr<ConstructionLine> line = CreateConstructionLine({{0, 0, 0}, {1, 0, 0}}, false);
    m_Database->AddObject(line);
    m_Database->RemoveObject(points[1]);
    m_Database->RemoveObject(points[3]);
    std::vector<GeomObjectBase*> left(m_Database->GetPointObjects().begin(),
                                      m_Database->GetPointObjects().end());
    EXPECT_EQ(left, (std::vector<GeomObjectBase*>{points[0], points[2]}));
    EXPECT_EQ(m_Database->GetConstructionLines().size(), 1u);
    EXPECT_EQ(m_Database->GetObjects().back().Get(), line.Get());

    m_Database->DestroyAllGeometry();
    EXPECT_TRUE(m_Database->IsEmpty());
    EXPECT_TRUE(m_Database->GetConstructionLines().empty());
}

TEST_F(DatabaseTest, SelectedObjectsSkipHiddenLockedAndSelectionLocked)
{
    CRefPtr<BRep> brep = MakeTestBox();
    CRefPtr<Curve> lockedCurve = MakeTestCurve();
    CRefPtr<Curve> pinned = MakeTestCurve();
    for (GeomObjectBase* object : {static_cast<GeomObjectBase*>(brep.Get()), static_cast<GeomObjectBase*>(lockedCurve.Get()), static_cast<GeomObjectBase*>(pinned.Get())})
        m_Database->AddObject(object);
    FaceOf(brep, 0)->SetSelected(true);
    EdgeOf(brep, 0)->SetSelected(true);
    lockedCurve->SetFlagBits(ObjectFlags::Selected | ObjectFlags::Locked, true);
    pinned->SetSelected(true);
    pinned->SetSelectionLock(true);

    std::vector<GeomObjectBase*> selected;
    m_Database->GetSelectedObjects(selected);
    // In the B-rep's order: edge curves, then faces.
    EXPECT_EQ(selected, (std::vector<GeomObjectBase*>{EdgeOf(brep, 0), FaceOf(brep, 0)}));

    // A hidden owner hides its selected sub-objects from the selection.
    brep->SetFlagBits(ObjectFlags::Hidden, true);
    selected.clear();
    m_Database->GetSelectedObjects(selected);
    EXPECT_TRUE(selected.empty());
}
} // namespace
