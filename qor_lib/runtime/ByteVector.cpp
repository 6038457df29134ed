#include "runtime/ByteVector.h"

#include "runtime/StringUtils.h"

void WriteBytesToVector(const void* bytes, size_t length, ByteVector& vector)
{
    const auto* begin = static_cast<const uint8_t*>(bytes);
    vector.insert(vector.end(), begin, begin + length);
}

bool ReadBytesFromVector(void* bytes, size_t length, const ByteVector& vector, uint64_t& position)
{
    // Compared against what remains, so a large length cannot wrap the sum around.
    if (position > vector.size() || length > vector.size() - position)
    {
        position = vector.size();
        return false;
    }
    if (length > 0)
    {
        std::memcpy(bytes, vector.data() + position, length);
    }
    position += length;
    return true;
}

void WriteToVector(const std::wstring& text, ByteVector& vector)
{
    std::vector<uint16_t> units;
    ConvertToUTF16(text, units);
    WriteValueToVector(uint64_t(units.size()), vector);
    for (const uint16_t unit : units)
    {
        WriteValueToVector(unit, vector);
    }
}

bool ReadFromVector(std::wstring& text, const ByteVector& vector, uint64_t& position)
{
    text.clear();
    uint64_t count = 0;
    if (!ReadValueFromVector(count, vector, position))
    {
        return false;
    }
    if (count == 0)
    {
        return true;
    }
    // The count comes from the data: check it against what remains without
    // computing 2 × count, which a hostile count would overflow.
    const uint64_t remaining = vector.size() - position;
    if (count > remaining / 2)
    {
        position = vector.size();
        return false;
    }
    std::vector<uint16_t> units(static_cast<size_t>(count));
    for (uint16_t& unit : units)
    {
        ReadValueFromVector(unit, vector, position);
    }
    ConvertToUTF32(units, text);
    return true;
}
