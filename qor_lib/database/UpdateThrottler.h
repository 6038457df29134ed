#pragma once

// Coalesces change notices: every change records the time, and one callback runs once the changes have
// been quiet for the period.  A repeating timer of half the period checks; a subclass may hold the
// notice back while it cannot be handled.  Main thread only.

#include "runtime/TimerHelper.h"

#include <cstdint>
#include <functional>

class UpdateThrottler
{
public:
    using Clock = uint64_t (*)();

    UpdateThrottler(std::function<void()> callback, uint64_t periodMilliseconds);
    virtual ~UpdateThrottler() = default;
    UpdateThrottler(const UpdateThrottler&) = delete;
    UpdateThrottler& operator=(const UpdateThrottler&) = delete;

    // Records a change now; starts the timer when it is not running.
    void OnChange();
    // The timer's function: runs the callback (and stops the timer) once the period has passed since the
    // last change, unless the notice is to be postponed.
    void OnTimer();
    virtual bool ShouldPostponeThrottledUpdate();

    bool IsTimerRunning() const { return m_Timer.IsRunning(); }
    uint64_t GetPeriod() const { return m_Period; }
    // The millisecond clock (QorGetTickCount unless replaced, as tests do).
    void SetClock(Clock clock) { m_Clock = clock; }

private:
    std::function<void()> m_Callback;
    TimerHelper<UpdateThrottler> m_Timer;
    uint64_t m_LastChange = 0;
    uint64_t m_Period;
    Clock m_Clock;
};
