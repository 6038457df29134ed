#pragma once

// Limits on page scripts entered from native code.
//
// The web engine runs page scripts on the main thread and never asks the page
// whether to stop one (QWebPage::shouldInterruptJavaScript is not called by
// this engine).  Its one means of stopping a script that never returns is its
// own watchdog: every entry into page script from outside (a native call, an
// event, a timer) may run at most a fixed time, counted from the outermost
// entry; past it the script is ended and cannot catch that.  The limit is read
// once, when the engine starts, so it is set before the first page is made.
// The watchdog is not reliable: its timer may fire a little before the limit,
// and the engine then takes the firing as stale and never looks again, so a
// looping page script is ended in most runs but not in all.

// The time a page script entry may run, in milliseconds.
int GetPageScriptTimeLimit();
// Takes effect only when called before the web engine starts.
void SetPageScriptTimeLimit(int milliseconds);

// Whether so little of the main thread's stack is left that entering page
// script again could exhaust it.  The engine then refuses the entry without a
// word, so native code does not make it and reports the exhausted stack.
bool PageStackNearlyExhausted();
