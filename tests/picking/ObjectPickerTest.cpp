// The object picker against a document: its type filter, what it takes from the selection, the counts that
// finish or empty a pick, face drill-down on click, and its script interface.

#include "../database/SelectionFixture.h"
#include "../script/RunScript.h"
#include "PickingFixture.h"

#include "commands/CommandInfo.h"
#include "commands/CommandManager.h"
#include "commands/WaitableObjectManager.h"
#include "database/ClickSelection.h"
#include "database/VisibilityCommands.h"
#include "objects/ConstructionLine.h"
#include "objects/CurveSegment.h"
#include "picking/ObjectPicker.h"

#include <QTimer>

namespace
{
// Gives a test one picker and drives it by direct calls, without mouse events or a running wait. A
// test sets up selected objects, then has the picker read them with GetSelection, or enters the
// wait and sends clicks through Click, and compares Picked with the expected set. Tests in which
// the click handling or the database must see a waiting picker also call Activate, which makes the
// picker the active waitable object until it is released. The tests that loop over cases replace
// the picker for each case and release the old one first.
class ObjectPickerTest : public SelectionTest
{
protected:
    // Viewports elsewhere in this program need the widget application, made before the fixture's own.
    static void SetUpTestSuite() { EnsurePickingTestApp(); }

    ObjectPickerTest() : picker(CreateObjectPicker()) {}
    ~ObjectPickerTest() override
    {
        // A test that returns early from a failed ASSERT can leave its picker active, so it is
        // released here. The comparison skips tests that never activated the picker or have
        // already released it.
        if (GetWaitableObjectManager().GetActiveWaitableObject() == picker.Get())
            GetWaitableObjectManager().ReleaseActiveWaitableObject(picker.Get());
    }

    // The picker as the innermost waiter, as during its wait.
    void Activate() { GetWaitableObjectManager().SetActiveWaitableObject(picker.Get()); }
    // Turns a world point into the viewport pixel where it shows and hands that to the picker
    // itself, so a click also works on a picker that was never activated.
    void Click(const BasePoint3D<double>& point)
    {
        const QPoint pixel = viewport.Pixel(point);
        picker->SelectionClick(&viewport, pixel.x(), pixel.y(), false);
    }
    // Returns a set, so a comparison with it ignores the order of the picks and would not notice
    // an object picked twice; tests that care about the number check pickedObjects.size().
    std::set<GeomObjectBase*> Picked() const
    {
        std::set<GeomObjectBase*> objects;
        for (const CRefPtr<GeomObjectBase>& object : picker->pickedObjects)
            objects.insert(object.Get());
        return objects;
    }

    // The destructor compares only the picker held at the end, so a test that assigns a new one
    // must release the old one first if it was activated.
    CRefPtr<ObjectPicker> picker;
};
} // namespace

// Checks every object against every case in both directions: an object missing from a case's set
// must be refused, so a flag that lets in too much fails just as one that lets in too little.
TEST_F(ObjectPickerTest, FilterAcceptsEachKindThroughItsFlags)
{
    BRep* box = AddBox(0, 0, 1);
    Curve* standalone = AddLine({5, 0, 0}, {6, 0, 0});
    PointObject* point = Add(CreatePointObject({3, 3, 0}));
    ConstructionLine* construction = Add(CreateConstructionLine({{0, 9, 0}, {1, 9, 0}}, false));
    EditPointObject* annotation = Add(new EditPointObject({}));
    GeomObjectBase* edge = box->GetEdgeCurves().front().Get();
    GeomObjectBase* face = box->GetFaces().front().Get();
    // Of the kinds tested one at a time, the segment belongs to none: it is expected under
    // Everything and nowhere else.
    GeomObjectBase* segment = standalone->GetSegment(0);
    using F = ObjectFilter;
    struct Case
    {
        uint32_t flags;
        std::set<GeomObjectBase*> accepted;
    };
    const std::vector<GeomObjectBase*> all = {box, face, edge, standalone, segment, point, construction, annotation};
    const Case cases[] = {
        {F::Everything, {all.begin(), all.end()}},
        {F::Curves, {edge, standalone}},
        {F::StandaloneCurves, {standalone}},
        {F::EdgeCurves, {edge}},
        {F::Faces, {face}},
        {F::BReps, {box}},
        {F::PointObjects, {point}},
        {F::Annotations, {annotation}},
        // No segment and nothing inside a B-rep.
        {F::TopLevelObjects, {box, standalone, point, construction, annotation}},
        {F::Faces | F::StandaloneCurves, {face, standalone}},
    };
    for (const Case& c : cases)
    {
        ObjectFilter filter;
        // Hands the case's flags to Allow one bit at a time, so the combined case also checks that
        // calls to Allow add up. The walk ends at Annotations, so a flag with a higher bit would
        // not reach the filter from here.
        for (uint32_t bit = 1; bit <= F::Annotations; bit <<= 1)
            if (c.flags & bit)
                filter.Allow(F::Flags(bit));
        for (GeomObjectBase* object : all)
            EXPECT_EQ(filter.PassesFilter(object), c.accepted.count(object) == 1)
                << "flags " << c.flags << ", object of type " << object->GetType();
    }
}

