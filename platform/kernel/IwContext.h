#pragma once

#include <cstddef>
#include <thread>
#include <vector>

class IwObject;
class IwMemPool;

// A kernel context: the home of kernel objects, used by one thread only.
//
// With tracking on, the context records every object created in it, so that a
// worker thread can hand all of its objects to another thread. Objects do not
// depend on the context's memory: they outlive it, which is what lets a list of
// tracked objects be handed over after the worker and its context have ended.
class IwContext
{
public:
    // The pool is accepted for the caller's sake; objects always come from the
    // process heap. The sizes are the initial capacities of the tracking table
    // and of the context's scratch lists.
    IwContext(IwMemPool* pool, std::size_t trackingCapacity, std::size_t curveScratch, std::size_t surfaceScratch,
              std::size_t topologyScratch);
    IwContext(const IwContext&) = delete;
    IwContext& operator=(const IwContext&) = delete;
    virtual ~IwContext();

    // True on the thread that created the context.
    bool IsOwnedByCurrentThread() const;

    void EnableIwObjectTracking(bool on = true);
    bool IsTrackingIwObjects() const { return m_tracking; }
    // The tracked objects in creation order; the array stays valid until the
    // next change of the tracked set.
    void GetTrackedIwObjects(std::size_t& count, IwObject**& objects);
    // Hands the tracked objects over and empties the table: the context no longer
    // knows them, so its end cannot reach objects that now live elsewhere.
    void ReleaseTrackedIwObjects(std::vector<IwObject*>& objects);
    // Tracks an object that was handed over from another context.
    void AddTrackedIwObject(IwObject* object);
    void RemoveTrackedIwObject(IwObject* object);

    // Upper bounds on the segments of an approximation and on solver iterations.
    void SetMaxApproximationSegments(long count) { m_maxApproximationSegments = count; }
    long GetMaxApproximationSegments() const { return m_maxApproximationSegments; }
    void SetMaxSolverIterations(long count) { m_maxSolverIterations = count; }
    long GetMaxSolverIterations() const { return m_maxSolverIterations; }

    // One scratch object the context may keep between calls (owned).
    void SetCachedObject(IwObject* object);
    IwObject* GetCachedObject() const { return m_cached; }
    void FreeCachedObject();

    // A fresh topology mark: elements whose mark equals the current one count as marked.
    unsigned long NewMark() { return ++m_mark; }
    unsigned long GetCurrentMark() const { return m_mark; }

private:
    void Compact();

    std::thread::id m_owner;
    bool m_tracking = false;
    std::vector<IwObject*> m_tracked;
    std::size_t m_trackedHoles = 0;
    long m_maxApproximationSegments = 0;
    long m_maxSolverIterations = 0;
    IwObject* m_cached = nullptr;
    unsigned long m_mark = 0;
};

// Releases what the kernel keeps per thread for speed (the evaluation forms of the curves and
// surfaces the thread evaluated last, which hold those curves and surfaces), so that nothing stays
// alive for the thread after the work it did. For the end of a thread's work.
void IwReleaseThreadMemory();
