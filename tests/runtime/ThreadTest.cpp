/*
 * Checks calls handed from worker threads to the main thread, the auto-reset event, and the life
 * of a worker thread from start to deletion. A handed-over call runs on the main thread while that
 * thread processes events, so the tests pump events by hand and thereby decide when it may run.
 * The first argument of RunOnMainThreadImpl picks the kind of call: false waits for the function
 * to finish, true only queues it. Results sit in locals of the test, which the main thread reads
 * after a join or through an atomic.
 */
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
class RunOnMainThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitMainThread();
    }
    // Tests that remove the receiver in their own body reach this a second time, so the cleanup
    // has to bear being repeated.
    void TearDown() override { CleanupRunOnMainThread(); }

    // Processes events until the condition holds or two seconds passed.
    template <typename Condition> static bool PumpUntil(Condition condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The condition is evaluated again here, so it must have no side effects.
        return condition();
    }
};

void AppendOnMainThread(std::vector<int>* order, int value)
{
    // A failed ASSERT leaves only this function, so a call on the wrong thread also shows up as a
    // value missing from the list.
    ASSERT_TRUE(IsMainThread());
    order->push_back(value);
}
} // namespace

TEST(MainThread, OnlyTheLoadingThreadIsMain)
{
    EXPECT_TRUE(IsMainThread());
    // Starts as true so that only a write by the worker can make the test pass; the join orders
    // that write before the read.
    bool workerIsMain = true;
    std::thread([&] { workerIsMain = IsMainThread(); }).join();
    EXPECT_FALSE(workerIsMain);
}

TEST_F(RunOnMainThreadTest, TwoWaitingWorkersEachWakeAfterTheirOwnCall)
{
    struct Call
    {
        int input = 0;
        int result = 0;
        bool ranOnMain = false;
    };
    auto square = [](Call* call)
    {
        call->ranOnMain = IsMainThread();
        call->result = call->input * call->input;
    };

    Call calls[2];
    int seenAfterWake[2] = {-1, -1};
    bool delivered[2] = {false, false};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i)
    {
        // The inputs are 3 and 4, so the results 9 and 16 tell the two calls apart.
        calls[i].input = i + 3;
        workers.emplace_back(
            [&, i]
            {
                // The unary plus turns the captureless lambda into a plain function pointer.
                delivered[i] = RunOnMainThreadImpl(false, +square, &calls[i]);
                // Copied right after the wake-up: a worker released by the other one's call could
                // still find 0 here.
                seenAfterWake[i] = calls[i].result;
                // Counted last, so that at 2 both workers have stored what they saw.
                ++finished;
            });
    }
    // Pumping has to come before the joins: the workers are blocked until their calls run on this
    // thread, and joining first would deadlock.
    EXPECT_TRUE(PumpUntil([&] { return finished == 2; }));
    for (auto& worker : workers)
        worker.join();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(delivered[i]);
        EXPECT_TRUE(calls[i].ranOnMain);
        EXPECT_EQ((i + 3) * (i + 3), seenAfterWake[i]);
    }
}

TEST_F(RunOnMainThreadTest, NonWaitingCallRunsAfterTheCallsPostedBeforeIt)
{
    std::vector<int> order;
    std::thread(
        [&]
        {
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(RunOnMainThreadImpl(true, &AppendOnMainThread, &order, i));
        })
        .join();
    // The poster has been joined and no events were processed since, so all five calls are still
    // queued and nothing else touches the list.
    EXPECT_TRUE(order.empty()) << "a non-waiting call returns before the function runs";
    EXPECT_TRUE(PumpUntil([&] { return order.size() == 5; }));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
}

TEST_F(RunOnMainThreadTest, WaitingCallOnTheMainThreadRunsAtOnce)
{
    std::vector<int> order;
    // No events are pumped here: a call queued to this same thread would wait for itself forever.
    EXPECT_TRUE(RunOnMainThreadImpl(false, &AppendOnMainThread, &order, 7));
    EXPECT_EQ(std::vector<int>{7}, order);
}

