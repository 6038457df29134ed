#include "commands/WaitableObject.h"

#include "CommandsFixture.h"
#include "runtime/AsyncWaiter.h"
#include "runtime/EventLoop.h"
#include "script/Variant.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
class WaitTest : public CommandsTest
{
protected:
    WaitableObjectManager& Manager() { return GetWaitableObjectManager(); }

    static std::wstring Event(WaitableObject& object) { return object.get_event().ToString(); }
    static std::wstring Reason(WaitableObject& object) { return object.get_cancelReason().ToString(); }
};

// A command manager played by the test: a command runs, and cancelling it cancels the active wait once.
struct RunningCommand
{
    static inline int cancels = 0;
    static inline bool underway = false;
    static inline CancelReason_Type lastReason = CancelReason_None;

    static void Install()
    {
        cancels = 0;
        underway = false;
        lastReason = CancelReason_None;
        GetCommandLink().isCommandRunning = [] { return true; };
        GetCommandLink().beginCancelCommand = [](CancelReason_Type reason)
        {
            if (underway)
                return;
            underway = true;
            ++cancels;
            lastReason = reason;
            GetWaitableObjectManager().WaitableObjectCancel(reason);
        };
    }
};
} // namespace

TEST_F(WaitTest, QueuedEventsAreReplayedToTheNextWaitsInOrderWithoutALoop)
{
    CRefPtr<WaitableObject> object(new WaitableObject);
    FireUIEvent(L"Done");
    FireUIEvent(L"next");
    Manager().WaitableObjectFinished();

    EXPECT_TRUE(object->WaitForEvent());
    EXPECT_EQ(L"Done", Event(*object)) << "a UI event keeps the case it was sent in";
    EXPECT_TRUE(object->IsUIEvent(L"done"));
    EXPECT_FALSE(object->IsUIEvent(nullptr));
    EXPECT_TRUE(Manager().GetStack().empty()) << "a replayed event runs no nested loop";

    EXPECT_TRUE(object->WaitForEvent());
    EXPECT_EQ(L"next", Event(*object));
    EXPECT_TRUE(object->WaitForEvent());
    EXPECT_EQ(L"finished", Event(*object));
    EXPECT_TRUE(Manager().GetQueuedEvents().empty());
}

TEST_F(WaitTest, QueuedCancelEndsTheNextWaitWithItsReasonUnlessClearedFirst)
{
    CRefPtr<WaitableObject> object(new WaitableObject);
    EXPECT_FALSE(Manager().WaitableObjectCancel(CancelReason_Escape)) << "nobody waits";
    EXPECT_FALSE(object->WaitForEvent());
    EXPECT_EQ(L"cancel", Event(*object));
    EXPECT_EQ(L"escape", Reason(*object));

    Manager().WaitableObjectCancel(CancelReason_Escape);
    Manager().ClearWaitableObjectEvents(); // a command start in between
    FireUIEvent(L"pick");
    EXPECT_TRUE(object->WaitForEvent());
    EXPECT_EQ(L"pick", Event(*object));
    EXPECT_EQ(L"none", Reason(*object)) << "after a UI event, whatever the earlier wait ended with";
}

TEST_F(WaitTest, EventStateRules)
{
    // The first cancel's reason stays; a UI event or "finished" replaces a cancel.
    CRefPtr<WaitableObject> object(new WaitableObject);
    object->Cancel(CancelReason_Escape);
    EXPECT_EQ(WaitableEvent_Cancel, object->Cancel(CancelReason_ScriptCall));
    EXPECT_EQ(L"escape", Reason(*object));
    object->SetUIEvent(L"x");
    EXPECT_EQ(L"x", Event(*object));
    EXPECT_EQ(L"none", Reason(*object));
    object->Cancel(CancelReason_Other);
    object->SetFinished();
    EXPECT_EQ(L"finished", Event(*object));

    const std::vector<std::pair<CancelReason_Type, std::wstring>> names = {
        {CancelReason_None, L"none"},
        {CancelReason_NewCommandStarting, L"newcommandstarting"},
        {CancelReason_Escape, L"escape"},
        {CancelReason_CancelButton, L"cancelbutton"},
        {CancelReason_ScriptCall, L"scriptcall"},
        {CancelReason_AppShutdown, L"appshutdown"},
        {CancelReason_Other, L"other"}};
    for (const auto& [reason, name] : names)
        EXPECT_EQ(name, CancelReasonName(reason));
}

