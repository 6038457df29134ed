/*
 * Runs small FileLoader subclasses through LoadWithWorkerThread and checks what a load does to its
 * page and its work items. A recording page logs the UI calls in order, while pool items raise
 * shared counters from their reads, conversions and destructors. The fixture installs that page
 * and a waiter factory in process-wide slots before a test and takes them out after it. Cancelling
 * goes through the recorded waiters: a timer, served while the load holds the main thread, cancels
 * the first one. Tests that need a fixed conversion order limit the pool to one thread through the
 * settings.
 */
#include "runtime/FileLoader.h"

#include "runtime/AsyncWaiter.h"
#include "runtime/FileLoadPage.h"
#include "runtime/Settings.h"

#include "ShellTestApp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Records what a load does to the page, on the main thread.
class RecordingPage : public FileLoadPage
{
public:
    bool IsMainWindowInitialized() const override { return m_WindowShown; }
    bool IsAppExitCalled() const override { return m_ExitCalled; }
    void DisableLaunchingCommands(bool disable) override { Record(disable ? "disable" : "enable"); }
    void PushUI(const std::wstring& url) override
    {
        Record("push " + QString::fromStdWString(url).toStdString());
    }
    void PopUI() override { Record("pop"); }
    void SetFileNameElement(const std::wstring& text, const std::wstring& title) override
    {
        Record("filename " + QString::fromStdWString(text + L" " + title).toStdString());
    }
    void SetCommandUIElementProperty(const std::wstring& id, const std::wstring& property, int value) override
    {
        EXPECT_EQ(id, L"progressbar");
        EXPECT_EQ(property, L"value");
        // Kept apart from m_Calls, because the number of steps depends on timing while the other
        // calls can be compared as a whole list.
        m_Progress.push_back(value);
    }
    void BeginUIUpdate() override { Record("begin"); }
    void ShowUI(const std::wstring& id) override
    {
        Record("show " + QString::fromStdWString(id).toStdString());
    }
    void HideUI(const std::wstring& id) override
    {
        Record("hide " + QString::fromStdWString(id).toStdString());
    }
    void EndUIUpdate() override { Record("end"); }

    void Record(const std::string& call)
    {
        // EXPECT lets a call from a wrong thread still be logged. The vector has no lock, so it
        // relies on the loader passing its page calls to the main thread.
        EXPECT_TRUE(IsMainThread()) << call;
        m_Calls.push_back(call);
    }

    bool m_WindowShown = true;
    bool m_ExitCalled = false;
    std::vector<std::string> m_Calls;
    std::vector<int> m_Progress;
};

// A reader that converts `count` items on the pool, each taking `itemTime`, each costing what `cost` gives
// for its index.
class PoolReader : public FileLoader
{
public:
    // Items hold a reference to this and touch it even in their destructor, so it must outlive the
    // reader: tests declare it first. Pool threads write to it at the same time, hence the
    // atomics, and the mutex for `order`.
    struct Counters
    {
        std::atomic<int> read{0};
        std::atomic<int> ran{0};
        std::atomic<int> deleted{0};
        // Conversions that started while an item was still unread.
        std::atomic<int> early{0};
        // Reads take up to twice this, unevenly, so that a thread done with its reads could run ahead.
        std::chrono::milliseconds readTime{0};
        std::mutex mutex;
        std::vector<int> order;
    };

