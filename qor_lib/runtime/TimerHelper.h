#pragma once

// A repeating timer for classes that are not toolkit objects themselves: the owner holds a TimerHelper as
// a member and each tick calls one of the owner's member functions.  Destroying the owner destroys the
// helper and with it the timer, so no tick reaches a destroyed owner.  Main thread only.

#include <QObject>
#include <QTimerEvent>

template <typename T> class TimerHelper : public QObject
{
public:
    using Function = void (T::*)();

    TimerHelper() = default;
    ~TimerHelper() override { KillTimer(); }
    TimerHelper(const TimerHelper&) = delete;
    TimerHelper& operator=(const TimerHelper&) = delete;

    // Replaces a running timer.  The function is called every `milliseconds` until KillTimer; a one-shot
    // use calls KillTimer from inside the function.
    void SetTimer(int milliseconds, T* target, Function function)
    {
        KillTimer();
        m_target = target;
        m_function = function;
        m_timerId = startTimer(milliseconds, Qt::CoarseTimer);
    }

    void KillTimer()
    {
        if (m_timerId != 0)
            killTimer(m_timerId);
        m_target = nullptr;
        m_function = nullptr;
        m_timerId = 0;
    }

    bool IsRunning() const { return m_timerId != 0; }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == m_timerId && m_target && m_function)
            (m_target->*m_function)();
    }

private:
    T* m_target = nullptr;
    Function m_function = nullptr;
    int m_timerId = 0;
};
