#pragma once

// Nested event loops in which scripts and interactive tools wait while the interface keeps running, and
// the moment the main thread's loop last went idle.

#include <cstdint>
#include <vector>

class QEvent;
class QEventLoop;
class QObject;

// A loop wrapper whose hooks see every main-thread event before and after delivery while it is the
// innermost running loop and the most recently constructed one. Derived classes end the wait from a hook,
// or any main-thread code ends it, with ExitEventLoop.
class QorEventLoop
{
public:
    QorEventLoop();
    virtual ~QorEventLoop();
    QorEventLoop(const QorEventLoop&) = delete;
    QorEventLoop& operator=(const QorEventLoop&) = delete;

    virtual void DoEventPreProcessing(QObject* receiver, QEvent* event, bool& handled) {}
    virtual void DoEventPostProcessing(int level) {}

    // Runs a toolkit loop until ExitEventLoop; returns afterwards.  False when no loop could run: the
    // application has been told to quit, and no event comes until every wait has returned.
    bool ExecEventLoop();
    // No effect unless the loop runs.
    void ExitEventLoop();

    bool IsRunning() const { return m_pRunningLoop != nullptr; }
    // True while this loop runs, also once asked to exit until it has returned, and no other loop (ours or
    // the toolkit's: dialogs, menus) runs inside it.
    bool IsInnermostRunningLoop() const;

protected:
    QEventLoop* m_pRunningLoop = nullptr;
    bool m_bExited = false;

private:
    int m_RunLevel = 0;
};

// Every live loop in order of construction; the last is the innermost.
const std::vector<QorEventLoop*>& GetEventLoops();

// The most recently constructed loop when it is the innermost running loop, else null.
QorEventLoop* GetActiveHookLoop();

// The number of event loops running on the calling thread (1 inside the main loop only).
int GetEventLoopNestingLevel();

// Milliseconds (QorGetTickCount) at which the main thread's event dispatcher was last about to block.
uint64_t GetLastMainThreadEventLoopWaitTime();
void OnAboutToBlockInEventDispatcher();
// Connects the main thread's dispatcher to OnAboutToBlockInEventDispatcher. Main thread, application
// object created.
void ConnectEventLoopWaitTime();
