#pragma once

// Trackpad gestures over a panel become "trackpadgesture" events of its page:
// a mouse event that does not bubble and can be cancelled, fired at the
// element under the cursor, with "gestureType" ("Scroll", "Zoom", "Rotate" or
// "SmartZoom"), "deltaX", "deltaY", "scaleFactor", "angle" and "numTouches".

#include <QString>
#include <Qt>

class QNativeGestureEvent;
class QWheelEvent;
class UIPanel;

// True when a handler of the page cancelled the event; false also when no
// element lies under the cursor.
bool FireTrackpadGestureEvent(UIPanel* panel, const QString& gestureType, double deltaX, double deltaY,
                              double scaleFactor, double angle, int touchCount, Qt::KeyboardModifiers modifiers);
// A trackpad scroll (a wheel event with a scroll phase) as a "Scroll" gesture
// unless the view setting "UseTrackpadScrollAsMouseWheel" is on; true when the
// page cancelled it.
bool ProcessScrollGestureEvent(UIPanel* panel, QWheelEvent* event);
// Zoom, rotate and smart-zoom gestures; each counts as handled.
void OnNativeGestureEvent(UIPanel* panel, QNativeGestureEvent* event);
