// The window side with a real command-processor child over a real socket.

#include "CommandsFixture.h"
#include "ProcessorTestFactories.h"
#include "PumpEvents.h"
#include "TestFactory.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/CommandProcessor.h"
#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "objects/BRep.h"
#include "objects/PointObject.h"
#include "runtime/Thread.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <signal.h>

namespace
{
// Records the last call of the failure display: -1 for none since the reset, 0 for hide, 1 for
// show. Checks that no failure was shown compare against 1, so both -1 and 0 pass.
int s_EndToEndFailedShown = -1;

// Returns a factory that is ready for its inputs and permitted to calculate in the child; without
// that permission the tests could not expect an outstanding request.
template <class F> CRefPtr<GeometryFactoryBase> MakeFactory()
{
    CRefPtr<GeometryFactoryBase> factory(new F);
    factory->Initialize(nullptr);
    factory->SetMayCalculateInCommandProcessor(true);
    return factory;
}

// The raise of the test processor, recalculated by construction history in the window.
class WindowRaise : public ProcessorTestRaise
{
public:
    WindowRaise() { SetHistoryRecalculatesInProcess(true); }
    // Has to match the name it is registered under, through which the factory is created.
    const wchar_t* GetName() const override { return L"windowraise"; }
};

// Sets up the asynchronous calculation for each test and ends it again, so no child is carried
// from one test to the next.
class CommandProcessorEndToEndTest : public CommandsTest
{
protected:
    CommandProcessorEndToEndTest()
    {
        InitMainThread();
        InstallAsyncFactoryCalculation();
        // The executable of the child comes from a macro set at build time.
        SetCommandProcessorPath(QStringLiteral(QOR_PROCESSOR_TEST_CHILD).toStdWString());
        s_EndToEndFailedShown = -1;
        GetCommandLink().showCalculationFailedUI = [](bool show) { s_EndToEndFailedShown = show; };
    }
    ~CommandProcessorEndToEndTest() override
    {
        // The shutdown test has already made this call in its body, so it has to work a second
        // time as well.
        ShutdownAsyncFactoryCalculation();
        SetCommandProcessorPath(L"");
    }

    CommandProcessor& Processor() { return GetAsyncFactoryCommandProcessor(); }

    // The committed result of a raise factory of the source, built in the window.
    GeomObjectBase* Raise(const wchar_t* name, GeomObjectBase* source)
    {
        // Looks the class up by name, so the test must have registered it before calling this.
        CRefPtr<GeometryFactoryBase> raise(CreateFactory(name, nullptr));
        AddFactoryToActiveList(raise);
        raise->SetInput(0, static_cast<QorScriptable*>(source));
        raise->Commit();
        // The commit has to be complete on return, or the last object in the database would not be
        // the result.
        EXPECT_FALSE(raise->HasOutstandingRequest());
        // A plain pointer that holds no reference. Callers store it in a CRefPtr, as they still
        // use the object after it has left the database.
        return m_Database->GetObjects().back();
    }
};

// Null or an object of another type gives (-1, -1, -1), which matches none of the expected
// coordinates, so a wrong result fails the check instead of crashing the test.
BasePoint3D<double> PointOf(GeomObjectBase* object)
{
    auto* point = dynamic_cast<PointObject*>(object);
    return point ? point->GetPoint() : BasePoint3D<double>{-1, -1, -1};
}
} // namespace

