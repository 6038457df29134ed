/*
 * Checks that holding Escape ends a running script, whether it loops over native calls or in pure
 * script, runs nested, or is entered later from native code. The fixture swaps the clock, key
 * state and last-wait readings for fakes backed by file-level variables, so three seconds can pass
 * in a few readings. Tests steer a run by setting those variables before or during it, then look
 * at the completion flag, the error info and the count of displayed errors. The replaced hooks are
 * put back after each test, because they outlive the fixture.
 */
#include "ScriptTestObjects.h"

#include "script/Engine.h"
#include "script/EngineStrings.h"
#include "script/EscapeStop.h"
#include "script/Script.h"
#include "script/ScriptFunction.h"
#include "script/ScriptHooks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace
{

// A clock that moves on by a fixed step at every reading, and a key state the test sets.
uint64_t s_Now = 1000000000;
// Milliseconds added per reading. It decides how many readings make up the three-second limit:
// about 30 at 100, about 3 at 1000.
uint64_t s_Step = 0;
// Zero lies far behind the clock's starting value, so by default no event loop wait counts as
// recent.
uint64_t s_LastWait = 0;
bool s_EscapeDown = false;
int s_EscapeShown = 0;

uint64_t FakeTickCount()
{
    return s_Now += s_Step;
}
bool FakeEscapePressed()
{
    return s_EscapeDown;
}
void NothingToPrepare() {}
uint64_t FakeLastWait()
{
    return s_LastWait;
}

// Takes the place of the error display, so a test can tell that a stop is not shown to the user as
// an error.
void CountEscapeShown(const ScriptErrorInfo&, const std::wstring&)
{
    ++s_EscapeShown;
}

class EscapeStopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous =
            SetEscapeStopHooks({&FakeTickCount, &FakeEscapePressed, &NothingToPrepare, &FakeLastWait});
        SetScriptErrorDisplay(&CountEscapeShown);
        s_EscapeShown = 0;
        s_Step = 100;
        s_LastWait = 0;
        // Escape counts as held from the start, so a test whose script should finish must clear
        // this or leave another condition of the stop unmet.
        s_EscapeDown = true;
    }
    void TearDown() override
    {
        SetEscapeStopHooks(m_Previous);
        SetScriptErrorDisplay(nullptr);
        // CasesThatDoNotStop turns this on. Left on, it would exempt later runs from the stop, and
        // their endless loops would not end.
        g_RunningCommandLineStartupScript = false;
    }

    // Runs a loop of native calls; returns the number of calls made before the script ended.
    int RunPingLoop(int calls, bool& completed, ScriptErrorInfo& info)
    {
        int count = 0;
        // The callback refers to a local, so no ping may follow the return of this method unless
        // m_OnPing is replaced first.
        probe->m_OnPing = [&] { ++count; };
        const std::wstring script = L"for (var i = 0; i < " + std::to_wstring(calls) + L"; ++i) qor.ping();";
        completed = ExecScript(script.c_str(), nullptr, probe.Get(), nullptr, nullptr, true, nullptr, &info);
        return count;
    }

    EscapeStopHooks m_Previous{};
    CRefPtr<Probe> probe{new Probe};
};

TEST_F(EscapeStopTest, StopsAtNativeCallAfterThreeSeconds)
{
    bool completed = true;
    ScriptErrorInfo info;
    // A marker, so that the empty message checked below proves the stop cleared it.
    info.message = L"x";
    const int calls = RunPingLoop(1000, completed, info);
    EXPECT_FALSE(completed);
    // 3000 ms at 100 ms a reading: the stop comes after some 30 calls, not before.
    EXPECT_GT(calls, 10);
    EXPECT_LT(calls, 100);
    EXPECT_EQ(info.message, L"");
    EXPECT_EQ(s_EscapeShown, 0);
}

TEST_F(EscapeStopTest, ScriptsMayCatchTheStop)
{
    QorVariant result;
    // The stop reaches the script as an ordinary thrown value, so the catch takes it and the run
    // still succeeds, with e as its completion value.
    EXPECT_TRUE(ExecScript(L"var e = ''; try { while (true) qor.ping(); } catch (x) { e = x; } e", nullptr,
                           probe.Get(), nullptr, &result));
    EXPECT_EQ(result.ToString(), L"User canceled with escape");
}

TEST_F(EscapeStopTest, CasesThatDoNotStop)
{
    // Each case takes away one condition of the stop and keeps the others met, so a completed run
    // shows that this condition is needed.
    struct Case
    {
        const char* what;
        bool escapeDown;
        bool commandLineScript;
        uint64_t step;
        bool recentWait;
    };
    const Case cases[] = {
        {"no Escape", false, false, 100, false},
        {"command-line script", true, true, 100, false},
        {"not yet 3000 ms", true, false, 1, false},
        {"event loop waited lately", true, false, 100, true},
    };
    for (const Case& c : cases)
    {
        s_EscapeDown = c.escapeDown;
        g_RunningCommandLineStartupScript = c.commandLineScript;
        s_Step = c.step;
        bool completed = false;
        ScriptErrorInfo info;
        probe->m_OnPing = [&]
        {
            // Moving the last wait up to the current tick at every ping keeps the time since a
            // wait near zero, although the clock itself passes 3000 ms.
            if (c.recentWait)
                s_LastWait = s_Now;
        };
        const std::wstring script = L"for (var i = 0; i < 200; ++i) qor.ping();";
        completed = ExecScript(script.c_str(), nullptr, probe.Get(), nullptr, nullptr, true, nullptr, &info);
        EXPECT_TRUE(completed) << c.what;
    }
}

