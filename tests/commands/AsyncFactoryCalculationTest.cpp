/*
 * Drives the window side of asynchronous factory calculation, with a shell script in place of the
 * processor process. An update starts the script and leaves a request outstanding; most tests then
 * build the result message themselves and hand it in under that request's id. What follows is read
 * from the factory's created objects, the request id, the process id and the last value given to
 * the failed note. The count of calculations made in the window tells whether the window did the
 * work itself. Ids and process ids must be read before the step that may replace them, since each
 * test compares old with new.
 */
#include "CommandsFixture.h"
#include "ProcessorMessageDevice.h"
#include "ProcessorTestFactories.h"
#include "PumpEvents.h"
#include "TestFactory.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/CommandProcessor.h"
#include "commands/ProcessorMessages.h"
#include "database/GeometryDatabase.h"
#include "objects/Primitives.h"
#include "runtime/CrashHandler.h"
#include "runtime/Log.h"
#include "runtime/SystemServices.h"
#include "runtime/Thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

namespace
{
// A stand-in processor: it runs until it is killed, and exits with the crash code on SIGUSR1.  It never
// connects, so every message stays with the socket thread and the tests play the processor's answers.
const char c_FakeProcessorScript[] = "#!/bin/sh\n"
                                     "exec >/dev/null 2>&1 </dev/null\n"
                                     "trap 'exit 17' USR1\n"
                                     "touch \"$0.ready.$$\"\n"
                                     "while :; do sleep 1 & wait $!; done\n";

// One relation of a result message. The positions are indexes into the message's created objects,
// signed so that a test can also send one that is out of range, such as -1.
struct Relation
{
    uint8_t kind;
    std::vector<QUuid> inputs;
    std::vector<int64_t> positions;
};

// A result message as the processor sends it.
std::unique_ptr<InterProcessMemoryReceiver> ResultMessage(uint64_t requestId,
                                                          const std::vector<GeomObjectBase*>& created,
                                                          const std::vector<QUuid>& removed = {},
                                                          const std::vector<Relation>& relations = {},
                                                          bool partialFailure = false)
{
    // The order of these calls is the layout of the message: a string, the created objects, a
    // second object list that stays empty here, the removed ids, the counted relations and the
    // partial failure flag. A change of the order makes a different message.
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_Result, requestId);
    sender.AddString(L"");
    sender.AddObjects(created, true, false, false);
    sender.AddObjects({}, true, false, false);
    sender.AddIds(removed);
    sender.Add(uint64_t(relations.size()));
    for (const Relation& relation : relations)
    {
        sender.Add(relation.kind);
        sender.AddIds(relation.inputs);
        sender.Add(uint64_t(relation.positions.size()));
        for (int64_t position : relation.positions)
            sender.Add(position);
    }
    sender.AddBool(partialFailure);
    InterProcessMemorySenderData data;
    sender.End(&data);
    const std::vector<uint8_t> bytes = MessageBytes(data);
    auto receiver = std::make_unique<InterProcessMemoryReceiver>();
    // The bytes hold header and payload in one piece, while SetMessage takes them apart, so the
    // header's length is skipped at the front.
    receiver->SetMessage(data.header, std::vector<uint8_t>(bytes.begin() + ProcessorMessages::c_HeaderSize,
                                                           bytes.end()));
    return receiver;
}

// The last value given to the failed note, or -1 if the callback has not run since the last reset.
// A check for "not 1" therefore accepts both a note that was never touched and one that was
// hidden.
int s_FailedShown = -1;

// Gives every test its own folder and script, so a ready file left by one test cannot be taken for
// that of another.
class AsyncFactoryTest : public CommandsTest
{
protected:
    AsyncFactoryTest()
    {
        EXPECT_TRUE(m_Folder.isValid());
        m_Script = m_Folder.filePath(QStringLiteral("processor.sh"));
        QFile script(m_Script);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(c_FakeProcessorScript);
        // Must be closed before an update starts it: buffered text has to reach the file, and
        // Linux refuses to execute a file that is still open for writing.
        script.close();
        // Without the execute permission the script could not be started, and the window would
        // calculate by itself instead of leaving a request outstanding.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The link's notices reach the main thread as run-on-main-thread calls, as in the application.
        InitMainThread();
        InstallAsyncFactoryCalculation();
        SetCommandProcessorPath(m_Script.toStdWString());
        s_FailedShown = -1;
        GetCommandLink().showCalculationFailedUI = [](bool show) { s_FailedShown = show; };
        m_Factory = new TestBoxFactory;
        m_Factory->SetMayCalculateInCommandProcessor(true);
        m_Factory->SetDoubleInput(1, 2.0);
    }
    // The order matters: the factory gives up its request and preview while the link still exists,
    // then the link and its process are shut down, and the path is cleared last because the script
    // vanishes with the folder.
    ~AsyncFactoryTest() override
    {
        m_Factory->Cancel();
        ShutdownAsyncFactoryCalculation();
        SetCommandProcessorPath(L"");
    }

