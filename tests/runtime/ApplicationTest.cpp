#include "runtime/Application.h"

#include "ShellTestApp.h"
#include "runtime/Document.h"
#include "runtime/EventLoop.h"
#include "runtime/ModalState.h"
#include "runtime/Startup.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{
// Counts what the wrapper calls.
struct Calls
{
    int keyboard = 0;
    int commandActions = 0;
    int repaints = 0;
    bool consumeKeys = false;
};

class RecordingLoop : public QorEventLoop
{
public:
    void DoEventPreProcessing(QObject*, QEvent* event, bool& handled) override
    {
        if (event->type() == QEvent::KeyPress)
        {
            ++m_KeyPresses;
            handled = m_bConsumeKeys;
        }
    }
    void DoEventPostProcessing(int) override { ++m_PostCalls; }

    int m_KeyPresses = 0;
    int m_PostCalls = 0;
    bool m_bConsumeKeys = false;
};

// Counts the key presses it receives. A forwarding widget passes each one on to its parent itself, as
// some widgets do.
class CountingWidget : public QWidget
{
public:
    explicit CountingWidget(QWidget* parent = nullptr, bool forward = false)
        : QWidget(parent), m_bForward(forward)
    {
    }
    int m_Seen = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++m_Seen;
        if (m_bForward)
            QApplication::sendEvent(parentWidget(), event);
    }

private:
    bool m_bForward;
};

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        ASSERT_NE(nullptr, qobject_cast<QQorApplication*>(qApp));
        QorDocument::Init(L"", L"", false);
        g_Initialized = true;
        Calls* calls = &m_Calls;
        SetEventProcessingHooks({[calls](QKeyEvent*, bool& handled)
                                 {
                                     ++calls->keyboard;
                                     handled = calls->consumeKeys;
                                 },
                                 [] { return false; }, [calls] { ++calls->commandActions; },
                                 [calls] { ++calls->repaints; }});
    }
    void TearDown() override
    {
        SetEventProcessingHooks({});
        g_Initialized = false;
        QorDocument::Destroy();
    }

    static void PressKey(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(target, &press);
    }

    Calls m_Calls;
};
} // namespace

TEST_F(ApplicationTest, KeyConsumedByTheInnermostLoopReachesNeitherShortcutsNorReceiver)
{
    CountingWidget target;
    RecordingLoop loop;
    loop.m_bConsumeKeys = true;
    QTimer::singleShot(0,
                       [&]
                       {
                           PressKey(&target);
                           loop.ExitEventLoop();
                       });
    loop.ExecEventLoop();
    EXPECT_EQ(1, loop.m_KeyPresses);
    EXPECT_EQ(0, m_Calls.keyboard);
    EXPECT_EQ(0, target.m_Seen);
    EXPECT_GT(loop.m_PostCalls, 0) << "post-processing runs for a consumed event too";
}

TEST_F(ApplicationTest, KeyHandedOnToTheParentIsOfferedOnce)
{
    CountingWidget parent;
    auto* child = new CountingWidget(&parent, true);
    PressKey(child);
    EXPECT_EQ(1, child->m_Seen);
    EXPECT_EQ(1, parent.m_Seen);
    EXPECT_EQ(1, m_Calls.keyboard);

    PressKey(child);
    EXPECT_EQ(2, m_Calls.keyboard) << "a new event is offered again";
}

TEST_F(ApplicationTest, KeyConsumedByTheShortcutsIsNotDelivered)
{
    CountingWidget target;
    m_Calls.consumeKeys = true;
    PressKey(&target);
    EXPECT_EQ(1, m_Calls.keyboard);
    EXPECT_EQ(0, target.m_Seen);
}

