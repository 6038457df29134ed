#include "runtime/AddPoint.h"

#include "runtime/Thread.h"

#include "ShellTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

struct Added
{
    BasePoint3D<double> position;
    bool onMainThread;
};
std::vector<Added> s_Added;

void RecordPoint(const BasePoint3D<double>& position)
{
    s_Added.push_back({position, IsMainThread()});
}

class AddPointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitMainThread();
        s_Added.clear();
    }
    void TearDown() override
    {
        SetAddPointHandler(nullptr);
        CleanupRunOnMainThread();
    }
};

} // namespace

TEST_F(AddPointTest, FailsWithoutADocument)
{
    EXPECT_FALSE(AddPoint({1, 2, 3}));
    EXPECT_TRUE(s_Added.empty());
}

TEST_F(AddPointTest, AddsOnTheMainThreadFromAnyThread)
{
    SetAddPointHandler(&RecordPoint);
    EXPECT_TRUE(AddPoint({1, 2, 3}));

    std::atomic<bool> done{false};
    bool delivered = false;
    std::thread worker(
        [&]
        {
            delivered = AddPoint({4, 5, 6});
            done = true;
        });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 5000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();

    EXPECT_TRUE(delivered);
    ASSERT_EQ(s_Added.size(), 2u);
    EXPECT_EQ(s_Added[1].position, (BasePoint3D<double>{4, 5, 6}));
    EXPECT_TRUE(s_Added[0].onMainThread);
    EXPECT_TRUE(s_Added[1].onMainThread);
}
