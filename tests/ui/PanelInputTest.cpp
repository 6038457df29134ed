#include "PanelTestPages.h"
#include "TestApplication.h"

#include "runtime/DialogServices.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "ui/UIPanel.h"
#include "ui/UIPanelLinks.h"
#include "ui/WebEngineSetup.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const char* const c_InputPage = R"HTML(<html><head><style>
button { display: block; width: 120px; height: 40px; margin: 10px; }
</style></head><body>
<script>var clicks = [], downs = 0;</script>
<button id="opener" onmousedown="++downs; popper.open()" onclick="clicks.push(this.id)">Open</button>
<button id="plain" onclick="clicks.push(this.id)">Plain</button>
<p id="text">Some plain text to right-click</p>
<input id="field" value="abc">
<qor:Sample oninit="initFont = document.body.style.fontFamily"></qor:Sample>
</body></html>)HTML";

// What the page's mouse-down handler calls: a popup that takes the mouse, as a menu opened from a button does.
class Popper : public QObject
{
    Q_OBJECT
public:
    QMenu menu;
    Popper() { menu.addAction(QStringLiteral("Item")); }
public slots:
    void open() { menu.popup(QCursor::pos()); }
};

struct MenuCall
{
    EditCommandStates states;
    int count = 0;
} s_Menu;
std::wstring s_Choice;
bool RunMenu(QWidget*, const QPoint&, const EditCommandStates& states, std::wstring& command)
{
    s_Menu.states = states;
    ++s_Menu.count;
    command = s_Choice;
    return !command.empty();
}

std::vector<QEvent::Type> s_Offered;
QWidget* s_PanelWindow = nullptr;
int s_Dismissed = 0;

void SetFont(QWebElement& body)
{
    body.setStyleProperty(QStringLiteral("font-family"), QStringLiteral("Test Sans,sans-serif"));
}

class PanelInputTest : public ::testing::Test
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
        s_Menu = MenuCall();
        s_Offered.clear();
        s_Dismissed = 0;
        savedLinks = GetUIPanelLinks();
        UIPanelLinks& links = GetUIPanelLinks();
        links.runTextEditMenu = &RunMenu;
        links.updateFont = &SetFont;
        links.dismissSizer = [] { ++s_Dismissed; };
        WriteAppDataPage("input.htm", c_InputPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 300)));
        panel->resize(300, 300);
        LoadAndWait(*panel, L"qor://appdata/input.htm");
        ASSERT_TRUE(panel->IsLoaded());
        frame = panel->page()->mainFrame();
        frame->addToJavaScriptWindowObject(QStringLiteral("popper"), &popper);
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    void TearDown() override
    {
        popper.menu.close();
        panel.reset();
        GetUIPanelLinks() = savedLinks;
    }

    QPoint Center(const char* id) { return frame->findFirstElement(QLatin1Char('#') + QLatin1String(id)).geometry().center(); }
    QString Evaluate(const QString& script) { return frame->evaluateJavaScript(script).toString(); }
    bool Matches(const char* id, const char* state)
    {
        // With the id in it: a page without doctype matches a bare :hover on links only.
        return frame->evaluateJavaScript(QStringLiteral("document.getElementById('%1').webkitMatchesSelector('#%1%2')")
                                             .arg(QLatin1String(id), QLatin1String(state)))
            .toBool();
    }

    Popper popper;
    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;
};

// A press that opens a popup leaves the button neither pressed nor hovered,
// and the release that later reaches the page clicks nothing; a plain press
// and release still click.
TEST_F(PanelInputTest, PressThatOpensAPopupLeavesNoMouseStateBehind)
{
    QTest::mouseMove(panel.get(), Center("opener"));
    ASSERT_TRUE(Matches("opener", ":hover"));
    QTest::mousePress(panel.get(), Qt::LeftButton, Qt::NoModifier, Center("opener"));
    ASSERT_TRUE(popper.menu.isVisible());
    EXPECT_EQ(Evaluate("String(downs)"), QStringLiteral("1")) << "the page heard the press once";
    EXPECT_FALSE(Matches("opener", ":active"));
    EXPECT_FALSE(Matches("opener", ":hover"));
    popper.menu.close();
    QTest::mouseRelease(panel.get(), Qt::LeftButton, Qt::NoModifier, Center("opener"));
    EXPECT_EQ(Evaluate("clicks.join()"), QString());

    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, Center("plain"));
    EXPECT_EQ(Evaluate("clicks.join()"), QStringLiteral("plain"));
    EXPECT_TRUE(Matches("plain", ":hover"));
    // A native dialog that takes the mouse leaves no element of any panel hovered.
    ClearActiveAndHovered();
    EXPECT_FALSE(Matches("plain", ":hover"));
}