TEST_F(EscapeStopTest, StopsAPureScriptLoop)
{
    s_Step = 1000;
    ScriptErrorInfo info;
    info.message = L"x";
    // Measured in real time, as the fake clock says nothing about how long the stop took. If no
    // stop came at all, the test would hang here, not fail.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ExecScript(L"while (true) {}", nullptr, nullptr, nullptr, nullptr, true, nullptr, &info));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(info.message, L"");
    EXPECT_EQ(s_EscapeShown, 0);
    // A later script runs normally.
    QorVariant result;
    // Ten pings at 1000 ms a reading would pass the limit, so the key has to be up for this run to
    // finish.
    s_EscapeDown = false;
    EXPECT_TRUE(
        ExecScript(L"for (var i = 0; i < 10; ++i) qor.ping(); 5", nullptr, probe.Get(), nullptr, &result));
    EXPECT_EQ(result.ToDouble(), 5.0);
}

TEST_F(EscapeStopTest, NestedRunsStopTogether)
{
    // The clock starts slow so that the outer script reaches its ping unstopped; the ping then
    // speeds it up and starts the inner loop.
    s_Step = 1;
    bool innerCompleted = true;
    probe->m_OnPing = [&]
    {
        s_Step = 1000;
        innerCompleted = ExecScript(L"while (true) {}");
    };
    ScriptErrorInfo info;
    info.message = L"x";
    EXPECT_FALSE(ExecScript(L"qor.ping(); while (true) {}", nullptr, probe.Get(), nullptr, nullptr, false,
                            nullptr, &info));
    EXPECT_FALSE(innerCompleted);
    EXPECT_EQ(info.message, L"");
}

// Scripts entered from native code after their run ended stop like ExecScript's.
class EscapeStopEntryTest : public EscapeStopTest
{
protected:
    void SetUp() override
    {
        EscapeStopTest::SetUp();
        // Set after the base SetUp, which would put it back to 100.
        s_Step = 1000;
        // This run finishes even with Escape held, because it only hands over the function and
        // does not enter the loop.
        ASSERT_TRUE(ExecScript(L"qor.keep(function() { while (true) {} })", nullptr, probe.Get()));
        loop = probe->m_Kept;
        ASSERT_TRUE(loop.ToObject());
    }
    void TearDown() override
    {
        // Both references to the kept function go, and then the context, while the fake hooks are
        // still in place.
        loop.Clear();
        probe->m_Kept.Clear();
        JSGlobalContextRelease(context);
        EscapeStopTest::TearDown();
    }

    QorVariant loop;
    JSGlobalContextRef context = CreateGlobalContext();
};

TEST_F(EscapeStopEntryTest, KeptCallback)
{
    // There is no ExecScript run here to report to, so the stop comes back as an exception variant
    // with the text a script would catch.
    const QorVariant outcome = loop.ToObject()->CallFunctionObject(0, nullptr);
    EXPECT_TRUE(outcome.IsException());
    EXPECT_EQ(outcome.GetText(), L"User canceled with escape");
}

TEST_F(EscapeStopEntryTest, CompiledScriptFunction)
{
    ScriptFunction endless(context, L"while (true) {} return 1;");
    QorVariant result;
    EXPECT_FALSE(endless.Call(probe.Get(), result));
    // The two overloads report the stop differently: the one above returns false, this one gives a
    // null engine value.
    EXPECT_TRUE(JSValueIsNull(context, endless.Call(JSObjectRef(nullptr))));
}

TEST_F(EscapeStopEntryTest, GlobalFunctionShowsNothing)
{
    JSStringHolder text(std::wstring(L"function endless() { for (;;) {} }"));
    JSEvaluateScript(context, text.Get(), nullptr, nullptr, 1, nullptr);
    EXPECT_TRUE(JSValueIsNull(context, CallScriptFunction(context, L"endless")));
    EXPECT_EQ(s_EscapeShown, 0);
}

TEST_F(EscapeStopEntryTest, Timer)
{
    // QCoreApplication refers to argc and argv for its whole life, so both are declared before it.
    int argc = 1;
    char name[] = "test_script";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    QorVariant outcome;
    QEventLoop events;
    QTimer::singleShot(0, &events,
                       [&]
                       {
                           outcome = loop.ToObject()->CallFunctionObject(0, nullptr);
                           events.quit();
                       });
    // Ends the wait if the first timer never quits the loop; outcome then stays empty and the
    // check fails. It cannot break into a script that is still running, as both share this thread.
    QTimer::singleShot(20000, &events, &QEventLoop::quit);
    events.exec();
    EXPECT_EQ(outcome.GetText(), L"User canceled with escape");
}

// A native getter that gives undefined reads as undefined, not as a missing property.
TEST_F(EscapeStopTest, UndefinedGetterValue)
{
    s_EscapeDown = false;
    QorVariant result;
    ASSERT_TRUE(ExecScript(L"typeof qor.value + ':' + (qor.value === undefined)", nullptr, probe.Get(),
                           nullptr, &result));
    EXPECT_EQ(result.ToString(), L"undefined:true");
}

} // namespace
