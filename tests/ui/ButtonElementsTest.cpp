/*
 * Clicks and types on the button elements of a page shown in a real panel, and reads the outcome
 * from the page through script or from the command manager as the pending command. The fixture
 * writes the command files and the page before it loads the page, and destroys the panel before
 * the base class cleans up. The last test needs no page: it calls Tick by hand on the timer that
 * the clients of one class share.
 */
#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "commands/CommandInfo.h"
#include "commands/CommandManager.h"
#include "commands/CommandSets.h"
#include "runtime/AppFolders.h"
#include "ui/ButtonElements.h"
#include "ui/PageFocus.h"
#include "ui/PooledTimer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The raw string keeps the backslash that a CSS selector needs before the colon of a tag name. No
// element here has the id "box"; the check button whose "for" names it has to supply one. The
// script logs events in order, so a test can compare the whole sequence as one string.
const char* const c_ButtonsPage = R"HTML(<!DOCTYPE html><html><head><style>
qor\:commandbutton, qor\:statebutton, qor\:menuitem, qor\:colorbutton, qor\:checkbutton {
    display: block; width: 160px; height: 24px; margin: 4px; border: 1px solid #888; }
</style></head><body>
<qor:CommandButton id="both" command="ButtonLeft" rcommand="ButtonRight">Both</qor:CommandButton>
<qor:CommandButton id="leftOnly" command="ButtonLeft">Left only</qor:CommandButton>
<qor:CommandButton id="withSet" command="ButtonSet" commandSet="NoSuchSet">Command and set</qor:CommandButton>
<qor:StateButton id="state">State</qor:StateButton>
<qor:StateButton id="sticky" style="--noautotoggle: true" command="ButtonSticky">Sticky</qor:StateButton>
<qor:MenuItem id="item" style="--autocheck: true">Item</qor:MenuItem>
<qor:ColorButton id="color">colour</qor:ColorButton>
<qor:CheckButton id="check" for="box">Check</qor:CheckButton>
<qor:CommandButton id="keyed" command="ButtonKeyed">Keyed</qor:CommandButton>
<qor:CommandButton id="unkeyed" command="ButtonKeyed" style="--keyActivate: false">Not keyed</qor:CommandButton>
<qor:CommandButton id="untabbed" style="--notabindex: true">Not in the tab order</qor:CommandButton>
<script>
var events = [];
["state", "sticky"].forEach(function (id) {
    var element = document.getElementById(id);
    element.addEventListener("valuechange", function (e) { events.push(id + ":valuechange:" + e.bubbles); });
    element.addEventListener("change", function () { events.push(id + ":change"); });
});
</script>
</body></html>)HTML";

void WriteCommandFile(const char* name)
{
    // The base name is what the page's attributes use: ButtonLeft.js for command="ButtonLeft". The
    // file closes on leaving this function, before the page is loaded.
    QFile file(QDir(QString::fromStdWString(GetAppDataCommandsDir())).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("// A command the button tests launch; it never runs.\n");
}

class ButtonElementsTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        for (const char* name : {"ButtonLeft.js", "ButtonRight.js", "ButtonSet.js", "ButtonSticky.js", "ButtonKeyed.js"})
            WriteCommandFile(name);
        WriteAppDataPage("buttons.htm", c_ButtonsPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 400)));
        panel->resize(300, 400);
        LoadAndWait(*panel, L"qor://appdata/buttons.htm");
        ASSERT_TRUE(panel->IsLoaded());
        frame = panel->page()->mainFrame();
        // Clicks are sent to the panel's window handle, so the window must exist and be exposed
        // before a test body runs.
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        // The fixture's members outlive TearDown, so the panel is destroyed by hand while the base
        // class's setup still stands. frame belongs to the panel's page and is not valid after
        // this.
        panel.reset();
        PopupTest::TearDown();
    }

    // The position in the page is used as a position in the window without conversion, which holds
    // while the page is unscrolled.
    QPoint Center(const char* id) { return frame->findFirstElement(QLatin1Char('#') + QLatin1String(id)).geometry().center(); }
    QString Evaluate(const QString& script) { return frame->evaluateJavaScript(script).toString(); }
    void Click(const char* id, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(panel->windowHandle(), button, Qt::NoModifier, Center(id));
    }
    // An empty string stands for no pending command. Being static, it can be called from the
    // captureless lambdas that qWaitFor polls.
    static std::wstring Pending()
    {
        CommandInfo* pending = GetCommandManager()->GetPendingCommand();
        return pending ? pending->name : std::wstring();
    }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;
};

