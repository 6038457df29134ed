// links: qor_lib
// The cost of crossing between scripts and native objects: a member lookup
// through the class tables, a native method call and property read from a
// command script against a plain engine callback, and the same from a page.
#include "script/Engine.h"
#include "script/EngineStrings.h"
#include "script/EscapeStop.h"
#include "script/MethodArgs.h"
#include "script/PageScript.h"
#include "script/Script.h"
#include "script/Scriptable.h"
#include "script/ValueConversion.h"
#include "script/Variant.h"

#include <QApplication>
#include <QEventLoop>
#include <QWebFrame>
#include <QWebPage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace
{

constexpr int c_CallsPerRun = 1000;

class Counter : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(Counter)
public:
    QorVariant get_numPoints() { return QorVariant(m_Count); }
    QorVariant increment(MethodArgs&)
    {
        ++m_Count;
        return QorVariant();
    }
    // A new object each call, as children and list items are handed out.
    QorVariant child(MethodArgs&) { return QorVariant(new Counter); }
    int32_t m_Count = 0;
};

QOR_SCRIPTABLE_MEMBERS(Counter, QorScriptableBase)
{
    table.Getter(L"numPoints", &Counter::get_numPoints);
    table.Method(L"increment", &Counter::increment);
    table.Method(L"child", &Counter::child);
}

