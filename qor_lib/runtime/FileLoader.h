#pragma once

// The base of file readers that work on a low-priority loader thread, and may
// spread their conversion over a low-priority pool of one thread per core,
// while the main thread shows the progress page and keeps the interface
// running. Escape sets a cancel flag that the workers test between items.
//
// The pool works in two phases: its threads first read every item, then
// convert them, the costliest first. What an item costs is known only once
// it is read, and one large item taken late would keep one thread busy long
// after the others ran out of work.

#include "runtime/ThreadPool.h"

#include <QMutex>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FileLoadPage;

class FileLoader
{
public:
    // One part of the file's conversion, run on a pool thread.
    class ThreadPoolWorkItem
    {
    public:
        ThreadPoolWorkItem() = default;
        ThreadPoolWorkItem(const ThreadPoolWorkItem&) = delete;
        ThreadPoolWorkItem& operator=(const ThreadPoolWorkItem&) = delete;
        virtual ~ThreadPoolWorkItem() = default;
        // First phase: reads what the item converts.
        virtual void Read(ThreadPool::ThreadPoolThread* thread) {}
        // Once read: what converting it is expected to cost, in any unit the
        // reader's items share. Items of equal cost keep their order.
        virtual std::uint64_t Cost() const { return 0; }
        // Second phase: converts the item.
        virtual void Exec(ThreadPool::ThreadPoolThread* thread) = 0;
    };

    explicit FileLoader(const std::wstring& path);
    FileLoader(const FileLoader&) = delete;
    FileLoader& operator=(const FileLoader&) = delete;
    virtual ~FileLoader();

    // Main thread: runs WorkerThreadProc on the loader thread and returns when
    // it has ended. With the progress page when the main window had been shown
    // when the loader was made; otherwise the main thread only serves the
    // loader's calls to the main thread (assertion dialogs) while it waits.
    void LoadWithWorkerThread();

    const std::wstring& GetFilePath() const { return m_FilePath; }
    bool IsCancelled() const { return m_Cancel; }
    bool IsInteractive() const { return m_Interactive; }

    // Progress of the bar, from the loader and pool threads.
    void StartProgress(std::uint64_t total);
    void Progress(std::uint64_t n);
    void EndProgress();
    // Page states, from the loader thread.
    void ShowProcessingNoProgressBar();
    void ShowJoining();

protected:
    // The reader's work, on the loader thread.
    virtual void WorkerThreadProc() = 0;
    // Per-pool and per-thread set-up of the conversion pool.
    virtual void InitializeThreadPool(ThreadPool* pool) {}
    virtual void InitializeThreadPoolThread(ThreadPool::ThreadPoolThread* thread) {}
    virtual void CleanupThreadPoolThread(ThreadPool::ThreadPoolThread* thread) {}

    // Loader thread: starts the pool's threads before the reader has found its work items, so that
    // starting them (a good part of a millisecond) overlaps its reading; RunThreadPool runs them, and a
    // pool it never runs ends with the reader.
    void StartThreadPool();
    // Loader thread: runs the work items on the pool (started here if it was not) and waits for them.
    void RunThreadPool();
    std::vector<std::unique_ptr<ThreadPoolWorkItem>>& WorkItems() { return m_WorkItems; }

private:
    class LoaderThread;
    class Pool;

    void RunPoolItems(ThreadPool::ThreadPoolThread* thread);
    void EndUnrunThreadPool();
    bool ReadPoolItems(ThreadPool::ThreadPoolThread* thread);
    void OrderByCost();
    void LoadInteractive(FileLoadPage& page);
    void LoadNonInteractive();

    const std::wstring m_FilePath;
    // Written by the main thread, read by every worker between items.
    std::atomic<bool> m_Cancel{false};
    const bool m_Interactive;
    std::vector<std::unique_ptr<ThreadPoolWorkItem>> m_WorkItems;
    // Started and not run yet; its threads take no item when woken to end unrun.
    boost::intrusive_ptr<Pool> m_Pool;
    bool m_PoolUnrun = false;
    std::atomic<std::uint32_t> m_NextRead{0};
    std::atomic<std::uint32_t> m_NextItem{0};
    // The read phase's end: items read so far, and the order of conversion,
    // set by the thread that read the last item.
    std::mutex m_ReadMutex;
    std::condition_variable m_AllRead;
    std::uint32_t m_ReadItems = 0;
    std::vector<std::uint32_t> m_Order;

    QMutex m_ProgressMutex;
    std::uint64_t m_TotalItems = 0;
    std::uint64_t m_DoneItems = 0;
    std::uint64_t m_LastProgressTime = 0;
    int m_LastPercentage = 0;
};

// Main-thread updates of the progress page; from another thread they are
// posted without waiting.
void UpdateProgressOnMainThread(unsigned percent);
void ShowProgressBarOnMainThread();