TEST_F(RunOnMainThreadTest, CallsFailAtOnceWhenTheReceiverIsGone)
{
    CleanupRunOnMainThread();
    std::vector<int> order;
    bool waited = true;
    bool posted = true;
    std::thread(
        [&]
        {
            waited = RunOnMainThreadImpl(false, &AppendOnMainThread, &order, 1);
            posted = RunOnMainThreadImpl(true, &AppendOnMainThread, &order, 2);
        })
        .join();
    EXPECT_FALSE(waited);
    EXPECT_FALSE(posted);
    // Gives a call that was queued in spite of the failure its chance to run before the list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(order.empty());
}

TEST_F(RunOnMainThreadTest, WaitingCallIsReleasedWhenTheReceiverGoesBeforeItRan)
{
    std::atomic<bool> posted{false};
    bool delivered = true;
    std::vector<int> order;
    std::thread worker(
        [&]
        {
            // Set before the call, because the call itself blocks. The main thread processes no
            // events in this test, so the function cannot run and only the cleanup can end the
            // wait.
            posted = true;
            delivered = RunOnMainThreadImpl(false, &AppendOnMainThread, &order, 1);
        });
    while (!posted)
        std::this_thread::yield();
    // The call may or may not be queued yet; either way the worker must come back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CleanupRunOnMainThread();
    worker.join();
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(order.empty());
}

TEST(AutoResetEvent, SignalsBeforeAWaitCountAsOne)
{
    AutoResetEvent event;
    event.SetSignaled();
    event.SetSignaled();
    event.WaitForSignaled(); // returns at once: the signal stayed set

    std::atomic<bool> woke{false};
    std::thread waiter(
        [&]
        {
            event.WaitForSignaled();
            woke = true;
        });
    // The pause only gives the waiter time to pass wrongly; a thread that starts late cannot fail
    // the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke) << "the second signal must not have been kept";
    event.SetSignaled();
    waiter.join();
    EXPECT_TRUE(woke);
}

namespace
{
// Quits in its first run, so a single wake-up ends the thread. The destruction count lives outside
// the object and can still be read once the object is gone.
class CountingWorker : public WorkerThread
{
public:
    explicit CountingWorker(std::atomic<int>* destroyed) : m_pDestroyed(destroyed) {}
    ~CountingWorker() override { ++*m_pDestroyed; }

    void DoWorkOnThread() override
    {
        m_bWokeOnOwnThread = QThread::currentThread() == this;
        Quit();
    }
    void OnStarted() override { ++m_Started; }

    std::atomic<bool> m_bWokeOnOwnThread{false};
    int m_Started = 0;

private:
    std::atomic<int>* m_pDestroyed;
};
} // namespace

TEST(WorkerThread, WakeUpRunsWorkOnTheThreadAndStartTwiceFails)
{
    EnsureTestApplication();
    std::atomic<int> destroyed{0};
    auto* worker = new CountingWorker(&destroyed);
    // This reference keeps the object alive past the end of its thread, which the wait and the
    // member reads below rely on.
    worker->AddRef();
    ASSERT_TRUE(worker->Start(QThread::NormalPriority));
    EXPECT_FALSE(worker->Start(QThread::NormalPriority));
    EXPECT_EQ(1, worker->m_Started);
    worker->WakeUp();
    ASSERT_TRUE(worker->Wait(2000));
    EXPECT_TRUE(worker->m_bWokeOnOwnThread);
    EXPECT_EQ(0, GetNumRunningWorkerThreads());
    EXPECT_EQ(0, destroyed);
    // The thread has ended and given up its hold, so this drops the last reference and the object
    // is destroyed within the call.
    worker->Release();
    EXPECT_EQ(1, destroyed);
}

TEST(WorkerThread, ThreadWhoseCreatorLetGoIsDeletedAfterItEnds)
{
    EnsureTestApplication();
    std::atomic<int> destroyed{0};
    auto* worker = new CountingWorker(&destroyed);
    worker->AddRef();
    ASSERT_TRUE(worker->Start(QThread::LowPriority));
    worker->Release(); // the running thread keeps the object alive
    EXPECT_EQ(0, destroyed);
    // The pointer is still valid because the thread ends only after being woken; from here on only
    // the outside counter may be used.
    worker->WakeUp();
    QElapsedTimer timer;
    timer.start();
    // No event loop runs in this test, so deferred deletions are dispatched explicitly by their
    // type.
    while (destroyed == 0 && timer.elapsed() < 2000)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(1, destroyed);
}
