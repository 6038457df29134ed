#include "script/EscapeStop.h"

#include "runtime/EventLoop.h"
#include "runtime/InputState.h"
#include "runtime/SystemServices.h"
#include "script/EngineStrings.h"
#include "script/EngineTimeLimit.h"
#include "script/NativeThrow.h"
#include "script/ThrownValueText.h"

#include <vector>

const wchar_t* pwzScriptInterruptedException = L"User canceled with escape";

namespace
{

constexpr uint64_t c_CheckInterval = 250;
// Processor time between two questions of the engine: short enough that the
// stop follows the wall clock closely also when other processes share the cores.
constexpr double c_EnginePollSeconds = 0.01;
constexpr uint64_t c_StopAfter = 3000;

EscapeStopHooks s_Hooks = GetDefaultEscapeStopHooks();

std::vector<JSContextRef> s_ActiveContexts;
uint64_t s_ExecScriptStartTime = 0;
uint64_t s_LastCheck = 0;
bool s_Stopped = false;
// The event-loop wait that began the page script run stopped with Escape; 0: none.
uint64_t s_PageRunStopped = 0;
uint64_t s_LastPageCheck = 0;

std::wstring InterruptedText()
{
    return pwzScriptInterruptedException ? pwzScriptInterruptedException : L"";
}

bool EscapeStopArmed()
{
    return !g_RunningCommandLineStartupScript && !s_ActiveContexts.empty() && s_ExecScriptStartTime != 0;
}

// At most every 250 ms: the outermost script ran 3000 ms, the event loop has
// not gone idle for 3000 ms, and Escape is down now.
bool EscapeStopDue()
{
    if (s_Stopped)
        return true;
    const uint64_t now = s_Hooks.tickCount();
    if (now - s_LastCheck < c_CheckInterval)
        return false;
    s_LastCheck = now;
    s_Stopped = now - s_ExecScriptStartTime >= c_StopAfter &&
                now - s_Hooks.lastEventLoopWaitTime() >= c_StopAfter && s_Hooks.escapePressed();
    return s_Stopped;
}

bool ShouldTerminate(JSContextRef, void* group)
{
    const bool stop = EscapeStopArmed() && EscapeStopDue();
    // The engine asks again only when the limit is set again: while scripts go
    // on, and after a stop for the scripts that called the stopped one.  A stop
    // of the outermost run is not re-armed: that timer would still be pending
    // when the next script starts, and the engine would wait for it instead of
    // starting its own.
    if (!stop || s_ActiveContexts.size() > 1)
        InstallEscapeStop(static_cast<JSContextGroupRef>(group));
    return stop;
}

} // namespace

EscapeStopHooks GetDefaultEscapeStopHooks()
{
    return EscapeStopHooks{&QorGetTickCount, &EscapePressed, &InitEscapePressed,
                           &GetLastMainThreadEventLoopWaitTime};
}

EscapeStopHooks SetEscapeStopHooks(const EscapeStopHooks& hooks)
{
    const EscapeStopHooks previous = s_Hooks;
    s_Hooks = hooks;
    return previous;
}

void InstallEscapeStop(JSContextGroupRef group)
{
    JSContextGroupSetExecutionTimeLimit(group, c_EnginePollSeconds, &ShouldTerminate,
                                        const_cast<OpaqueJSContextGroup*>(group));
}

ScriptRunScope::ScriptRunScope(JSContextRef context)
{
    if (s_ActiveContexts.empty())
    {
        s_Hooks.initEscapePressed();
        ForgetNativeError();
        s_ExecScriptStartTime = s_Hooks.tickCount();
        s_Stopped = false;
    }
    s_ActiveContexts.push_back(context);
}

ScriptRunScope::~ScriptRunScope()
{
    s_ActiveContexts.pop_back();
    if (s_ActiveContexts.empty())
        s_ExecScriptStartTime = 0;
}

bool ScriptInterrupted(JSContextRef context, JSValueRef* exception)
{
    if (!exception || !EscapeStopArmed() || !EscapeStopDue())
        return false;
    JSStringHolder thrown(InterruptedText());
    *exception = JSValueMakeString(context, thrown.Get());
    return true;
}

bool PageScriptInterrupted()
{
    if (g_RunningCommandLineStartupScript)
        return false;
    if (EscapeStopArmed())
        return EscapeStopDue();
    const uint64_t runStart = s_Hooks.lastEventLoopWaitTime();
    if (s_PageRunStopped != 0 && s_PageRunStopped == runStart)
        return true;
    const uint64_t now = s_Hooks.tickCount();
    if (now - s_LastPageCheck < c_CheckInterval)
        return false;
    s_LastPageCheck = now;
    if (now - runStart < c_StopAfter || !s_Hooks.escapePressed())
        return false;
    s_PageRunStopped = runStart;
    return true;
}

bool IsScriptCancelText(const std::wstring& text)
{
    return !text.empty() && text == InterruptedText();
}

bool ScriptStoppedByEscape()
{
    return s_Stopped && !s_ActiveContexts.empty();
}

std::wstring ThrownText(JSContextRef context, JSValueRef exception)
{
    return ScriptStoppedByEscape() ? InterruptedText() : ThrownValueText(context, exception);
}
