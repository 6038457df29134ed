#pragma once

// An object of a type that only the kernel's sources see, held inside its owner instead of on the heap: one
// allocation fewer for each of the many curves and surfaces a B-rep's copy makes.  The owner's source, where
// the type is complete, makes and ends it (the owner's constructors and destructor) and checks that it fits.

#include <cstddef>
#include <new>
#include <utility>

template <class T, std::size_t Size>
class IwInPlace
{
public:
    template <class... A>
    explicit IwInPlace(A&&... args)
    {
        static_assert(sizeof(T) <= Size && alignof(T) <= alignof(std::max_align_t), "the storage is too small");
        new (m_storage) T(std::forward<A>(args)...);
    }
    IwInPlace(const IwInPlace&) = delete;
    IwInPlace& operator=(const IwInPlace&) = delete;
    ~IwInPlace() { Get()->~T(); }

    T& operator*() { return *Get(); }
    const T& operator*() const { return *Get(); }
    T* operator->() { return Get(); }
    const T* operator->() const { return Get(); }

private:
    // A plain cast of the storage: std::launder would need T complete wherever the owner's header is read,
    // and a kept pointer would go stale when the owner is relocated.
    T* Get() { return static_cast<T*>(static_cast<void*>(m_storage)); }
    const T* Get() const { return static_cast<const T*>(static_cast<const void*>(m_storage)); }

    alignas(std::max_align_t) unsigned char m_storage[Size];
};
