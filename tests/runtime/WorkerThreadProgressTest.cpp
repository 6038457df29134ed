/*
 * Checks WorkerThreadProgressHandler, which carries progress, completion and memory failure from a
 * worker thread to the user interface. Each report is made on a thread that is joined at once,
 * after which the main thread processes events so that the display gets its updates. The display
 * and the current document are global, so the fixture sets both up before a test and removes them
 * after it.
 */
#include "runtime/WorkerThreadProgress.h"

#include "ShellTestApp.h"
#include "runtime/AsyncWaiter.h"
#include "runtime/Document.h"
#include "runtime/SystemServices.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Treats pages as a stack, so an empty list means that each page pushed has been popped again.
struct RecordingDisplay : ProgressDisplay
{
    void PushPage(const std::wstring& page) override { pages.push_back(page); }
    void PopPage() override { pages.pop_back(); }
    void SetProgressBarValue(int percent) override { values.push_back(percent); }
    void ShowOutOfMemory() override { ++outOfMemory; }

    std::vector<std::wstring> pages;
    std::vector<int> values;
    int outOfMemory = 0;
};

class WorkerThreadProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        QorDocument::Init(L"", L"", false);
        SetProgressDisplay(&m_Display);
    }
    void TearDown() override
    {
        // The display is a member of the fixture and must be unregistered before it is destroyed.
        SetProgressDisplay(nullptr);
        QorDocument::Destroy();
    }

    // Reports progress count times from a worker thread.
    static void ReportFromWorker(WorkerThreadProgressHandler& handler, int count)
    {
        // Joining before the return means that all counts are in when the test goes on.
        std::thread(
            [&handler, count]
            {
                for (int i = 0; i < count; ++i)
                    handler.WorkerThreadProgress();
            })
            .join();
    }

    RecordingDisplay m_Display;
};
} // namespace

TEST_F(WorkerThreadProgressTest, PageAndBusyFlagLastAsLongAsTheHandler)
{
    {
        WorkerThreadProgressHandler handler(L"qor://ui/Progress.htm", 10);
        EXPECT_EQ(std::vector<std::wstring>{L"qor://ui/Progress.htm"}, m_Display.pages);
        EXPECT_TRUE(QorDocument::Current()->IsBusy());
    }
    EXPECT_TRUE(m_Display.pages.empty());
    EXPECT_FALSE(QorDocument::Current()->IsBusy());

    // An empty page name shows no page.
    WorkerThreadProgressHandler withoutPage(L"", 10);
    EXPECT_TRUE(m_Display.pages.empty());
}

TEST_F(WorkerThreadProgressTest, BarShowsThePercentageAtMostEveryFifteenHundredMs)
{
    WorkerThreadProgressHandler handler(L"", 4);
    // Neither an unknown total nor a count beyond it moves the bar.
    WorkerThreadProgressHandler withoutTotal(L"", 0);
    WorkerThreadProgressHandler overrun(L"", 2);
    // This makes 2 of 4 and 2 of 2. Both would be valid percentages, but the first interval has
    // not passed yet.
    ReportFromWorker(handler, 2);
    ReportFromWorker(overrun, 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_Display.values.empty()) << "too soon after the start";
    // Just over the 1500 ms between updates.
    SleepMilliseconds(1550);
    // The third report of four gives 75 percent. Of the other two, one has no total to divide by
    // and the other stands at 3 of 2, so neither shows a value.
    ReportFromWorker(handler, 1);
    ReportFromWorker(withoutTotal, 1);
    ReportFromWorker(overrun, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::vector<int>{75}, m_Display.values);
    // This completes 4 of 4, yet 100 is not shown because the last update is too recent.
    ReportFromWorker(handler, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::vector<int>{75}, m_Display.values) << "too soon after the last update";
}

TEST_F(WorkerThreadProgressTest, FinishedEndsTheWaitUnlessCancelled)
{
    {
        WorkerThreadProgressHandler handler(L"", 1);
        // The worker finishes before the wait begins, so the waiter has to remember it; otherwise
        // the next line would block.
        std::thread([&] { handler.WorkerThreadFinished(); }).join();
        EXPECT_TRUE(handler.GetWaiter().WaitForFinishedOrCancel());
    }
    WorkerThreadProgressHandler cancelled(L"", 1);
    // The cancel comes first and must win over the later finish.
    cancelled.GetWaiter().Cancel();
    std::thread([&] { cancelled.WorkerThreadFinished(); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelled.GetWaiter().IsCancelled());
    EXPECT_FALSE(cancelled.GetWaiter().WaitForFinishedOrCancel());
}

TEST_F(WorkerThreadProgressTest, OutOfMemoryWarnsAndClearsTheBusyFlag)
{
    WorkerThreadProgressHandler handler(L"", 1);
    std::thread([&] { handler.WorkerThreadOutOfMemory(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(1, m_Display.outOfMemory);
    // The handler still exists here, so the flag was cleared by the memory failure and not by the
    // handler's end.
    EXPECT_FALSE(QorDocument::Current()->IsBusy());
}