void BM_GetPropertyThroughTable(benchmark::State& state)
{
    CRefPtr<Counter> counter(new Counter);
    const std::wstring name = L"NumPoints";
    QorVariant value;
    for (auto _ : state)
    {
        counter->GetProperty(name, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetPropertyThroughTable);

// One command-script context with "qor" set; runs a loop of c_CallsPerRun
// statements per iteration, so that the figure per item is one crossing.
class ScriptLoop
{
public:
    explicit ScriptLoop(JSValueRef (*makeQor)(JSContextRef)) : m_Context(CreateGlobalContext())
    {
        SetGlobal(m_Context, L"qor", makeQor(m_Context));
    }
    ~ScriptLoop() { JSGlobalContextRelease(m_Context); }

    void Run(benchmark::State& state, const std::wstring& statement)
    {
        const JSStringHolder script = Loop(statement);
        for (auto _ : state)
            RunOnce(script);
        state.SetItemsProcessed(state.iterations() * c_CallsPerRun);
    }

    // Nanoseconds of one run of the loop.
    double TimeOnce(const JSStringHolder& script)
    {
        const auto start = std::chrono::steady_clock::now();
        RunOnce(script);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }

    static JSStringHolder Loop(const std::wstring& statement)
    {
        return JSStringHolder(L"for (var i = 0; i < " + std::to_wstring(c_CallsPerRun) + L"; ++i) " + statement);
    }

private:
    void RunOnce(const JSStringHolder& script)
    {
        ScriptRunScope run(m_Context);
        JSEvaluateScript(m_Context, script.Get(), nullptr, nullptr, 1, nullptr);
    }

    JSGlobalContextRef m_Context;
};

JSValueRef PlainIncrement(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                          JSValueRef*)
{
    static int32_t count = 0;
    ++count;
    return JSValueMakeUndefined(context);
}

// The baseline: a plain engine object whose method is a plain engine callback.
JSValueRef MakePlainObject(JSContextRef context)
{
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    JSStringHolder name(std::wstring(L"increment"));
    JSObjectSetProperty(context, object, name.Get(),
                        JSObjectMakeFunctionWithCallback(context, name.Get(), &PlainIncrement),
                        kJSPropertyAttributeNone, nullptr);
    return object;
}

void BM_PlainEngineCallback(benchmark::State& state)
{
    ScriptLoop(&MakePlainObject).Run(state, L"qor.increment();");
}
BENCHMARK(BM_PlainEngineCallback);

JSValueRef MakeCounter(JSContextRef context)
{
    return ConvertFromVariant(context, QorVariant(new Counter));
}

void BM_BridgeMethodCall(benchmark::State& state)
{
    ScriptLoop(&MakeCounter).Run(state, L"qor.increment();");
}
BENCHMARK(BM_BridgeMethodCall);

// The two loops above in turns, keeping the best run of each: other processes
// on the cores slow single runs, so the separate figures drift apart under
// load while the ratio of the best runs stays steady.
void BM_BridgeMethodOverPlainCallback(benchmark::State& state)
{
    ScriptLoop plain(&MakePlainObject);
    ScriptLoop bridge(&MakeCounter);
    const JSStringHolder script = ScriptLoop::Loop(L"qor.increment();");
    double bestPlain = std::numeric_limits<double>::infinity();
    double bestBridge = std::numeric_limits<double>::infinity();
    for (auto _ : state)
    {
        bestPlain = std::min(bestPlain, plain.TimeOnce(script));
        bestBridge = std::min(bestBridge, bridge.TimeOnce(script));
    }
    state.counters["plain_ns"] = bestPlain / c_CallsPerRun;
    state.counters["bridge_ns"] = bestBridge / c_CallsPerRun;
    state.counters["ratio"] = bestBridge / bestPlain;
}
BENCHMARK(BM_BridgeMethodOverPlainCallback)->Iterations(2000);

void BM_BridgePropertyRead(benchmark::State& state)
{
    ScriptLoop(&MakeCounter).Run(state, L"qor.numPoints;");
}
BENCHMARK(BM_BridgePropertyRead);

void BM_BridgeCallReturningObject(benchmark::State& state)
{
    ScriptLoop(&MakeCounter).Run(state, L"qor.child();");
}
BENCHMARK(BM_BridgeCallReturningObject);

// A whole ExecScript run with its fresh context, as commands run.
void BM_NativeCallsFromExecScript(benchmark::State& state)
{
    CRefPtr<Counter> counter(new Counter);
    for (auto _ : state)
        ExecScript(L"for (var i = 0; i < 1000; ++i) qor.increment();", nullptr, counter.Get());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_NativeCallsFromExecScript);

// Page scripts: the native object reaches the page as the global "qor".
class PageLoop
{
public:
    PageLoop()
    {
        // The load may finish inside setHtml already.
        bool loaded = false;
        QEventLoop loop;
        QObject::connect(m_Page.mainFrame(), &QWebFrame::loadFinished, &loop,
                         [&]
                         {
                             loaded = true;
                             loop.quit();
                         });
        m_Page.mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
        if (!loaded)
            loop.exec();
        SetGlobal(m_Page.mainFrame(), L"qor", QorVariant(new Counter));
    }

    void Run(benchmark::State& state, const QString& statement)
    {
        const QString script = QStringLiteral("for (var i = 0; i < %1; ++i) %2").arg(c_CallsPerRun).arg(statement);
        for (auto _ : state)
            m_Page.mainFrame()->evaluateJavaScript(script);
        state.SetItemsProcessed(state.iterations() * c_CallsPerRun);
    }

private:
    static bool EnsureApplication()
    {
        static int argc = 1;
        static char name[] = "bench_script_bridge";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        return true;
    }

    bool m_Application = EnsureApplication();
    QWebPage m_Page;
};

void BM_PageMethodCall(benchmark::State& state)
{
    PageLoop().Run(state, QStringLiteral("qor.increment();"));
}
BENCHMARK(BM_PageMethodCall);

void BM_PagePropertyRead(benchmark::State& state)
{
    PageLoop().Run(state, QStringLiteral("qor.numPoints;"));
}
BENCHMARK(BM_PagePropertyRead);

void BM_PageCallReturningObject(benchmark::State& state)
{
    PageLoop().Run(state, QStringLiteral("qor.child();"));
}
BENCHMARK(BM_PageCallReturningObject);

// How late the Escape stop comes in wall time.  The key goes down once the
// script has run its 3000 ms; reported are the largest gap between two polls
// of the engine (its reaction time) and the time from the key going down to
// the script's end (which adds the 250 ms between two readings of the key).
namespace escape
{

using Clock = std::chrono::steady_clock;
Clock::time_point s_Start;
Clock::time_point s_KeyDown;
Clock::time_point s_LastPoll;
double s_LargestGap = 0;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The first reading is the script's start; later ones are 3000 ms further on.
uint64_t TickCount()
{
    const Clock::time_point now = Clock::now();
    const bool first = s_LastPoll == Clock::time_point();
    if (!first)
        s_LargestGap = std::max(s_LargestGap, Milliseconds(now - s_LastPoll));
    s_LastPoll = now;
    return 1000000 + static_cast<uint64_t>(Milliseconds(now - s_Start)) + (first ? 0 : 3000);
}
bool EscapePressed()
{
    return Clock::now() >= s_KeyDown;
}
void NoPreparation() {}
uint64_t NeverWaited()
{
    return 0;
}

} // namespace escape

void BM_EscapeStopDelay(benchmark::State& state)
{
    const EscapeStopHooks previous =
        SetEscapeStopHooks({&escape::TickCount, &escape::EscapePressed, &escape::NoPreparation, &escape::NeverWaited});
    double largestDelay = 0;
    double totalDelay = 0;
    double largestGap = 0;
    int runs = 0;
    for (auto _ : state)
    {
        escape::s_Start = escape::Clock::now();
        // The key goes down at a different moment of the polling cycle each run.
        escape::s_KeyDown = escape::s_Start + std::chrono::milliseconds(100 + 37 * (runs % 7));
        escape::s_LastPoll = {};
        escape::s_LargestGap = 0;
        ExecScript(L"while (true) {}");
        const double delay = escape::Milliseconds(escape::Clock::now() - escape::s_KeyDown);
        largestDelay = std::max(largestDelay, delay);
        totalDelay += delay;
        largestGap = std::max(largestGap, escape::s_LargestGap);
        ++runs;
    }
    SetEscapeStopHooks(previous);
    state.counters["stop_ms_mean"] = totalDelay / runs;
    state.counters["stop_ms_max"] = largestDelay;
    state.counters["poll_gap_ms_max"] = largestGap;
}
BENCHMARK(BM_EscapeStopDelay)->Iterations(14)->Unit(benchmark::kMillisecond);

} // namespace