TEST_F(ApplicationTest, NestedDeliveryRepaintsButRunsNoCommandAction)
{
    QObject outer;
    QObject inner;
    int commandActionsSeenInside = -1;
    int repaintsSeenInside = -1;
    struct Forwarder : QObject
    {
        std::function<void()> onEvent;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                onEvent();
            return QObject::event(e);
        }
    } forwarder;
    forwarder.onEvent = [&]
    {
        QEvent nested(QEvent::User);
        QApplication::sendEvent(&inner, &nested);
        commandActionsSeenInside = m_Calls.commandActions;
        repaintsSeenInside = m_Calls.repaints;
    };
    QEvent event(QEvent::User);
    QApplication::sendEvent(&forwarder, &event);
    EXPECT_EQ(0, commandActionsSeenInside);
    EXPECT_EQ(1, repaintsSeenInside);
    EXPECT_EQ(1, m_Calls.commandActions);
    EXPECT_EQ(2, m_Calls.repaints);
}

TEST_F(ApplicationTest, CommandActionsWaitUntilTheNestedLoopHasEnded)
{
    QEventLoop mainLoop;
    int actionsInNestedLoop = -1;
    QTimer::singleShot(0,
                       [&]
                       {
                           RecordingLoop nested;
                           const int before = m_Calls.commandActions;
                           QTimer::singleShot(0,
                                              [&]
                                              {
                                                  QEvent event(QEvent::User);
                                                  QObject target;
                                                  QApplication::sendEvent(&target, &event);
                                                  nested.ExitEventLoop();
                                              });
                           nested.ExecEventLoop();
                           actionsInNestedLoop = m_Calls.commandActions - before;
                           QTimer::singleShot(0, &mainLoop, &QEventLoop::quit);
                       });
    const int before = m_Calls.commandActions;
    mainLoop.exec();
    EXPECT_EQ(0, actionsInNestedLoop);
    EXPECT_GT(m_Calls.commandActions - before, 0) << "the next outermost event runs them";
}

TEST_F(ApplicationTest, MessageBoxTurnsTheWrapperOff)
{
    CountingWidget target;
    RecordingLoop loop;
    QTimer::singleShot(0,
                       [&]
                       {
                           ++g_InMessageBox;
                           PressKey(&target);
                           --g_InMessageBox;
                           loop.ExitEventLoop();
                       });
    loop.ExecEventLoop();
    EXPECT_EQ(0, loop.m_KeyPresses);
    EXPECT_EQ(0, m_Calls.keyboard);
    EXPECT_EQ(1, target.m_Seen);
}

TEST_F(ApplicationTest, PostProcessingWaitsForTheDocumentAndStopsAtShutdown)
{
    QObject target;
    QEvent event(QEvent::User);
    g_Initialized = false;
    QApplication::sendEvent(&target, &event);
    EXPECT_EQ(0, m_Calls.repaints);
    g_Initialized = true;
    g_ShuttingDown = true;
    QApplication::sendEvent(&target, &event);
    EXPECT_EQ(0, m_Calls.repaints);
    g_ShuttingDown = false;
    QApplication::sendEvent(&target, &event);
    EXPECT_EQ(1, m_Calls.repaints);
}

TEST_F(ApplicationTest, EventsDeliveredAfterTheExitRequestStillReachTheLoop)
{
    // A release that the same dispatch delivers after the event that ended a mouse wait belongs to that
    // wait; handed to the caller it would be lost.
    CountingWidget target;
    RecordingLoop loop;
    QTimer::singleShot(0,
                       [&]
                       {
                           loop.ExitEventLoop();
                           PressKey(&target);
                       });
    loop.ExecEventLoop();
    EXPECT_EQ(1, loop.m_KeyPresses);
}

TEST_F(ApplicationTest, OnlyTheNewestRunningLoopGetsHooks)
{
    CountingWidget target;
    RecordingLoop outer;
    RecordingLoop idle; // constructed, never run
    QTimer::singleShot(0,
                       [&]
                       {
                           PressKey(&target);
                           outer.ExitEventLoop();
                       });
    outer.ExecEventLoop();
    EXPECT_EQ(0, outer.m_KeyPresses) << "a newer loop exists";
    EXPECT_EQ(0, idle.m_KeyPresses) << "it does not run";
    EXPECT_EQ(1, target.m_Seen);
}
