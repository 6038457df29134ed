#include "PanelTestPages.h"
#include "TestApplication.h"

#include "runtime/SystemServices.h"
#include "ui/UIPanel.h"
#include "ui/UIPanelLinks.h"
#include "ui/WebEngineSetup.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QTest>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const char* const c_LayoutPage = R"HTML(<html><body>
<div id="box" style="width: 100px; height: 40px; background: #88a"></div>
</body></html>)HTML";

// The panel window's part, as the window does it: each layout it runs measures
// the panel again and notes the time.
struct WindowStandIn : QObject
{
    QWidget window;
    UIPanel* panel = nullptr;
    uint64_t lastLayout = 0;
    bool layingOut = false;
    std::vector<uint64_t> layouts;

    WindowStandIn() { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && panel && !layingOut)
        {
            layouts.push_back(QorGetTickCount());
            LayOut();
        }
        return false;
    }
    void LayOut()
    {
        const QScopedValueRollback<bool> guard(layingOut, true);
        panel->setFixedWidth(panel->GetDockedWidth(300, 300));
        // The window's own resizing of the panel asks for no further layout.
        QCoreApplication::sendPostedEvents(&window, QEvent::LayoutRequest);
        lastLayout = QorGetTickCount();
    }
};
WindowStandIn* s_Window = nullptr;

class UIPanelLayoutTest : public ::testing::Test
{
protected:
    // The links the library installed, given back after the test.
    UIPanelLinks savedLinks;
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        InitWebKit();
    }
    void SetUp() override
    {
        savedLinks = GetUIPanelLinks();
        s_Window = &stand;
        UIPanelLinks& links = GetUIPanelLinks();
        links.getPanelWindow = [](UIPanel* panel) { return panel->window() == &s_Window->window ? &s_Window->window : nullptr; };
        links.lastPanelWindowLayout = [](QWidget*) { return s_Window->lastLayout; };
        WriteAppDataPage("layout.htm", c_LayoutPage);
    }
    void TearDown() override
    {
        stand.panel = nullptr;
        panel.reset();
        GetUIPanelLinks() = savedLinks;
        s_Window = nullptr;
    }
    void MakePanel(bool resizable)
    {
        panel.reset(UIPanel::Create(nullptr, DockLeft, resizable, QSize(150, 300)));
        auto* layout = new QHBoxLayout(&stand.window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel.get());
        layout->addStretch();
        LoadAndWait(*panel, L"qor://appdata/layout.htm");
        ASSERT_TRUE(panel->IsLoaded());
        stand.window.resize(300, 300);
        stand.window.show();
        QTest::qWait(50);
        stand.panel = panel.get();
        stand.LayOut();
        stand.layouts.clear();
    }
    void Evaluate(const char* script) { panel->page()->mainFrame()->evaluateJavaScript(QString::fromLatin1(script)); }

    WindowStandIn stand;
    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
};

// Changes that widen the page right after a window layout are gathered: the
// window lays out once more, about 225 ms later, not three times.
TEST_F(UIPanelLayoutTest, LayoutRequestsSoonAfterAWindowLayoutAreGathered)
{
    MakePanel(false);
    int changes = 0;
    panel->AddLayoutChangedCallback([&changes](UIPanel*) { ++changes; });
    // A page at rest: the panel's own measurements and scroll bars cause no further layouts.
    QTest::qWait(300);
    EXPECT_EQ(changes, 0);
    QElapsedTimer clock;
    clock.start();
    stand.lastLayout = QorGetTickCount();
    for (const char* width : {"box.style.width = '160px'", "box.style.width = '170px'", "box.style.width = '180px'"})
    {
        Evaluate(width);
        QTest::qWait(20);
    }
    EXPECT_GE(changes, 3) << "each change is a layout of the page";
    EXPECT_TRUE(stand.layouts.empty());
    QTest::qWait(600);
    ASSERT_EQ(stand.layouts.size(), 1u);
    EXPECT_GE(stand.layouts[0] - (QorGetTickCount() - clock.elapsed()), 200u);
    EXPECT_EQ(panel->GetDockedWidth(300, 300), 180);

    // A change that keeps the size the panel needs asks for no layout.
    Evaluate("box.style.background = '#a88'");
    QTest::qWait(300);
    EXPECT_EQ(stand.layouts.size(), 1u);
}

// A resizable panel whose body is hidden docks with width 0; once the body
// shows again, the window lays out anew.
TEST_F(UIPanelLayoutTest, HiddenBodyShownAgainLaysTheWindowOut)
{
    MakePanel(true);
    Evaluate("document.body.style.display = 'none'");
    stand.LayOut();
    EXPECT_EQ(panel->width(), 0);
    QTest::qWait(300);
    stand.layouts.clear();
    Evaluate("document.body.style.display = ''");
    QTest::qWait(300);
    EXPECT_EQ(stand.layouts.size(), 1u);
    EXPECT_EQ(panel->width(), 150);
}

} // namespace
