#include "commands/GeometryFactory.h"

#include "../objects/TestObjects.h"
#include "CommandsFixture.h"
#include "TestFactory.h"
#include "objects/ObjectServices.h"
#include "script/MethodArgs.h"

#include <QElapsedTimer>

#include <algorithm>

namespace
{
class FactoryTest : public CommandsTest
{
protected:
    FactoryTest() : original(CreatePlane({}, 1, 1))
    {
        m_Database->AddObject(original);
        GeometryFactoryOnCommandStart();
        factory = new TestBoxFactory;
        factory->SetObjectListInput(0, ListOf({original}));
        factory->SetDoubleInput(1, 2);
        AddFactoryToActiveList(factory);
    }

    bool InDatabase(GeomObjectBase* object) const
    {
        const auto& objects = m_Database->GetObjects();
        return std::find(objects.begin(), objects.end(), CRefPtr<GeomObjectBase>(object)) != objects.end();
    }

    QorVariant Call(const wchar_t* name, std::vector<QorVariant> args = {})
    {
        QorVariant result;
        EXPECT_TRUE(factory->CallMethod(name, args.size(), args.data(), result)) << name;
        return result;
    }

    CRefPtr<GeomObjectBase> original;
    CRefPtr<TestBoxFactory> factory;
};

class CountingNotify : public IGeometryFactoryNotify
{
public:
    void OnFactoryUpdate(GeometryFactoryBase*) override { ++updates; }
    int updates = 0;
};
} // namespace

TEST_F(FactoryTest, UpdateShowsAPreviewAndHidesTheOriginals)
{
    CountingNotify notify;
    factory->AttachNotify(&notify);
    factory->Update();
    ASSERT_EQ(1u, factory->GetCreatedObjects().size());
    const CRefPtr<GeomObjectBase> box = factory->GetCreatedObjects().front();
    EXPECT_TRUE(InDatabase(box));
    EXPECT_TRUE(box->HasFlag(ObjectFlags::NotHitTestable)) << "previews are not picked";
    EXPECT_TRUE(original->IsHidden());
    EXPECT_TRUE(InDatabase(original));
    ASSERT_EQ(1u, factory->GetUIObjects().size());
    EXPECT_TRUE(InDatabase(factory->GetUIObjects().front()));
    EXPECT_EQ(1, notify.updates);
    EXPECT_FALSE(factory->GetInput(1)->HasChanged());

    factory->SetDoubleInput(1, 3);
    factory->DetachNotify(&notify);
    factory->Update();
    EXPECT_FALSE(InDatabase(box)) << "each update replaces the previous preview";
    EXPECT_EQ(1u, factory->GetUIObjects().size());
    EXPECT_EQ(2u + 1u, m_Database->GetObjectCount()) << "original, new box, guide point";
    EXPECT_EQ(1, notify.updates);
}

TEST_F(FactoryTest, CommitOfANeverUpdatedFactoryCalculatesFirst)
{
    original->SetSelected(true);
    Call(L"commit");
    EXPECT_EQ(1, factory->calculations);
    EXPECT_EQ(GeometryFactoryBase::State_Committed, factory->GetState());
    ASSERT_EQ(1u, m_Database->GetObjectCount()) << "exactly the committed result";
    GeomObjectBase* box = m_Database->GetObjects().front();
    EXPECT_NE(original.Get(), box);
    EXPECT_FALSE(box->HasFlag(ObjectFlags::NotHitTestable));
    EXPECT_FALSE(InDatabase(original));
    EXPECT_TRUE(factory->GetCreatedObjects().empty());
    EXPECT_FALSE(AnyActiveFactories());
}

TEST_F(FactoryTest, FinalStatesIgnoreFurtherCalls)
{
    struct Case
    {
        const wchar_t* end;
        GeometryFactoryBase::State state;
        size_t objects;
    };
    for (const Case& c : {Case{L"commit", GeometryFactoryBase::State_Committed, 1},
                          Case{L"cancel", GeometryFactoryBase::State_Cancelled, 1}})
    {
        CRefPtr<GeomObjectBase> source(CreatePlane({}, 1, 1));
        m_Database->DestroyAllGeometry();
        m_Database->AddObject(source);
        CRefPtr<TestBoxFactory> f(new TestBoxFactory);
        f->SetObjectListInput(0, ListOf({source}));
        f->SetDoubleInput(1, 1);
        f->Update();
        QorVariant ignored;
        f->CallMethod(c.end, 0, nullptr, ignored);
        const uint64_t revision = m_Database->GetRevision();
        for (const wchar_t* call : {L"update", L"commit", L"cancel"})
            f->CallMethod(call, 0, nullptr, ignored);
        EXPECT_EQ(c.state, f->GetState()) << c.end;
        EXPECT_EQ(revision, m_Database->GetRevision()) << c.end;
        EXPECT_EQ(c.objects, m_Database->GetObjectCount()) << c.end;
        EXPECT_EQ(1, f->calculations) << c.end;
    }
}