TEST_F(WaitTest, AWaitRunsANestedLoopUntilAnEventArrives)
{
    CRefPtr<WaitableObject> object(new WaitableObject);
    bool sawStack = false;
    Soon(
        [&]
        {
            sawStack = Manager().GetActiveWaitableObject() == object.Get() && object->IsWaiting();
            FireUIEvent(L"clicked");
        });
    EXPECT_TRUE(object->WaitForEvent());
    EXPECT_TRUE(sawStack);
    EXPECT_EQ(L"clicked", Event(*object));
    EXPECT_FALSE(object->IsWaiting());
    EXPECT_EQ(nullptr, Manager().GetActiveWaitableObject());
}

TEST_F(WaitTest, CancelWithinANestedWaitTravelsOutwardThroughTheCommand)
{
    RunningCommand::Install();
    CRefPtr<WaitableObject> outer(new WaitableObject);
    CRefPtr<WaitableObject> inner(new WaitableObject);
    bool innerResult = true;
    Soon(
        [&]
        {
            Soon([&] { FireUIEvent(L"CANCEL"); });
            EXPECT_FALSE(Manager().IsNested());
            innerResult = inner->WaitForEvent();
        });
    EXPECT_FALSE(outer->WaitForEvent());
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(L"cancelbutton", Reason(*inner)) << "nested, so only the inner wait is cancelled by the event";
    EXPECT_EQ(L"cancelbutton", Reason(*outer))
        << "the inner wait's end cancels the command, reaching the outer";
    EXPECT_EQ(1, RunningCommand::cancels);
}

TEST_F(WaitTest, CancelOfASingleWaitCancelsTheCommandUnlessItAllowsNestedCancel)
{
    RunningCommand::Install();
    CRefPtr<WaitableObject> object(new WaitableObject);
    Soon([] { FireUIEvent(L"cancel"); });
    EXPECT_FALSE(object->WaitForEvent());
    EXPECT_EQ(1, RunningCommand::cancels) << "the event starts cancelling the command";

    RunningCommand::Install();
    object->SetAllowNestedCancel(true);
    Soon([] { FireUIEvent(L"cancel"); });
    EXPECT_FALSE(object->WaitForEvent());
    EXPECT_EQ(L"cancelbutton", Reason(*object));
    EXPECT_EQ(0, RunningCommand::cancels) << "only the wait ends";
}

TEST_F(WaitTest, ANewCommandCancelsEveryStackedWaitAndCancelNestedAfterKeepsTheCommand)
{
    RunningCommand::Install();
    CRefPtr<WaitableObject> dialog(new WaitableObject);
    CRefPtr<WaitableObject> pick(new WaitableObject);
    bool pickResult = true;
    Soon(
        [&]
        {
            Soon([&] { Manager().CancelNestedAfter(dialog); });
            pickResult = pick->WaitForEvent();
            EXPECT_EQ(L"other", Reason(*pick));
            EXPECT_EQ(0, RunningCommand::cancels) << "closing the dialog ends the pick, not the command";
            EXPECT_EQ(dialog.Get(), Manager().GetActiveWaitableObject());
            Soon([&] { Manager().WaitableObjectCancel(CancelReason_NewCommandStarting); });
            EXPECT_FALSE(pick->WaitForEvent());
        });
    EXPECT_FALSE(dialog->WaitForEvent());
    EXPECT_FALSE(pickResult);
    EXPECT_EQ(L"newcommandstarting", Reason(*dialog));
    EXPECT_EQ(L"newcommandstarting", Reason(*pick));
}

TEST_F(WaitTest, AWaitBeginningDuringALaunchOrACommandCancelIsCancelledAtOnce)
{
    CRefPtr<WaitableObject> object(new WaitableObject);
    GetCommandLink().isCommandLaunchPending = [] { return true; };
    GetCommandLink().isCancelCommandUnderway = [] { return true; };
    EXPECT_FALSE(object->WaitForEvent());
    EXPECT_EQ(L"newcommandstarting", Reason(*object)) << "the first of the two reasons";

    GetCommandLink().isCommandLaunchPending = nullptr;
    EXPECT_FALSE(object->WaitForEvent());
    EXPECT_EQ(L"cancelbutton", Reason(*object));

    object->SetIgnoresCommandChanges(true);
    FireUIEvent(L"go");
    EXPECT_TRUE(object->WaitForEvent()) << "the file loader's waiter ignores command changes";
}

