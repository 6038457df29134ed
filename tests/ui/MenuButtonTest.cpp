#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "commands/CommandInfo.h"
#include "runtime/AppFolders.h"
#include "ui/ButtonElements.h"
#include "ui/ElementProperties.h"
#include "ui/Flyout.h"
#include "ui/InterfaceSizes.h"
#include "ui/MenuButton.h"

#include <QCursor>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const char* const c_MenuButtonsPage = R"HTML(<!DOCTYPE html><html><head><style>
body { padding-top: 40px; }
qor\:commandsplitbutton, qor\:commandmenubutton {
    display: block; width: 120px; height: 30px; margin: 10px 30px 40px; border: 1px solid #888; }
.MenuLauncher { background-color: #ddeeff; border-color: #224466; --arrow-color: #aa0000; }
</style></head><body>
<qor:CommandSplitButton id="split" menu="qor://appdata/button_menu.htm">Split</qor:CommandSplitButton>
<qor:CommandMenuButton id="pressMenu" menu="qor://appdata/button_menu.htm">Menu</qor:CommandMenuButton>
<qor:CommandSplitButton id="plain">No menu</qor:CommandSplitButton>
</body></html>)HTML";

const char* const c_MenuPage = R"HTML(<!DOCTYPE html><html><body style="margin:0">
<p style="width:100px;height:40px;margin:0">A menu</p>
<qor:MenuItem id="item" style="display:block;height:20px" command="MenuPicked">Pick</qor:MenuItem>
</body></html>)HTML";

class MenuButtonTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        WriteAppDataPage("menu_buttons.htm", c_MenuButtonsPage);
        WriteAppDataPage("button_menu.htm", c_MenuPage);
        QFile command(QDir(QString::fromStdWString(GetAppDataCommandsDir())).filePath(QStringLiteral("MenuPicked.js")));
        ASSERT_TRUE(command.open(QIODevice::WriteOnly));
        command.write("// The command of a menu item in the tests; it never runs.\n");
    }
    void TearDown() override
    {
        if (FlyoutManager* flyouts = GetFlyoutManager())
            flyouts->CloseAll();
        panel.reset();
        PopupTest::TearDown();
    }
    void Load(DockSide_t dock)
    {
        panel.reset(UIPanel::Create(nullptr, dock, false, QSize(300, 400)));
        panel->setGeometry(200, 200, 300, 400);
        LoadAndWait(*panel, L"qor://appdata/menu_buttons.htm");
        frame = panel->page()->mainFrame();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    QPoint Center(const char* id) { return frame->findFirstElement(QLatin1Char('#') + QLatin1String(id)).geometry().center(); }
    // The launcher strip shown over the panel's window, if any.
    MenuLauncher* Launcher()
    {
        for (MenuLauncher* launcher : panel->window()->findChildren<MenuLauncher*>())
            if (launcher->isVisible())
                return launcher;
        return nullptr;
    }
    QRect ScreenRect(const char* id)
    {
        const QRect box = frame->findFirstElement(QLatin1Char('#') + QLatin1String(id)).geometry();
        return QRect(panel->mapToGlobal(box.topLeft()), box.size());
    }
    Flyout* OpenMenu() { return GetFlyoutManager()->GetTopFlyout(); }
    // The pointer comes to rest on the button, as the window system moves it.
    void Hover(const char* id)
    {
        QTest::mouseMove(panel->windowHandle(), QPoint(1, 1));
        QCursor::setPos(panel->mapToGlobal(Center(id)));
        QTest::mouseMove(panel->windowHandle(), Center(id));
    }
    void ClickStrip(MenuLauncher* launcher)
    {
        QTest::mouseClick(launcher, Qt::LeftButton, Qt::NoModifier, launcher->rect().center());
    }

    FakeUIClock clock;
    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;
};

// Hovering shows the strip above the button in the page's launcher colours;
// a click on it opens the menu above, a click on the strip of the open menu
// closes it, and the click that closed a menu does not open it again.
TEST_F(MenuButtonTest, StripOpensAndClosesTheMenu)
{
    Load(DockLeft);
    Hover("split");
    MenuLauncher* launcher = Launcher();
    ASSERT_NE(launcher, nullptr);
    const QRect button = ScreenRect("split");
    const int height = MenuLauncher::GetStripHeight(GetUIFontSizeInPoints());
    EXPECT_EQ(height, 22);
    EXPECT_EQ(launcher->geometry(), QRect(QPoint(button.left(), button.top() + 1 - height),
                                          QPoint(button.right(), button.top() + 1)));
    const QImage strip = launcher->grab().toImage();
    strip.save(QDir::tempPath() + QStringLiteral("/qor_menu_launcher.png"));
    EXPECT_EQ(QColor(strip.pixel(3, strip.height() / 2)), QColor(0xdd, 0xee, 0xff));
    EXPECT_EQ(QColor(strip.pixel(strip.width() / 2, strip.height() / 2)), QColor(0xaa, 0x00, 0x00)) << "the arrow";

    ClickStrip(launcher);
    Flyout* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetRequestedShape(), FlyoutAboveLeft);
    EXPECT_EQ(launcher->GetState(), MenuLauncher::MenuOpen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(menu); }, 10000));
    EXPECT_LE(menu->GetFrameWidget()->geometry().bottom(), launcher->geometry().top()) << "above the strip";

    ClickStrip(launcher);
    EXPECT_EQ(OpenMenu(), nullptr) << "the strip of an open menu closes it";
    FakeUIClock::Now() += 200;
    ClickStrip(launcher);
    EXPECT_EQ(OpenMenu(), nullptr) << "the click that closed the menu opens nothing";
    FakeUIClock::Now() += 200;
    ClickStrip(launcher);
    EXPECT_NE(OpenMenu(), nullptr) << "a later click opens it again";
}

