// A growable scratch array whose memory comes from the allocator hooks.
// Nothing here throws: every operation that may allocate reports failure
// through its result, so that the caller can return its own failure value.
// Elements are plain data, moved by copying bytes.
#pragma once

#include "runtime/alloc.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

template <class T> class lib_array
{
    static_assert(std::is_trivially_copyable_v<T>, "lib_array holds plain data only");

public:
    lib_array() = default;
    lib_array(const lib_array&) = delete;
    lib_array& operator=(const lib_array&) = delete;
    lib_array(lib_array&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    lib_array& operator=(lib_array&& other) noexcept
    {
        if (this != &other)
        {
            lib_free(data_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~lib_array() { lib_free(data_); }

    // Room for n elements without further allocation; false when memory runs out.
    bool reserve(size_t n)
    {
        if (n <= capacity_)
            return true;
        if (n > max_array_elements)
            return false;
        void* grown = lib_realloc(data_, n * sizeof(T));
        if (!grown)
            return false;
        data_ = static_cast<T*>(grown);
        capacity_ = n;
        return true;
    }
    // n elements; new ones are set to fill.  False when memory runs out
    // (the array is then unchanged).
    bool resize(size_t n, const T& fill = T{})
    {
        if (!reserve(n))
            return false;
        // Filled from copies: a store through data_ could otherwise change
        // fill or data_ itself (a byte array aliases everything), which
        // keeps the compiler from turning the loop into a memset.
        const T value = fill;
        T* const data = data_;
        for (size_t i = size_; i < n; ++i)
            data[i] = value;
        size_ = n;
        return true;
    }
    // n elements; new ones are left unset, for an array the caller writes in
    // full before reading it.  False when memory runs out (unchanged then).
    bool resize_for_overwrite(size_t n)
    {
        if (!reserve(n))
            return false;
        size_ = n;
        return true;
    }
    // Appends v; false when memory runs out (the array is then unchanged).
    bool push_back(const T& v)
    {
        // Copied first: v may be one of the array's own elements, which
        // growing would move.
        const T value = v;
        if (size_ == capacity_ && !grow())
            return false;
        data_[size_++] = value;
        return true;
    }
    // Replaces the contents by a copy of [first, first + n).
    bool assign(const T* first, size_t n)
    {
        if (!reserve(n))
            return false;
        if (n > 0)
            std::memmove(data_, first, n * sizeof(T));
        size_ = n;
        return true;
    }
    // Drops elements from the end; never allocates.
    void truncate(size_t n)
    {
        if (n < size_)
            size_ = n;
    }
    void clear() { size_ = 0; }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& back() { return data_[size_ - 1]; }

private:
    // Kept out of line so that push_back stays small enough to be inlined
    // into the loops that append one element at a time.
    [[gnu::noinline]] bool grow() { return reserve(capacity_ < 8 ? 8 : 2 * capacity_); }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