// A right-click, as the window system delivers it, opens the edit menu only
// over a text field; the menu's states are the field's at that moment, and
// the command chosen runs on the field.
TEST_F(PanelInputTest, RightClickOnTextFieldOpensEditMenu)
{
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    QTest::mouseClick(panel->windowHandle(), Qt::RightButton, Qt::NoModifier, Center("text"));
    EXPECT_EQ(s_Menu.count, 0) << "plain text";

    s_Choice = L"SelectAll";
    QTest::mouseClick(panel->windowHandle(), Qt::RightButton, Qt::NoModifier, Center("field"));
    ASSERT_EQ(s_Menu.count, 1);
    // The caret can delete backwards, nothing is selected to cut or copy.
    const EditCommandStates before = {
        {L"Cut", false}, {L"Copy", false}, {L"Paste", true}, {L"Delete", true}, {L"SelectAll", true}};
    EXPECT_EQ(s_Menu.states, before);
    EXPECT_EQ(Evaluate("var f = document.getElementById('field'); f.selectionStart + '-' + f.selectionEnd"),
              QStringLiteral("0-3"));

    s_Choice.clear();
    QTest::mouseClick(panel->windowHandle(), Qt::RightButton, Qt::NoModifier, Center("field"));
    ASSERT_EQ(s_Menu.count, 2);
    EXPECT_EQ(s_Menu.states[0], std::make_pair(std::wstring(L"Cut"), true));
    EXPECT_EQ(s_Menu.states[1], std::make_pair(std::wstring(L"Copy"), true));
    EXPECT_EQ(Evaluate("document.getElementById('field').value"), QStringLiteral("abc")) << "nothing chosen";
    panel->grab().save(QDir::tempPath() + QStringLiteral("/qor_edit_menu_field.png"));
}

// Inside a panel window, the window sees each event first and may keep it
// from the page; outside one, moving the mouse ends any drag sizer.
TEST_F(PanelInputTest, PanelWindowSeesEventsFirst)
{
    QTest::mouseMove(panel.get(), Center("plain"));
    EXPECT_GT(s_Dismissed, 0);

    QWidget window;
    s_PanelWindow = &window;
    UIPanelLinks& links = GetUIPanelLinks();
    links.getPanelWindow = [](UIPanel*) { return s_PanelWindow; };
    links.interceptChildPanelEvent = [](QWidget* panelWindow, QEvent* event, UIPanel*)
    {
        EXPECT_EQ(panelWindow, s_PanelWindow);
        s_Offered.push_back(event->type());
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    };
    const int dismissed = s_Dismissed;
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, Center("plain"));
    EXPECT_EQ(Evaluate("clicks.join()"), QString()) << "the window kept the click";
    EXPECT_NE(std::find(s_Offered.begin(), s_Offered.end(), QEvent::MouseButtonPress), s_Offered.end());
    QTest::mouseMove(panel.get(), Center("text"));
    EXPECT_EQ(s_Dismissed, dismissed) << "the panel window handles its sizers itself";
    s_PanelWindow = nullptr;
}

// The interface font is on the body before the elements' "init" runs, and the
// interface's text is not selected by dragging over it.
TEST_F(PanelInputTest, PageGetsTheInterfaceFontBeforeInit)
{
    EXPECT_EQ(Evaluate("initFont"), QStringLiteral("'Test Sans', sans-serif"));
    EXPECT_EQ(Evaluate("document.body.style.webkitUserSelect"), QStringLiteral("none"));
}

} // namespace

#include "PanelInputTest.moc"