// Pressing a split button and dragging onto its strip opens the menu without
// a click; leaving the button sideways takes the strip away.
TEST_F(MenuButtonTest, DraggingOntoTheStripOpensTheMenu)
{
    Load(DockLeft);
    Hover("split");
    MenuLauncher* launcher = Launcher();
    ASSERT_NE(launcher, nullptr);
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, Center("split"));
    const QPoint onStrip = launcher->geometry().center();
    QCursor::setPos(onStrip);
    QTest::mouseMove(panel->windowHandle(), panel->mapFromGlobal(onStrip));
    EXPECT_NE(OpenMenu(), nullptr);
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, panel->mapFromGlobal(onStrip));
    GetFlyoutManager()->CloseAll();

    FakeUIClock::Now() += 1000;
    Hover("split");
    ASSERT_NE(Launcher(), nullptr);
    const QPoint beside = panel->mapToGlobal(Center("split")) + QPoint(100, 0);
    QCursor::setPos(beside);
    QTest::mouseMove(panel->windowHandle(), panel->mapFromGlobal(beside));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Launcher() == nullptr; }));
}

// A press on a command menu button opens its menu; released on an item of
// the menu, the press clicks that item, which closes the menu.
TEST_F(MenuButtonTest, PressAndDragIntoTheMenuClicksAnItem)
{
    Load(DockLeft);
    Hover("pressMenu");
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, Center("pressMenu"));
    Flyout* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(menu); }, 10000));
    CRefPtr<Flyout> keep(menu);
    const QPoint item = menu->GetUIPanel()->mapTo(menu->GetFrameWidget(), ElementCenter(menu, "item"));
    QTest::mouseMove(menu->GetFrameWidget()->windowHandle(), item);
    QTest::mouseRelease(menu->GetFrameWidget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, item);
    EXPECT_FALSE(menu->WasClickedInside());
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->GetFrameWidget() == nullptr; })) << "the item closed its menu";
    CommandInfo* launched = GetCommandManager()->GetPendingCommand();
    EXPECT_EQ(launched ? launched->name : std::wstring(), L"MenuPicked");
}

// A menu whose flyout could not be made does not count as open: the next click opens it.
TEST_F(MenuButtonTest, MenuOpensAfterAFailedAttempt)
{
    Load(DockLeft);
    Hover("split");
    MenuLauncher* launcher = Launcher();
    ASSERT_NE(launcher, nullptr);
    FlyoutManager* flyouts = GetFlyoutManager();
    SetFlyoutManager(nullptr);
    ClickStrip(launcher);
    SetFlyoutManager(flyouts);
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_NE(launcher->GetState(), MenuLauncher::MenuOpen);
    ClickStrip(launcher);
    EXPECT_NE(OpenMenu(), nullptr);
}

// In a panel docked at the top the strip sits below the button, its arrow
// points down, and the menu opens below.  A command menu button opens its
// menu when pressed; a button without a menu shows no strip.
TEST_F(MenuButtonTest, DockedAtTheTopTheMenuOpensBelow)
{
    Load(DockTop);
    Hover("pressMenu");
    MenuLauncher* launcher = Launcher();
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetSide(), 0);
    EXPECT_EQ(launcher->geometry().top(), ScreenRect("pressMenu").bottom() - 2);
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, Center("pressMenu"));
    Flyout* menu = OpenMenu();
    ASSERT_NE(menu, nullptr) << "opened on the press";
    EXPECT_EQ(menu->GetRequestedShape(), FlyoutBelowLeft);
    EXPECT_EQ(frame->findFirstElement(QStringLiteral("#pressMenu")).hasAttribute(QStringLiteral("qor-hovered")), true)
        << "a hover-launch button keeps its hovered look while its menu is open";
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, Center("pressMenu"));
    QCursor::setPos(0, 0);
    GetFlyoutManager()->CloseAll();
    EXPECT_FALSE(frame->findFirstElement(QStringLiteral("#pressMenu")).hasAttribute(QStringLiteral("qor-hovered")))
        << "closed with the pointer elsewhere, the look goes";

    Hover("plain");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Launcher() == nullptr; }));
}

} // namespace
