#pragma once

#include "TestApplication.h"

#include "commands/CommandManager.h"
#include "commands/KeyboardInput.h"
#include "commands/WaitableObjectManager.h"
#include "runtime/Document.h"
#include "runtime/DocumentComponents.h"
#include "ui/PopupWindow.h"
#include "ui/UIClock.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Popups as a user meets them: the application's event wrapping, so that
// keys pass the keyboard handling before they reach a window, and a document
// with its command manager and its dialog and flyout managers (made again for
// every test, and taken down after it).  UI events that arrive while nothing waits are kept for the next
// wait program-wide, until a command starts: each test starts and leaves with none, as a command would.
class PopupTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        static const bool once = []
        {
            InitWebKit();
            InstallCommandEventHooks();
            return true;
        }();
        (void)once;
    }
    // The document is built without its main window, which would take the focus when its pages have
    // loaded (the main window's own tests show it).
    void SetUp() override
    {
        m_MainWindowStep = GetDocumentBuildStep(DocumentBuildStep::MainWindow);
        m_LayoutStep = GetDocumentBuildStep(DocumentBuildStep::MainWindowLayout);
        SetDocumentBuildStep(DocumentBuildStep::MainWindow, nullptr);
        SetDocumentBuildStep(DocumentBuildStep::MainWindowLayout, nullptr);
        ASSERT_TRUE(QorDocument::Init(L"", L"", false));
        GetWaitableObjectManager().ClearWaitableObjectEvents();
    }
    void TearDown() override
    {
        GetWaitableObjectManager().ClearWaitableObjectEvents();
        QorDocument::Destroy();
        QTest::qWait(0);
        SetDocumentBuildStep(DocumentBuildStep::MainWindow, m_MainWindowStep);
        SetDocumentBuildStep(DocumentBuildStep::MainWindowLayout, m_LayoutStep);
    }

private:
    DocumentBuildFunction m_MainWindowStep;
    DocumentBuildFunction m_LayoutStep;
};

// The interface's clock as a test sets it, so that no test waits for time to pass.
class FakeUIClock
{
public:
    FakeUIClock() { SetUIClock(&Read); Now() = 100000; }
    ~FakeUIClock() { SetUIClock(nullptr); }
    static uint64_t& Now()
    {
        static uint64_t now = 0;
        return now;
    }

private:
    static uint64_t Read() { return Now(); }
};

// Runs the action once, from a timer, as soon as the condition holds (checked every 10 ms), from inside
// whatever loop runs then: a test's steps in a modal loop or a wait would otherwise run only after it.
// The test owns it: once it goes out of scope neither the condition nor the action runs again, so neither
// outlives the locals they capture.
class WhenReady
{
public:
    WhenReady(std::function<bool()> ready, std::function<void()> action)
        : m_Ready(std::move(ready)), m_Action(std::move(action))
    {
        QObject::connect(&m_Timer, &QTimer::timeout,
                         [this]
                         {
                             if (m_Done || !m_Ready())
                                 return;
                             m_Done = true;
                             m_Timer.stop();
                             m_Action();
                         });
        m_Timer.start(10);
    }
    WhenReady(const WhenReady&) = delete;
    WhenReady& operator=(const WhenReady&) = delete;
    bool Done() const { return m_Done; }

private:
    std::function<bool()> m_Ready;
    std::function<void()> m_Action;
    bool m_Done = false;
    QTimer m_Timer;
};

// The popup's page has loaded and its window shows.
inline bool IsShown(PopupWindow* popup)
{
    return popup && popup->GetFrameWidget() && popup->GetFrameWidget()->isVisible() && popup->GetUIPanel() &&
           popup->GetUIPanel()->IsLoaded();
}

// The centre of the page's element, in the panel's coordinates.
inline QPoint ElementCenter(PopupWindow* popup, const char* id)
{
    return popup->GetFrame()->findFirstElement(QLatin1Char('#') + QLatin1String(id)).geometry().center();
}

// A user's press in a window that does not have the focus makes it the active window before the press
// arrives: the window manager does, and without one the X11 platform asks for the focus itself, for any
// window but a popup, a tooltip or one that declines the focus.  A test's press goes straight to the
// widget, past that step (the offscreen platform hides this: it activates every window it shows), so the
// step is taken here.  Without it no widget holds the keyboard and the keys that follow are taken for the
// application's shortcuts (Ctrl+A selects every object) instead of the field's editing.
inline void ActivateAsPressed(QWidget* widget)
{
    QWidget* window = widget->window();
    QWindow* handle = window->windowHandle();
    if (!handle || handle == QGuiApplication::focusWindow())
        return;
    if ((handle->flags() & (Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint)) ||
        handle->type() == Qt::ToolTip || handle->type() == Qt::Popup)
        return;
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "the pressed window never became active";
}

inline void ClickElement(PopupWindow* popup, const char* id)
{
    ActivateAsPressed(popup->GetUIPanel());
    QTest::mouseClick(popup->GetUIPanel(), Qt::LeftButton, Qt::NoModifier, ElementCenter(popup, id));
}

// A user's keys go to the widget that holds the keyboard, whichever widget the test has in mind.
inline QWidget* KeyboardTarget()
{
    QWidget* target = QApplication::focusWidget();
    EXPECT_NE(nullptr, target) << "no widget holds the keyboard: a user's keys would go nowhere";
    return target;
}

// Clicks the page's field, replaces its text by typing and leaves it with Tab, as a user does.
inline void TypeIntoField(PopupWindow* popup, const char* id, const QString& text)
{
    ClickElement(popup, id);
    QWidget* target = KeyboardTarget();
    if (!target)
        return;
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Tab);
}
