// The command machinery with a real web-engine command area: a shortcut chord launches a command that has a
// page and a script, Enter presses the page's done button, Enter with nothing running repeats the command,
// and Escape cancels it; the order of what ran and the state left behind are checked.

#include "commands/CommandLink.h"
#include "commands/CommandManager.h"
#include "commands/CommandSets.h"
#include "commands/CommandUIContainer.h"
#include "commands/KeyboardInput.h"
#include "commands/ShortcutKeys.h"
#include "commands/WaitableObject.h"
#include "runtime/DialogServices.h"
#include "runtime/EventLoop.h"
#include "script/MethodArgs.h"
#include "script/ScriptHooks.h"

#include "CommandsFixture.h"
#include "TestCommandsFolder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>
#include <QWidget>

namespace
{
std::vector<std::wstring> s_Log;

// What the command script reaches: a log, a waiter, and whether the page was ready when it started.
class AreaTestOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(AreaTestOM)
public:
    QorVariant get_waiter() { return static_cast<QorScriptable*>(m_Waiter.Get()); }
    QorVariant get_page()
    {
        auto* container = static_cast<CommandUIContainer*>(GetCommandUIContainer());
        QWebElement radius = container->FindElement(L"radius");
        QWebFrame* top = container->GetTopFrame();
        const bool ready = !radius.isNull() && radius.tagName().compare("qor:NumericInput", Qt::CaseInsensitive) == 0 &&
                           radius.classes().contains("Wide") && top &&
                           top->evaluateJavaScript("initialized").toBool();
        return ready ? L"ready" : L"missing";
    }
    QorVariant log(MethodArgs& args)
    {
        std::wstring text;
        args.GetArg(0, text);
        s_Log.push_back(text);
        return {};
    }

private:
    CRefPtr<WaitableObject> m_Waiter{new WaitableObject};
};

QOR_SCRIPTABLE_MEMBERS(AreaTestOM, QorScriptableBase)
{
    table.Getter(L"waiter", &AreaTestOM::get_waiter);
    table.Getter(L"page", &AreaTestOM::get_page);
    table.Method(L"log", &AreaTestOM::log);
}

// Serves qor://commands/ from the test's commands folder, as the application's scheme handler does.
class CommandsSchemeAccess : public QNetworkAccessManager
{
protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkRequest mapped(request);
        if (request.url().scheme() == "qor" && request.url().host() == "commands")
            mapped.setUrl(QUrl::fromLocalFile(TestCommandsFolder() + request.url().path()));
        return QNetworkAccessManager::createRequest(op, mapped, data);
    }
};

// Plays the application's event wrapping: keys go to the keyboard handling first.
class KeyFilter : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        bool handled = false;
        ProcessKeyboardEvent(static_cast<QKeyEvent*>(event), handled);
        return handled;
    }
};

class CommandAreaTest : public CommandsTest
{
protected:
    CommandAreaTest()
    {
        TestCommandsFolder();
        s_Log.clear();
        SetRootObjectModelGetter([]() -> QorScriptable* { return s_OM.Get(); });
        m_Page.setNetworkAccessManager(&m_Access);
        m_Page.setViewportSize(QSize(400, 800));
        m_Page.mainFrame()->setHtml("<html><body><div id=\"area\" style=\"display:none\"></div></body></html>",
                                    QUrl("qor://ui/SidePane.htm"));
        m_Container = std::make_unique<CommandUIContainer>(m_Page.mainFrame()->findFirstElement("#area"));
        SetCommandUIContainer(m_Container.get());
        CreateCommandManager();
        GetShortcuts().clear();
        GetShortcuts()[L"Ctrl+P"] = L"Pick";
        qApp->installEventFilter(&m_Keys);
    }
    ~CommandAreaTest() override
    {
        qApp->removeEventFilter(&m_Keys);
        DestroyCommandManager();
        SetCommandUIContainer(nullptr);
        m_Container.reset();
        SetRootObjectModelGetter(nullptr);
    }

