// A command's options page keeps what the user typed from one run of the command to the next, and launch
// parameters preset its controls: the command is launched through the command manager into the side
// pane's command area, its fields are typed into with real key and mouse events, and the command runs again.

#include "commands/CommandLink.h"
#include "commands/CommandManager.h"
#include "commands/CommandUIContainer.h"
#include "commands/WaitableObject.h"
#include "database/GeometryDatabase.h"
#include "runtime/AppFolders.h"
#include "runtime/EventLoop.h"
#include "script/MethodArgs.h"
#include "script/ScriptHooks.h"
#include "ui/ElementRegistry.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"
#include "ui/WebKitControl.h"

#include "PanelTestPages.h"
#include "PopupTestSupport.h"
#include "TestApplication.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWebFrame>

#include <functional>

namespace
{

std::vector<std::wstring> s_OptionsLog;

// A text field holding the script property "value", as the system's inputs do.
class FieldElement : public WebKitControl
{
    QOR_SCRIPTABLE_CLASS(FieldElement)
public:
    std::wstring GetTemplate() override { return L"<input style='width:120px'>"; }
    QorVariant get_value() { return Input().evaluateJavaScript("this.value").toString().toStdWString(); }
    void put_value(QorVariant& value)
    {
        QWebElement input = Input();
        input.setAttribute("data-value", QString::fromStdWString(value.ToString()));
        input.evaluateJavaScript("this.value = this.getAttribute('data-value')");
    }

private:
    QWebElement Input() { return GetWebElement().findFirst("input"); }
};

QOR_SCRIPTABLE_MEMBERS(FieldElement, WebKitControl)
{
    table.Property(L"value", &FieldElement::get_value, &FieldElement::put_value);
}

// A button without a value: a click sends its id to the command.
class ButtonElement : public WebKitControl
{
public:
    std::wstring GetTemplate() override { return L"<b style='display:inline-block;width:60px'>Done</b>"; }

protected:
    void OnClick(const ElementMouseEvent&) override { FireCommandUIEvent(); }
};

[[maybe_unused]] const bool s_OptionElements =
    (RegisterElementConstructor(L"qor:TestField", &RegisterElementHelper<FieldElement>::Construct),
     RegisterElementConstructor(L"qor:TestButton", &RegisterElementHelper<ButtonElement>::Construct), true);

class OptionsOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(OptionsOM)
public:
    QorVariant get_waiter() { return static_cast<QorScriptable*>(m_Waiter.Get()); }
    QorVariant get_initMode() { return initMode; }
    QorVariant get_initCount() { return initCount; }
    QorVariant log(MethodArgs& args)
    {
        std::wstring text;
        args.GetArg(0, text);
        s_OptionsLog.push_back(text);
        return {};
    }

    // What the test pages' Initialize sets.
    std::wstring initMode;
    double initCount = 0;

private:
    CRefPtr<WaitableObject> m_Waiter{new WaitableObject};
};

QOR_SCRIPTABLE_MEMBERS(OptionsOM, QorScriptableBase)
{
    table.Getter(L"waiter", &OptionsOM::get_waiter);
    table.Getter(L"initMode", &OptionsOM::get_initMode);
    table.Getter(L"initCount", &OptionsOM::get_initCount);
    table.Method(L"log", &OptionsOM::log);
}

