#pragma once

// Happens-before edges for ThreadSanitizer where the toolkit hides them: Qt's
// semaphores, its mutexes when contended and its posted events wait in futexes
// the sanitizer does not see, so data handed to another thread through them (a
// render buffer, a worker's wake-up) would look unsynchronised. Without the
// sanitizer both are empty.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
inline void AnnotateHandOver(void* address)
{
    __tsan_release(address);
}
inline void AnnotateTakeOver(void* address)
{
    __tsan_acquire(address);
}
#else
inline void AnnotateHandOver(void*) {}
inline void AnnotateTakeOver(void*) {}
#endif

// A section under a mutex the sanitizer may not see, from after the lock to
// before the unlock; WhileWaiting wraps a wait that lets go of the mutex.
class AnnotatedSection
{
public:
    explicit AnnotatedSection(void* guarded) : m_Guarded(guarded) { AnnotateTakeOver(guarded); }
    ~AnnotatedSection() { AnnotateHandOver(m_Guarded); }
    AnnotatedSection(const AnnotatedSection&) = delete;
    AnnotatedSection& operator=(const AnnotatedSection&) = delete;

    template <typename Wait> void WhileWaiting(Wait&& wait) const
    {
        AnnotateHandOver(m_Guarded);
        wait();
        AnnotateTakeOver(m_Guarded);
    }

private:
    void* m_Guarded;
};