TEST_F(ObjectPickerTest, TakesVisibleUnlockedSelectedObjectsAndSubObjects)
{
    BRep* box = AddBox(0, 0, 1);
    BRep* locked = AddBox(5, 0, 1);
    Curve* curve = AddLine({0, 5, 0}, {1, 5, 0});
    Curve* held = AddLine({0, 7, 0}, {1, 7, 0});
    Face* face = box->GetFaces()[0].Get();
    Face* hiddenFace = box->GetFaces()[1].Get();
    face->SetSelected(true);
    hiddenFace->SetSelected(true);
    hiddenFace->SetFlagBits(ObjectFlags::Hidden, true);
    curve->SetSelected(true);
    held->SetSelected(true);
    held->SetFlagBits(ObjectFlags::SelectionLock, true);
    // The lock goes on the B-rep and not on its selected face, so the face has to be refused
    // through its owner.
    locked->GetFaces()[0]->SetFlagBits(ObjectFlags::Selected, true);
    locked->SetFlagBits(ObjectFlags::Locked, true);

    EXPECT_TRUE(picker->GetSelection(false));
    EXPECT_EQ(Picked(), (std::set<GeomObjectBase*>{face, curve}))
        << "a hidden face, a part of a locked B-rep and a selection-locked curve are never picked";

    // The face stays selected, and so does the selection-locked curve, which is of the allowed
    // kind. The false result below therefore needs both the filter and the lock to hold.
    curve->SetSelected(false);
    picker->filter.Allow(ObjectFilter::Curves);
    EXPECT_FALSE(picker->GetSelection(false)) << "the selected face does not pass";
    // The call that failed must also drop the two objects left from the successful one.
    EXPECT_TRUE(picker->pickedObjects.empty());
}

TEST_F(ObjectPickerTest, ASelectedSingleFaceSurfaceCountsAsItsFaceWhenOnlyFacesAreWanted)
{
    BRep* plane = Add(CreatePlane(BaseParamPlane<double>(), 2, 2));
    plane->SetSelected(true);
    picker->filter.Allow(ObjectFilter::Faces);
    EXPECT_TRUE(picker->GetSelection(false));
    EXPECT_EQ(Picked(), (std::set<GeomObjectBase*>{plane->GetFaces()[0].Get()}));

    // Allow adds to what is already allowed, so the filter now takes faces and B-reps. The surface
    // then wins over its single face.
    picker->filter.Allow(ObjectFilter::BReps);
    EXPECT_TRUE(picker->GetSelection(false));
    EXPECT_EQ(Picked(), (std::set<GeomObjectBase*>{plane})) << "a surface the filter takes is taken itself";

    BRep* box = AddBox(5, 0, 1);
    plane->SetSelected(false);
    box->SetSelected(true);
    // Without this reset B-reps would still be allowed from the step above, and the selected box
    // would be taken as itself.
    picker->filter.Reset();
    picker->filter.Allow(ObjectFilter::Faces);
    EXPECT_FALSE(picker->GetSelection(false)) << "a selected box is no face";
}

TEST_F(ObjectPickerTest, SelectedEditPointsQualifyTheirObjectWhenAllowedEvenAfterResetAllow)
{
    EditPointObject* object = Add(new EditPointObject({{0, 0, 0}, {1, 0, 0}}));
    object->SetFlagBits(ObjectFlags::ShowPoints, true);
    // Selects one point and leaves the object itself unselected, so a pick can come only from the
    // point.
    object->GetEditPointsForSelection()->at(1).flags |= EditPoint::Selected;
    EXPECT_FALSE(picker->GetSelection(false)) << "edit points count only when allowed";
    // The edit point permission must outlive resetAllow, while the curve filter must not get in
    // the way: an EditPointObject passes as an annotation, not as a curve.
    const std::wstring result = RunScript(L"picker.allowEditPoints(); picker.allowCurves(); picker.resetAllow();"
                                          L"picker.done() + ',' + picker.objects.length",
                                          {{L"picker", QorVariant(static_cast<QorScriptable*>(picker.Get()))}});
    EXPECT_EQ(result, L"true,1");
    // The point keeps its Selected flag; hiding the points is enough to make the object stop
    // counting.
    object->SetFlagBits(ObjectFlags::ShowPoints, false);
    EXPECT_FALSE(picker->GetSelection(false)) << "points that are not shown do not count";
}

