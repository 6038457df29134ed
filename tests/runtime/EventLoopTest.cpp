#include "runtime/EventLoop.h"

#include "ShellTestApp.h"
#include "runtime/SystemServices.h"

#include <QTimer>

#include <gtest/gtest.h>

TEST(EventLoop, WaitTimeIsTakenWhenTheLoopGoesIdle)
{
    EnsureTestApplication();
    ConnectEventLoopWaitTime();
    const uint64_t before = QorGetTickCount();
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(GetLastMainThreadEventLoopWaitTime(), before);
    EXPECT_LE(GetLastMainThreadEventLoopWaitTime(), QorGetTickCount());
}
