/*
 * Controls the stacking, visibility, input and repainting of top-level windows. Most functions go
 * through GetNSWindow and stop when it returns null. Hiding on deactivation uses two lists: the
 * windows that asked for it, and those that the state handler has actually hidden and must show
 * again. The handler is connected on the first request that finds an application object.
 */
#include "runtime/NativeWindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace
{
// Holds top-level windows, without owning them; an entry becomes null when its window is
// destroyed.
std::vector<QPointer<QWidget>> s_HideOnDeactivate;
// Windows hidden because the application became inactive, shown again when it returns.
std::vector<QPointer<QWidget>> s_HiddenWhileInactive;

void OnApplicationStateChanged(Qt::ApplicationState state)
{
    // Only windows hidden by this handler come back. One that was already hidden when the
    // application lost activation is not in the list and stays hidden.
    if (state == Qt::ApplicationActive)
    {
        for (const QPointer<QWidget>& widget : s_HiddenWhileInactive)
            if (widget)
                widget->show();
        s_HiddenWhileInactive.clear();
        return;
    }
    for (const QPointer<QWidget>& widget : s_HideOnDeactivate)
    {
        // Each state other than active leads here, so the handler can run several times in a row.
        // A window it has already hidden is no longer visible and is not recorded twice.
        if (widget && widget->isVisible())
        {
            widget->hide();
            s_HiddenWhileInactive.push_back(widget);
        }
    }
}

void WatchApplicationState()
{
    static bool connected = false;
    // Without an application object the flag stays false, so a later call tries again; once
    // connected, further calls must not connect the handler a second time.
    if (connected || !qGuiApp)
        return;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &OnApplicationStateChanged);
    connected = true;
}

bool IsFloating(const QWindow* window)
{
    return window->flags().testFlag(Qt::WindowStaysOnTopHint);
}
} // namespace

QWindow* GetNSWindow(QWidget* widget)
{
    // A top-level widget has no window handle until its native window is created.
    return widget ? widget->window()->windowHandle() : nullptr;
}

void CocoaSetHidesOnDeactivate(QWidget* widget, bool hides)
{
    if (!GetNSWindow(widget))
        return;
    // The list stores the top-level window, so calls made through different widgets of one window
    // share a single entry.
    QWidget* window = widget->window();
    // Entries of destroyed widgets are null and dropped on the way.
    s_HideOnDeactivate.erase(std::remove(s_HideOnDeactivate.begin(), s_HideOnDeactivate.end(), nullptr),
                             s_HideOnDeactivate.end());
    const auto listed = std::find(s_HideOnDeactivate.begin(), s_HideOnDeactivate.end(), window);
    if (hides && listed == s_HideOnDeactivate.end())
        s_HideOnDeactivate.emplace_back(window);
    else if (!hides && listed != s_HideOnDeactivate.end())
        s_HideOnDeactivate.erase(listed);
    WatchApplicationState();
}

void CocoaAddChildWindow(QWidget* parent, QWidget* child)
{
    QWindow* parentWindow = GetNSWindow(parent);
    QWindow* childWindow = GetNSWindow(child);
    if (!parentWindow || !childWindow)
        return;
    // The child's level is the higher of its parent's and the floating level: always floating.
    childWindow->setFlag(Qt::WindowStaysOnTopHint, true);
    // Over an ordinary parent the child gets the floating flag but no transient parent.
    if (IsFloating(parentWindow))
        childWindow->setTransientParent(parentWindow);
    CocoaSetHidesOnDeactivate(child, true);
}

void CocoaAddBottomChildWindow(QWidget* parent, QWidget* child)
{
    QWindow* parentWindow = GetNSWindow(parent);
    QWindow* childWindow = GetNSWindow(child);
    if (!parentWindow || !childWindow)
        return;
    // The flag is cleared as well as set: a child that floated before drops to the normal level
    // under a parent that does not float.
    childWindow->setFlag(Qt::WindowStaysOnTopHint, IsFloating(parentWindow));
    childWindow->setTransientParent(parentWindow);
}

bool IsActiveApp()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool IsKeyWindow(QWidget* widget)
{
    QWindow* window = GetNSWindow(widget);
    // The null test matters: with no focused window, a missing native window would otherwise
    // compare equal to it.
    return window && QGuiApplication::focusWindow() == window;
}

bool IsOnActiveSpace(QWidget* widget)
{
    // A window on another workspace or minimised is unmapped, so nothing of it is exposed.
    QWindow* window = GetNSWindow(widget);
    return window && window->isExposed();
}

void MacSetIgnoresMouseEvents(QWidget* widget, bool ignores)
{
    if (QWindow* window = GetNSWindow(widget))
        window->setFlag(Qt::WindowTransparentForInput, ignores);
}

void MacDisableWindowUpdate::Start(QWidget* widget)
{
    m_Widget = widget;
    // An inner guard finds updates already off and leaves m_Disabled false, so its Finish does not
    // turn them on before the outer guard is done.
    if (!GetNSWindow(widget) || !widget->updatesEnabled())
        return;
    widget->setUpdatesEnabled(false);
    m_Disabled = true;
}

void MacDisableWindowUpdate::Finish()
{
    // Enabling updates again repaints the window once.
    if (m_Disabled && m_Widget)
        m_Widget->setUpdatesEnabled(true);
    // Resetting both members makes a second Finish harmless, such as the one the destructor runs
    // after an explicit call.
    m_Widget = nullptr;
    m_Disabled = false;
}