TEST_F(ObjectPickerTest, CountsOutsideMinAndMaxEmptyThePick)
{
    Curve* a = AddLine({0, 0, 0}, {1, 0, 0});
    Curve* b = AddLine({0, 2, 0}, {1, 2, 0});
    a->SetSelected(true);
    b->SetSelected(true);
    const ScriptGlobals globals = {{L"picker", QorVariant(static_cast<QorScriptable*>(picker.Get()))}};
    // With two curves selected and a maximum of 1, the pick is emptied and not cut down to one
    // object. The limits live on the picker, so they carry over to the following scripts.
    EXPECT_EQ(RunScript(L"picker.max = 1; picker.done() + ',' + picker.objects.length + ',' + picker.max", globals),
              L"false,0,1");
    // A maximum of 0 means no upper limit. Here the two curves fail on the minimum of 3; in the
    // next script, with the maximum still 0, a minimum of 2 lets both through.
    EXPECT_EQ(RunScript(L"picker.max = 0; picker.min = 3; picker.done()", globals), L"false");
    EXPECT_EQ(RunScript(L"picker.min = 2; picker.done() + ',' + picker.objects.length", globals), L"true,2");
}

// Within a command, entering the wait takes what was selected before the command; what the command's own
// picks selected counts once the script asks.
TEST_F(ObjectPickerTest, EnteringTheWaitTakesOnlyWhatWasSelectedBeforeTheCommand)
{
    // Static, so that the command's lambda can reach these without a capture. They outlive the
    // test body, which is why they are assigned and cleared anew before the launch.
    static Curve* before;
    static Curve* during;
    static std::vector<size_t> counts;
    before = AddLine({0, 0, 0}, {1, 0, 0});
    during = AddLine({0, 2, 0}, {1, 2, 0});
    counts.clear();
    before->SetSelected(true);
    static CommandInfo command(L"Pick", L"Pick", L"", L"", L"", L"",
                               []
                               {
                                   during->SetSelected(true);
                                   CRefPtr<ObjectPicker> picker(CreateObjectPicker());
                                   // One curve was selected before the launch and one inside the
                                   // command: true yields the first alone, false yields both,
                                   // hence the counts 1 and 2.
                                   picker->GetSelection(true);
                                   counts.push_back(picker->pickedObjects.size());
                                   picker->GetSelection(false);
                                   counts.push_back(picker->pickedObjects.size());
                               });
    CreateCommandManager();
    GetCommandManager()->BeginLaunchCommand(&command, false);
    GetCommandManager()->ProcessCommandActions();
    DestroyCommandManager();
    // A command that never ran would leave counts empty, so this also proves that the lambda was
    // executed.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2}));
}

// An object whose edit points alone were selected before the command counts on entering the wait, whatever
// its own selection order says (edit points keep none): here it was last selected, then deselected, within
// the command.
TEST_F(ObjectPickerTest, EnteringTheWaitTakesAnObjectThroughItsEditPointsSelectedBeforeTheCommand)
{
    static EditPointObject* object;
    static std::vector<size_t> counts;
    object = Add(new EditPointObject({{0, 0, 0}, {1, 0, 0}}));
    object->SetFlagBits(ObjectFlags::ShowPoints, true);
    object->GetEditPointsForSelection()->at(1).flags |= EditPoint::Selected;
    counts.clear();
    static CommandInfo command(L"PickPoints", L"PickPoints", L"", L"", L"", L"",
                               []
                               {
                                   object->SetSelected(true);
                                   object->SetSelected(false);
                                   CRefPtr<ObjectPicker> picker(CreateObjectPicker());
                                   picker->allowEditPoints = true;
                                   // A picker that went by the object's own selection order would
                                   // see a selection made within the command and count 0 here
                                   // instead of 1.
                                   picker->GetSelection(true);
                                   counts.push_back(picker->pickedObjects.size());
                               });
    CreateCommandManager();
    GetCommandManager()->BeginLaunchCommand(&command, false);
    GetCommandManager()->ProcessCommandActions();
    DestroyCommandManager();
    EXPECT_EQ(counts, (std::vector<size_t>{1}));
}