void WriteOptionsCommandFile(const char* name, const char* text)
{
    QFile file(QDir(QString::fromStdWString(GetAppDataCommandsDir())).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class PersistentOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitWebKit();
        s_OptionsLog.clear();
        m_SavedLink = GetCommandLink();
        SetRootObjectModelGetter([]() -> QorScriptable* { return s_OM.Get(); });
        m_Database = CreateDocumentGeometryDatabase();
        CreateCommandManager(); // makes the per-user commands folder
        WriteOptionsCommandFile("OptsTest.js", R"(var waiter = qor.waiter;
while (waiter.waitForEvent()) {
    qor.log("event " + waiter.event);
    if (waiter.event == "done")
        break;
})");
        WriteOptionsCommandFile("OptsTest.htm", R"(<html><body style="margin:0">
<qor:TestField id="width" default="5"></qor:TestField><br>
<qor:TestField id="fixed" style="--persist: false"></qor:TestField><br>
<qor:TestButton id="done"></qor:TestButton>
</body></html>)");
        WriteAppDataPage("options_side.htm", "<html><body style='margin:0'><qor:CommandUIContainer id='area' "
                                             "style='display:block;width:300px;height:300px'>"
                                             "</qor:CommandUIContainer></body></html>");
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(320, 320)));
        panel->resize(320, 320);
        LoadAndWait(*panel, L"qor://appdata/options_side.htm");
        panel->show();
    }
    void TearDown() override
    {
        DestroyCommandManager();
        // The window goes before the next test's panel takes the mouse.
        panel->hide();
        panel.reset();
        QTest::qWait(100);
        ReleaseDocumentGeometryDatabase();
        SetRootObjectModelGetter(nullptr);
        // The command manager's links go with it, as they were before it came.
        GetCommandLink() = m_SavedLink;
    }

    CommandLink m_SavedLink;

    CommandUIContainer* Area() { return dynamic_cast<CommandUIContainer*>(GetCommandUIContainer()); }
    QString Value(const char* id)
    {
        QWebFrame* frame = Area() ? Area()->GetTopFrame() : nullptr;
        return frame ? frame->evaluateJavaScript(QStringLiteral("document.getElementById('%1').value").arg(id)).toString()
                     : QString();
    }
    // The centre of an element of the command page in the panel's coordinates.
    QPoint Centre(const char* selector)
    {
        QWebFrame* frame = Area()->GetTopFrame();
        return frame->geometry().topLeft() + frame->findFirstElement(selector).geometry().center();
    }
    void Type(const char* id, const QString& text)
    {
        ActivateAsPressed(panel.get());
        QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, Centre((QByteArray("#") + id + " input").data()));
        QWidget* target = KeyboardTarget();
        if (!target)
            return;
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, text);
    }

    // Runs the command text; once its page is shown, check() reads it and act() drives it (without them,
    // the run ends with the script's first logged event).  Launches happen after events at the outermost
    // level only.
    void Run(const std::wstring& text, std::function<void()> check = {}, std::function<void()> act = {})
    {
        bool acted = false;
        QEventLoop done;
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout,
                         [&]
                         {
                             if (GetEventLoopNestingLevel() <= 1 && IsACommandPending())
                                 QTimer::singleShot(0, [] { GetCommandManager()->ProcessCommandActions(); });
                             else if (act && !acted && IsACommandRunning() && Area() && Area()->GetTopFrame() &&
                                      !Area()->GetTopFrame()->findFirstElement("#done b").isNull())
                             {
                                 acted = true;
                                 check();
                                 act();
                             }
                             else if ((acted || (!act && !s_OptionsLog.empty())) && !IsACommandRunning() &&
                                      !IsACommandPending())
                                 done.quit();
                         });
        GetCommandManager()->ExecCommand(text, false, false);
        pump.start(10);
        QTimer::singleShot(20000, &done, &QEventLoop::quit);
        done.exec();
        pump.stop();
        EXPECT_TRUE(acted || !act) << "the page was shown";
        EXPECT_FALSE(IsACommandRunning());
    }
    void ClickDone() { QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, Centre("#done b")); }

    static inline CRefPtr<OptionsOM> s_OM{new OptionsOM};
    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    GeometryDatabase* m_Database = nullptr;
};