TEST_F(FactoryTest, ResetTakesThePreviewBackWithTheEarlierSelection)
{
    original->SetSelected(true);
    factory->Update();
    EXPECT_FALSE(original->IsSelected()) << "hidden objects lose their selection";
    Call(L"reset");
    EXPECT_EQ(GeometryFactoryBase::State_Active, factory->GetState());
    EXPECT_EQ(1u, m_Database->GetObjectCount());
    EXPECT_FALSE(original->IsHidden());
    EXPECT_TRUE(original->IsSelected());
    factory->Update();
    EXPECT_EQ(3u, m_Database->GetObjectCount()) << "a reset factory previews again";
}

TEST_F(FactoryTest, OriginalsStayHiddenWhileTheSameObjectsAreRemoved)
{
    CRefPtr<GeomObjectBase> second(CreatePlane({}, 2, 2));
    m_Database->AddObject(second);
    factory->SetObjectListInput(0, ListOf({original, second}));
    ServiceCounter counter(false);
    factory->Update();
    const int afterFirst = counter.hiddenChanges;
    EXPECT_GT(afterFirst, 0);
    factory->Update();
    EXPECT_EQ(afterFirst, counter.hiddenChanges) << "same objects, same order: originals untouched";
    factory->reverseRemoved = true;
    factory->Update();
    EXPECT_GT(counter.hiddenChanges, afterFirst) << "another order restores and hides again";
    EXPECT_TRUE(original->IsHidden());
    EXPECT_TRUE(second->IsHidden());
}

TEST_F(FactoryTest, DisabledUpdates)
{
    Call(L"disableUpdate", {QorVariant(true)});
    factory->Update();
    UpdateActiveFactories();
    EXPECT_EQ(0, factory->calculations);
    Call(L"disableUpdate", {QorVariant(false)});
    UpdateActiveFactories();
    EXPECT_EQ(1, factory->calculations);
    EXPECT_EQ(L"Required function argument 1 (boolean) missing.", Call(L"disableUpdate").GetText());
}

TEST_F(FactoryTest, CalculateLeavesTheDocumentAlone)
{
    const uint64_t revision = m_Database->GetRevision();
    CRefPtr<ObjectList> created(CastToObjectList(Call(L"calculate").ToObject()));
    ASSERT_TRUE(created);
    ASSERT_EQ(1u, created->GetItems().size());
    EXPECT_FALSE(created->GetItems().front()->IsInDatabase());
    EXPECT_EQ(revision, m_Database->GetRevision());
    EXPECT_FALSE(original->IsHidden());
    EXPECT_FALSE(factory->IsUIGeometryDisabled()) << "restored after the calculation";
    EXPECT_TRUE(factory->GetUIObjects().empty()) << "no guide geometry for a one-off calculation";
}

TEST_F(FactoryTest, CommandEndCancelsUncommittedFactoriesAndDropsReferences)
{
    factory->Update();
    GeometryFactoryOnCommandEnd();
    EXPECT_EQ(GeometryFactoryBase::State_Cancelled, factory->GetState());
    ASSERT_EQ(1u, m_Database->GetObjectCount());
    EXPECT_EQ(original.Get(), m_Database->GetObjects().front().Get());
    EXPECT_FALSE(original->IsHidden());
    EXPECT_EQ(0u, factory->GetNumInputs());
    EXPECT_EQ(L"Invalid function argument 1", Call(L"getInput", {QorVariant(0)}).GetText());
    CRefPtr<TestBoxFactory> later(new TestBoxFactory);
    GeometryFactoryOnCommandEnd();
    EXPECT_EQ(3u, later->GetNumInputs()) << "factories made outside a command are not tracked";
}

TEST_F(FactoryTest, RunningOutOfMemoryDiscardsThePartialResultAndCommitsNothing)
{
    factory->runOutOfMemory = true;
    factory->Update();
    EXPECT_TRUE(factory->IsOutOfMemory());
    EXPECT_TRUE(factory->GetCreatedObjects().empty());
    EXPECT_TRUE(factory->GetUIObjects().empty()) << "guide geometry of the failed calculation goes too";
    EXPECT_FALSE(original->IsHidden());
    EXPECT_EQ(L"Out of memory", Call(L"calculate").GetText());
    factory->Commit();
    EXPECT_EQ(GeometryFactoryBase::State_Cancelled, factory->GetState());
    ASSERT_EQ(1u, m_Database->GetObjectCount()) << "the document is as before";
    EXPECT_EQ(original.Get(), m_Database->GetObjects().front().Get());
}