// An exact count starts the wait from an empty selection; the click that makes the count up finishes it.
TEST_F(ObjectPickerTest, AnExactCountClearsThePreselectionAndTheSecondClickFinishes)
{
    Curve* a = AddLine({-4, 0, 0}, {-2, 0, 0});
    Curve* b = AddLine({2, 0, 0}, {4, 0, 0});
    a->SetSelected(true);
    picker->minCount = picker->maxCount = 2;
    picker->OnEnterWait();
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_None);
    EXPECT_FALSE(a->IsSelected());

    // The lines lie on either side of the origin and are clicked at their midpoints, so neither
    // click can hit both. The second click has to add to the selection, since both curves are
    // expected at the end.
    Click({-3, 0, 0});
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_None) << "one of two";
    Click({3, 0, 0});
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_Finished);
    EXPECT_EQ(Picked(), (std::set<GeomObjectBase*>{a, b}));
}

TEST_F(ObjectPickerTest, EnteringTheWaitFinishesAtOnceWithAPreselectionAndAClickWithFinishOnPick)
{
    Curve* a = AddLine({-4, 0, 0}, {-2, 0, 0});
    Curve* b = AddLine({2, 0, 0}, {4, 0, 0});
    a->SetSelected(true);
    picker->OnEnterWait();
    EXPECT_EQ(picker->GetEventState(), WaitableEvent_Finished);
    EXPECT_EQ(Picked(), (std::set<GeomObjectBase*>{a}));

    // The first picker already has its event, so the click part needs a fresh one. The curve is
    // deselected before the wait, or this picker too would finish on entering it.
    CRefPtr<ObjectPicker> next(CreateObjectPicker());
    a->SetSelected(false);
    next->OnEnterWait();
    const QPoint pixel = viewport.Pixel({3, 0, 0});
    next->SelectionClick(&viewport, pixel.x(), pixel.y(), false);
    EXPECT_EQ(next->GetEventState(), WaitableEvent_None) << "without finish on pick the script ends it";
    EXPECT_TRUE(b->IsSelected());
    // Set between the clicks, so the flag has to be read at the click. The finishing pick also
    // includes the curve from the first click, which makes two objects.
    next->finishOnPick = true;
    const QPoint other = viewport.Pixel({-3, 0, 0});
    next->SelectionClick(&viewport, other.x(), other.y(), false);
    EXPECT_EQ(next->GetEventState(), WaitableEvent_Finished);
    EXPECT_EQ(next->pickedObjects.size(), 2u);
}

// A click on a box selects the box, unless the waiting picker wants exactly one face without windowing.
TEST_F(ObjectPickerTest, FaceDrillDownPicksTheFaceOfABRepAtTheFirstClick)
{
    FlatFaceMeshes meshes;
    BRep* box = AddBox(0, 0, 10);
    struct Case
    {
        bool facesOnly, autoDrillDown, windowing;
        uint32_t count;
        bool drillsDown;
    };
    // Drilling down needs a faces-only filter or autoFaceDrillDown, together with a count of
    // exactly one and no windowing. The third case fails on windowing, the fourth on the count,
    // and the last has neither the filter nor the flag.
    const Case cases[] = {
        {true, false, false, 1, true},  {false, true, false, 1, true},  {true, false, true, 1, false},
        {true, false, false, 2, false}, {false, false, false, 1, false},
    };
    for (const Case& c : cases)
    {
        // The box is shared by all cases, so the selection made by the previous click must go
        // first.
        ClearSelection(false, false);
        picker = CreateObjectPicker();
        if (c.facesOnly)
            picker->filter.Allow(ObjectFilter::Faces);
        picker->autoFaceDrillDown = c.autoDrillDown;
        picker->windowingDisabled = !c.windowing;
        picker->minCount = picker->maxCount = c.count;
        Activate();
        Click({5, 5, 0});
        EXPECT_EQ(box->HasFaceSelection(), c.drillsDown) << "case " << (&c - cases);
        EXPECT_EQ(box->IsSelected(), !c.drillsDown) << "case " << (&c - cases);
        // When the box is selected instead of a face, the outcome depends on the filter: a
        // faces-only picker goes on waiting because a box is no face, while in the last case the
        // box itself is the one object wanted.
        EXPECT_EQ(picker->GetEventState() == WaitableEvent_Finished, c.drillsDown || !c.facesOnly)
            << "case " << (&c - cases);
        GetWaitableObjectManager().ReleaseActiveWaitableObject(picker.Get());
    }
}

