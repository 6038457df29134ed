#include "PanelTestPages.h"
#include "TestApplication.h"

#include "runtime/X11KeyState.h"
#include "script/EscapeStop.h"
#include "script/MethodArgs.h"
#include "script/PageScript.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "script/Scriptable.h"
#include "script/Variant.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QTest>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// The root object of these pages: "ping" counts its calls and runs the test's action.
class PingObject : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(PingObject)
public:
    int calls = 0;
    std::function<void(int)> onPing;
    QorVariant ping(MethodArgs&)
    {
        ++calls;
        if (onPing)
            onPing(calls);
        return QorVariant();
    }
};

QOR_SCRIPTABLE_MEMBERS(PingObject, QorScriptableBase)
{
    table.Method(L"ping", &PingObject::ping);
}

CRefPtr<PingObject> s_Root;
QorScriptable* Root()
{
    return s_Root.Get();
}

int s_Shown = 0;
void CountShown(const ScriptErrorInfo&, const std::wstring&)
{
    ++s_Shown;
}

// A clock that moves on 100 ms at every reading, so that the three seconds a
// script must run before Escape stops it pass at once; the key is the real one.
// It starts past zero, as a real tick count does: a run that began at 0 would
// read as no run at all.
uint64_t s_Now = 1000;
uint64_t FastClock()
{
    return s_Now += 100;
}
// When the event loop last went idle: the start of the page script's run.
uint64_t s_RunStart = 0;
uint64_t RunStart()
{
    return s_RunStart;
}

const char* const c_Page = R"(<html><body>
<button id="go" style="width:100px;height:40px"
  onclick="try { spin(); } catch (e) { caught = String(e); try { qor.ping(); } catch (f) { again = String(f); } }">Go</button>
<script>
var caught = '', again = '';
function spin() { while (true) qor.ping(); }
</script></body></html>)";

class PageEscapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        // Where the X server's key map can be read, Escape is read from it, and a test's key event, which
        // goes straight to the widget, never reaches it: the page's loop would never stop.
        if (IsX11KeyStateAvailable())
            GTEST_SKIP() << "Escape is read from the X server's key map, which a test's key event does not reach";
        InitWebKit();
        s_Root = new PingObject;
        SetRootObjectModelGetter(&Root);
        SetScriptErrorDisplay(&CountShown);
        s_Shown = 0;
        EscapeStopHooks hooks = GetDefaultEscapeStopHooks();
        hooks.tickCount = &FastClock;
        hooks.lastEventLoopWaitTime = &RunStart;
        m_Previous = SetEscapeStopHooks(hooks);
        // Each test's page run began long enough ago for Escape to count.
        s_RunStart = s_Now;
        s_Now += 5000;

        WriteAppDataPage("escape.htm", c_Page);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(200, 200)));
        panel->resize(200, 200);
        LoadAndWait(*panel, L"qor://appdata/escape.htm");
        ASSERT_TRUE(panel->IsLoaded());
        // The user presses Escape while the page loops: a real key event, at the 20th call.
        s_Root->onPing = [this](int calls)
        {
            if (calls == 20)
                QTest::keyPress(panel.get(), Qt::Key_Escape);
            ASSERT_LT(calls, 1000) << "the loop did not stop";
        };
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        QTest::keyRelease(panel.get(), Qt::Key_Escape);
        SetEscapeStopHooks(m_Previous);
        SetScriptErrorDisplay(nullptr);
        SetRootObjectModelGetter(nullptr);
        panel.reset();
        s_Root = nullptr;
    }

    QString Evaluate(const char* script)
    {
        return panel->page()->mainFrame()->evaluateJavaScript(QString::fromLatin1(script)).toString();
    }

    EscapeStopHooks m_Previous{};
    std::unique_ptr<UIPanel> panel;
};

// A page function called from native code loops on a native call: Escape ends
// it at one of the next checks (every 250 ms of the clock), without an error box.
TEST_F(PageEscapeTest, EscapeStopsAPageLoopCalledFromNativeCode)
{
    const QorVariant result = CallScriptFunctionVar(panel->page()->mainFrame(), L"spin");
    EXPECT_TRUE(result.IsUndefined());
    EXPECT_GE(s_Root->calls, 20);
    EXPECT_LE(s_Root->calls, 24);
    EXPECT_EQ(s_Shown, 0);
}

// A loop started by the user's click: the page sees the cancel thrown, and every
// further native call of that same run is stopped as well.
TEST_F(PageEscapeTest, EscapeStopsAPageLoopStartedByAClick)
{
    panel->show();
    QTest::qWait(50);
    const QRect button = panel->page()->mainFrame()->findFirstElement(QStringLiteral("#go")).geometry();
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, button.center());
    EXPECT_GE(s_Root->calls, 20);
    EXPECT_LE(s_Root->calls, 24);
    const QString cancel = QString::fromWCharArray(pwzScriptInterruptedException);
    EXPECT_EQ(Evaluate("caught"), cancel);
    EXPECT_EQ(Evaluate("again"), cancel);
    EXPECT_EQ(s_Shown, 0);

    // The next run, after the key went up, is not stopped.
    QTest::keyRelease(panel.get(), Qt::Key_Escape);
    s_Root->onPing = nullptr;
    s_RunStart = s_Now;
    s_Now += 5000;
    EXPECT_EQ(Evaluate("try { qor.ping(); 'ran' } catch (e) { String(e) }"), QStringLiteral("ran"));
}

} // namespace
