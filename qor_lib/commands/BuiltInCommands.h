#pragma once

// Built-in commands asked for by the layers below ("undo", "redo", "Change unit system"): each runs as a
// command record with a native function, launched like any other command, so that it passes through the
// command bracket and becomes one undo step.  Main thread only.

#include <functional>
#include <string>

// Launches the body as the built-in command of that name; it runs when the launch completes.  Nothing
// happens without a command manager.
void LaunchBuiltInCommand(const std::wstring& name, std::function<void()> body);
