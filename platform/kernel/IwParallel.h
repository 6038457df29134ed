#pragma once

#include <atomic>
#include <functional>

// How many threads the calling thread's kernel work may spread over inside one
// operation (the calling thread included). Work on one large B-rep (making
// its edges run with their trims on the way to OCCT) is split between threads
// of a pool the kernel keeps; 1, the default, keeps every operation on its
// caller.
void IwSetThreadParallelism(int threads);
int IwThreadParallelism();

// While *late holds, the loops the calling thread spreads wake no helpers as they start and are joined only
// once they have run long enough to be worth handing tasks over: for threads that share out work of their
// own between them (a file loader's pool), whose short loops would otherwise wake helpers that only compete
// with those threads while they all have work. Null, the default: a loop wakes the kernel's free threads as
// it starts.
void IwSetThreadLoopsJoinedLate(const std::atomic<bool>* late);

// The calling thread's parallelism set for a scope and given back at its end.
struct IwScopedThreadParallelism
{
    explicit IwScopedThreadParallelism(int threads) : m_Before(IwThreadParallelism())
    {
        IwSetThreadParallelism(threads);
    }
    ~IwScopedThreadParallelism() { IwSetThreadParallelism(m_Before); }
    IwScopedThreadParallelism(const IwScopedThreadParallelism&) = delete;
    IwScopedThreadParallelism& operator=(const IwScopedThreadParallelism&) = delete;
    const int m_Before;
};

// Runs task(i) for i = 0, 1, ... up to count, spread over the calling thread's
// parallelism, and returns when all have run (an exception a task throws is
// raised again here; tasks after it may be skipped). Tasks may read the calling
// thread's kernel objects, which it leaves alone meanwhile, and make and end
// their own in their thread's context; they change none of the caller's.
void IwParallelRun(int count, const std::function<void(int)>& task);