TEST_F(FactoryTest, UIGeometry)
{
    factory->AddUILine({{1, 1, 1}, {1, 1, 1}});
    EXPECT_TRUE(factory->GetUIObjects().empty()) << "a line of two equal points is no line";
    factory->AddUILine({{0, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(1u, factory->GetUIObjects().size());
    Call(L"disableUIGeometry");
    factory->AddUIPoint({});
    EXPECT_EQ(1u, factory->GetUIObjects().size());
    GeometryFactoryBase::ObjectVector collected;
    factory->SetUIGeometryDisabled(false);
    factory->SetUIObjectCollector(&collected);
    factory->AddUIPoints({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(2u, collected.size());
    EXPECT_EQ(1u, factory->GetUIObjects().size()) << "collected guide geometry is not shown";
    factory->SetUIObjectCollector(nullptr);
    factory->EraseUIObjects();
    EXPECT_EQ(1u, m_Database->GetObjectCount());
}

TEST_F(FactoryTest, SelectedCreatedObjectsReplaceTheSelection)
{
    CRefPtr<GeomObjectBase> other(CreatePlane({}, 3, 3));
    m_Database->AddObject(other);
    other->SetSelected(true);
    factory->SetSelectCreatedObjects(true, false);
    factory->Update();
    EXPECT_FALSE(other->IsSelected());
    ASSERT_EQ(1u, factory->GetCreatedObjects().size());
    EXPECT_TRUE(factory->GetCreatedObjects().front()->IsSelected());

    static int s_Redraws = 0;
    s_Redraws = 0;
    GetCommandLink().redrawViewports = [] { ++s_Redraws; };
    factory->SetSelectCreatedObjects(true, true);
    QElapsedTimer timer;
    timer.start();
    factory->Update();
    EXPECT_EQ(1, s_Redraws) << "the deselected state is shown before the new selection";
    EXPECT_GE(timer.elapsed(), 75);
    EXPECT_TRUE(factory->GetCreatedObjects().front()->IsSelected());
}

TEST_F(FactoryTest, ScriptListsOfObjects)
{
    factory->Update();
    auto length = [this](const wchar_t* method)
    {
        CRefPtr<ObjectList> list(CastToObjectList(Call(method).ToObject()));
        return list ? list->GetItems().size() : size_t(99);
    };
    EXPECT_EQ(1u, length(L"getInputObjects"));
    EXPECT_EQ(1u, length(L"getCreatedObjects"));
    EXPECT_EQ(1u, length(L"getRemovedObjects"));
    EXPECT_EQ(1u, length(L"getUIObjects"));
    QorVariant name;
    ASSERT_TRUE(factory->GetProperty(L"name", name));
    EXPECT_EQ(L"testbox", name.ToString());
}

TEST_F(FactoryTest, ACommandProcessorThatTakesTheCalculationLeavesThePreviewToItsResult)
{
    static int s_Requests = 0;
    s_Requests = 0;
    GetCommandLink().beginAsyncUpdate = [](GeometryFactoryBase*, bool history)
    {
        if (history)
            return false;
        ++s_Requests;
        return true;
    };
    factory->Update();
    EXPECT_EQ(1, factory->calculations) << "only factories that may calculate elsewhere hand it over";
    EXPECT_EQ(0, s_Requests);
    factory->SetMayCalculateInCommandProcessor(true);
    factory->Update();
    EXPECT_EQ(1, s_Requests);
    EXPECT_EQ(1, factory->calculations);
    EXPECT_EQ(3u, m_Database->GetObjectCount()) << "the previous preview stays until the result arrives";

    CRefPtr<GeomObjectBase> delivered(CreateBox({}, 5, 5, 5));
    CRefPtr<GeomObjectBase> guide(CreatePlane({}, 1, 1));
    factory->ApplyDeliveredResults({original}, {delivered}, {guide});
    EXPECT_EQ(1, factory->calculations) << "a delivered result is shown, not calculated";
    EXPECT_EQ(1, s_Requests);
    EXPECT_EQ(3u, m_Database->GetObjectCount());
    EXPECT_TRUE(InDatabase(delivered));
    EXPECT_TRUE(InDatabase(guide));
    EXPECT_TRUE(original->IsHidden());
}

TEST_F(FactoryTest, DelayedUpdateWaitsForTheThrottle)
{
    factory->OnRequestSent(7, false);
    EXPECT_TRUE(factory->HasOutstandingRequest());
    factory->ScheduleDelayedUpdate();
    EXPECT_TRUE(factory->IsDelayedUpdatePending());
    static int s_Cancels = 0;
    static int s_Sends = 0;
    s_Cancels = s_Sends = 0;
    GetCommandLink().cancelAsyncUpdate = [](GeometryFactoryBase*) { ++s_Cancels; };
    GetCommandLink().beginAsyncUpdate = [](GeometryFactoryBase*, bool) { return ++s_Sends > 0; };
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(factory->IsDelayedUpdatePending());
    EXPECT_EQ(1, s_Cancels);
    EXPECT_EQ(1, s_Sends) << "the postponed request is sent once the throttle has passed";
    factory->ClearOutstandingRequest();
    EXPECT_FALSE(factory->HasOutstandingRequest());
}
