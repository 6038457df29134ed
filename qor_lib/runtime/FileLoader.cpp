/*
 * Runs a file reader on a loader thread while the main thread waits, either in a nested event loop
 * with the progress page or serving only posted calls. The reader fills the work items and calls
 * RunThreadPool, whose threads read all items, sort them by cost and convert them. Items are
 * handed out through atomic counters, and the last read is signalled under m_ReadMutex. Cancelling
 * only sets m_Cancel, which the pool threads test between items. Page changes reach the main
 * thread as posted calls, so workers do not wait for them.
 */
#include "runtime/FileLoader.h"

#include "runtime/AsyncWaiter.h"
#include "runtime/Document.h"
#include "runtime/FileLoadPage.h"
#include "runtime/FileUtils.h"
#include "runtime/SystemServices.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

namespace
{
const wchar_t c_FileLoadPageUrl[] = L"qor://ui/FileLoad.htm";
// The least time between two bar updates from Progress, so that many small items do not flood the
// main thread with posted calls.
constexpr std::uint64_t c_ProgressIntervalMs = 500;

// The main thread's wait for an interactive load. Shared with the call the
// loader thread posts when it ends, which may arrive after the load returned.
struct LoadWaitState
{
    bool threadEnded = false;
    std::shared_ptr<AsyncWaiter> waiter;
};

// Both fields of the state are touched on the main thread alone once the loader runs, so they need
// no lock. The flag is set before the waiter is finished, so that the loop in LoadInteractive
// finds it true when its wait returns.
void FinishWaiterOnMainThread(std::shared_ptr<LoadWaitState> state)
{
    if (!IsMainThread())
    {
        RunOnMainThreadImpl(true, &FinishWaiterOnMainThread, std::move(state));
        return;
    }
    state->threadEnded = true;
    // Null once LoadInteractive has returned; a late call then only sets the flag, in a state kept
    // alive by its own reference.
    if (state->waiter)
        state->waiter->SetFinished();
}

// Hides, then shows, elements of the progress page in one update.
void ChangePageElements(std::vector<std::wstring> hide, std::vector<std::wstring> show)
{
    if (!IsMainThread())
    {
        RunOnMainThreadImpl(true, &ChangePageElements, std::move(hide), std::move(show));
        return;
    }
    // The page is looked up when the posted call runs, as it may have been removed since the call
    // was posted.
    if (FileLoadPage* page = GetFileLoadPage())
    {
        page->BeginUIUpdate();
        for (const std::wstring& id : hide)
            page->HideUI(id);
        for (const std::wstring& id : show)
            page->ShowUI(id);
        page->EndUIUpdate();
    }
}

void SetBusyCursor(bool busy)
{
    if (QorDocument* document = QorDocument::Current())
        document->SetBusyCursor(busy);
}

// Holds one reference to a worker thread.
template <typename T> class ThreadRef
{
public:
    // The reference keeps the thread object usable for wait() after the thread itself has ended.
    explicit ThreadRef(T* thread) : m_pThread(thread) { m_pThread->AddRef(); }
    ~ThreadRef() { m_pThread->Release(); }
    ThreadRef(const ThreadRef&) = delete;
    ThreadRef& operator=(const ThreadRef&) = delete;
    T* operator->() const { return m_pThread; }

private:
    T* m_pThread;
};
} // namespace

void UpdateProgressOnMainThread(unsigned percent)
{
    if (!IsMainThread())
    {
        RunOnMainThreadImpl(true, &UpdateProgressOnMainThread, percent);
        return;
    }
    if (FileLoadPage* page = GetFileLoadPage())
        page->SetCommandUIElementProperty(L"progressbar", L"value", static_cast<int>(percent));
}

void ShowProgressBarOnMainThread()
{
    ChangePageElements({L"scanning"}, {L"processing", L"progressbar"});
}

// Refers to the loader without owning it, so the loader must outlive the thread. Both load
// functions ensure this by waiting for the thread before they return.
class FileLoader::LoaderThread : public WorkerThread
{
public:
    LoaderThread(FileLoader& loader, std::shared_ptr<LoadWaitState> waitState)
        : m_Loader(loader), m_pWaitState(std::move(waitState))
    {
    }

    void ThreadProc() override
    {
        ApplyThreadPriority(QThread::LowPriority);
        m_Loader.WorkerThreadProc();
        // A pool that was started but not run must end before the main thread is told, because its
        // threads use the loader too.
        m_Loader.EndUnrunThreadPool();
        if (m_pWaitState)
            FinishWaiterOnMainThread(m_pWaitState);
    }

private:
    FileLoader& m_Loader;
    std::shared_ptr<LoadWaitState> m_pWaitState;
};

