#pragma once

// Mouse-button, modifier and Escape state, asked for by viewports, pickers, shortcuts and the script runner.
// Main thread, except EscapePressed, which any thread may poll.

#include <Qt>

class QMouseEvent;

// 0: the state as of the events processed so far (right inside an event handler). Any other value: the
// keyboard's state at this moment (right in a long computation that processes no events).
using KeyStateSource_t = int;

bool IsLButtonDown();
bool IsRButtonDown();
bool IsMButtonDown();

// The keys of the two roles that chord texts and scripts call Ctrl and Cmd: the Control role is the Ctrl key,
// the toolkit's control modifier here; the Command role is the Super key, the toolkit's meta modifier.
inline constexpr Qt::KeyboardModifier c_CtrlModifier = Qt::ControlModifier;
inline constexpr Qt::KeyboardModifier c_CmdModifier = Qt::MetaModifier;
inline constexpr Qt::Key c_CtrlKey = Qt::Key_Control;
inline constexpr Qt::Key c_CmdKey = Qt::Key_Meta;

bool IsShiftDown(KeyStateSource_t source);
bool IsAltDown(KeyStateSource_t source);
bool IsCtrlDown(KeyStateSource_t source);
bool IsCmdDown(KeyStateSource_t source);

// Prepares Escape polling before a long operation: on a display without a readable key map it starts
// following Escape through the key events. Main thread.
void InitEscapePressed();

// Whether Escape is held now. Read from the X server's key map, which does not depend on the event queue;
// where that cannot be read (no X display, Wayland, offscreen), from the Escape key events delivered so far.
bool EscapePressed();

bool IsMouseCaptured();

// Mouse events are never synthesised from touch on this platform.
inline bool IsMouseEventFromTouch(const QMouseEvent*)
{
    return false;
}