    // Zero means that no processor is running.
    int ProcessorPid() { return GetAsyncFactoryCommandProcessor().GetProcessId(); }

    // Delivers the message directly on the calling thread, past the socket. The result has been
    // dealt with when this returns, so tests can check the factory without pumping events.
    void Answer(uint64_t requestId, std::vector<GeomObjectBase*> created = {}, std::vector<QUuid> removed = {},
                const std::vector<Relation>& relations = {}, bool partialFailure = false)
    {
        AsyncFactoryCalculation::OnReceivedDataComplete(
            *ResultMessage(requestId, created, removed, relations, partialFailure));
    }

    // One whole calculation: an update and its answer with a new box.
    void Calculate()
    {
        // The throttle does not hold this back: with no request outstanding, Update sends at once,
        // however recent the last send was.
        m_Factory->Update();
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_Factory->HasOutstandingRequest());
        CRefPtr<BRep> box(CreateBox({}, 1, 1, 1));
        Answer(m_Factory->GetOutstandingRequestId(), {box.Get()});
        ASSERT_FALSE(m_Factory->HasOutstandingRequest());
    }

    // Waits until the stand-in's trap is in place, so that SIGUSR1 ends it with the crash code.
    void WaitUntilReady(int pid)
    {
        // The script creates this file, named by its own process id, only after it has set its
        // trap. A SIGUSR1 sent earlier would end it by the signal's default action and not with
        // exit code 17.
        const QString ready = m_Script + QStringLiteral(".ready.") + QString::number(pid);
        ASSERT_TRUE(PumpUntil([&] { return QFile::exists(ready); }));
    }

    // Declared before the factory, so it is destroyed after it and the folder is removed last.
    QTemporaryDir m_Folder;
    QString m_Script;
    CRefPtr<TestBoxFactory> m_Factory;
};
} // namespace

TEST_F(AsyncFactoryTest, ResultIsShownAsThePreviewWithItsRelations)
{
    CRefPtr<BRep> original(CreateBox({}, 1, 1, 1));
    m_Database->AddObject(original);
    m_Factory->SetInput(0, QorVariant(ListOf({original.Get()}).Get()));
    m_Factory->Update();
    ASSERT_TRUE(m_Factory->HasOutstandingRequest());
    // Nothing was calculated in the window; the work is left to the request.
    EXPECT_EQ(m_Factory->calculations, 0);
    EXPECT_EQ(GetAsyncFactory(), m_Factory.Get());

    CRefPtr<BRep> made(CreateBox({}, 3, 3, 3));
    // Positions outside the created list and inputs the window does not know are left out.
    Answer(m_Factory->GetOutstandingRequestId(), {made.Get()}, {original->GetId()},
           {{Relation_Replaces, {original->GetId(), QUuid::createUuid()}, {0, -1, 5}}});

    EXPECT_FALSE(m_Factory->HasOutstandingRequest());
    EXPECT_EQ(GetAsyncFactory(), nullptr);
    EXPECT_EQ(m_Factory->calculations, 0);
    ASSERT_EQ(m_Factory->GetCreatedObjects().size(), 1u);
    EXPECT_EQ(m_Factory->GetCreatedObjects()[0]->GetId(), made->GetId());
    ASSERT_EQ(m_Factory->GetOriginalObjects().size(), 1u);
    EXPECT_EQ(m_Factory->GetOriginalObjects()[0].Get(), original.Get());
    EXPECT_TRUE(original->IsHidden());
    // Of the positions 0, -1 and 5 only 0 lies within the list of one object, and of the two
    // inputs only the original is in the database. One record with one input and one output
    // remains.
    ASSERT_EQ(m_Factory->GetRelationshipRecords().size(), 1u);
    const auto& record = m_Factory->GetRelationshipRecords()[0];
    EXPECT_EQ(record.relation, Relation_Replaces);
    ASSERT_EQ(record.inputs.size(), 1u);
    EXPECT_EQ(record.inputs[0].Get(), original.Get());
    ASSERT_EQ(record.outputs.size(), 1u);
    // The position is resolved against the factory's own created list, so this must be the same
    // pointer and not merely an equal object.
    EXPECT_EQ(record.outputs[0].Get(), m_Factory->GetCreatedObjects()[0].Get());
    EXPECT_NE(s_FailedShown, 1);
}

