#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string>

// The text of a value a script threw: its string conversion where the engine
// can make one.  A thrown value always describes an error, never the empty
// text of an Escape stop, also when its conversion fails: a symbol reads as
// "uncaught Symbol(description)", an error object whose conversion cannot run
// (the stack is exhausted) as its name and message, anything else as
// "uncaught exception (its text could not be read)".
std::wstring ThrownValueText(JSContextRef context, JSValueRef value);
