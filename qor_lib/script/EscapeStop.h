#pragma once

#include "runtime/Assert.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <string>

// Escape never stops the script named on the command line (g_RunningCommandLineStartupScript).

// The text thrown into a script stopped with Escape.
extern const wchar_t* pwzScriptInterruptedException;

// Where the Escape stop reads the time, the key and the event loop's idle time.
struct EscapeStopHooks
{
    uint64_t (*tickCount)();
    bool (*escapePressed)();
    void (*initEscapePressed)();
    uint64_t (*lastEventLoopWaitTime)();
};

// Replaces the hooks (tests drive the stop with their own clock and key);
// returns the previous ones.
EscapeStopHooks SetEscapeStopHooks(const EscapeStopHooks& hooks);
EscapeStopHooks GetDefaultEscapeStopHooks();

// Lets the engine ask the Escape stop while scripts run, so that a loop that
// never calls native code can be stopped too.  The engine counts its limit in
// processor time; it asks every few milliseconds of it and the stop itself
// goes by the wall clock, so a busy machine delays the stop only by that poll.
void InstallEscapeStop(JSContextGroupRef group);

// Every entry from native code into the engine runs inside one: ExecScript,
// kept callbacks, compiled script functions, page-function calls and timers
// that call any of them.  The outermost scope arms the stop and sets its start
// time; nested ones (a callback made from a native method of a running script)
// keep the outer start time.
class ScriptRunScope
{
public:
    explicit ScriptRunScope(JSContextRef context);
    ~ScriptRunScope();
    ScriptRunScope(const ScriptRunScope&) = delete;
    ScriptRunScope& operator=(const ScriptRunScope&) = delete;
};

// The Escape test made before every native call: true when the script is to
// stop, the slot then holding the thrown text.
bool ScriptInterrupted(JSContextRef context, JSValueRef* exception);

// The same test before every native call of a page script.  Inside a command
// script's run (a page function it called) the command script's rule holds.
// Otherwise the page script was entered by an event or a timer, and counts
// from the moment the event loop last went idle: held Escape stops it once it
// ran 3000 ms, and every later native call of that same run is stopped too.
bool PageScriptInterrupted();

// Whether the text is the one thrown into a script stopped with Escape.
bool IsScriptCancelText(const std::wstring& text);

// Whether the scripts running now were stopped with Escape.
bool ScriptStoppedByEscape();

// The text of a value thrown out of the engine inside a run scope: the Escape
// text when the run was stopped (the engine's own stop carries no such text),
// else the thrown value as a string.
std::wstring ThrownText(JSContextRef context, JSValueRef exception);