TEST_F(AsyncFactoryTest, AResultThatFailedInPartIsShownWithTheFailedNote)
{
    for (bool partial : {false, true})
    {
        SCOPED_TRACE(partial);
        m_Factory->Update();
        ASSERT_TRUE(m_Factory->HasOutstandingRequest());
        CRefPtr<BRep> made(CreateBox({}, 3, 3, 3));
        // Reset after the update, so that only what the answer itself causes is judged.
        s_FailedShown = -1;
        Answer(m_Factory->GetOutstandingRequestId(), {made.Get()}, {}, {}, partial);
        EXPECT_EQ(m_Factory->GetCreatedObjects().size(), 1u);
        // Checks both directions: the note appears for the partial failure and stays away for the
        // full result, while the object is shown either way.
        EXPECT_EQ(s_FailedShown == 1, partial);
    }
}

TEST_F(AsyncFactoryTest, MessagesOfOtherRequestsAndEmptyPayloadsAreIgnored)
{
    m_Factory->Update();
    const uint64_t first = m_Factory->GetOutstandingRequestId();
    // Without this the second update would fall within the throttle time and only be postponed,
    // and the first request would stay the current one.
    m_Factory->CancelAsyncUpdate();
    m_Factory->Update();
    const uint64_t second = m_Factory->GetOutstandingRequestId();
    ASSERT_GT(second, first);

    CRefPtr<BRep> box(CreateBox({}, 1, 1, 1));
    Answer(first, {box.Get()});
    InterProcessMemoryReceiver empty;
    // Type, magic and request id all fit the current request, so the empty payload is the only
    // reason left for ignoring the message.
    ProcessorMessageHeader header{ProcessorMessage_Result, ProcessorMessages::c_Magic, second, 0};
    empty.SetMessage(header, {});
    AsyncFactoryCalculation::OnReceivedDataComplete(empty);

    EXPECT_EQ(m_Factory->GetOutstandingRequestId(), second);
    EXPECT_TRUE(m_Factory->GetCreatedObjects().empty());
}

TEST_F(AsyncFactoryTest, UpdatesAreThrottledAndASupersededCalculationIsKilled)
{
    m_Factory->Update();
    const uint64_t first = m_Factory->GetOutstandingRequestId();
    const int firstPid = ProcessorPid();
    ASSERT_NE(firstPid, 0);

    // Within 250 ms of the send: postponed once, the third update changes nothing.
    m_Factory->SetDoubleInput(1, 3.0);
    m_Factory->Update();
    EXPECT_TRUE(m_Factory->IsDelayedUpdatePending());
    EXPECT_EQ(m_Factory->GetOutstandingRequestId(), first);
    m_Factory->SetDoubleInput(1, 4.0);
    m_Factory->Update();
    EXPECT_TRUE(m_Factory->IsDelayedUpdatePending());
    EXPECT_EQ(m_Factory->GetOutstandingRequestId(), first);
    // A postponed update leaves the running calculation and its process alone until the timer is
    // due.
    EXPECT_EQ(ProcessorPid(), firstPid);

    // The timer cancels the old calculation with its process and sends the newest state.
    m_Factory->DelayedUpdateTimerProc();
    EXPECT_FALSE(m_Factory->IsDelayedUpdatePending());
    const uint64_t second = m_Factory->GetOutstandingRequestId();
    // The timer procedure is called directly, so the test need not wait for the real timer.
    EXPECT_GT(second, first);
    EXPECT_NE(ProcessorPid(), firstPid);
    EXPECT_NE(ProcessorPid(), 0);

    // More than 250 ms after the last send an update supersedes at once.
    const int secondPid = ProcessorPid();
    // Just past the limit of 250 ms, so the next update takes the immediate path and leaves no
    // timer pending.
    SleepMilliseconds(260);
    m_Factory->Update();
    EXPECT_FALSE(m_Factory->IsDelayedUpdatePending());
    EXPECT_GT(m_Factory->GetOutstandingRequestId(), second);
    EXPECT_NE(ProcessorPid(), secondPid);
    EXPECT_EQ(m_Factory->calculations, 0);
}

