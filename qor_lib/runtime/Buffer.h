#pragma once

// A growable scratch array of plain values: it grows by doubling from at least four
// elements, never runs element constructors and keeps its memory until destroyed,
// so per-thread buffers can be reused call after call.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename T> class Buffer
{
    static_assert(std::is_trivially_copyable_v<T>, "Buffer moves its elements with memcpy");

public:
    Buffer() = default;
    ~Buffer() { std::free(m_data); }

    // One owner per block: a copy would free it twice.
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    Buffer(Buffer&& other) noexcept
        : m_size(std::exchange(other.m_size, 0)), m_capacity(std::exchange(other.m_capacity, 0)),
          m_data(std::exchange(other.m_data, nullptr))
    {
    }
    Buffer& operator=(Buffer&& other) noexcept
    {
        if (this != &other)
        {
            std::free(m_data);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_data = std::exchange(other.m_data, nullptr);
        }
        return *this;
    }

    // Room for at least n elements (and never fewer than four). Throws
    // std::bad_alloc, leaving the buffer unchanged, when memory runs out.
    void reserve(uint64_t n)
    {
        n = n < 4 ? 4 : n;
        if (m_capacity >= n)
        {
            return;
        }
        if (n > SIZE_MAX / sizeof(T))
        {
            throw std::bad_alloc();
        }
        T* block = static_cast<T*>(std::malloc(size_t(n) * sizeof(T)));
        if (!block)
        {
            throw std::bad_alloc();
        }
        if (m_size > 0)
        {
            std::memcpy(block, m_data, size_t(m_size) * sizeof(T));
        }
        std::free(m_data);
        m_data = block;
        m_capacity = n;
    }

    void push_back(const T& value)
    {
        if (m_size == m_capacity)
        {
            // Copy first: value may live in the block that reserve frees.
            const T copy = value;
            reserve(2 * m_size);
            m_data[m_size++] = copy;
            return;
        }
        m_data[m_size++] = value;
    }

    // Keeps the block for the next use.
    void clear() { m_size = 0; }

    uint64_t size() const { return m_size; }
    uint64_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](uint64_t i) { return m_data[i]; }
    const T& operator[](uint64_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

private:
    uint64_t m_size = 0;
    uint64_t m_capacity = 0;
    T* m_data = nullptr;
};