    class Item : public ThreadPoolWorkItem
    {
    public:
        Item(Counters& counters, int index, int count, std::uint64_t cost, std::chrono::milliseconds time)
            : m_Counters(counters), m_Index(index), m_Count(count), m_Cost(cost), m_Time(time)
        {
        }
        ~Item() override { ++m_Counters.deleted; }
        void Read(ThreadPool::ThreadPoolThread*) override
        {
            // The factor spreads the reads: with a readTime of 2 ms, items 0, 3, 6 and 9 don't
            // wait, 1, 4 and 7 take 2 ms, and 2, 5 and 8 take 4 ms.
            std::this_thread::sleep_for(m_Counters.readTime * (m_Index % 3));
            // Raised after the sleep, so `read` means finished reads and reaches m_Count only when
            // the last one is through.
            ++m_Counters.read;
        }
        std::uint64_t Cost() const override { return m_Cost; }
        void Exec(ThreadPool::ThreadPoolThread*) override
        {
            if (m_Counters.read < m_Count)
                ++m_Counters.early;
            std::this_thread::sleep_for(m_Time);
            std::lock_guard<std::mutex> lock(m_Counters.mutex);
            // Noted after the sleep, so this is the order of finishing. It is sure to equal the
            // order of starting only when one thread does the work.
            m_Counters.order.push_back(m_Index);
            ++m_Counters.ran;
        }

    private:
        Counters& m_Counters;
        int m_Index;
        int m_Count;
        std::uint64_t m_Cost;
        std::chrono::milliseconds m_Time;
    };

    // The default cost makes all items equal, which leaves them in index order. No test creates a
    // file at this path; its name shows up in the page's texts.
    PoolReader(Counters& counters, int count, std::chrono::milliseconds itemTime,
               std::function<std::uint64_t(int)> cost = [](int) { return 0; })
        : FileLoader(L"/models/part.3dm"), m_Counters(counters), m_Count(count), m_ItemTime(itemTime),
          m_Cost(std::move(cost))
    {
    }

    // The pool started before the items are found; without running it, the reader gives up after finding them.
    bool startFirst = false;
    // Both flags must be set before LoadWithWorkerThread, which leads to WorkerThreadProc reading
    // them.
    bool giveUp = false;

protected:
    void WorkerThreadProc() override
    {
        // From here the pool's threads exist while the list below is still growing, so they must
        // take nothing before RunThreadPool.
        if (startFirst)
            StartThreadPool();
        for (int i = 0; i < m_Count; ++i)
            WorkItems().push_back(std::make_unique<Item>(m_Counters, i, m_Count, m_Cost(i), m_ItemTime));
        // When this is skipped, the items stay unread and unconverted and are deleted with the
        // reader.
        if (!giveUp)
            RunThreadPool();
    }

private:
    Counters& m_Counters;
    int m_Count;
    std::chrono::milliseconds m_ItemTime;
    std::function<std::uint64_t(int)> m_Cost;
};

// A reader that works on the loader thread only.
class PlainReader : public FileLoader
{
public:
    // The work may use the very reader it is passed to, because it runs during
    // LoadWithWorkerThread, when the reader is fully built.
    explicit PlainReader(std::function<void()> work)
        : FileLoader(L"/models/plain.igs"), m_Work(std::move(work))
    {
    }

protected:
    void WorkerThreadProc() override { m_Work(); }

private:
    std::function<void()> m_Work;
};

// Every waiter a load made, the default nested-loop kind, so that a test can cancel one.
std::vector<std::shared_ptr<AsyncWaiter>> s_Waiters;

std::shared_ptr<AsyncWaiter> RecordWaiter()
{
    // With the factory cleared, CreateAsyncWaiter builds the default kind. Left installed, it
    // would call this function again without end.
    SetAsyncWaiterFactory(nullptr);
    std::shared_ptr<AsyncWaiter> waiter = CreateAsyncWaiter();
    SetAsyncWaiterFactory(&RecordWaiter);
    // This share keeps the waiter alive after the load drops its own, so the Escape timer can't
    // reach a deleted one.
    s_Waiters.push_back(waiter);
    return waiter;
}

class FileLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitMainThread();
        SetFileLoadPage(&m_Page);
        SetAsyncWaiterFactory(&RecordWaiter);
    }

    // m_Page dies with the fixture, so the global page pointer has to go first. The waiter list is
    // static: if it were not emptied, front() in the next test would be a waiter from this one.
    void TearDown() override
    {
        SetFileLoadPage(nullptr);
        SetAsyncWaiterFactory(nullptr);
        s_Waiters.clear();
    }

    // Presses Escape (cancels the load's first waiter) once some items were converted.
    void CancelOnceConverting(const PoolReader::Counters& counters)
    {
        // The load blocks its caller, so this fires only because the waiter runs a nested event
        // loop on the main thread. The counters are held by reference and must live until the
        // timer has stopped.
        QObject::connect(&m_EscapeTimer, &QTimer::timeout,
                         [this, &counters]
                         {
                             // Waiting for a finished conversion is what lets a test expect `ran`
                             // above 0 after the cancel. The second check keeps front() off an
                             // empty list.
                             if (counters.ran == 0 || s_Waiters.empty())
                                 return;
                             // Stopped before the cancel, so that no later tick cancels again or
                             // looks at the counters.
                             m_EscapeTimer.stop();
                             s_Waiters.front()->Cancel();
                         });
        m_EscapeTimer.start(5);
    }

    QTimer m_EscapeTimer;
    RecordingPage m_Page;
};
} // namespace

TEST_F(FileLoaderTest, ManyQuickItemsSetTheBarOnlyAtStartAndEnd)
{
    PoolReader::Counters counters;
    QElapsedTimer clock;
    clock.start();
    {
        PoolReader reader(counters, 1000, std::chrono::milliseconds(0));
        EXPECT_TRUE(reader.IsInteractive());
        reader.LoadWithWorkerThread();
        EXPECT_FALSE(reader.IsCancelled());
    }
    // Taken after the reader's destructor, so it is never shorter than the load. A value below 500
    // therefore proves that the load itself stayed within the half second.
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(counters.ran, 1000);
    EXPECT_EQ(counters.deleted, 1000);
    // Within the first half second nothing but the start and the end is sent (a loaded machine may take
    // longer, and then show a step between).
    if (elapsed < 500)
    {
        EXPECT_EQ(m_Page.m_Progress, (std::vector<int>{0, 100}));
    }
    // ASSERT, because front() and back() below need elements.
    ASSERT_GE(m_Page.m_Progress.size(), 2u);
    EXPECT_EQ(m_Page.m_Progress.front(), 0);
    EXPECT_EQ(m_Page.m_Progress.back(), 100);
    const std::vector<std::string> calls = {"disable",
                                            "push qor://ui/FileLoad.htm",
                                            "filename part.3dm /models/part.3dm",
                                            "begin",
                                            "hide scanning",
                                            "show processing",
                                            "show progressbar",
                                            "end",
                                            "pop",
                                            "enable"};
    EXPECT_EQ(m_Page.m_Calls, calls);
}

TEST_F(FileLoaderTest, EscapeStopsNewItemsAndThePageIsPopped)
{
    PoolReader::Counters counters;
    {
        // 400 items of 20 ms are 8 seconds of work, about one second on eight threads. The timer
        // looks every 5 ms, so the cancel comes long before the list is used up.
        PoolReader reader(counters, 400, std::chrono::milliseconds(20));
        CancelOnceConverting(counters);
        reader.LoadWithWorkerThread();
        EXPECT_TRUE(reader.IsCancelled());
        // Items in work when Escape came finish; no other starts.
        EXPECT_GT(counters.ran, 0);
        EXPECT_LT(counters.ran, 400);
        // The reader still lives here, so only the items that threads took and ran are gone. The
        // rest follow at the end of the scope.
        EXPECT_EQ(counters.deleted, counters.ran.load());
    }
    // The loader deletes the items no thread took.
    EXPECT_EQ(counters.deleted, 400);
    // A cancelled load must not report a full bar.
    EXPECT_TRUE(std::find(m_Page.m_Progress.begin(), m_Page.m_Progress.end(), 100) ==
                m_Page.m_Progress.end());
    ASSERT_GE(m_Page.m_Calls.size(), 3u);
    // "pop" comes next to last because "enable" ends the list, also after a cancel.
    EXPECT_EQ(m_Page.m_Calls[m_Page.m_Calls.size() - 2], "pop");
}