TEST_F(AsyncFactoryTest, WaitingWithADelayedUpdatePendingSendsTheNewerStateAndWaitsForIt)
{
    m_Factory->Update();
    const uint64_t first = m_Factory->GetOutstandingRequestId();
    m_Factory->Update();
    ASSERT_TRUE(m_Factory->IsDelayedUpdatePending());

    // Stays 0 until the callback has run, so the comparison with the first id also proves that the
    // answer was given.
    uint64_t answered = 0;
    // Runs while the wait below blocks. The id is read only then, when the wait has already
    // replaced the first request by one with the newer state.
    Soon([&] {
        answered = m_Factory->GetOutstandingRequestId();
        CRefPtr<BRep> box(CreateBox({}, 1, 1, 1));
        Answer(answered, {box.Get()});
    });
    EXPECT_TRUE(m_Factory->WaitForAsyncUpdate());
    EXPECT_GT(answered, first);
    EXPECT_FALSE(m_Factory->IsDelayedUpdatePending());
    EXPECT_FALSE(m_Factory->HasOutstandingRequest());
    EXPECT_EQ(m_Factory->GetCreatedObjects().size(), 1u);
}

TEST_F(AsyncFactoryTest, ACancelledWaitCancelsTheRequest)
{
    m_Factory->Update();
    const int pid = ProcessorPid();
    // The cancel has to arrive during the wait, so it is queued before the wait begins.
    Soon([] { GetWaitableObjectManager().WaitableObjectCancel(CancelReason_Escape); });
    EXPECT_FALSE(m_Factory->WaitForAsyncUpdate());
    EXPECT_FALSE(m_Factory->HasOutstandingRequest());
    EXPECT_EQ(GetAsyncFactory(), nullptr);
    // Cancelling also gives up the process that was working on the request; whether another one
    // runs by now does not matter here.
    EXPECT_NE(ProcessorPid(), pid);
}

TEST_F(AsyncFactoryTest, ShuttingDownEndsAWaitForTheResult)
{
    m_Factory->Update();
    const int pid = ProcessorPid();
    Soon([] { ShutdownAsyncFactoryCalculation(); });
    EXPECT_FALSE(m_Factory->WaitForAsyncUpdate());
    EXPECT_FALSE(m_Factory->HasOutstandingRequest());
    // Signal 0 is not delivered and only asks whether the process exists. A child that has ended
    // still counts as existing until it is reaped, hence the repeated check.
    EXPECT_TRUE(PumpUntil([&] { return kill(pid, 0) != 0; }));
}

TEST_F(AsyncFactoryTest, OneProcessServesFiftyCalculations)
{
    Calculate();
    const int pid = ProcessorPid();
    // One calculation came before the loop and 49 come from it, which makes 50 in the same
    // process. The 51st, after the loop, must find a new one.
    for (int i = 1; i < 50; ++i)
        Calculate();
    EXPECT_EQ(ProcessorPid(), pid);
    Calculate();
    EXPECT_NE(ProcessorPid(), pid);
    EXPECT_NE(ProcessorPid(), 0);
}

