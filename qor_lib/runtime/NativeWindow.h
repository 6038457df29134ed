#pragma once

// Window behaviours reached through the native window behind a widget: floating dialogs that stay with the
// application's windows, tool windows hidden while the application is inactive, windows that let the mouse
// through, activation state, and one repaint instead of many while a window is re-laid out. Each function
// does nothing (and each query answers false) while the widget has no native window yet. Main thread only.

#include <QPointer>
#include <QWidget>

class QWindow;

// The native window of the widget's top-level window, or null.
QWindow* GetNSWindow(QWidget* widget);

// Whether the widget's window hides while another application is active, and shows again on return.
void CocoaSetHidesOnDeactivate(QWidget* widget, bool hides);
// A dialog floats above the application's windows and hides while the application is inactive; over a
// floating parent it also stays attached to that parent.
void CocoaAddChildWindow(QWidget* parent, QWidget* child);
// The child takes the parent's level and stays attached above it (panel sizers, viewport control bars).
void CocoaAddBottomChildWindow(QWidget* parent, QWidget* child);

bool IsActiveApp();
// Whether the widget's window receives the keyboard.
bool IsKeyWindow(QWidget* widget);
// Whether the widget's window is shown on the current desktop (not on another workspace, not minimised).
bool IsOnActiveSpace(QWidget* widget);
void MacSetIgnoresMouseEvents(QWidget* widget, bool ignores);

// Holds back a window's repaints while its layout changes, so that the user sees one redraw at the end. An
// inner guard on a window that an outer guard holds back leaves it to the outer one.
class MacDisableWindowUpdate
{
public:
    MacDisableWindowUpdate() = default;
    ~MacDisableWindowUpdate() { Finish(); }
    MacDisableWindowUpdate(const MacDisableWindowUpdate&) = delete;
    MacDisableWindowUpdate& operator=(const MacDisableWindowUpdate&) = delete;

    void Start(QWidget* widget);
    void Finish();

private:
    QPointer<QWidget> m_Widget;
    bool m_Disabled = false;
};
