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
// Made on first use: the subsystems above install their hooks from their own static initialisers, which
// may run before this file's while the library loads.
EventProcessingHooks& Hooks()
{
    static EventProcessingHooks hooks;
    return hooks;
}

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
    const EventProcessingHooks& hooks = Hooks();
    return hooks.isQtModalDialogActive ? hooks.isQtModalDialogActive()
                                       : QApplication::activeModalWidget() != nullptr;
}
} // namespace

void SetEventProcessingHooks(EventProcessingHooks hooks)
{
    Hooks() = std::move(hooks);
}

const EventProcessingHooks& GetEventProcessingHooks()
{
    return Hooks();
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
    const EventProcessingHooks& hooks = Hooks();
    if (IsKeyEvent(event) && !IsOffered(event) && !IsQtModalDialogActive() && hooks.processKeyboardEvent)
        hooks.processKeyboardEvent(static_cast<QKeyEvent*>(event), handled);
}

void EventPostProcessing(int level)
{
    if (!g_Initialized || g_ShuttingDown || !QorDocument::Current())
        return;
    // Only outside every nested loop and every nested delivery.
    const EventProcessingHooks& hooks = Hooks();
    if (level == 1 && GetEventLoopNestingLevel() <= 1 && hooks.processCommandActions)
        hooks.processCommandActions();
    if (hooks.invalidateViewportsIfGeometryChanged)
        hooks.invalidateViewportsIfGeometryChanged();
    if (QorEventLoop* loop = GetActiveHookLoop())
        loop->DoEventPostProcessing(level);
}