// A click on a selected solid, just inside the rim of its top face, also lies on that face's edge: the edge
// is selected only when the picker takes edges; Shell's picker (solids and faces) gets the face under it.
TEST_F(ObjectPickerTest, AClickNearAnEdgeOfASelectedSolidSelectsOnlyAPartThePickerTakes)
{
    FlatFaceMeshes meshes;
    BRep* box = AddBox(0, 0, 10);
    struct Case
    {
        std::vector<ObjectFilter::Flags> allowed;
        bool edgeSelected;
    };
    // The last case allows nothing explicitly, which leaves the filter taking every kind, so the
    // edge wins there as it does when edges are named.
    const Case cases[] = {
        {{ObjectFilter::BReps, ObjectFilter::Faces}, false},
        {{ObjectFilter::EdgeCurves, ObjectFilter::Faces}, true},
        {{}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        ClearSelection(false, false);
        // The solid is selected beforehand because this click is meant to reach its parts; a first
        // click on an unselected solid would select the solid.
        box->SetSelected(true);
        picker = CreateObjectPicker();
        for (ObjectFilter::Flags kind : c.allowed)
            picker->filter.Allow(kind);
        Activate();
        // The point is on the top face, 0.2 units inside the edge along y = 0, near enough for
        // both the edge and the face to be candidates.
        Click({5, 0.2, 10});
        EXPECT_EQ(box->HasEdgeSelection(), c.edgeSelected);
        EXPECT_EQ(box->HasFaceSelection(), !c.edgeSelected);
        EXPECT_FALSE(box->IsSelected());
        GetWaitableObjectManager().ReleaseActiveWaitableObject(picker.Get());
    }
}

// A first click on a face of a solid selects the solid on the way to its parts when the picker takes the
// solid or any of its parts, and nothing when it takes none of them.
TEST_F(ObjectPickerTest, AFirstClickSelectsASolidOnlyWhenThePickerTakesItOrItsParts)
{
    FlatFaceMeshes meshes;
    BRep* box = AddBox(0, 0, 10);
    const std::pair<ObjectFilter::Flags, bool> cases[] = {
        {ObjectFilter::EdgeCurves, true}, {ObjectFilter::Faces, true}, {ObjectFilter::PointObjects, false}};
    for (const auto& [allowed, selected] : cases)
    {
        SCOPED_TRACE(allowed);
        ClearSelection(false, false);
        picker = CreateObjectPicker();
        picker->filter.Allow(allowed);
        Activate();
        Click({5, 5, 10});
        EXPECT_EQ(box->IsSelected(), selected);
        // Even the case that allows faces stops at the solid, because this picker keeps its
        // default counts and windowing and so does not ask for exactly one face at the first
        // click.
        EXPECT_FALSE(box->HasSubObjectSelection());
        GetWaitableObjectManager().ReleaseActiveWaitableObject(picker.Get());
    }
}

TEST_F(ObjectPickerTest, TheDatabaseSeesAnIdlePickerAndTheSubsetPickEndsWithTheSelectionOnDone)
{
    Activate();
    EXPECT_TRUE(GetDatabaseServices().isIdleObjectPickerActive());
    // The picker is still the active waitable object here, so having an event is by itself enough
    // to end the idle state.
    picker->SetFinished();
    EXPECT_FALSE(GetDatabaseServices().isIdleObjectPickerActive()) << "a picker with an event is not idle";
    GetWaitableObjectManager().ReleaseActiveWaitableObject(picker.Get());
    EXPECT_FALSE(GetDatabaseServices().isIdleObjectPickerActive());

    // The subset pick's own picker gets the page's "done" while it waits.
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    // Queued before runSubsetPick, which does not return until the pick ends; the timer fires in
    // the event loop that runs meanwhile. Selecting the curve inside the callback keeps it from
    // being a preselection.
    QTimer::singleShot(0, [curve] {
        curve->SetSelected(true);
        GetVisibilityServices().sendDoneToActivePick();
    });
    std::vector<CRefPtr<GeomObjectBase>> picked;
    EXPECT_EQ(GetVisibilityServices().runSubsetPick(L"qor://ui/ShowSubset.htm", picked), SubsetPick_Done);
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked.front().Get(), curve);

    curve->SetSelected(false);
    QTimer::singleShot(0, [] { GetWaitableObjectManager().WaitableObjectCancel(CancelReason_Escape); });
    // Empties the result of the first pick, so that the last check shows that a cancelled pick
    // adds nothing.
    picked.clear();
    EXPECT_EQ(GetVisibilityServices().runSubsetPick(L"qor://ui/ShowSubset.htm", picked), SubsetPick_Cancelled);
    EXPECT_TRUE(picked.empty());
}