TEST_F(WaitTest, AWaitFromAScriptCallDuringAViewportGrabIsDelayedButBackgroundWorkWaits)
{
    QWidget viewport;
    viewport.show();
    static QWidget* s_Viewport = nullptr;
    s_Viewport = &viewport;
    GetCommandLink().asViewport = [](QWidget* widget)
    { return widget == s_Viewport ? reinterpret_cast<Viewport*>(widget) : nullptr; };
    viewport.grabMouse();
    ASSERT_EQ(&viewport, QWidget::mouseGrabber());

    CRefPtr<WaitableObject> object(new WaitableObject);
    Manager().WaitableObjectCancel(CancelReason_Escape);
    QorVariant result;
    ASSERT_TRUE(object->CallMethod(L"waitForEvent", 0, nullptr, result));
    EXPECT_TRUE(result.ToBool());
    EXPECT_EQ(L"delayed", Event(*object));
    EXPECT_EQ(1u, Manager().GetQueuedEvents().size()) << "a refused wait takes nothing from the queue";
    Manager().ClearWaitableObjectEvents();

    EXPECT_EQ(&viewport, QWidget::mouseGrabber()) << "outside a script call the wait is not refused";
    CRefPtr<AsyncUpdateWaiter> waiter(new AsyncUpdateWaiter);
    Soon([&] { waiter->Complete(); });
    ASSERT_TRUE(waiter->CallMethod(L"waitForEvent", 0, nullptr, result));
    EXPECT_TRUE(result.ToBool());
    EXPECT_EQ(L"finished", Event(*waiter));
    EXPECT_EQ(nullptr, QWidget::mouseGrabber()) << "a wait that runs releases the grab";
    s_Viewport = nullptr;
}

TEST_F(WaitTest, WaitForFinishedOrCancelWaitsThroughUIEvents)
{
    CRefPtr<AsyncUpdateWaiter> waiter(new AsyncUpdateWaiter);
    Soon(
        [&]
        {
            FireUIEvent(L"unrelated");
            Soon([&] { waiter->Complete(); });
        });
    EXPECT_TRUE(waiter->WaitForFinishedOrCancel());

    Soon(
        [&]
        {
            waiter->Cancel(CancelReason_Escape);
            waiter->Complete();
        });
    EXPECT_FALSE(waiter->WaitForFinishedOrCancel()) << "completion after a cancel does not count";
}

TEST_F(WaitTest, ApplicationExitCancelsTheWait)
{
    static bool s_Exit = false;
    s_Exit = false;
    GetCommandLink().isAppExitRequested = [] { return s_Exit; };
    CRefPtr<WaitableObject> object(new WaitableObject);
    Soon([] { s_Exit = true; });
    // The loop's check runs in the document's event wrapping; without a document the hook is reached
    // through the loop directly.
    Soon(
        [&]
        {
            if (QorEventLoop* loop = GetActiveHookLoop())
                loop->DoEventPostProcessing(1);
        },
        30);
    EXPECT_FALSE(object->WaitForEvent());
    EXPECT_EQ(L"appshutdown", Reason(*object));
}

TEST_F(WaitTest, PushButtonsActOnlyWhenTheCommandPageShowsThem)
{
    CRefPtr<WaitableObject> object(new WaitableObject);
    EXPECT_FALSE(WaitableObjectPushDoneButton());
    EXPECT_FALSE(WaitableObjectPushCancelButton());
    EXPECT_TRUE(Manager().GetQueuedEvents().empty());

    GetCommandLink().isCommandUIElementDisplayed = [](const wchar_t*) { return true; };
    EXPECT_TRUE(WaitableObjectPushDoneButton());
    EXPECT_TRUE(object->WaitForEvent());
    EXPECT_EQ(L"done", Event(*object));
    EXPECT_TRUE(WaitableObjectPushCancelButton());
    EXPECT_FALSE(object->WaitForEvent());
    EXPECT_EQ(L"cancelbutton", Reason(*object));
}

TEST_F(WaitTest, ScriptMembers)
{
    CRefPtr<WaitableObject> object(new WaitableObject);
    QorVariant result;
    ASSERT_TRUE(object->CallMethod(L"Cancel", 0, nullptr, result));
    EXPECT_EQ(L"scriptcall", Reason(*object));
    ASSERT_TRUE(object->GetProperty(L"EVENT", result));
    EXPECT_EQ(L"cancel", result.ToString());
    ASSERT_TRUE(object->CallMethod(L"allowNestedCancel", 0, nullptr, result));
    EXPECT_TRUE(object->GetAllowNestedCancel());
    const QorVariant no(false);
    ASSERT_TRUE(object->CallMethod(L"allowNestedCancel", 1, &no, result));
    EXPECT_FALSE(object->GetAllowNestedCancel());
}