TEST_F(FileLoaderTest, ExitDuringALoadWaitsForTheReader)
{
    PoolReader::Counters counters;
    // The application is already exiting when the load starts. The load must still return only
    // after its threads stop, and launching commands must be enabled again.
    m_Page.m_ExitCalled = true;
    PoolReader reader(counters, 400, std::chrono::milliseconds(20));
    CancelOnceConverting(counters);
    reader.LoadWithWorkerThread();
    EXPECT_TRUE(reader.IsCancelled());
    EXPECT_LT(counters.ran, 400);
    EXPECT_EQ(m_Page.m_Calls.back(), "enable");
}

TEST_F(FileLoaderTest, ReaderWithoutPoolShowsThePageUntilItEnds)
{
    std::atomic<bool> done{false};
    PlainReader reader(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            done = true;
        });
    reader.LoadWithWorkerThread();
    // `done` is set after the 100 ms sleep, so it shows that the load did not return before the
    // work ended.
    EXPECT_TRUE(done);
    // Progress values belong to a running pool, and this reader has none.
    EXPECT_TRUE(m_Page.m_Progress.empty());
    EXPECT_EQ(m_Page.m_Calls.front(), "disable");
    EXPECT_EQ(m_Page.m_Calls.back(), "enable");
}

TEST_F(FileLoaderTest, PageStatesOfTheLoaderThread)
{
    // Both calls are made on the loader thread, yet Record expects the main thread, so they have
    // to be handed over and keep their order.
    PlainReader reader(
        [&]
        {
            reader.ShowProcessingNoProgressBar();
            reader.ShowJoining();
        });
    reader.LoadWithWorkerThread();
    const std::vector<std::string> expected = {"begin",
                                               "hide scanning",
                                               "show processingdots",
                                               "end",
                                               "begin",
                                               "hide scanning",
                                               "hide processing",
                                               "hide processingdots",
                                               "hide progressbar",
                                               "show joining",
                                               "end"};
    // Cuts off the frame that an interactive load puts around the work: "disable", "push" and
    // "filename" in front, "pop" and "enable" behind.
    const std::vector<std::string> states(m_Page.m_Calls.begin() + 3, m_Page.m_Calls.end() - 2);
    EXPECT_EQ(states, expected);
}

TEST_F(FileLoaderTest, LoadBeforeTheWindowShowedUsesNoPageAndServesMainThreadCalls)
{
    m_Page.m_WindowShown = false;
    bool ranOnMainThread = false;
    PlainReader reader(
        [&]
        {
            // A waiting call from the reader, as an assertion dialog makes one.
            RunOnMainThreadImpl(false, [&ranOnMainThread] { ranOnMainThread = IsMainThread(); });
        });
    EXPECT_FALSE(reader.IsInteractive());
    // The reader waits for its call to run on the main thread while the main thread waits for the
    // reader. Unless the load serves such calls as it waits, this never returns.
    reader.LoadWithWorkerThread();
    EXPECT_TRUE(ranOnMainThread);
    EXPECT_TRUE(m_Page.m_Calls.empty());

    // Without an installed page every load is of this kind.
    SetFileLoadPage(nullptr);
    PoolReader::Counters counters;
    PoolReader pooled(counters, 20, std::chrono::milliseconds(0));
    EXPECT_FALSE(pooled.IsInteractive());
    pooled.LoadWithWorkerThread();
    // The pool does its whole work without a page as well.
    EXPECT_EQ(counters.ran, 20);
}

TEST_F(FileLoaderTest, ThreadLimitOneConvertsInIndexOrder)
{
    QTemporaryDir dir;
    // The limit goes to an INI file in the test's own folder and has to be set before the load
    // starts its pool.
    Settings.SetIniFile(dir.filePath("qor.ini").toStdWString());
    Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", 1u);
    PoolReader::Counters counters;
    PoolReader reader(counters, 30, std::chrono::milliseconds(0));
    reader.LoadWithWorkerThread();
    std::vector<int> expected(30);
    std::iota(expected.begin(), expected.end(), 0);
    // All costs are 0 here, so a single thread takes the items as they were added, 0 to 29.
    EXPECT_EQ(counters.order, expected);
    Settings.SetIniFile(std::wstring());
}

