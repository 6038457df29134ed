// A worker thread's progress in the command area: the progress page goes on top of the command area's
// pages while the work runs, its "progressbar" follows the work done, running out of memory hides the bar,
// and the page goes when the work is over.

#include "RecordingCommandArea.h"
#include "TestApplication.h"

#include "runtime/WorkerThreadProgress.h"

#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

TEST(CommandAreaProgressTest, TheProgressPageShowsTheWorkDoneUntilTheWorkIsOver)
{
    EnsureTestApplication();
    RecordingCommandArea area;
    CommandUIContainerInterface* const before = GetCommandUIContainer();
    SetCommandUIContainer(&area);
    {
        WorkerThreadProgressHandler progress(L"qor://ui/Progress.htm", 4);
        EXPECT_EQ(area.pages, std::vector<std::wstring>{L"qor://ui/Progress.htm"});
        // A worker reports two of four items; the bar shows it at the first report after 1.5 s.
        std::thread([&] { progress.WorkerThreadProgress(); }).join();
        QTest::qWait(1600);
        std::thread([&] { progress.WorkerThreadProgress(); }).join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.values[L"progressbar.value"].ToString() == L"50"; }, 3000));
        EXPECT_TRUE(area.displays.empty());
        std::thread([&] { progress.WorkerThreadOutOfMemory(); }).join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.displays[L"progressbar"] == L"none"; }, 3000));
    }
    EXPECT_TRUE(area.pages.empty()) << "the page goes with the work";
    SetCommandUIContainer(before);
}

} // namespace
