#pragma once

// The views as the user left them: every panel's layout and each viewport's camera, pivot and
// construction plane, with the global construction plane.  Taken before a file is read over the document,
// and put back when the file cannot be read.  Main thread only.

#include <functional>

// Takes the state now; the function returned puts it back on the panels that still exist.
std::function<void()> KeepViewState();
