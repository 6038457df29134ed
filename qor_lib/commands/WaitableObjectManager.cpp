#include "commands/WaitableObjectManager.h"

#include <QApplication>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace
{
// The viewport at a screen point: the widget there, its parent or its grandparent, whichever is first
// a viewport.
Viewport* GetViewport(const QPoint& global)
{
    QWidget* widget = QApplication::widgetAt(global);
    for (int depth = 0; widget && depth < 3; ++depth, widget = widget->parentWidget())
        if (Viewport* viewport = CommandLinkCall::AsViewport(widget))
            return viewport;
    return nullptr;
}

bool IsCancelName(const wchar_t* name)
{
    std::wstring lower(name);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower == L"cancel";
}
} // namespace

WaitableObjectManager::~WaitableObjectManager()
{
    m_Stack.clear();
    m_Active.Reset();
}

WaitableObjectManager& GetWaitableObjectManager()
{
    static WaitableObjectManager manager;
    return manager;
}

void WaitableObjectManager::SetActiveWaitableObject(WaitableObject* object)
{
    m_Stack.emplace_back(object);
    m_Active = object;
}

void WaitableObjectManager::ReleaseActiveWaitableObject(WaitableObject* object)
{
    m_Active.Reset();
    // Waits end innermost first; should one end out of turn, it still leaves the stack.
    auto last = std::find(m_Stack.rbegin(), m_Stack.rend(), object);
    if (last != m_Stack.rend())
        m_Stack.erase(std::next(last).base());
    if (!m_Stack.empty())
        m_Active = m_Stack.back();
}

void WaitableObjectManager::DispatchEvents(WaitableObject* object)
{
    while (object->GetEventState() == WaitableEvent_None && !m_Queue.empty())
    {
        const AccumulatedWaitableObjectEvent event = m_Queue.front();
        m_Queue.pop_front();
        switch (event.kind)
        {
        case WaitableEvent_Finished:
            object->SetFinished();
            break;
        case WaitableEvent_UIEvent:
            object->SetUIEvent(event.name);
            break;
        case WaitableEvent_Cancel:
            object->Cancel(event.reason);
            break;
        default:
            break;
        }
    }
}

void WaitableObjectManager::Queue(int32_t kind, CancelReason_Type reason, const std::wstring& name)
{
    m_Queue.push_back({kind, reason, name});
}

bool WaitableObjectManager::WaitableObjectCancel(CancelReason_Type reason)
{
    if (!m_Active)
    {
        Queue(WaitableEvent_Cancel, reason, {});
        return false;
    }
    if (reason == CancelReason_NewCommandStarting)
    {
        const std::vector<CRefPtr<WaitableObject>> stack(m_Stack.begin(), m_Stack.end());
        for (const CRefPtr<WaitableObject>& waiter : stack)
            waiter->Cancel(reason);
    }
    else
    {
        const CRefPtr<WaitableObject> active = m_Active;
        active->Cancel(reason);
    }
    return true;
}

void WaitableObjectManager::WaitableObjectUIEvent(const wchar_t* name)
{
    if (!name)
        return;
    if (m_Active)
        m_Active->SetUIEvent(name);
    else
        Queue(WaitableEvent_UIEvent, CancelReason_None, name);
}

void WaitableObjectManager::WaitableObjectFinished()
{
    if (m_Active)
        m_Active->SetFinished();
    else
        Queue(WaitableEvent_Finished, CancelReason_None, {});
}

bool WaitableObjectManager::AllowNestedCancel() const
{
    return m_Stack.size() > 1 || (m_Stack.size() == 1 && m_Stack.front()->GetAllowNestedCancel());
}

void WaitableObjectManager::CancelNestedAfter(WaitableObject* object)
{
    const std::vector<CRefPtr<WaitableObject>> stack(m_Stack.begin(), m_Stack.end());
    bool after = false;
    for (const CRefPtr<WaitableObject>& waiter : stack)
    {
        if (after)
        {
            waiter->SetAllowNestedCancel(true);
            waiter->Cancel(CancelReason_Other);
        }
        else if (waiter == object)
        {
            after = true;
        }
    }
}

void WaitableObjectManager::ClearWaitableObjectEvents()
{
    m_Queue.clear();
}

bool WaitableObjectManager::ProcessViewportMouse(Viewport*& viewport, int& x, int& y) const
{
    QWidget* widget = CommandLinkCall::ViewportWidget(viewport);
    if (!widget || widget == QWidget::mouseGrabber())
        return true;
    if (x < 0 || y < 0 || x > widget->width() || y > widget->height())
    {
        const QPoint global = widget->mapToGlobal(QPoint(x, y));
        Viewport* under = GetViewport(global);
        QWidget* underWidget = CommandLinkCall::ViewportWidget(under);
        if (!underWidget)
            return false;
        const QPoint local = underWidget->mapFromGlobal(global);
        viewport = under;
        x = local.x();
        y = local.y();
    }
    QRect panel;
    return !(CommandLinkCall::VisibleViewControlsRect(viewport, panel) && panel.contains(x, y));
}

void WaitableObjectManager::OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch)
{
    const CRefPtr<WaitableObject> active = m_Active;
    if (active && ProcessViewportMouse(viewport, x, y))
        active->OnViewportLButtonDown(viewport, x, y, fromTouch);
}

void WaitableObjectManager::OnViewportLButtonUp(Viewport* viewport, int x, int y, bool fromTouch)
{
    const CRefPtr<WaitableObject> active = m_Active;
    if (active && ProcessViewportMouse(viewport, x, y))
        active->OnViewportLButtonUp(viewport, x, y, fromTouch);
}

void WaitableObjectManager::OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch)
{
    const CRefPtr<WaitableObject> active = m_Active;
    if (active && ProcessViewportMouse(viewport, x, y))
        active->OnViewportMouseMove(viewport, x, y, fromTouch);
}

void WaitableObjectManager::OnViewportCancelMouseMode(Viewport* viewport)
{
    const CRefPtr<WaitableObject> active = m_Active;
    if (active && !active->GetSuppressCancelMouseMode())
        active->OnViewportCancelMouseMode(viewport);
}

void WaitableObjectManager::OnViewportMouseLeave(Viewport* viewport)
{
    const CRefPtr<WaitableObject> active = m_Active;
    if (active)
        active->OnViewportMouseLeave(viewport);
}

void FireUIEvent(const wchar_t* name)
{
    if (!name)
        return;
    WaitableObjectManager& manager = GetWaitableObjectManager();
    if (!IsCancelName(name))
        manager.WaitableObjectUIEvent(name);
    else if (manager.AllowNestedCancel())
        manager.WaitableObjectCancel(CancelReason_CancelButton);
    else
        CommandLinkCall::BeginCancelCommand(CancelReason_CancelButton);
}

bool WaitableObjectPushDoneButton()
{
    if (!CommandLinkCall::IsCommandUIElementDisplayed(L"done"))
        return false;
    GetWaitableObjectManager().WaitableObjectUIEvent(L"done");
    return true;
}

bool WaitableObjectPushCancelButton()
{
    if (!CommandLinkCall::IsCommandUIElementDisplayed(L"cancel"))
        return false;
    GetWaitableObjectManager().WaitableObjectCancel(CancelReason_CancelButton);
    return true;
}
