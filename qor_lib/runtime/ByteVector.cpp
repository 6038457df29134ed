#include "runtime/ByteVector.h"

#include <QString>

#include <climits>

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
    const QString utf16 = QString::fromStdWString(text);
    WriteValueToVector(uint64_t(utf16.size()), vector);
    for (const QChar unit : utf16)
    {
        WriteValueToVector(uint16_t(unit.unicode()), vector);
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
    if (count > remaining / 2 || count > uint64_t(INT_MAX))
    {
        position = vector.size();
        return false;
    }
    std::u16string units(size_t(count), u'\0');
    for (char16_t& unit : units)
    {
        uint16_t value = 0;
        ReadValueFromVector(value, vector, position);
        unit = char16_t(value);
    }
    text = QString::fromUtf16(units.data(), int(units.size())).toStdWString();
    return true;
}
