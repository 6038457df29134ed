#pragma once

// The switchboard between the sources of events (viewports, keys, page elements, the command manager,
// background work) and the objects that wait.  It keeps the stack of waiting objects, the innermost being
// the active waiter, routes mouse input and UI events to the active waiter, and queues events that arrive
// while nobody waits, for the next wait to take first.  Main thread only.

#include "commands/WaitableObject.h"
#include "script/RefCounted.h"

#include <list>
#include <string>

// One event that arrived while nobody waited.
struct AccumulatedWaitableObjectEvent
{
    int32_t kind = WaitableEvent_None; // cancel, UI event or finished
    CancelReason_Type reason = CancelReason_None;
    std::wstring name;
};

class WaitableObjectManager
{
public:
    WaitableObjectManager() = default;
    ~WaitableObjectManager();
    WaitableObjectManager(const WaitableObjectManager&) = delete;
    WaitableObjectManager& operator=(const WaitableObjectManager&) = delete;

    WaitableObject* GetActiveWaitableObject() const { return m_Active; }
    const std::list<CRefPtr<WaitableObject>>& GetStack() const { return m_Stack; }

    void SetActiveWaitableObject(WaitableObject* object);
    void ReleaseActiveWaitableObject(WaitableObject* object);
    // Replays queued events into the object while it has none.
    void DispatchEvents(WaitableObject* object);

    // With a waiter: a new command starting cancels every stacked waiter, oldest first; any other reason
    // only the active one; true.  Without one the cancel is queued; false.
    bool WaitableObjectCancel(CancelReason_Type reason);
    void WaitableObjectUIEvent(const wchar_t* name);
    void WaitableObjectFinished();

    bool IsNested() const { return m_Stack.size() > 1; }
    bool AllowNestedCancel() const;
    // Every waiter stacked after the object stops, with reason "other", without cancelling the command.
    void CancelNestedAfter(WaitableObject* object);
    void ClearWaitableObjectEvents();
    const std::list<AccumulatedWaitableObjectEvent>& GetQueuedEvents() const { return m_Queue; }

    // Viewport mouse input for the active waiter.
    void OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch);
    void OnViewportLButtonUp(Viewport* viewport, int x, int y, bool fromTouch);
    void OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch);
    void OnViewportCancelMouseMode(Viewport* viewport);
    void OnViewportMouseLeave(Viewport* viewport);

    // Whether a mouse event reaches the active waiter, and in which viewport: a point outside the sending
    // viewport goes to the viewport under it; a point over a visible view-controls panel goes nowhere.
    bool ProcessViewportMouse(Viewport*& viewport, int& x, int& y) const;

private:
    void Queue(int32_t kind, CancelReason_Type reason, const std::wstring& name);

    CRefPtr<WaitableObject> m_Active;
    std::list<CRefPtr<WaitableObject>> m_Stack;
    std::list<AccumulatedWaitableObjectEvent> m_Queue;
};

WaitableObjectManager& GetWaitableObjectManager();

// A page event: "cancel" in any case cancels (only the wait when nested cancel is allowed, else the
// command); any other name goes to the active waiter in its own case.
void FireUIEvent(const wchar_t* name);
// Sends "done" when the command page shows an element "done"; false when it does not.
bool WaitableObjectPushDoneButton();
// Cancels the wait when the command page shows an element "cancel"; false when it does not.
bool WaitableObjectPushCancelButton();