TEST_F(CommandProcessorEndToEndTest, AFactoryIsCalculatedInTheChildAndPreviewed)
{
    CRefPtr<BRep> target(CreateBox({}, 1, 1, 1));
    m_Database->AddObject(target);
    CRefPtr<GeometryFactoryBase> factory = MakeFactory<ProcessorTestBox>();
    factory->SetDoubleInput(0, 2.0);
    factory->SetInput(1, QorVariant(target.Get()));

    // Only sends the request. The results can be read once WaitForAsyncUpdate has returned.
    factory->Update();
    ASSERT_TRUE(factory->HasOutstandingRequest());
    ASSERT_TRUE(factory->WaitForAsyncUpdate());
    EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected());
    EXPECT_NE(s_EndToEndFailedShown, 1);

    ASSERT_EQ(factory->GetCreatedObjects().size(), 1u);
    auto* made = dynamic_cast<BRep*>(factory->GetCreatedObjects()[0].Get());
    ASSERT_NE(made, nullptr);
    // The result is a new object with its own id, and it can be found in the database while it is
    // still a preview.
    EXPECT_NE(made->GetId(), target->GetId());
    EXPECT_EQ(m_Database->FindObject(made->GetId()), made);
    // The target came back as the removed object, hidden while the preview shows.
    ASSERT_EQ(factory->GetOriginalObjects().size(), 1u);
    EXPECT_EQ(factory->GetOriginalObjects()[0].Get(), target.Get());
    EXPECT_TRUE(target->IsHidden());
    EXPECT_EQ(factory->GetUIObjects().size(), 1u);
    ASSERT_EQ(factory->GetRelationshipRecords().size(), 1u);
    EXPECT_EQ(factory->GetRelationshipRecords()[0].outputs.size(), 1u);

    // The child asked for the target, which thereby counts as sent.
    EXPECT_FALSE(target->HasFlag(ObjectFlags::PropertiesChanged));

    // An edited input is flagged changed: the child drops its copy and asks for it again.
    target->SetPropertiesChanged();
    factory->SetDoubleInput(0, 3.0);
    factory->Update();
    ASSERT_TRUE(factory->WaitForAsyncUpdate());
    // The second result replaces the first preview; were they to add up, there would be two
    // objects.
    EXPECT_EQ(factory->GetCreatedObjects().size(), 1u);
    EXPECT_FALSE(target->HasFlag(ObjectFlags::PropertiesChanged));

    factory->Cancel();
}

// Takes three children in turn: one killed from outside, one that crashes by itself and one that
// succeeds. Each Update after a failure must start a new process, which the differing process ids
// show.
TEST_F(CommandProcessorEndToEndTest, AKilledOrCrashedChildFailsItsCalculationAndTheNextGetsAFreshChild)
{
    CRefPtr<GeometryFactoryBase> sleeper = MakeFactory<ProcessorTestSleep>();
    // Keeps the child busy so that the kill hits it in the middle of its calculation.
    sleeper->SetDoubleInput(0, 20000.0);
    sleeper->Update();
    // The process id is read only after the connection stands, so the signal goes to the child
    // that has the work.
    ASSERT_TRUE(PumpUntil([] { return IsAsyncFactoryCommandProcessorConnected(); }));
    const int killed = Processor().GetProcessId();
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    // Nobody cancels the request: the loss of the child alone must end it.
    ASSERT_TRUE(PumpUntil([&] { return !sleeper->HasOutstandingRequest(); }));
    EXPECT_EQ(s_EndToEndFailedShown, 1);
    EXPECT_TRUE(sleeper->GetCreatedObjects().empty());
    sleeper->Cancel();

    CRefPtr<GeometryFactoryBase> crash = MakeFactory<ProcessorTestCrash>();
    crash->Update();
    EXPECT_NE(Processor().GetProcessId(), killed);
    // Read before the wait, while this child is still the current one.
    const int crashed = Processor().GetProcessId();
    // Clears the 1 left by the killed child, so that a 1 after the wait can only come from the
    // crash.
    s_EndToEndFailedShown = -1;
    // True means that the request has ended, not that it succeeded; the failure shows in the
    // display flag and the empty result.
    ASSERT_TRUE(crash->WaitForAsyncUpdate());
    EXPECT_EQ(s_EndToEndFailedShown, 1);
    EXPECT_TRUE(crash->GetCreatedObjects().empty());
    crash->Cancel();

    CRefPtr<GeometryFactoryBase> box = MakeFactory<ProcessorTestBox>();
    box->SetDoubleInput(0, 1.0);
    box->Update();
    EXPECT_NE(Processor().GetProcessId(), crashed);
    ASSERT_TRUE(box->WaitForAsyncUpdate());
    EXPECT_EQ(box->GetCreatedObjects().size(), 1u);
    box->Cancel();
}

