#include "runtime/TimerHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "test_runtime";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void ProcessEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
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
    ProcessEventsFor(100);
    EXPECT_EQ(owner.first, 0);
    EXPECT_GT(owner.second, 1); // repeats
    owner.timer.KillTimer();
    EXPECT_FALSE(owner.timer.IsRunning());
    const int ticks = owner.second;
    ProcessEventsFor(50);
    EXPECT_EQ(owner.second, ticks);
}

TEST(TimerHelper, OneShotStopsFromInsideTheCall)
{
    EnsureApplication();
    Owner owner;
    owner.timer.SetTimer(5, &owner, &Owner::Once);
    ProcessEventsFor(100);
    EXPECT_EQ(owner.first, 1);
    EXPECT_FALSE(owner.timer.IsRunning());
}

TEST(TimerHelper, DestroyedOwnerGetsNoFurtherCalls)
{
    EnsureApplication();
    auto owner = std::make_unique<Owner>();
    owner->timer.SetTimer(1, owner.get(), &Owner::First);
    ProcessEventsFor(20);
    owner.reset();
    ProcessEventsFor(30); // the sanitizer build catches a call into the freed owner
    SUCCEED();
}