    static inline CRefPtr<AreaTestOM> s_OM{new AreaTestOM};
    CommandsSchemeAccess m_Access;
    QWebPage m_Page;
    std::unique_ptr<CommandUIContainer> m_Container;
    KeyFilter m_Keys;
    QWidget m_Target;
};

size_t Count(const std::wstring& entry)
{
    return std::count(s_Log.begin(), s_Log.end(), entry);
}

TEST_F(CommandAreaTest, KeysLaunchCompleteRepeatAndCancelACommandWithAPage)
{
    // Each step waits for its condition, then presses its key; launches happen after events at the
    // outermost level only, as the application's event wrapping does.
    struct Step
    {
        std::function<bool()> ready;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<Step> steps = {
        {[] { return true; }, Qt::Key_P, Qt::ControlModifier},
        {[] { return Count(L"start ready") == 1; }, Qt::Key_Return, Qt::NoModifier},
        {[] { return Count(L"event done") == 1 && !IsACommandRunning(); }, Qt::Key_Return, Qt::NoModifier},
        {[] { return Count(L"start ready") == 2; }, Qt::Key_Escape, Qt::NoModifier},
    };
    size_t next = 0;
    QEventLoop done;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout,
                     [&]
                     {
                         // From its own event: a timer is not delivered again while its handler runs, and
                         // the pump must keep running while the command's script waits.
                         if (GetEventLoopNestingLevel() <= 1 && IsACommandPending())
                             QTimer::singleShot(0, [] { GetCommandManager()->ProcessCommandActions(); });
                         if (next < steps.size() && steps[next].ready())
                         {
                             const Step& step = steps[next++];
                             QTest::keyClick(&m_Target, static_cast<Qt::Key>(step.key), step.modifiers);
                         }
                         else if (next == steps.size() && Count(L"cancel escape") == 1 && !IsACommandRunning())
                             done.quit();
                     });
    pump.start(5);
    QTimer::singleShot(20000, &done, &QEventLoop::quit);
    done.exec();
    pump.stop();

    EXPECT_EQ(s_Log, (std::vector<std::wstring>{L"start ready", L"event done", L"start ready", L"cancel escape"}));
    EXPECT_EQ(GetCommandManager()->GetRunningCommand(), nullptr);
    EXPECT_EQ(GetCommandManager()->GetPendingCommand(), nullptr);
    EXPECT_EQ(GetCommandManager()->GetLastCommand(), GetCommandManager()->GetCommandInfo(L"Pick"));
    EXPECT_EQ(m_Container->GetUIStackSize(), 0u);
    EXPECT_FALSE(m_Container->HasLoadingDoc());
    EXPECT_TRUE(m_Page.mainFrame()->findAllElements("iframe").toList().isEmpty());
    EXPECT_TRUE(GetWaitableObjectManager().GetQueuedEvents().empty());
    EXPECT_TRUE(m_Database->GetObjects().empty());
}

TEST_F(CommandAreaTest, PageThatFailsToLoadDoesNotKeepTheLaunchPending)
{
    static std::wstring shown;
    DialogServices services;
    services.messageBox = [](const std::wstring&, const std::wstring& message, int) { return shown = message, 1; };
    SetDialogServices(services);
    m_Container->LoadUI(L"qor://commands/Missing.htm");
    QElapsedTimer clock;
    clock.start();
    while (!m_Container->IsFinishedLoading() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(m_Container->IsFinishedLoading());
    EXPECT_NE(shown.find(L"Missing.htm"), std::wstring::npos);
    SetDialogServices({});
}
} // namespace