TEST_F(AsyncFactoryTest, AnEmptyResultFailsAndRenewsTheProcess)
{
    struct Case
    {
        bool emptyIsNoFailure;
        bool failed;
    };
    // By default an empty result shows the failed note and costs the process its place; with the
    // option set it does neither.
    for (const Case& c : {Case{false, true}, Case{true, false}})
    {
        SCOPED_TRACE(c.emptyIsNoFailure);
        m_Factory->SetEmptyResultIsNoFailure(c.emptyIsNoFailure);
        // Puts an object into the preview first, so that the empty result can be seen to remove
        // it.
        Calculate();
        ASSERT_EQ(m_Factory->GetCreatedObjects().size(), 1u);
        m_Factory->Update();
        const int pid = ProcessorPid();
        s_FailedShown = -1;
        Answer(m_Factory->GetOutstandingRequestId());
        EXPECT_EQ(s_FailedShown == 1, c.failed);
        EXPECT_TRUE(m_Factory->GetCreatedObjects().empty());
        // The process ids are compared only after another update, when a processor must be running
        // again: a new one after a failure, the same one otherwise.
        m_Factory->Update();
        EXPECT_EQ(ProcessorPid() != pid, c.failed);
        // Ends the open request, since the next round's first update would otherwise be postponed
        // by the throttle.
        m_Factory->CancelAsyncUpdate();
    }
}

TEST_F(AsyncFactoryTest, ACrashEndsTheCalculationAsFailedAndTheNextRunsInANewProcess)
{
    Calculate();
    m_Factory->Update();
    const int pid = ProcessorPid();
    WaitUntilReady(pid);
    // The script waits for a sleep in the background, and a trapped signal interrupts that wait,
    // so it exits with the crash code at once and not after the sleep.
    ASSERT_EQ(kill(pid, SIGUSR1), 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_Factory->HasOutstandingRequest(); }));

    EXPECT_EQ(s_FailedShown, 1);
    EXPECT_TRUE(m_Factory->GetCreatedObjects().empty());
    // After a crash the window does not repeat the calculation itself, unlike when no processor
    // can be used at all.
    EXPECT_EQ(m_Factory->calculations, 0);
    m_Factory->Update();
    EXPECT_TRUE(m_Factory->HasOutstandingRequest());
    EXPECT_NE(ProcessorPid(), pid);
}

TEST_F(AsyncFactoryTest, ATruncatedResultEndsTheCalculationAsFailed)
{
    m_Factory->Update();
    CRefPtr<BRep> box(CreateBox({}, 1, 1, 1));
    std::unique_ptr<InterProcessMemoryReceiver> full = ResultMessage(m_Factory->GetOutstandingRequestId(),
                                                                     {box.Get()});
    std::vector<uint8_t> payload = full->GetPayload();
    // Only the payload is shortened; the header still names the current request. The message is
    // therefore accepted as its answer and fails while being read, whereas an empty payload would
    // be ignored.
    payload.resize(payload.size() - 5);
    InterProcessMemoryReceiver cut;
    cut.SetMessage(full->GetHeader(), payload);
    AsyncFactoryCalculation::OnReceivedDataComplete(cut);

    EXPECT_FALSE(m_Factory->HasOutstandingRequest());
    EXPECT_EQ(s_FailedShown, 1);
    EXPECT_TRUE(m_Factory->GetCreatedObjects().empty());
}

TEST_F(AsyncFactoryTest, WithoutAUsableProcessorTheWindowCalculates)
{
    // A program that cannot be started, and one that ends without ever connecting.
    for (const std::wstring path : {std::wstring(L"/nonexistent/qor_commandprocessor"), std::wstring(L"/bin/true")})
    {
        SCOPED_TRACE(QString::fromStdWString(path).toStdString());
        SetCommandProcessorPath(path);
        // The counter runs on through both rounds, so each round compares with its own starting
        // value.
        const int before = m_Factory->calculations;
        m_Factory->Update();
        // The second program does start, so its request can stay outstanding until the end of the
        // process is noticed through the event loop.
        EXPECT_TRUE(PumpUntil([&] { return !m_Factory->HasOutstandingRequest(); }));
        EXPECT_EQ(m_Factory->calculations, before + 1);
        EXPECT_EQ(m_Factory->GetCreatedObjects().size(), 1u);
        EXPECT_EQ(GetAsyncFactory(), nullptr);
    }
}