// The right button runs "rcommand", else "command"; the left button only
// "command"; a command wins over a command set.
TEST_F(ButtonElementsTest, ClicksHandTheirCommandToTheCommandManager)
{
    struct Case
    {
        const char* id;
        Qt::MouseButton button;
        const wchar_t* launched;
    } const cases[] = {
        {"both", Qt::RightButton, L"ButtonRight"}, {"withSet", Qt::LeftButton, L"ButtonSet"},
        {"both", Qt::LeftButton, L"ButtonLeft"},   {"sticky", Qt::LeftButton, L"ButtonSticky"},
        {"leftOnly", Qt::RightButton, L"ButtonLeft"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + (c.button == Qt::RightButton ? " right" : " left"));
        Click(c.id, c.button);
        // Read without waiting, so the click must have reached the command manager when mouseClick
        // returns. The states are then cleared, and no two successive rows expect the same name,
        // so a click that does nothing cannot pass on the result of the row before.
        EXPECT_EQ(Pending(), c.launched);
        GetCommandManager()->ClearCommandStates();
    }
}

// Command buttons are known to the command manager while they are in their
// page, so that the buttons of the running command show as "active".
TEST_F(ButtonElementsTest, CommandButtonsRegisterWhileInTheirPage)
{
    // The two are "both" and "leftOnly". The button with a command and a set is listed under its
    // set as well, although a click on it runs the command.
    ASSERT_EQ(GetCommandButtons()[L"ButtonLeft"].size(), 2u);
    EXPECT_EQ(GetCommandSetButtons()[L"NoSuchSet"].size(), 1u);
    SetCommandButtonsActive(GetCommandButtons(), L"ButtonLeft", true);
    EXPECT_EQ(Evaluate("document.getElementById('both').className + ',' + document.getElementById('leftOnly').className"),
              QStringLiteral("active,active"));
    Evaluate("document.body.removeChild(document.getElementById('leftOnly'))");
    EXPECT_TRUE(QTest::qWaitFor([] { return GetCommandButtons()[L"ButtonLeft"].size() == 1; }))
        << "a button taken out of its page is forgotten";
}

// A click toggles a state button, which shows "on" and fires "valuechange"
// then "change", neither bubbling; "--noautotoggle" keeps the value;
// assigning the value it has fires nothing.
TEST_F(ButtonElementsTest, StateButtonsToggleAndTellTheirPage)
{
    Click("state");
    EXPECT_EQ(Evaluate("document.getElementById('state').value + ' ' + document.getElementById('state').className"),
              QStringLiteral("true on"));
    Click("sticky");
    EXPECT_EQ(Evaluate("String(document.getElementById('sticky').value)"), QStringLiteral("false"));
    EXPECT_EQ(Evaluate("events.join()").toStdString(), "state:valuechange:false,state:change");

    Evaluate("events.length = 0");
    Evaluate("document.getElementById('state').value = true");
    EXPECT_EQ(Evaluate("events.join()").toStdString(), "") << "the same value announces nothing";
    // The number 0 counts as false, so this is a change from true and fires both events again. The
    // class becomes empty, which compares equal to the null QString().
    Evaluate("document.getElementById('state').value = 0");
    EXPECT_EQ(Evaluate("String(document.getElementById('state').className)"), QString());
    EXPECT_EQ(Evaluate("events.join()").toStdString(), "state:valuechange:false,state:change");

    // A menu item with "--autocheck" toggles "checked" on each click.
    Click("item");
    EXPECT_EQ(Evaluate("document.getElementById('item').checked + ' ' + document.getElementById('item').className"),
              QStringLiteral("true checked"));
    Click("item");
    EXPECT_EQ(Evaluate("String(document.getElementById('item').checked)"), QStringLiteral("false"));

    // The check button's box follows its value, wherever it is clicked.
    Click("check");
    EXPECT_EQ(Evaluate("document.getElementById('check').value + ' ' + document.getElementById('box').checked"),
              QStringLiteral("true true"));
    // A click on the box itself must count once. If box and button each toggled, the value would
    // end at true again.
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      frame->findFirstElement(QStringLiteral("#box")).geometry().center());
    EXPECT_EQ(Evaluate("document.getElementById('check').value + ' ' + document.getElementById('box').checked"),
              QStringLiteral("false false"));
    panel->grab().save(QDir::tempPath() + QStringLiteral("/qor_buttons.png"));
}