// The conversion pool: each thread takes items until none are left or the
// load is cancelled, then ends.
class FileLoader::Pool : public ThreadPool
{
public:
    explicit Pool(FileLoader& loader) : m_Loader(loader)
    {
        SetThreadLimit(ReadThreadLimitSetting(L"Settings", L"FileLoaderThreadLimit"));
    }

    void DoWorkOnThread(ThreadPoolThread* thread) override
    {
        m_Loader.RunPoolItems(thread);
        thread->Quit();
    }

    void OnStarted() override { m_Loader.InitializeThreadPool(this); }

private:
    FileLoader& m_Loader;
};

FileLoader::FileLoader(const std::wstring& path)
    : m_FilePath(path),
      m_Interactive(GetFileLoadPage() != nullptr && GetFileLoadPage()->IsMainWindowInitialized())
{
}

FileLoader::~FileLoader() = default;

void FileLoader::LoadWithWorkerThread()
{
    FileLoadPage* page = GetFileLoadPage();
    // m_Interactive was fixed at construction, so the page is checked again in case it was removed
    // since.
    if (m_Interactive && page != nullptr)
        LoadInteractive(*page);
    else
        LoadNonInteractive();
}

void FileLoader::LoadInteractive(FileLoadPage& page)
{
    page.DisableLaunchingCommands(true);
    page.PushUI(c_FileLoadPageUrl);
    SetBusyCursor(true);
    page.SetFileNameElement(GetFileFileName(m_FilePath), m_FilePath);

    auto state = std::make_shared<LoadWaitState>();
    state->waiter = CreateAsyncWaiter();
    {
        ThreadRef<LoaderThread> thread(new LoaderThread(*this, state));
        thread->Start(QThread::LowPriority);
        // Escape makes the wait return false: m_Cancel is set, a fresh waiter replaces the used
        // one, and the loop waits again until the reader has ended. The flag, not the waiter's
        // result, ends the loop.
        while (!state->threadEnded)
        {
            if (state->waiter->WaitForFinishedOrCancel())
                continue;
            m_Cancel = true;
            if (page.IsAppExitCalled())
            {
                // The window is closing: tear nothing down under a running reader.
                thread->wait();
                break;
            }
            // The reader stops at its next item; the interface keeps running meanwhile.
            state->waiter = CreateAsyncWaiter();
        }
        // The end call is posted from inside ThreadProc, so the thread may still be finishing when
        // it arrives.
        thread->wait();
    }
    state->waiter.reset();

    page.PopUI();
    SetBusyCursor(false);
    page.DisableLaunchingCommands(false);
}

void FileLoader::LoadNonInteractive()
{
    ThreadRef<LoaderThread> thread(new LoaderThread(*this, nullptr));
    thread->Start(QThread::LowPriority);
    // No events are processed while the main window is being set up, except
    // the reader's own calls to the main thread: an assertion dialog from the
    // reader must not deadlock the load.
    while (!thread->wait(10))
        QCoreApplication::sendPostedEvents(nullptr, c_RunOnMainThreadEventType);
}

void FileLoader::StartThreadPool()
{
    if (m_Pool)
        return;
    // Makes the pool's threads ready early; they take items only after the wake-up in
    // RunThreadPool.
    m_Pool.reset(new Pool(*this));
    m_Pool->Start(QThread::LowPriority);
}

void FileLoader::RunThreadPool()
{
    // A pool started earlier stays in m_Pool here and is ended by EndUnrunThreadPool.
    if (m_WorkItems.empty())
        return;
    // Counters, order and the item list must be complete before the wake-up, since the threads use
    // them at once. Converted items leave null entries in m_WorkItems, so the list must be cleared
    // and refilled before another run.
    m_NextRead = 0;
    m_NextItem = 0;
    m_ReadItems = 0;
    m_Order.clear();
    StartProgress(m_WorkItems.size());
    StartThreadPool();
    {
        // Taking the pool out of m_Pool lets a later run start a new one and keeps
        // EndUnrunThreadPool from waking this one again.
        const boost::intrusive_ptr<Pool> pool = std::move(m_Pool);
        pool->WakeUp();
        pool->Wait();
    }
    EndProgress();
}

void FileLoader::EndUnrunThreadPool()
{
    if (!m_Pool)
        return;
    // Set before the wake-up, which hands it to the threads.
    m_PoolUnrun = true;
    const boost::intrusive_ptr<Pool> pool = std::move(m_Pool);
    pool->WakeUp();
    pool->Wait();
}