// A quit of the application (a signal, the end of the session) while a script waits: the toolkit refuses
// every nested loop from then on, so the waits end as cancelled for the shutdown instead of spinning, the
// one that was waiting and one that begins after the quit alike.
TEST_F(WaitTest, AQuitOfTheApplicationEndsTheWaitsInsideIt)
{
    // A wait that spins would never come back to the test: the watchdog fails the run instead.
    std::atomic<bool> returned{false};
    std::thread watchdog(
        [&]
        {
            for (int i = 0; i < 300 && !returned; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!returned)
            {
                std::fprintf(stderr, "AQuitOfTheApplicationEndsTheWaitsInsideIt: the waits did not return\n");
                std::_Exit(1);
            }
        });
    CRefPtr<WaitableObject> object(new WaitableObject);
    bool innerFinished = true;
    Soon(
        [&]
        {
            QCoreApplication::exit(0);
            innerFinished = CreateAsyncWaiter()->WaitForFinishedOrCancel();
        });
    const bool waited = object->WaitForEvent();
    returned = true;
    watchdog.join();
    // The toolkit takes nested loops again once its own loop has run and ended.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    {
        const QSignalBlocker noQuitAnnouncement(QCoreApplication::instance());
        QCoreApplication::exec();
    }
    EXPECT_FALSE(innerFinished);
    EXPECT_FALSE(waited);
    EXPECT_EQ(L"appshutdown", Reason(*object));
}

TEST_F(WaitTest, BackgroundWaitsOfTheRuntimeAreWaitsOnTheStack)
{
    const std::shared_ptr<AsyncWaiter> early = CreateAsyncWaiter();
    early->SetFinished();
    EXPECT_TRUE(early->WaitForFinishedOrCancel()) << "work that ended before the wait ends it at once";

    const std::shared_ptr<AsyncWaiter> waiter = CreateAsyncWaiter();
    bool stacked = false;
    Soon(
        [&]
        {
            stacked = Manager().GetActiveWaitableObject() != nullptr;
            Manager().WaitableObjectCancel(CancelReason_Escape);
        });
    EXPECT_FALSE(waiter->WaitForFinishedOrCancel());
    EXPECT_TRUE(stacked);
    EXPECT_TRUE(waiter->IsCancelled());
}

namespace
{
// Widgets that count as viewports, with a view-controls panel in the top-left corner of the first.
struct TestViewports
{
    static inline QWidget* first = nullptr;
    static inline QWidget* second = nullptr;

    static void Install()
    {
        GetCommandLink().asViewport = [](QWidget* widget)
        { return widget == first || widget == second ? reinterpret_cast<Viewport*>(widget) : nullptr; };
        GetCommandLink().viewportWidget = [](Viewport* viewport)
        { return reinterpret_cast<QWidget*>(viewport); };
        GetCommandLink().visibleViewControlsRect = [](Viewport* viewport, QRect& rect)
        {
            rect = QRect(0, 0, 20, 20);
            return reinterpret_cast<QWidget*>(viewport) == first;
        };
    }
};

class RecordingWaiter : public WaitableObject
{
public:
    void OnViewportMouseMove(Viewport* viewport, int x, int y, bool) override
    {
        moves.push_back({reinterpret_cast<QWidget*>(viewport), QPoint(x, y)});
    }
    std::vector<std::pair<QWidget*, QPoint>> moves;
};
} // namespace

TEST_F(WaitTest, MouseInputReachesTheActiveWaiterInTheViewportUnderTheCursor)
{
    QWidget first;
    QWidget second;
    first.setGeometry(100, 100, 200, 200);
    second.setGeometry(400, 100, 200, 200);
    first.show();
    second.show();
    TestViewports::first = &first;
    TestViewports::second = &second;
    TestViewports::Install();

    CRefPtr<RecordingWaiter> waiter(new RecordingWaiter);
    Soon(
        [&]
        {
            auto* viewport = reinterpret_cast<Viewport*>(&first);
            Manager().OnViewportMouseMove(viewport, 50, 60, false);
            Manager().OnViewportMouseMove(viewport, 10, 10, false);  // over the view controls
            Manager().OnViewportMouseMove(viewport, 350, 10, false); // over the second viewport
            FireUIEvent(L"done");
        });
    EXPECT_TRUE(waiter->WaitForEvent());
    ASSERT_EQ(2u, waiter->moves.size());
    EXPECT_EQ(&first, waiter->moves[0].first);
    EXPECT_EQ(QPoint(50, 60), waiter->moves[0].second);
    EXPECT_EQ(&second, waiter->moves[1].first);
    EXPECT_EQ(QPoint(50, 10), waiter->moves[1].second);
    TestViewports::first = TestViewports::second = nullptr;
}
