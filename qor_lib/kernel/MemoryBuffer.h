#pragma once

// An array with inline room for N elements that moves to the heap only beyond N,
// for scratch arrays whose usual size is small but whose largest is not bounded.

#include <cstdint>
#include <memory>

template <typename T, uint32_t N> class MemoryBuffer
{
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
            data = inlineStorage;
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
    T inlineStorage[N];
};
