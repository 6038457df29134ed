#pragma once

// Where a mouse wheel or trackpad scroll goes: to scrollable web content under the cursor first, then to
// the viewport under the cursor, else to the active viewport.  The wheel handlers of viewports, web panels,
// panel windows and popup frames all hand their events here.  Main thread only.

class QWheelEvent;
class QWidget;

// True when the event was handled here (delivered, or swallowed on purpose).
bool DispatchMouseWheel(QWidget* widget, QWheelEvent* event);
// Whether scrollable web content lies under the cursor.
bool IsMouseOverScrollableControl();
// A wheel event from a trackpad: one with a scroll phase or with a delta in pixels.
bool IsTrackpadScroll(const QWheelEvent* event);
