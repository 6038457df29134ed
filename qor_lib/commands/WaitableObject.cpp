#include "commands/WaitableObject.h"

#include "commands/WaitableObjectManager.h"
#include "runtime/EventLoop.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QWidget>

#include <cwctype>

// The nested loop of one wait.  After every event delivered while it is the innermost loop it ends once
// the object has an event, and cancels the wait when the application is closing.
class WaitableObject::WaitLoop : public QorEventLoop
{
public:
    explicit WaitLoop(WaitableObject& object) : m_Object(object) {}

    void DoEventPostProcessing(int) override
    {
        if (m_Object.m_EventState != WaitableEvent_None)
            ExitEventLoop();
        if (CommandLinkCall::IsAppExitRequested())
            m_Object.Cancel(CancelReason_AppShutdown);
    }

private:
    WaitableObject& m_Object;
};

const wchar_t* CancelReasonName(CancelReason_Type reason)
{
    switch (reason)
    {
    case CancelReason_NewCommandStarting:
        return L"newcommandstarting";
    case CancelReason_Escape:
        return L"escape";
    case CancelReason_CancelButton:
        return L"cancelbutton";
    case CancelReason_ScriptCall:
        return L"scriptcall";
    case CancelReason_AppShutdown:
        return L"appshutdown";
    case CancelReason_Other:
        return L"other";
    case CancelReason_None:
        break;
    }
    return L"none";
}

QOR_SCRIPTABLE_MEMBERS(WaitableObject, QorScriptableBase)
{
    table.Getter(L"event", &WaitableObject::get_event);
    table.Getter(L"cancelReason", &WaitableObject::get_cancelReason);
    table.Method(L"waitForEvent", &WaitableObject::waitForEvent);
    table.Method(L"cancel", &WaitableObject::cancel);
    table.Method(L"allowNestedCancel", &WaitableObject::allowNestedCancel);
}

void WaitableObject::SetEventState(int32_t state)
{
    m_EventState = state;
    // The loop's own check runs only inside a built document's event wrapping; ending it here as well
    // lets every wait end after the current event wherever it runs.
    if (state != WaitableEvent_None && m_pLoop)
        m_pLoop->ExitEventLoop();
}

int32_t WaitableObject::Cancel(CancelReason_Type reason)
{
    const int32_t previous = m_EventState;
    if (previous != WaitableEvent_Cancel)
    {
        m_CancelReason = reason;
        SetEventState(WaitableEvent_Cancel);
    }
    return previous;
}

void WaitableObject::SetUIEvent(const std::wstring& name)
{
    m_EventName = name;
    SetEventState(WaitableEvent_UIEvent);
}

void WaitableObject::SetFinished()
{
    SetEventState(WaitableEvent_Finished);
}

void WaitableObject::SetDelayed()
{
    SetEventState(WaitableEvent_Delayed);
}

bool WaitableObject::WaitForEvent()
{
    m_EventState = WaitableEvent_None;
    m_CancelReason = CancelReason_None;
    m_EventName.clear();
    return WaitForEventWorker() != WaitableEvent_Cancel;
}

bool WaitableObject::WaitForFinishedOrCancel()
{
    const CRefPtr<WaitableObject> self(this);
    for (;;)
    {
        if (!WaitForEvent())
            return false;
        if (m_EventState == WaitableEvent_Finished)
            return true;
        // A refused wait would be refused again at once: the work is not finished.
        if (m_EventState == WaitableEvent_Delayed)
            return false;
    }
}

int32_t WaitableObject::WaitForEventWorker()
{
    if (!m_bIgnoresCommandChanges)
    {
        if (CommandLinkCall::IsCommandLaunchPending())
            Cancel(CancelReason_NewCommandStarting);
        if (CommandLinkCall::IsCancelCommandUnderway())
            Cancel(CancelReason_CancelButton);
    }

    // A script that waits from inside its own call while the user drags in a viewport would block the
    // drag: the script is told to try again later instead.
    if (CommandLinkCall::AsViewport(QWidget::mouseGrabber()) && GetCallDepth() != 0 &&
        !m_bWaitsDuringMouseGrab)
    {
        m_EventState = WaitableEvent_Delayed;
        return m_EventState;
    }

    WaitableObjectManager& manager = GetWaitableObjectManager();
    manager.DispatchEvents(this);
    if (m_EventState != WaitableEvent_None)
        return m_EventState;

    const CRefPtr<WaitableObject> self(this);
    m_bWaiting = true;
    OnEnterWait();
    manager.SetActiveWaitableObject(this);

    if (QWidget* grabber = QWidget::mouseGrabber())
    {
        const bool suppress = m_bSuppressCancelMouseMode;
        m_bSuppressCancelMouseMode = true;
        grabber->releaseMouse();
        m_bSuppressCancelMouseMode = suppress;
    }

    if (m_EventState == WaitableEvent_None)
    {
        WaitLoop loop(*this);
        WaitLoop* const outer = m_pLoop;
        m_pLoop = &loop;
        // Once the application is told to quit (a signal, a session end) no event comes to this wait: it
        // ends as cancelled for the shutdown, so that the script and the loops under it can return.
        while (m_EventState == WaitableEvent_None)
            if (!loop.ExecEventLoop())
                Cancel(CancelReason_AppShutdown);
        m_pLoop = outer;
    }

    manager.ReleaseActiveWaitableObject(this);

    if (m_EventState == WaitableEvent_Cancel && CommandLinkCall::IsCommandRunning() && !m_bAllowNestedCancel)
        CommandLinkCall::BeginCancelCommand(m_CancelReason);

    m_bWaiting = false;
    OnExitWait();
    return m_EventState;
}

bool WaitableObject::IsUIEvent(const wchar_t* name) const
{
    if (!name || m_EventState != WaitableEvent_UIEvent || m_EventName.empty())
        return false;
    const std::wstring other(name);
    if (other.size() != m_EventName.size())
        return false;
    for (size_t i = 0; i < other.size(); ++i)
        if (std::towlower(other[i]) != std::towlower(m_EventName[i]))
            return false;
    return true;
}

QorVariant WaitableObject::get_event()
{
    switch (m_EventState)
    {
    case WaitableEvent_Cancel:
        return L"cancel";
    case WaitableEvent_UIEvent:
        return m_EventName;
    case WaitableEvent_Delayed:
        return L"delayed";
    case WaitableEvent_Finished:
        return L"finished";
    default:
        return L"none";
    }
}

QorVariant WaitableObject::get_cancelReason()
{
    return CancelReasonName(m_EventState == WaitableEvent_Cancel ? m_CancelReason : CancelReason_None);
}

QorVariant WaitableObject::waitForEvent(MethodArgs&)
{
    return WaitForEvent();
}

QorVariant WaitableObject::cancel(MethodArgs&)
{
    Cancel(CancelReason_ScriptCall);
    return {};
}

QorVariant WaitableObject::allowNestedCancel(MethodArgs& args)
{
    bool allow = true;
    args.GetArg(0, allow);
    m_bAllowNestedCancel = allow;
    return {};
}
