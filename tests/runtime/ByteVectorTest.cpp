#include "runtime/ByteVector.h"

#include <gtest/gtest.h>

TEST(ByteVectorTest, StringsAreCountedUtf16LittleEndian)
{
    ByteVector bytes;
    WriteToVector(L"abc", bytes);
    EXPECT_EQ(bytes, (ByteVector{3, 0, 0, 0, 0, 0, 0, 0, 97, 0, 98, 0, 99, 0}));

    bytes.clear();
    WriteToVector(std::wstring(1, wchar_t(0x1F600)), bytes);
    EXPECT_EQ(bytes, (ByteVector{2, 0, 0, 0, 0, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}));

    bytes.clear();
    WriteToVector(L"", bytes);
    EXPECT_EQ(bytes, ByteVector(8, 0));
}

TEST(ByteVectorTest, WriterAndReaderRoundTrip)
{
    const std::wstring text = L"Grüße \U0001F600";
    VectorWriter writer;
    writer << text << int32_t(-2) << 0.25 << std::wstring() << uint8_t(7);
    EXPECT_EQ((ByteVector(writer.bytes.begin() + 8 + 2 * 8, writer.bytes.begin() + 8 + 2 * 8 + 4)),
              (ByteVector{0xFE, 0xFF, 0xFF, 0xFF}));

    VectorReader reader(writer.bytes);
    std::wstring readText = L"junk";
    int32_t number = 0;
    double real = 0;
    std::wstring empty = L"junk";
    uint8_t flag = 0;
    reader >> readText >> number >> real >> empty >> flag;
    EXPECT_FALSE(reader.failed);
    EXPECT_EQ(readText, text);
    EXPECT_EQ(number, -2);
    EXPECT_EQ(real, 0.25);
    EXPECT_EQ(empty, L"");
    EXPECT_EQ(flag, 7);
    EXPECT_TRUE(IsFinished(writer.bytes, reader.position));
}

TEST(ByteVectorTest, ShortReadFailsAndStaysFailed)
{
    // The count says 5 units (10 bytes) but only 6 bytes follow.
    ByteVector bytes{5, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0};
    VectorReader reader(bytes);
    std::wstring text = L"before";
    reader >> text;
    EXPECT_TRUE(reader.failed);
    EXPECT_EQ(reader.position, bytes.size());
    EXPECT_EQ(text, L"");

    text = L"untouched";
    reader >> text;
    EXPECT_EQ(text, L"untouched");

    // Too few bytes for the count itself.
    const ByteVector shortCount{1, 0, 0};
    uint64_t position = 0;
    EXPECT_FALSE(ReadFromVector(text, shortCount, position));
    EXPECT_EQ(position, 3u);
}

TEST(ByteVectorTest, HugeCountsAndLengthsCannotWrapTheBoundsCheck)
{
    // 2 × count wraps to 2 in 64 bits; the read must still fail.
    ByteVector bytes;
    WriteValueToVector((uint64_t(1) << 63) + 1, bytes);
    for (int b : {int('a'), 0, int('b'), 0})
    {
        bytes.push_back(uint8_t(b));
    }
    std::wstring text;
    uint64_t position = 0;
    EXPECT_FALSE(ReadFromVector(text, bytes, position));
    EXPECT_EQ(position, bytes.size());

    uint8_t out[4];
    position = 2;
    EXPECT_FALSE(ReadBytesFromVector(out, SIZE_MAX - 1, bytes, position));
    EXPECT_EQ(position, bytes.size());
    position = bytes.size() + 5;
    EXPECT_FALSE(ReadBytesFromVector(out, 1, bytes, position));
    EXPECT_EQ(position, bytes.size());
}
