#include "database/UpdateThrottler.h"

#include "runtime/SystemServices.h"

UpdateThrottler::UpdateThrottler(std::function<void()> callback, uint64_t periodMilliseconds)
    : m_Callback(std::move(callback)), m_Period(periodMilliseconds), m_Clock(&QorGetTickCount)
{
}

void UpdateThrottler::OnChange()
{
    m_LastChange = m_Clock();
    if (!m_Timer.IsRunning())
        m_Timer.SetTimer(static_cast<int>(m_Period / 2), this, &UpdateThrottler::OnTimer);
}

void UpdateThrottler::OnTimer()
{
    if (m_Clock() - m_LastChange < m_Period || ShouldPostponeThrottledUpdate())
        return;
    m_Timer.KillTimer();
    if (m_Callback)
        m_Callback();
}

bool UpdateThrottler::ShouldPostponeThrottledUpdate()
{
    return false;
}
