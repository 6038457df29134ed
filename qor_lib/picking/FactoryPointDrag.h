#pragma once

// Direct drags in a viewport: a factory that has joined the active factories gets its point input from a
// point picker until the button that began the drag (before the wait) goes up.  Main thread only.

#include <cstddef>
#include <functional>

class GeometryFactoryBase;
class PointPicker;

// Binds the picker to the input, lets configure set it up, waits, and commits the factory when the pick
// finished or cancels it; true when it committed.
bool DragFactoryPoint(GeometryFactoryBase& factory, size_t pointInput,
                      const std::function<void(PointPicker&)>& configure);