void FileLoader::RunPoolItems(ThreadPool::ThreadPoolThread* thread)
{
    if (m_PoolUnrun)
        return;
    InitializeThreadPoolThread(thread);
    if (ReadPoolItems(thread))
        while (!m_Cancel)
        {
            // Each thread takes the next place in m_Order, not in m_WorkItems. The counter may run
            // past the end, once for each thread that finds nothing left.
            const std::uint32_t i = m_NextItem++;
            if (i >= m_Order.size())
                break;
            std::unique_ptr<ThreadPoolWorkItem> item = std::move(m_WorkItems[m_Order[i]]);
            item->Exec(thread);
            // Frees the item as soon as it is converted, rather than holding all of them until the
            // pool ends.
            item.reset();
            if (!m_Cancel)
                Progress(1);
        }
    // Reached after a cancel as well, so each set-up of a thread has its clean-up.
    CleanupThreadPoolThread(thread);
}

// Reads items until none is left, then waits for the other threads' last reads; false when the load
// was cancelled first.
bool FileLoader::ReadPoolItems(ThreadPool::ThreadPoolThread* thread)
{
    const auto count = static_cast<std::uint32_t>(m_WorkItems.size());
    while (!m_Cancel)
    {
        const std::uint32_t i = m_NextRead++;
        if (i >= count)
            break;
        m_WorkItems[i]->Read(thread);
        std::lock_guard<std::mutex> lock(m_ReadMutex);
        // m_NextRead counts items taken, m_ReadItems those fully read; only the second shows that
        // costs are known. The order is built under the lock before others can see the full count,
        // so they may then read m_Order without locking.
        if (++m_ReadItems == count)
        {
            OrderByCost();
            m_AllRead.notify_all();
        }
    }
    std::unique_lock<std::mutex> lock(m_ReadMutex);
    // Escape sets only the flag: the wait looks at it now and then.
    while (m_ReadItems < count && !m_Cancel)
        m_AllRead.wait_for(lock, std::chrono::milliseconds(10));
    return m_ReadItems == count && !m_Cancel;
}

void FileLoader::OrderByCost()
{
    m_Order.resize(m_WorkItems.size());
    std::iota(m_Order.begin(), m_Order.end(), 0u);
    // Costs are fetched once, not at each comparison. Costs 5, 40, 5 give the order 1, 0, 2: the
    // stable sort keeps the equal items 0 and 2 in sequence.
    std::vector<std::uint64_t> costs(m_WorkItems.size());
    for (std::size_t i = 0; i < costs.size(); ++i)
        costs[i] = m_WorkItems[i]->Cost();
    std::stable_sort(m_Order.begin(), m_Order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return costs[a] > costs[b]; });
}

void FileLoader::StartProgress(std::uint64_t total)
{
    {
        QMutexLocker lock(&m_ProgressMutex);
        m_DoneItems = 0;
        m_TotalItems = total;
        m_LastProgressTime = QorGetTickCount();
        m_LastPercentage = 0;
    }
    if (m_Interactive)
    {
        // The value is set to zero before the bar is shown, so it does not appear with an old
        // value.
        UpdateProgressOnMainThread(0);
        ShowProgressBarOnMainThread();
    }
}

void FileLoader::Progress(std::uint64_t n)
{
    QMutexLocker lock(&m_ProgressMutex);
    m_DoneItems += n;
    const std::uint64_t now = QorGetTickCount();
    // Items finished within the interval are still counted and show up in the next update.
    if (now - m_LastProgressTime <= c_ProgressIntervalMs)
        return;
    m_LastProgressTime = now;
    if (m_TotalItems == 0 || m_DoneItems > m_TotalItems)
        return;
    // With 3 items, one done gives 33 and two give 67. An unchanged percentage is not sent again.
    const int percent = static_cast<int>(std::lround(100.0 * m_DoneItems / m_TotalItems));
    if (percent == m_LastPercentage)
        return;
    m_LastPercentage = percent;
    // Released before the page call, so other threads can count their items meanwhile.
    lock.unlock();
    if (m_Interactive)
        UpdateProgressOnMainThread(percent);
}

void FileLoader::EndProgress()
{
    // A cancelled load leaves the bar where it was instead of showing it as complete.
    if (m_Cancel)
        return;
    {
        QMutexLocker lock(&m_ProgressMutex);
        m_LastPercentage = 100;
    }
    if (m_Interactive)
        UpdateProgressOnMainThread(100);
}

void FileLoader::ShowProcessingNoProgressBar()
{
    if (m_Interactive)
        ChangePageElements({L"scanning"}, {L"processingdots"});
}

void FileLoader::ShowJoining()
{
    // Hides the elements of both processing states, since the reader may come here from either
    // one.
    if (m_Interactive)
        ChangePageElements({L"scanning", L"processing", L"processingdots", L"progressbar"}, {L"joining"});
}
