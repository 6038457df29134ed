#pragma once

#include "runtime/Assert.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>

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

// Lets the engine ask the Escape stop every 250 ms of script time, so that a
// loop that never calls native code can be stopped too.
void InstallEscapeStop(JSContextGroupRef group);

// Bracket one ExecScript run; the outermost run arms the stop.
void BeginScriptRun(JSContextRef context);
void EndScriptRun();

// The Escape test made before every native call: true when the script is to
// stop, the slot then holding the thrown text.
bool ScriptInterrupted(JSContextRef context, JSValueRef* exception);

// Whether the scripts running now were stopped with Escape.
bool ScriptStoppedByEscape();
