#pragma once

// The application object and the wrapping of every event the main thread delivers: before delivery the
// innermost nested loop's hook and the keyboard shortcuts, after it the pending command actions, the
// viewport repaints and the hook again. Outside the main thread and while a toolkit message box or native
// dialog runs its own loop, events are delivered plainly.

#include <QApplication>

#include <functional>
#include <memory>

class QKeyEvent;

// What the wrapper calls in the subsystems above; each member may stay empty until its subsystem installs it.
struct EventProcessingHooks
{
    // Offers a key press or release to the shortcut handling; sets handled when it consumed the event.
    std::function<void(QKeyEvent* event, bool& handled)> processKeyboardEvent;
    // Whether a toolkit modal window (not one of the application's own HTML dialogs) is up. Empty: any
    // toolkit modal widget counts.
    std::function<bool()> isQtModalDialogActive;
    // Launches a pending command once its page has loaded, or swaps in a loaded command-set page.
    std::function<void()> processCommandActions;
    // Repaints the viewports when the geometry database's revision moved.
    std::function<void()> invalidateViewportsIfGeometryChanged;
};

void SetEventProcessingHooks(EventProcessingHooks hooks);
const EventProcessingHooks& GetEventProcessingHooks();

class QQorApplication : public QApplication
{
    Q_OBJECT

public:
    // Starts a coarse 500 ms timer that keeps the main loop waking at least twice a second.
    QQorApplication(int& argc, char** argv);
    ~QQorApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::unique_ptr<QObject> m_pTimerTarget;
};

// The two halves of the wrapper; level is the depth of wrapped deliveries, 1 for the outermost.
void EventPreProcessing(QObject* receiver, QEvent* event, bool& handled);
void EventPostProcessing(int level);