// A focused button takes Return and Space once the page shows focus
// decorations; one whose "--keyActivate" is false never takes the keys.
TEST_F(ButtonElementsTest, FocusedButtonsTakeReturnAndSpace)
{
    // The page sets no tabindex, so the element adds the 0 itself unless --notabindex is true.
    EXPECT_EQ(Evaluate("document.getElementById('keyed').getAttribute('tabindex')"), QStringLiteral("0"));
    EXPECT_EQ(Evaluate("String(document.getElementById('untabbed').hasAttribute('tabindex'))"), QStringLiteral("false"));
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    EnableFocusDecorations(frame);

    Evaluate("document.getElementById('unkeyed').focus()");
    QTest::keyClick(panel.get(), Qt::Key_Space);
    // There is nothing to poll for when nothing should happen, so the test allows 200 ms for a
    // late launch. Both buttons name the same command and differ in --keyActivate.
    QTest::qWait(200);
    EXPECT_EQ(Pending(), L"") << "a button that is no key handler";

    Evaluate("document.getElementById('keyed').focus()");
    // The button may become the key handler some time after it gets the focus, so the test waits
    // before it sends Return.
    ASSERT_TRUE(QTest::qWaitFor([] { return GetKeyboardInputHandler() != nullptr; }));
    QTest::keyClick(panel.get(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return Pending() == L"ButtonKeyed"; })) << "clicked after its pressed look";
    Evaluate("document.getElementById('keyed').blur()");
    EXPECT_TRUE(QTest::qWaitFor([] { return GetKeyboardInputHandler() == nullptr; }));
}

// Colours are kept as 0xRRGGBB and shown as the background; undefined is ignored.
TEST_F(ButtonElementsTest, ColorButtonKeepsTwentyFourBits)
{
    EXPECT_EQ(Evaluate("document.getElementById('color').textContent"), QString(QChar(0x00A0)));
    // The top byte 7F is dropped and 0x123456 stays. Its bytes 0x12, 0x34 and 0x56 are 18, 52 and
    // 86, the rgb value expected below.
    Evaluate("document.getElementById('color').value = 0x7F123456");
    EXPECT_EQ(Evaluate("String(document.getElementById('color').value)"), QString::number(0x123456));
    EXPECT_EQ(Evaluate("document.getElementById('color').style.backgroundColor"), QStringLiteral("rgb(18, 52, 86)"));
    Evaluate("document.getElementById('color').value = undefined");
    EXPECT_EQ(Evaluate("String(document.getElementById('color').value)"), QString::number(0x123456));
}

// Counts its ticks and can stop itself or another client from inside one. The count goes up before
// anything is stopped, so a tick that stops clients still shows. The pointer to the other client
// is not owned and may be null.
class TestTimerClient : public PooledTimerClient<TestTimerClient>
{
public:
    void OnTimer() override
    {
        ++ticks;
        if (stopOnTick)
            StopTimer();
        if (other)
            other->StopTimer();
    }
    int ticks = 0;
    bool stopOnTick = false;
    TestTimerClient* other = nullptr;
};

// One toolkit timer serves every started client of a class; clients may stop
// themselves or others while it ticks.
TEST(PooledTimerTest, OneTimerServesTheStartedClients)
{
    EnsureTestApplication();
    TestTimerClient first;
    TestTimerClient second;
    first.StartTimer();
    PooledTimer* timer = PooledTimerClient<TestTimerClient>::GetTimer(true);
    ASSERT_NE(timer, nullptr);
    // Qt assigns an id when a timer is started, so an unchanged id shows that the second client
    // joined the running timer.
    const int id = timer->GetTimerId();
    second.StartTimer();
    EXPECT_EQ(timer->GetTimerId(), id) << "a second client does not restart it";

    // Each client stops the other, so the result does not depend on which is called first: one
    // counts a tick and the other is passed over in the same round.
    first.other = &second;
    second.other = &first;
    timer->Tick();
    EXPECT_EQ(first.ticks + second.ticks, 1) << "the client stopped by the first to tick is not called";
    first.other = second.other = nullptr;

    // One of the two is still started, and starting it again must not make it tick twice. Both
    // then stop themselves during the round: 1 earlier tick and 2 new ones make 3.
    second.StartTimer();
    first.StartTimer();
    first.stopOnTick = second.stopOnTick = true;
    timer->Tick();
    EXPECT_EQ(first.ticks + second.ticks, 3);
    EXPECT_FALSE(timer->IsRunning()) << "the last client stopped it";
}

} // namespace
