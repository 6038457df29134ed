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

inline void ClickElement(PopupWindow* popup, const char* id)
{
    QTest::mouseClick(popup->GetUIPanel(), Qt::LeftButton, Qt::NoModifier, ElementCenter(popup, id));
}
