#pragma once

// One shared 250 ms coarse timer per client class: every started client of
// the class hears OnTimer on each tick, in address order, and the toolkit
// timer runs only while at least one client is started.  A client may stop
// its own timer (or be destroyed) from its OnTimer.  Main thread only.

#include <QObject>
#include <QTimerEvent>

#include <iterator>
#include <set>

class PooledTimer : public QObject
{
public:
    PooledTimer() = default;

    // Calls the function for each client, looking the next one up first.
    template <class Visit> void ForEachClient(Visit visit)
    {
        for (auto it = m_Clients.begin(); it != m_Clients.end();)
        {
            void* client = *it;
            ++it;
            const void* next = it == m_Clients.end() ? nullptr : *it;
            visit(client);
            it = next ? m_Clients.lower_bound(const_cast<void*>(next)) : m_Clients.end();
        }
    }

    void Add(void* client)
    {
        m_Clients.insert(client);
        if (m_TimerId == 0)
            m_TimerId = startTimer(250, Qt::CoarseTimer);
    }
    void Remove(void* client)
    {
        m_Clients.erase(client);
        if (m_Clients.empty() && m_TimerId != 0)
        {
            killTimer(m_TimerId);
            m_TimerId = 0;
        }
    }
    bool Contains(const void* client) const { return m_Clients.count(const_cast<void*>(client)) != 0; }
    bool IsRunning() const { return m_TimerId != 0; }
    int GetTimerId() const { return m_TimerId; }

    // One tick, as the toolkit timer gives it.
    virtual void Tick() = 0;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == m_TimerId)
            Tick();
    }

private:
    std::set<void*> m_Clients;
    int m_TimerId = 0;
};

template <class Client> class PooledTimerClient
{
public:
    virtual ~PooledTimerClient() { StopTimer(); }

    // The clients are kept as this base, which stays valid while a client is
    // destroyed (its destructor stops the timer).
    void StartTimer() { GetTimer(false)->Add(this); }
    void StopTimer()
    {
        if (PooledTimer* timer = GetTimer(true))
            timer->Remove(this);
    }
    bool IsTimerStarted() const
    {
        const PooledTimer* timer = GetTimer(true);
        return timer && timer->Contains(this);
    }

    // The class's timer, made on first use unless existingOnly; kept for the life of the process.
    static PooledTimer* GetTimer(bool existingOnly)
    {
        static Timer* timer = nullptr;
        if (!timer && !existingOnly)
            timer = new Timer;
        return timer;
    }

    virtual void OnTimer() = 0;

private:
    class Timer : public PooledTimer
    {
    public:
        void Tick() override
        {
            ForEachClient([](void* client) { static_cast<PooledTimerClient*>(client)->OnTimer(); });
        }
    };
};
