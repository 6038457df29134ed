/*
 * Runs one callback over a list of objects, on the calling thread for short lists and on a pool
 * for longer ones. The pool threads draw indices from a shared atomic counter, and each writes
 * only the result slots it drew and its own entries in the per-thread lists, so no lock is needed.
 * Afterwards the calling thread takes over the kernel objects and raises a stored failure.
 */
#include "factories/editing/ParallelTransforms.h"

#include "kernel/KernelContext.h"
#include "runtime/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace
{
// Fewer originals per thread than this cost more in starting threads than they gain.
constexpr size_t c_OriginalsPerThread = 16;

class TransformPool : public ThreadPool
{
public:
    TransformPool(const std::vector<CRefPtr<GeomObjectBase>>& originals, const TransformOne& transform,
                  std::vector<CRefPtr<GeomObjectBase>>& results, unsigned threads)
        : m_Originals(originals), m_Transform(transform), m_Results(results)
    {
        SetThreadLimit(threads);
    }

    void OnStarted() override
    {
        // Sized before the work begins, because the threads index these lists without resizing
        // them.
        m_Made.resize(GetNumThreads());
        m_Failures.resize(GetNumThreads());
    }

    void DoWorkOnThread(ThreadPoolThread* thread) override
    {
        BeginWorkerThreadIwContext();
        try
        {
            for (size_t i = m_Next++; i < m_Originals.size(); i = m_Next++)
                m_Transform(*m_Originals[i], m_Results[i]);
        }
        catch (...)
        {
            // An exception must not leave the thread, so it is kept for Adopt. Moving the counter
            // to the end stops the others from drawing further originals.
            m_Failures[thread->GetIndex()] = std::current_exception();
            m_Next = m_Originals.size();
        }
        EndWorkerThreadIwContext(m_Made[thread->GetIndex()]);
        thread->Quit();
    }

    // On the calling thread, once every pool thread has ended.
    void Adopt()
    {
        // The transfer comes before the rethrow, so the calling thread owns the objects even after
        // a failure. When several threads failed, the one with the lowest index is reported.
        for (const std::vector<IwObject*>& objects : m_Made)
            TransferIwContextToCurrentThread(objects);
        for (const std::exception_ptr& failure : m_Failures)
            if (failure)
                std::rethrow_exception(failure);
    }

private:
    const std::vector<CRefPtr<GeomObjectBase>>& m_Originals;
    const TransformOne& m_Transform;
    std::vector<CRefPtr<GeomObjectBase>>& m_Results;
    std::atomic<size_t> m_Next{0};
    std::vector<std::vector<IwObject*>> m_Made;
    std::vector<std::exception_ptr> m_Failures;
};
} // namespace

void TransformEach(const std::vector<CRefPtr<GeomObjectBase>>& originals, const TransformOne& transform,
                   std::vector<CRefPtr<GeomObjectBase>>& results)
{
    results.assign(originals.size(), CRefPtr<GeomObjectBase>());
    // With 100 originals the quotient is 6, capped by the processor count; with 31 it is 1 and the
    // plain loop runs.
    const size_t threads = std::min<size_t>(GetNumPhysicalProcessors(), originals.size() / c_OriginalsPerThread);
    if (threads < 2)
    {
        for (size_t i = 0; i < originals.size(); ++i)
            transform(*originals[i], results[i]);
        return;
    }
    boost::intrusive_ptr<TransformPool> pool(new TransformPool(originals, transform, results, static_cast<unsigned>(threads)));
    pool->Start(QThread::InheritPriority);
    pool->WakeUp();
    pool->Wait();
    pool->Adopt();
}
