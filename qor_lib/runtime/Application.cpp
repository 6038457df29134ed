#include "runtime/Application.h"

#include "runtime/Document.h"
#include "runtime/EventLoop.h"
#include "runtime/ModalState.h"
#include "runtime/Startup.h"
#include "runtime/Thread.h"

#include <QKeyEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
EventProcessingHooks s_Hooks;
int s_NotifyRecursionLevel = 0;

// Key events that were offered to the shortcut handling and are still being delivered. The toolkit hands
// the same event object on (from the window to the focus widget, from a child to its parent) inside the
// first delivery, so an event found here was offered already.
std::vector<const QEvent*> s_OfferedKeyEvents;

bool IsKeyEvent(const QEvent* event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

bool IsOffered(const QEvent* event)
{
    return std::find(s_OfferedKeyEvents.begin(), s_OfferedKeyEvents.end(), event) != s_OfferedKeyEvents.end();
}

bool IsQtModalDialogActive()
{
    return s_Hooks.isQtModalDialogActive ? s_Hooks.isQtModalDialogActive()
                                         : QApplication::activeModalWidget() != nullptr;
}
} // namespace

void SetEventProcessingHooks(EventProcessingHooks hooks)
{
    s_Hooks = std::move(hooks);
}

const EventProcessingHooks& GetEventProcessingHooks()
{
    return s_Hooks;
}

QQorApplication::QQorApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_pTimerTarget(new QObject)
{
    m_pTimerTarget->startTimer(500, Qt::CoarseTimer);
}

QQorApplication::~QQorApplication() = default;

bool QQorApplication::notify(QObject* receiver, QEvent* event)
{
    if (!IsMainThread() || IsInNativeModalLoop())
        return QApplication::notify(receiver, event);

    ++s_NotifyRecursionLevel;
    bool handled = false;
    const bool offeredHere = IsKeyEvent(event) && !IsOffered(event);
    EventPreProcessing(receiver, event, handled);
    if (offeredHere)
        s_OfferedKeyEvents.push_back(event);

    bool result = true;
    if (!handled)
        result = QApplication::notify(receiver, event);

    if (offeredHere)
        s_OfferedKeyEvents.pop_back();
    EventPostProcessing(s_NotifyRecursionLevel);
    --s_NotifyRecursionLevel;
    return result;
}

void EventPreProcessing(QObject* receiver, QEvent* event, bool& handled)
{
    handled = false;
    if (QorEventLoop* loop = GetActiveHookLoop())
    {
        loop->DoEventPreProcessing(receiver, event, handled);
        if (handled)
            return;
    }
    if (IsKeyEvent(event) && !IsOffered(event) && !IsQtModalDialogActive() && s_Hooks.processKeyboardEvent)
        s_Hooks.processKeyboardEvent(static_cast<QKeyEvent*>(event), handled);
}

void EventPostProcessing(int level)
{
    if (!g_Initialized || g_ShuttingDown || !QorDocument::Current())
        return;
    // Only outside every nested loop and every nested delivery.
    if (level == 1 && GetEventLoopNestingLevel() <= 1 && s_Hooks.processCommandActions)
        s_Hooks.processCommandActions();
    if (s_Hooks.invalidateViewportsIfGeometryChanged)
        s_Hooks.invalidateViewportsIfGeometryChanged();
    if (QorEventLoop* loop = GetActiveHookLoop())
        loop->DoEventPostProcessing(level);
}
