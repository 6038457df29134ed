#pragma once

// An array with inline room for N elements that moves to the heap only beyond N,
// for scratch arrays whose usual size is small but whose largest is not bounded.

#include <cstdint>
#include <memory>
#include <type_traits>

template <typename T, uint32_t N> class MemoryBuffer
{
    static_assert(std::is_trivially_destructible_v<T>, "the inline room holds no objects to destroy");

public:
    MemoryBuffer() = default;
    explicit MemoryBuffer(uint64_t count)
    {
        if (count != 0)
        {
            SetSize(count);
        }
    }
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;

    // Room for n elements; the contents are not preserved. A heap array is reused
    // while it is large enough.
    void SetSize(uint64_t n)
    {
        if (n <= N)
        {
            data = reinterpret_cast<T*>(inlineStorage);
            return;
        }
        if (capacity < n)
        {
            heap = std::make_unique_for_overwrite<T[]>(n);
            capacity = n;
        }
        data = heap.get();
    }

    T& operator[](uint64_t i) { return data[i]; }
    const T& operator[](uint64_t i) const { return data[i]; }

    // Null until a size is set.
    T* data = nullptr;
    std::unique_ptr<T[]> heap;
    uint64_t capacity = 0;

private:
    // Left uninitialised like the heap array: a buffer of points would otherwise be zeroed on every
    // construction, which costs more than the decompositions that use a few of them.
    alignas(T) unsigned char inlineStorage[sizeof(T) * N];
};