// The child's refusal must end the request like any other failure, so the wait below returns.
TEST_F(CommandProcessorEndToEndTest, AFactoryTheChildCannotRebuildFailsInsteadOfHanging)
{
    // The test box factory of the window is unknown to the child.
    CRefPtr<TestBoxFactory> unknown(new TestBoxFactory);
    unknown->SetMayCalculateInCommandProcessor(true);
    unknown->SetDoubleInput(1, 1.0);
    unknown->Update();
    ASSERT_TRUE(unknown->WaitForAsyncUpdate());
    EXPECT_EQ(s_EndToEndFailedShown, 1);
    // A failure in the child does not lead to a second attempt in the window.
    EXPECT_EQ(unknown->calculations, 0);
    unknown->Cancel();
}

TEST_F(CommandProcessorEndToEndTest, ShutdownWithACalculationUnderWayIsBounded)
{
    CRefPtr<GeometryFactoryBase> sleeper = MakeFactory<ProcessorTestSleep>();
    sleeper->SetDoubleInput(0, 20000.0);
    sleeper->Update();
    ASSERT_TRUE(PumpUntil([] { return IsAsyncFactoryCommandProcessorConnected(); }));
    // Noted before the shutdown, because the check at the end needs the id of the process that was
    // ended.
    const int pid = Processor().GetProcessId();

    QElapsedTimer clock;
    clock.start();
    ShutdownAsyncFactoryCalculation();
    // The limit is in milliseconds and covers the whole shutdown, which may not wait for the
    // sleeping calculation to finish.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(sleeper->HasOutstandingRequest());
    // The child was killed with its calculation (a zombie until reaped, then gone).
    EXPECT_TRUE(PumpUntil([&] { return kill(pid, 0) != 0; }, 5000));
    sleeper->Cancel();
}

// Builds b and the window's own object from a, and c from b, then moves a. From z = 0 the raises
// give 1 for b and inWindow and 2 for c, so c can only be rebuilt correctly after b.
TEST_F(CommandProcessorEndToEndTest, HistoryOfAReplacedObjectIsRecalculatedInTheChildInDependencyOrder)
{
    RegisterProcessorTestFactories();
    RegisterFactoryClass(L"windowraise", &FactoryCreator<WindowRaise>);
    CRefPtr<PointObject> a(CreatePointObject({0, 0, 0}));
    m_Database->AddObject(a);
    const CRefPtr<GeomObjectBase> b(Raise(L"processortestraise", a));
    const CRefPtr<GeomObjectBase> c(Raise(L"processortestraise", b));
    const CRefPtr<GeomObjectBase> inWindow(Raise(L"windowraise", a));
    // Taken after the three objects are built, so the later difference counts recalculations only.
    const int calculationsHere = ProcessorTestRaise::s_Calculations;

    CRefPtr<GeometryFactoryBase> move(new ProcessorTestMovePoint);
    move->Initialize(nullptr);
    AddFactoryToActiveList(move);
    move->SetInput(0, QorVariant(a.Get()));
    move->SetDoubleInput(1, 5.0);
    move->Update();
    // The move itself calculated here; the objects built on the point wait for the child.
    ASSERT_TRUE(move->HasOutstandingRequest());
    ASSERT_TRUE(move->WaitForAsyncUpdate());
    EXPECT_FALSE(move->HasOutstandingRequest());
    EXPECT_FALSE(move->GetHistoryData().active);
    EXPECT_NE(s_EndToEndFailedShown, 1);
    // Only the factory that recalculates in the window ran here.
    EXPECT_EQ(ProcessorTestRaise::s_Calculations, calculationsHere + 1);

    // A copy that holds references, so the list can still be compared with the database after the
    // commit.
    const GeometryFactoryBase::ObjectVector rebuilt = move->GetHistoryCreatedObjects();
    ASSERT_EQ(rebuilt.size(), 3u);
    // Grouping by height avoids relying on the order of the results. The heights 1 and 2 are exact
    // as doubles, so they work as keys.
    std::map<double, std::vector<GeomObjectBase*>> byHeight;
    for (const CRefPtr<GeomObjectBase>& object : rebuilt)
    {
        EXPECT_EQ(PointOf(object).x, 5.0);
        byHeight[PointOf(object).z].push_back(object);
    }
    ASSERT_EQ(byHeight[1.0].size(), 2u);
    ASSERT_EQ(byHeight[2.0].size(), 1u);
    // The top of the chain was rebuilt from the rebuilt middle, which the child asked the window for.
    GeomObjectBase* top = byHeight[2.0][0];
    EXPECT_TRUE(top->HasFlag(ObjectFlags::UpdateWithHistory));
    const std::set<QUuid>& topInputs = top->GetHistoryInputs();
    // Two objects have height 1 and the grouping does not tell which one replaces b, so either id
    // is accepted. The id of the old b is not.
    EXPECT_TRUE(topInputs.count(byHeight[1.0][0]->GetId()) || topInputs.count(byHeight[1.0][1]->GetId()));
    EXPECT_FALSE(topInputs.count(b->GetId()));
    // Until the commit the old objects are only hidden, not removed.
    EXPECT_TRUE(b->IsHidden());
    EXPECT_TRUE(c->IsHidden());
    EXPECT_TRUE(inWindow->IsHidden());

    move->Commit();
    EXPECT_EQ(move->GetState(), GeometryFactoryBase::State_Committed);
    // The references held by the test keep the old objects alive, so their ids can be read after
    // the commit has taken them out of the database.
    for (const CRefPtr<GeomObjectBase>& old : {b, c, inWindow})
        EXPECT_EQ(m_Database->FindObject(old->GetId()), nullptr);
    for (const CRefPtr<GeomObjectBase>& object : rebuilt)
        EXPECT_EQ(m_Database->FindObject(object->GetId()), object.Get());
}

