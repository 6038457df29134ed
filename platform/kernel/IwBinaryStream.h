#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// Little-endian binary writing and bounded reading for the kernel's storage.

class IwBinaryWriter
{
public:
    explicit IwBinaryWriter(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    template <class T>
    void Put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Append(&value, sizeof(T));
    }
    void PutBytes(const void* data, std::size_t size)
    {
        Put<std::uint64_t>(size);
        Append(data, size);
    }

private:
    void Append(const void* data, std::size_t size)
    {
        if (size == 0)
            return;
        const std::size_t old = m_bytes.size();
        m_bytes.resize(old + size);
        std::memcpy(m_bytes.data() + old, data, size);
    }

    std::vector<std::uint8_t>& m_bytes;
};

// Every read checks the remaining size; after the first failed read the reader
// stays failed and gives zeros.
class IwBinaryReader
{
public:
    IwBinaryReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_position == m_size; }
    std::size_t Remaining() const { return m_size - m_position; }
    void Fail() { m_ok = false; }

    template <class T>
    T Get()
    {
        T value{};
        if (m_ok && Remaining() >= sizeof(T))
        {
            std::memcpy(&value, m_data + m_position, sizeof(T));
            m_position += sizeof(T);
        }
        else
        {
            m_ok = false;
        }
        return value;
    }
    // A count of items that each take at least `minimumItemSize` bytes: larger than
    // what remains means the data is malformed.
    std::size_t GetCount(std::size_t minimumItemSize)
    {
        const auto count = Get<std::uint32_t>();
        if (count > Remaining() / std::max<std::size_t>(minimumItemSize, 1))
            m_ok = false;
        return m_ok ? count : 0;
    }
    std::string GetBytes()
    {
        const auto size = Get<std::uint64_t>();
        if (!m_ok || size > Remaining())
        {
            m_ok = false;
            return {};
        }
        std::string bytes(reinterpret_cast<const char*>(m_data + m_position), size);
        m_position += size;
        return bytes;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    bool m_ok = true;
};
