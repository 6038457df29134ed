#pragma once

// The script object of a top-level window (page scripts' "qorWindow"): the window's state (maximized,
// minimized, restored, closed) with a notice on every change, its position and sizes, moving and
// resizing it, its modal loop and the value its dialog ends with, and the script object of its view
// panel.  It refers weakly to its window, which may be gone: every operation then acts as on a closed
// window.  Made for every top-level widget of the application through the document's window-object
// factory.  Main thread only.

#include "script/RefCounted.h"
#include "script/Scriptable.h"
#include "script/Variant.h"
#include "ui/PopupWindowObject.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class QorEventLoop;
class ViewPanel;

// Two integers from script arguments: two numbers (truncated toward zero), or one object with "width"
// and "height" (when wantSize) or else "x" and "y".  False for anything else.
bool GetXYValues(const QorVariant& first, const QorVariant* second, bool wantSize, int32_t& x, int32_t& y);

class WindowOM : public QorScriptableBase, public IPopupWindowObject
{
    QOR_SCRIPTABLE_CLASS(WindowOM)
public:
    enum WindowState_t : int32_t
    {
        WindowState_Unknown = 0,
        WindowState_Maximized = 1,
        WindowState_Minimized = 2,
        WindowState_Restored = 3,
        WindowState_Closed = 4,
    };

    explicit WindowOM(QWidget* window);
    ~WindowOM() override;

    QWidget* GetWindow() const { return m_Window.data(); }
    WindowState_t GetWindowState() const { return m_WindowState; }
    // The view panel shown in the window, or null.
    ViewPanel* GetViewPanel() const;
    // The view panel's script object, held while the window object lives.
    QorScriptable* GetViewPanelObject() const { return m_ViewPanel.Get(); }
    void SetViewPanelObject(QorScriptable* viewPanel) { m_ViewPanel = viewPanel; }

    QorScriptable* GetScriptable() override { return this; }
    QorVariant DoModal() override;
    void EndDialog(const QorVariant& value) override;
    QorVariant GetDialogReturnValue() override { return m_ReturnValue; }
    bool IsModalLoopRunning() const override { return m_ModalRunning; }
    bool HasDialogEnded() const override { return m_Ended; }
    void OnWindowClosed() override;
    void OnWindowPositionChanged() override;
    // Announces the property of the state ("isMaximized" … "isClosed"); nothing for other states.
    void FireChangedOnWindowState(WindowState_t state);

    // Reads false whatever the state: scripts have always been told so (the state is still announced).
    QorVariant get_isMaximized();
    QorVariant get_isMinimized();
    QorVariant get_isRestored();
    QorVariant get_isClosed();
    QorVariant maximize(MethodArgs& args);
    QorVariant minimize(MethodArgs& args);
    QorVariant restore(MethodArgs& args);
    QorVariant close(MethodArgs& args);
    QorVariant endDialog(MethodArgs& args);
    QorVariant get_dialogReturnValue();
    QorVariant doModal(MethodArgs& args);
    QorVariant contentChanged(MethodArgs& args);
    QorVariant canChangeMaximizedSize(MethodArgs& args);
    QorVariant get_viewPanel();
    QorVariant getPosition(MethodArgs& args);
    QorVariant getSize(MethodArgs& args);
    QorVariant getFrameSize(MethodArgs& args);
    // Ignored when the point is off every screen.
    QorVariant move(MethodArgs& args);
    // Never below the window's minimum size, so a script cannot make it vanish.
    QorVariant resize(MethodArgs& args);

private:
    // Stores the value, gives the parent back its input and ends the loop; the window is closed unless it
    // is closing already.
    void End(const QorVariant& value, bool closeWindow);
    void SetWindowState(WindowState_t state);

    QPointer<QWidget> m_Window;
    CRefPtr<QorScriptable> m_ViewPanel;
    WindowState_t m_WindowState = WindowState_Unknown;
    QorVariant m_ReturnValue{int32_t(-1)};
    bool m_ModalRunning = false;
    bool m_Ended = false;
    QorEventLoop* m_Loop = nullptr;
};
