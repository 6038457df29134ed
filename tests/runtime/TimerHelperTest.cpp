/*
 * Checks a repeating timer that calls a member function of its owner: when it is set again, killed
 * from inside its own call, or destroyed with the owner. Ticks arrive only while the test
 * processes events, so each test pumps for a fixed time and then compares counters.
 */
#include "runtime/TimerHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{
void EnsureApplication()
{
    // The application keeps references to these, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "test_runtime";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void ProcessTimerEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Runs for the full time instead of stopping at a tick, so it can also show that none came.
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Owner
{
    void First() { ++first; }
    void Second() { ++second; }
    void Once()
    {
        ++first;
        timer.KillTimer();
    }

    int first = 0;
    int second = 0;
    TimerHelper<Owner> timer;
};
} // namespace

TEST(TimerHelper, SetTimerReplacesTheRunningTimer)
{
    EnsureApplication();
    Owner owner;
    owner.timer.SetTimer(5, &owner, &Owner::First);
    owner.timer.SetTimer(5, &owner, &Owner::Second);
    ProcessTimerEventsFor(100);
    // No events were processed between the two calls, so the first timer never had a chance to
    // tick.
    EXPECT_EQ(owner.first, 0);
    EXPECT_GT(owner.second, 1); // repeats
    owner.timer.KillTimer();
    EXPECT_FALSE(owner.timer.IsRunning());
    const int ticks = owner.second;
    ProcessTimerEventsFor(50);
    EXPECT_EQ(owner.second, ticks);
}

TEST(TimerHelper, OneShotStopsFromInsideTheCall)
{
    EnsureApplication();
    Owner owner;
    owner.timer.SetTimer(5, &owner, &Owner::Once);
    ProcessTimerEventsFor(100);
    // 100 ms leaves room for many 5 ms ticks, so exactly one shows that the kill took effect.
    EXPECT_EQ(owner.first, 1);
    EXPECT_FALSE(owner.timer.IsRunning());
}

namespace
{
// Counts its ticks outside itself, so that a tick reaching it after its end is seen (it touches nothing of
// the destroyed object).
struct CountingOwner
{
    static int ticks;
    void Tick() { ++ticks; }
    TimerHelper<CountingOwner> timer;
};
int CountingOwner::ticks = 0;
} // namespace

TEST(TimerHelper, DestroyedOwnerGetsNoFurtherCalls)
{
    EnsureApplication();
    // The counter is static and would otherwise carry over when the test is repeated in one
    // process.
    CountingOwner::ticks = 0;
    auto owner = std::make_unique<CountingOwner>();
    owner->timer.SetTimer(1, owner.get(), &CountingOwner::Tick);
    ProcessTimerEventsFor(50);
    ASSERT_GT(CountingOwner::ticks, 0) << "the timer ran while its owner lived";
    owner.reset();
    const int ticksAtTheEnd = CountingOwner::ticks;
    ProcessTimerEventsFor(50);
    EXPECT_EQ(ticksAtTheEnd, CountingOwner::ticks);
}