namespace
{
TEST_F(CommandAreaTest, SetPaletteOpensInARowBeforeItsButtonAndCloses)
{
    m_Page.mainFrame()->setHtml("<html><body><div id=\"area\"></div><table><tr id=\"buttons\"><td>"
                                "<button id=\"shapes\" commandSet=\"Shapes\">S</button></td></tr></table>"
                                "</body></html>",
                                QUrl("qor://ui/SidePane.htm"));
    QWebElement button = m_Page.mainFrame()->findFirstElement("#shapes");
    RegisterCommandButton(button);
    CommandManager* manager = GetCommandManager();
    CommandSetInfo* set = manager->GetCommandSetInfo(L"Shapes");
    EXPECT_TRUE(set->commands.empty()); // no set file
    manager->LoadCommandSetUI(set);
    ASSERT_TRUE(IsCommandSetPaletteLoading());
    QElapsedTimer clock;
    clock.start();
    while (IsCommandSetPaletteLoading() && clock.elapsed() < 10000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        manager->ProcessCommandActions();
    }
    QWebElement frame = GetOpenCommandSetFrame();
    ASSERT_FALSE(frame.isNull());
    QWebElement row = frame.parent().parent();
    EXPECT_EQ(row.attribute("command_set_added_tr"), "true");
    EXPECT_EQ(row.nextSibling().attribute("id"), "buttons");
    EXPECT_TRUE(button.hasClass("CommandSetOpen"));
    EXPECT_EQ(manager->GetActiveCommandButtons(), std::vector<QWebElement>{button});

    // The same set again keeps its palette.
    manager->LoadCommandSetUI(set);
    EXPECT_FALSE(IsCommandSetPaletteLoading());
    manager->ClearCommandSetUI();
    EXPECT_TRUE(m_Page.mainFrame()->findAllElements("tr[command_set_added_tr]").toList().isEmpty());
    EXPECT_FALSE(button.hasClass("CommandSetOpen"));
    UnregisterCommandButton(button);
    EXPECT_TRUE(GetCommandSetButtons().empty());
}
} // namespace

namespace
{
// A command page is as tall as its content, which the frame (it does not scroll) would otherwise cut at the
// engine's default frame height, and it follows the content as options show and hide.
TEST_F(CommandAreaTest, APageFrameIsAsTallAsItsPage)
{
    m_Container->LoadUI(L"data:text/html,<html><body style='margin:0'><div id='options' style='height:400px'>"
                        L"</div></body></html>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Container->IsFinishedLoading(); }, 10000));
    m_Container->FinishLoading();
    QWebElement frame = m_Page.mainFrame()->findFirstElement("iframe");
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.geometry().height() == 400; }, 5000)) << frame.geometry().height();
    m_Container->GetTopFrame()->evaluateJavaScript("document.getElementById('options').style.height = '620px'");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.geometry().height() == 620; }, 5000)) << frame.geometry().height();
    // Options hidden: the frame is no taller than what is left of the page.
    m_Container->GetTopFrame()->evaluateJavaScript("document.getElementById('options').style.height = '200px'");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.geometry().height() == 200; }, 5000)) << frame.geometry().height();
}

// Element ids are any text: the page's memory warning, "Memory warning", has a space, and other pages
// use colons, leading digits and quotes. Each is found, shown and hidden, and read.
TEST_F(CommandAreaTest, ElementsAreFoundByIdsOfAnyText)
{
    m_Container->LoadUI(L"data:text/html,<html><body><p id='Memory warning' style='display:none'>a</p>"
                        L"<p id='x:y'>b</p><p id='1st'>c</p><p id='say \"hi\"'>d</p><p id='a\\b'>e</p>"
                        L"<p id='Memory'><span id='warning'>not this</span></p></body></html>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Container->IsFinishedLoading(); }, 10000));
    m_Container->FinishLoading();
    EXPECT_FALSE(m_Container->IsElementDisplayed(L"Memory warning"));
    CommandLinkCall::ShowMemoryWarning(true);
    EXPECT_TRUE(m_Container->IsElementDisplayed(L"Memory warning"));
    CommandLinkCall::ShowMemoryWarning(false);
    EXPECT_FALSE(m_Container->IsElementDisplayed(L"Memory warning"));
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"x:y", L"b"}, {L"1st", L"c"}, {L"say \"hi\"", L"d"}, {L"a\\b", L"e"}};
    for (const auto& [id, text] : cases)
    {
        QorVariant value;
        EXPECT_TRUE(m_Container->GetElementProperty(id, L"textContent", value)) << QString::fromWCharArray(id).toStdString();
        EXPECT_EQ(value.ToString(), text);
    }
    EXPECT_FALSE(m_Container->IsElementDisplayed(L"no such"));
}
} // namespace
