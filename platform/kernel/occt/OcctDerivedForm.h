#pragma once

// A geometry's form derived on first use (its B-spline form), kept until the geometry changes. Only kernel
// sources include this.

#include <Standard_Handle.hxx>

#include <atomic>
#include <mutex>
#include <utility>

// Serialises the keeping of a geometry's first made form. Each geometry always gets the same lock of a
// small set, so that threads working on different geometry seldom meet.
std::mutex& DerivedFormLock(const void* geometry);

// Display workers ask for the same curve's or surface's form at once, many times each: a kept form is read
// without a lock (the release of `m_kept` publishes it), and a form is made outside any lock, so that no
// reader waits while another thread makes a form. Two threads making the same form at once both make it
// (the same form from the same geometry); the first kept is the one every caller gets. A form that cannot
// be made is not kept: the next reader tries again.
//
// Changing the form (Keep, Forget, assignment) is a change of its geometry: no other thread may read it
// meanwhile, as for the geometry itself.
template <class T> class IwDerivedForm
{
public:
    using Form = opencascade::handle<T>;

    IwDerivedForm() = default;
    IwDerivedForm(const IwDerivedForm& other) { Keep(other.KeptOrNull()); }
    IwDerivedForm& operator=(const IwDerivedForm& other)
    {
        Keep(other.KeptOrNull());
        return *this;
    }
    // A move, as a change, meets no reader of either form.
    IwDerivedForm(IwDerivedForm&& other) noexcept
        : m_form(std::move(other.m_form)), m_kept(other.m_kept.load(std::memory_order_relaxed))
    {
        other.m_kept.store(false, std::memory_order_relaxed);
    }
    IwDerivedForm& operator=(IwDerivedForm&& other) noexcept
    {
        m_form = std::move(other.m_form);
        m_kept.store(other.m_kept.load(std::memory_order_relaxed), std::memory_order_relaxed);
        other.m_kept.store(false, std::memory_order_relaxed);
        return *this;
    }

    // The kept form, else the one `make` makes (null when it cannot), kept for the readers after this one.
    // `owner` picks the lock.
    template <class Make> const Form& Get(const void* owner, Make&& make) const
    {
        if (m_kept.load(std::memory_order_acquire))
            return m_form;
        Form made = make();
        if (made.IsNull())
            return Null();
        std::lock_guard lock(DerivedFormLock(owner));
        if (!m_kept.load(std::memory_order_relaxed))
        {
            m_form = std::move(made);
            m_kept.store(true, std::memory_order_release);
        }
        return m_form;
    }

    void Keep(const Form& form)
    {
        m_form = form;
        m_kept.store(!form.IsNull(), std::memory_order_release);
    }
    void Forget() { Keep(Form()); }

private:
    static const Form& Null()
    {
        static const Form none;
        return none;
    }
    const Form& KeptOrNull() const { return m_kept.load(std::memory_order_acquire) ? m_form : Null(); }

    mutable Form m_form;
    mutable std::atomic<bool> m_kept{false};
};