// A processor whose link could never be heard is not started: without a receiver of run-on-main-thread calls
// a real child would connect unheard and the calculation would wait out the connect timeout; and a window
// that cannot listen gives its started child up at once.  Either way the window calculates, and says why.
TEST_F(AsyncFactoryTest, WhenNoLinkCanBeHadTheWindowCalculatesAtOnceAndLogsWhy)
{
    // A real child that is able to connect, so that a missing link comes from the conditions set
    // up below and not from the program.
    SetCommandProcessorPath(QStringLiteral(QOR_PROCESSOR_TEST_CHILD).toStdWString());
    {
        SCOPED_TRACE("no run-on-main-thread receiver");
        CleanupRunOnMainThread();
        const int before = m_Factory->calculations;
        m_Factory->Update();
        // Restored before the checks, because the second part and the teardown need the receiver
        // again.
        InitMainThread();
        // No events are pumped before this check: the choice to calculate in the window must be
        // made within Update itself.
        EXPECT_FALSE(m_Factory->HasOutstandingRequest());
        EXPECT_EQ(m_Factory->calculations, before + 1);
        EXPECT_EQ(m_Factory->GetCreatedObjects().size(), 1u);
        EXPECT_EQ(ProcessorPid(), 0);
        EXPECT_NE(ReadLog().find("not started, since nothing receives its link's notices"), std::string::npos);
    }
    {
        SCOPED_TRACE("a socket path too long to listen on");
        // An owner-only runtime folder whose socket path exceeds what a local socket address holds.
        const QString runtime = m_Folder.filePath(QString(120, QLatin1Char('r')));
        // The folder name of 120 characters is legal for the file system, but a local socket
        // address on Linux holds only 108 bytes for the whole path.
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Kept apart from the value, because qgetenv returns an empty array both for an unset
        // variable and for an empty one.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        const int before = m_Factory->calculations;
        m_Factory->SetDoubleInput(1, 3.0);
        m_Factory->Update();
        EXPECT_TRUE(PumpUntil([&] { return !m_Factory->HasOutstandingRequest(); }));
        // The environment belongs to the whole process. No ASSERT stands between the change and
        // this point, so a failed check cannot skip the restoring.
        if (wasSet)
            qputenv("XDG_RUNTIME_DIR", saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(m_Factory->calculations, before + 1);
        EXPECT_EQ(m_Factory->GetCreatedObjects().size(), 1u);
        EXPECT_EQ(ProcessorPid(), 0);
        const std::string log = ReadLog();
        EXPECT_NE(log.find("the window cannot listen for the processor; calculating in the window"), std::string::npos);
        // The absence of this message shows that the child was given up at once and the connect
        // timeout was not waited out.
        EXPECT_EQ(log.find("did not connect in time"), std::string::npos);
    }
}

TEST_F(AsyncFactoryTest, HistoryStepsGoToTheProcessorAndANewerStateSupersedesThem)
{
    RegisterProcessorTestFactories();
    CRefPtr<PointObject> a(CreatePointObject({0, 0, 0}));
    m_Database->AddObject(a);
    CRefPtr<GeometryFactoryBase> raise(CreateFactory(L"processortestraise", nullptr));
    raise->SetInput(0, QorVariant(a.Get()));
    raise->Commit();
    // The raised point at (0, 0, 1), added last by the commit. It depends on the first point and
    // is what the history run has to rebuild.
    const CRefPtr<GeomObjectBase> b(m_Database->GetObjects().back());
    ASSERT_FALSE(b->GetHistory().empty());

    CRefPtr<GeometryFactoryBase> move(CreateFactory(L"processortestmovepoint", nullptr));
    move->SetInput(0, QorVariant(a.Get()));
    move->SetDoubleInput(1, 5.0);
    move->Update();
    ASSERT_TRUE(move->HasOutstandingRequest());
    // No answer was given for the moved point, so this first request is already the step that
    // rebuilds the dependent point.
    EXPECT_TRUE(move->IsHistoryRequest());
    const uint64_t first = move->GetOutstandingRequestId();
    const int firstPid = ProcessorPid();

    // A newer state within the throttle waits; when it is due the step is killed and the run starts over.
    move->SetDoubleInput(1, 6.0);
    move->Update();
    EXPECT_EQ(move->GetOutstandingRequestId(), first);
    EXPECT_TRUE(move->IsDelayedUpdatePending());
    move->DelayedUpdateTimerProc();
    ASSERT_TRUE(move->HasOutstandingRequest());
    EXPECT_NE(move->GetOutstandingRequestId(), first);
    EXPECT_TRUE(move->IsHistoryRequest());
    EXPECT_NE(ProcessorPid(), firstPid);

    // The answer takes the old object's place and ends the run.
    CRefPtr<PointObject> rebuilt(CreatePointObject({6, 0, 1}));
    // Plays what the step would calculate for the newest state: x goes from 0 to 6, and the raise
    // adds 1 to z.
    Answer(move->GetOutstandingRequestId(), {rebuilt.Get()});
    EXPECT_FALSE(move->HasOutstandingRequest());
    EXPECT_FALSE(move->GetHistoryData().active);
    ASSERT_EQ(move->GetHistoryCreatedObjects().size(), 1u);
    const CRefPtr<GeomObjectBase> shown = move->GetHistoryCreatedObjects()[0];
    EXPECT_EQ(dynamic_cast<PointObject*>(shown.Get())->GetPoint(), (BasePoint3D<double>{6, 0, 1}));
    // The answer was built without setting this flag, while the object it replaces has it. Without
    // it the new object would not carry the mark for later history updates.
    EXPECT_TRUE(shown->HasFlag(ObjectFlags::UpdateWithHistory));
    EXPECT_TRUE(b->IsHidden());
    EXPECT_NE(s_FailedShown, 1);

    // A step whose run was cleared in the meantime changes nothing.
    move->SetDoubleInput(1, 7.0);
    move->Update();
    ASSERT_TRUE(move->IsHistoryRequest());
    move->ClearHistoryRun();
    CRefPtr<PointObject> late(CreatePointObject({7, 0, 1}));
    // Handed to the factory directly, under its current request id, so that the cleared run is the
    // only reason for the result to be dropped.
    AsyncFactoryCalculation::CompleteAsyncUpdate(move, *ResultMessage(move->GetOutstandingRequestId(), {late.Get()}));
    EXPECT_TRUE(move->HasOutstandingRequest());
    ASSERT_EQ(move->GetHistoryCreatedObjects().size(), 1u);
    // The same object as before: the point at x = 6 stays and the late one at x = 7 is not taken.
    EXPECT_EQ(move->GetHistoryCreatedObjects()[0], shown);
    move->Cancel();
    // Cancelling takes the preview back, so the object it had replaced is visible again.
    EXPECT_FALSE(b->IsHidden());
}

TEST_F(AsyncFactoryTest, AHistoryStepWhoseProcessorCrashesFailsAndTheRunGoesOnInANewProcess)
{
    RegisterProcessorTestFactories();
    CRefPtr<PointObject> a(CreatePointObject({0, 0, 0}));
    m_Database->AddObject(a);
    // Two points depend on the same source, so the run has a second step left after the first one
    // crashes.
    for (int i = 0; i < 2; ++i)
    {
        CRefPtr<GeometryFactoryBase> raise(CreateFactory(L"processortestraise", nullptr));
        raise->SetInput(0, QorVariant(a.Get()));
        raise->Commit();
    }
    CRefPtr<GeometryFactoryBase> move(CreateFactory(L"processortestmovepoint", nullptr));
    move->SetInput(0, QorVariant(a.Get()));
    move->SetDoubleInput(1, 5.0);
    move->Update();
    ASSERT_TRUE(move->IsHistoryRequest());
    const int pid = ProcessorPid();
    WaitUntilReady(pid);
    ASSERT_EQ(kill(pid, SIGUSR1), 0);

    // The crashed step keeps its old object; the other dependent is sent to a fresh processor.
    ASSERT_TRUE(PumpUntil([&] { return ProcessorPid() != pid && move->HasOutstandingRequest(); }));
    EXPECT_EQ(s_FailedShown, 1);
    EXPECT_TRUE(move->GetHistoryCreatedObjects().empty());
    // Both dependents would be rebuilt at the same place, 5 along x and 1 up, so this answer fits
    // whichever step comes second.
    CRefPtr<PointObject> rebuilt(CreatePointObject({5, 0, 1}));
    Answer(move->GetOutstandingRequestId(), {rebuilt.Get()});
    EXPECT_FALSE(move->HasOutstandingRequest());
    EXPECT_FALSE(move->GetHistoryData().active);
    // Two steps ran but only one object was made, since the crashed step adds none.
    EXPECT_EQ(move->GetHistoryCreatedObjects().size(), 1u);
    move->Cancel();
}