// Every item is read before any is converted, and the costliest is converted first, items of equal cost
// in their order: one pool thread shows the order, four that no conversion runs ahead of the reads.
int ThreadsOfTheProcess()
{
    // Returns -1 where the file can't be opened or has no such line. Callers compare two results,
    // so -1 on both sides counts as no change.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

// A pool started before the reader has found its items runs them as one started after, and one the reader
// never runs ends with the reader, its threads taking no item.
TEST_F(FileLoaderTest, APoolStartedBeforeTheItemsRunsThemOrEndsWithTheReader)
{
    QTemporaryDir dir;
    Settings.SetIniFile(dir.filePath("qor.ini").toStdWString());
    // Item 7 costs 100, the other odd ones 10 and the even ones 1. Costliest first with ties in
    // index order gives 7, then 1, 3, 5, 9, then 0, 2, 4, 6, 8.
    const auto cost = [](int i) -> std::uint64_t { return i == 7 ? 100 : i % 2 ? 10 : 1; };
    for (unsigned threads : {1u, 4u})
        for (bool giveUp : {false, true})
        {
            SCOPED_TRACE(std::to_string(threads) + (giveUp ? " threads, given up" : " threads, run"));
            Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", threads);
            // Counted before the reader exists, so the loader thread and the pool's threads are
            // not part of it.
            const int before = ThreadsOfTheProcess();
            PoolReader::Counters counters;
            {
                PoolReader reader(counters, 10, std::chrono::milliseconds(1), cost);
                reader.startFirst = true;
                reader.giveUp = giveUp;
                reader.LoadWithWorkerThread();
            }
            // A reader that gives up leaves its ten items unread and unconverted, but they are
            // still deleted.
            EXPECT_EQ(counters.read, giveUp ? 0 : 10);
            EXPECT_EQ(counters.ran, giveUp ? 0 : 10);
            EXPECT_EQ(counters.deleted, 10);
            if (threads == 1 && !giveUp)
                EXPECT_EQ(counters.order, (std::vector<int>{7, 1, 3, 5, 9, 0, 2, 4, 6, 8}));
            // The pool's threads are gone (an ended thread may take a moment to leave the process).
            QElapsedTimer clock;
            clock.start();
            // Stops as soon as the count is back, or after 2 seconds, so a thread that stays fails
            // the check below instead of hanging the test.
            while (ThreadsOfTheProcess() > before && clock.elapsed() < 2000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(ThreadsOfTheProcess(), before);
        }
    Settings.SetIniFile(std::wstring());
}

TEST_F(FileLoaderTest, ItemsAreAllReadThenConvertedCostliestFirst)
{
    QTemporaryDir dir;
    Settings.SetIniFile(dir.filePath("qor.ini").toStdWString());
    const auto cost = [](int i) -> std::uint64_t { return i == 7 ? 100 : i % 2 ? 10 : 1; };
    for (unsigned threads : {1u, 4u})
    {
        SCOPED_TRACE(threads);
        Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", threads);
        PoolReader::Counters counters;
        // Uneven reads make the check below count: with four threads, one that has finished its
        // reads would have time to convert while another still reads.
        counters.readTime = std::chrono::milliseconds(2);
        PoolReader reader(counters, 10, std::chrono::milliseconds(1), cost);
        reader.LoadWithWorkerThread();
        EXPECT_EQ(counters.ran, 10);
        EXPECT_EQ(counters.early, 0);
        // With four threads the finishing order varies from run to run, so it is compared for one
        // only.
        if (threads == 1)
        {
            EXPECT_EQ(counters.order, (std::vector<int>{7, 1, 3, 5, 9, 0, 2, 4, 6, 8}));
        }
    }
    Settings.SetIniFile(std::wstring());
}
