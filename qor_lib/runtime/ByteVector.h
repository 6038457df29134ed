#pragma once

// Byte vectors for small records (annotation presets, data kept inside 3DM files):
// values appended in order, strings as a 64-bit count of UTF-16 units followed by
// the units. Every number is stored little-endian, whatever the processor, so
// records read back the same on any machine. Reads never run past the end: a short
// vector fails the read and moves the position to the end.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using ByteVector = std::vector<uint8_t>;

void WriteBytesToVector(const void* bytes, size_t length, ByteVector& vector);
// When length bytes remain from position: copies them out, advances position and
// returns true; else sets position to the vector's size and returns false.
bool ReadBytesFromVector(void* bytes, size_t length, const ByteVector& vector, uint64_t& position);
inline bool IsFinished(const ByteVector& vector, uint64_t position)
{
    return position >= vector.size();
}

// A number or enumeration, little-endian.
template <typename T> void WriteValueToVector(T value, ByteVector& vector)
{
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
    {
        std::reverse(bytes, bytes + sizeof(T));
    }
    WriteBytesToVector(bytes, sizeof(T), vector);
}

template <typename T> bool ReadValueFromVector(T& value, const ByteVector& vector, uint64_t& position)
{
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    uint8_t bytes[sizeof(T)];
    if (!ReadBytesFromVector(bytes, sizeof(T), vector, position))
    {
        return false;
    }
    if constexpr (std::endian::native == std::endian::big)
    {
        std::reverse(bytes, bytes + sizeof(T));
    }
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

// The count of UTF-16 units, then the units; an empty string is the count alone.
void WriteToVector(const std::wstring& text, ByteVector& vector);
// Clears text first; false (position at the end) when the count or the units do not
// fit in what remains.
bool ReadFromVector(std::wstring& text, const ByteVector& vector, uint64_t& position);

struct VectorWriter
{
    ByteVector bytes;
};

inline VectorWriter& operator<<(VectorWriter& writer, const std::wstring& text)
{
    WriteToVector(text, writer.bytes);
    return writer;
}

template <typename T>
VectorWriter& operator<<(VectorWriter& writer, T value) requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
{
    WriteValueToVector(value, writer.bytes);
    return writer;
}

// Reads in order from a vector it does not own. Once a read fails the reader stays
// failed: its position stands at the end and later reads leave their targets alone.
struct VectorReader
{
    explicit VectorReader(const ByteVector& source) : vector(source) {}

    const ByteVector& vector;
    uint64_t position = 0;
    bool failed = false;
};

inline VectorReader& operator>>(VectorReader& reader, std::wstring& text)
{
    if (!reader.failed && !ReadFromVector(text, reader.vector, reader.position))
    {
        reader.failed = true;
    }
    return reader;
}

template <typename T>
VectorReader& operator>>(VectorReader& reader,
                         T& value) requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
{
    if (!reader.failed && !ReadValueFromVector(value, reader.vector, reader.position))
    {
        reader.failed = true;
    }
    return reader;
}
