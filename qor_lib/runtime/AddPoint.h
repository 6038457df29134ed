#pragma once

// The exported entry that adds a point object to the document, for callers outside
// the library. The document's geometry database installs the handler that makes the
// point object and adds it; without one there is no document to add to.

#include "runtime/Point.h"

using AddPointHandler = void (*)(const BasePoint3D<double>& position);

// Installed by the geometry database (null removes it again).
void SetAddPointHandler(AddPointHandler handler);

// Adds a point object at the position to the document. Callable from any thread:
// elsewhere than on the main thread the call is handed to the main thread and
// waits until it ran. False when there is no document to add to or the main thread
// does not take calls (before start-up or after shutdown).
extern "C" __attribute__((visibility("default"))) bool AddPoint(const BasePoint3D<double>& position);
