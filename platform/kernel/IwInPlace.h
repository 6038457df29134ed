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
    T* Get() { return std::launder(reinterpret_cast<T*>(m_storage)); }
    const T* Get() const { return std::launder(reinterpret_cast<const T*>(m_storage)); }

    alignas(std::max_align_t) unsigned char m_storage[Size];
};