TEST_F(CommandProcessorEndToEndTest, AFilletCalculatedInTheChildEqualsTheOneInTheWindow)
{
    CRefPtr<BRep> box(CreateBox({}, 10, 8, 6));
    m_Database->AddObject(box);
    // Builds both factories with the same inputs, so where they calculate is the only difference
    // between them.
    const auto fillet = [&](bool inChild)
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"fillet", nullptr));
        factory->SetMayCalculateInCommandProcessor(inChild);
        CRefPtr<ObjectList> list(CreateObjectList());
        list->Add(box);
        factory->SetObjectListInput(0, list);
        factory->SetDoubleInput(3, 1.5);
        return factory;
    };
    // Gives -1 for anything but a BRep. As the window's volume that would make the tolerance below
    // negative, and the comparison would fail even if both sides were -1.
    const auto volume = [](const GeomObjectBase* object)
    {
        const auto* brep = dynamic_cast<const BRep*>(object);
        GProp_GProps props;
        if (brep)
            BRepGProp::VolumeProperties(ToOcctShape(*brep->GetIwBrep()), props, 1e-11);
        return brep ? props.Mass() : -1.0;
    };
    GeometryFactoryBase::ObjectVector removed, created;
    // Calls the calculation directly, without a preview or a request, to get the reference result
    // in the window.
    fillet(false)->ProcessObjects(removed, created);
    ASSERT_EQ(created.size(), 1u);
    const double inWindow = volume(created.front());

    CRefPtr<GeometryFactoryBase> factory = fillet(true);
    factory->Update();
    ASSERT_TRUE(factory->HasOutstandingRequest());
    ASSERT_TRUE(factory->WaitForAsyncUpdate());
    ASSERT_EQ(factory->GetCreatedObjects().size(), 1u);
    // The tolerance is relative. The box has a volume of 10 * 8 * 6 = 480 and rounding its edges
    // only takes material away, so the two may differ by less than 4.8e-7. The volumes are
    // integrated with the finer 1e-11.
    EXPECT_NEAR(volume(factory->GetCreatedObjects()[0]), inWindow, 1e-9 * inWindow);
    ASSERT_EQ(factory->GetOriginalObjects().size(), 1u);
    // Compares pointers: the original has to be the window's own box, not a copy that came back
    // from the child.
    EXPECT_EQ(factory->GetOriginalObjects()[0].Get(), box.Get());
    factory->Cancel();
}
