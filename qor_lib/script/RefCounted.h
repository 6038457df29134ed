#pragma once

#include <atomic>
#include <cstdint>

// Base of objects whose lifetime is an intrusive reference count.  The count
// starts at 0: the first holder takes the first reference, and the object is
// deleted when the last holder lets go.  Any thread may add or drop
// references; the deletion runs on the thread that drops the last one.
class QorRefCounted
{
public:
    QorRefCounted() = default;
    QorRefCounted(const QorRefCounted&) = delete;
    QorRefCounted& operator=(const QorRefCounted&) = delete;
    virtual ~QorRefCounted() = default;

    // Returns the new count.
    int32_t AddRef() { return m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

    // Returns the new count; at 0 the object has been deleted.
    int32_t Release()
    {
        const int32_t count = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_RefCount{0};
};

// Adds and drops references through the object's own AddRef and Release.
template <class T> struct QorRefHandler
{
    static void AddRef(T* object) { object->AddRef(); }
    static void Release(T* object) { object->Release(); }
};

// A pointer holding one counted reference to its object, or null.
template <class T, class Handler = QorRefHandler<T>> class CRefPtr
{
public:
    CRefPtr() = default;
    CRefPtr(T* object) : m_Object(object)
    {
        if (m_Object)
            Handler::AddRef(m_Object);
    }
    CRefPtr(const CRefPtr& other) : CRefPtr(other.m_Object) {}
    CRefPtr(CRefPtr&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
    ~CRefPtr() { Reset(); }

    CRefPtr& operator=(const CRefPtr& other)
    {
        Assign(other.m_Object);
        return *this;
    }
    CRefPtr& operator=(CRefPtr&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_Object = other.m_Object;
            other.m_Object = nullptr;
        }
        return *this;
    }
    CRefPtr& operator=(T* object)
    {
        Assign(object);
        return *this;
    }

    // Drops the reference and leaves the pointer null.
    void Reset()
    {
        T* old = m_Object;
        m_Object = nullptr;
        if (old)
            Handler::Release(old);
    }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    operator T*() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    // The new object gains its reference before the old one loses its own, so
    // assigning the object already held (or one the old object keeps alive) is safe.
    void Assign(T* object)
    {
        if (object == m_Object)
            return;
        if (object)
            Handler::AddRef(object);
        T* old = m_Object;
        m_Object = object;
        if (old)
            Handler::Release(old);
    }

    T* m_Object = nullptr;
};
