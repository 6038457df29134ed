#pragma once

// Objects on which command scripts wait for the user or for background work.  A wait runs a nested event
// loop on the main thread until the object gets an event: a named UI event, a cancel with its reason, or
// "finished".  The interface keeps running meanwhile, and handlers running inside a wait may start further
// waits, so waits nest; the WaitableObjectManager keeps their stack.  Pickers, popup windows, the command
// page and other interactive tools derive from WaitableObject and override its hooks.  Main thread only.

#include "commands/CommandLink.h"
#include "script/Scriptable.h"

#include <string>

class QKeyEvent;
class Viewport;

enum WaitableEvent_Type : int32_t
{
    WaitableEvent_None = 0,
    WaitableEvent_Cancel = 1,
    WaitableEvent_UIEvent = 2,
    // The wait was refused: a viewport holds the mouse grab inside a script call on the object.
    WaitableEvent_Delayed = 3,
    WaitableEvent_Finished = 4,
};

// The script name of a reason: "none", "newcommandstarting", "escape", "cancelbutton", "scriptcall",
// "appshutdown", "other".
const wchar_t* CancelReasonName(CancelReason_Type reason);

class WaitableObject : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(WaitableObject)
public:
    WaitableObject() = default;

    // Records a cancel unless the object is cancelled already (the first reason stays); returns the
    // previous event state.
    virtual int32_t Cancel(CancelReason_Type reason);
    // Starts from no event and waits; false when the wait ended in a cancel.
    virtual bool WaitForEvent();
    // Waits again and again until the event is finished (true) or a cancel (false).
    virtual bool WaitForFinishedOrCancel();
    virtual void OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch) {}
    virtual void OnViewportLButtonUp(Viewport* viewport, int x, int y, bool fromTouch) {}
    // The viewport asks the active waiter first when the right button goes down.
    virtual bool IgnoreRightMouseButton() { return false; }
    virtual void OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch) {}
    virtual void OnViewportCancelMouseMode(Viewport* viewport) {}
    virtual void OnViewportMouseLeave(Viewport* viewport) {}
    virtual void OnKeyboardMessage(QKeyEvent* event) {}
    // Around a wait that runs a nested loop.
    virtual void OnEnterWait() {}
    virtual void OnExitWait() {}

    // The wait itself; returns the final event state.
    int32_t WaitForEventWorker();
    // True when the event is a UI event whose recorded name equals the name ignoring case.
    bool IsUIEvent(const wchar_t* name) const;

    int32_t GetEventState() const { return m_EventState; }
    CancelReason_Type GetCancelReason() const { return m_CancelReason; }
    const std::wstring& GetEventName() const { return m_EventName; }
    bool IsWaiting() const { return m_bWaiting; }
    // These replace whatever state the object had, a cancel included; a running wait ends after the
    // current event.
    void SetUIEvent(const std::wstring& name);
    void SetFinished();
    void SetDelayed();

    bool GetAllowNestedCancel() const { return m_bAllowNestedCancel; }
    void SetAllowNestedCancel(bool allow) { m_bAllowNestedCancel = allow; }
    bool GetSuppressCancelMouseMode() const { return m_bSuppressCancelMouseMode; }
    void SetIgnoresCommandChanges(bool ignores) { m_bIgnoresCommandChanges = ignores; }

    QorVariant get_event();
    QorVariant get_cancelReason();
    QorVariant waitForEvent(MethodArgs& args);
    QorVariant cancel(MethodArgs& args);
    QorVariant allowNestedCancel(MethodArgs& args);

protected:
    // Derived classes that change the event state themselves call this so that a running wait ends.
    void SetEventState(int32_t state);
    void SetWaitsDuringMouseGrab(bool waits) { m_bWaitsDuringMouseGrab = waits; }

private:
    class WaitLoop;
    friend class WaitLoop;

    int32_t m_EventState = WaitableEvent_None;
    CancelReason_Type m_CancelReason = CancelReason_None;
    std::wstring m_EventName;
    bool m_bWaiting = false;
    bool m_bWaitsDuringMouseGrab = false;
    bool m_bAllowNestedCancel = false;
    bool m_bSuppressCancelMouseMode = false;
    bool m_bIgnoresCommandChanges = false;
    // The nested loop of the running wait, or null.
    WaitLoop* m_pLoop = nullptr;
};

// Background work (the command processor, worker progress, child processes, file loading) waits on one;
// its completion handler calls SetFinished on the main thread unless it was cancelled.  It waits even while
// a viewport holds the mouse grab.
class AsyncUpdateWaiter : public WaitableObject
{
public:
    AsyncUpdateWaiter() { SetWaitsDuringMouseGrab(true); }

    // The completion: finished, unless the wait was cancelled.
    void Complete()
    {
        if (GetEventState() != WaitableEvent_Cancel)
            SetFinished();
    }
};