TEST_F(PersistentOptionsTest, TypedValuesComeBackOnTheNextRunUnlessTheControlDoesNotPersist)
{
    Run(L"OptsTest",
        [&]
        {
            EXPECT_EQ(Value("width"), QStringLiteral("5")) << "the page's default";
            EXPECT_EQ(Value("fixed"), QString());
        },
        [&]
        {
            Type("width", QStringLiteral("12"));
            Type("fixed", QStringLiteral("4"));
            EXPECT_EQ(Value("width"), QStringLiteral("12"));
            ClickDone();
        });
    Run(L"OptsTest",
        [&]
        {
            EXPECT_EQ(Value("width"), QStringLiteral("12"));
            EXPECT_EQ(Value("fixed"), QString());
        },
        [&] { ClickDone(); });
    EXPECT_EQ(s_OptionsLog, (std::vector<std::wstring>{L"event done", L"event done"}));
}

TEST_F(PersistentOptionsTest, LaunchParametersPresetControlsAndSendEventsInOrder)
{
    struct Case
    {
        std::wstring text;
        QString width, fixed;
        std::vector<std::wstring> log;
    };
    const std::vector<Case> cases = {
        // A persistent control takes its parameter as its starting value, with no event.
        {L"OptsTest width=7", "7", "", {L"event done"}},
        // One that does not persist takes it and sends its id, in the order given.
        {L"OptsTest fixed=3 width=8", "8", "3", {L"event fixed", L"event done"}},
        // An empty text gives an input nothing; the stored value stays.
        {L"OptsTest width=", "8", "", {L"event done"}},
    };
    for (const Case& c : cases)
    {
        s_OptionsLog.clear();
        Run(c.text,
            [&]
            {
                EXPECT_EQ(Value("width"), c.width) << QString::fromStdWString(c.text).toStdString();
                EXPECT_EQ(Value("fixed"), c.fixed) << QString::fromStdWString(c.text).toStdString();
            },
            [&] { ClickDone(); });
        EXPECT_EQ(s_OptionsLog, c.log) << QString::fromStdWString(c.text).toStdString();
    }
}

// A page's select boxes and number fields become the system's elements before the page's Initialize runs,
// so the values Initialize sets are the ones shown, over a value stored from an earlier run or the default.
TEST_F(PersistentOptionsTest, ValuesSetByInitializeShowOverStoredOnes)
{
    WriteOptionsCommandFile("InitTest.js", R"(var waiter = qor.waiter;
while (waiter.waitForEvent()) {
    if (waiter.event == "done")
        break;
})");
    WriteOptionsCommandFile("InitTest.htm", R"(<html><body style="margin:0">
<select id="mode" default="A"><option value="A">First</option><option value="B">Second</option>
<option value="C">Third</option></select><br>
<input class="numericinput" id="count" default="2"><br>
<qor:TestButton id="done"></qor:TestButton>
<script>
function Initialize() {
    document.getElementById("mode").value = qor.initMode;
    document.getElementById("count").value = qor.initCount;
}
</script>
</body></html>)");
    struct Case
    {
        const char* mode;
        const char* shown;
        double count;
    };
    // The second run starts with the number the first run left stored for the field.
    for (const Case& c : {Case{"B", "Second", 7}, Case{"C", "Third", 3.5}})
    {
        s_OM->initMode = QString::fromLatin1(c.mode).toStdWString();
        s_OM->initCount = c.count;
        Run(L"InitTest",
            [&]
            {
                EXPECT_EQ(Value("mode"), QString::fromLatin1(c.mode));
                const QString shown = Area()->GetTopFrame()->evaluateJavaScript(
                    "var box = document.querySelector('#mode select'); box.options[box.selectedIndex].text").toString();
                EXPECT_EQ(shown, QString::fromLatin1(c.shown));
                EXPECT_EQ(Value("count").toDouble(), c.count);
            },
            [&] { ClickDone(); });
    }
}

TEST_F(PersistentOptionsTest, ButtonNamedWithAnEmptyParameterSendsItsId)
{
    // The button's event ends the command at its start: the page is never acted on.
    Run(L"OptsTest done=");
    EXPECT_EQ(s_OptionsLog, (std::vector<std::wstring>{L"event done"}));
}

} // namespace
