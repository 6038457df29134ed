#include "database/Serialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
std::vector<uint8_t> Finish(Serializer& serializer)
{
    std::vector<uint8_t> bytes;
    serializer.GetCompressedData(bytes);
    return bytes;
}

// The whole raw stream of a compressed stream.
std::vector<uint8_t> RawOf(const std::vector<uint8_t>& stream)
{
    Unserializer reader(stream.data(), stream.size(), 64);
    std::vector<uint8_t> raw(reader.GetRawSize());
    reader.ReadBytes(raw.data(), raw.size());
    EXPECT_TRUE(reader.AtEnd());
    return raw;
}

// A stream whose raw content is exactly the given bytes.
std::vector<uint8_t> StreamOf(const std::vector<uint8_t>& raw)
{
    Serializer writer(ObjectStream::c_SmallPageSize);
    writer.WriteBytes(raw.data(), raw.size());
    return Finish(writer);
}

template <class T> T LoadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(ObjectStream, EmptyStreamHasSmallHeaderWithLittleEndianMagicAndAZlibPart)
{
    Serializer writer(ObjectStream::c_PageSize);
    const std::vector<uint8_t> bytes = Finish(writer);
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<uint8_t>{0x1A, 0x92, 0xD5, 0x49}));
    EXPECT_EQ(LoadAt<uint32_t>(bytes, 4), 1u);
    EXPECT_EQ(LoadAt<uint32_t>(bytes, 8), bytes.size() - 16);
    EXPECT_EQ(LoadAt<uint32_t>(bytes, 12), 0u);
    Unserializer reader(bytes.data(), bytes.size(), ObjectStream::c_PageSize);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_THROW(reader.ReadValue<uint8_t>(), serialize_error);
}

TEST(ObjectStream, PrimitivesAndNestedChunksRoundTripAcrossTinyPages)
{
    // With 16-byte pages the chunk headers fall across page ends and onto page starts.
    for (uint64_t pageSize : {16, 17, 20, 64})
    {
        Serializer writer(pageSize);
        for (int lead = 0; lead < 12; ++lead)
        {
            writer.Init();
            std::vector<uint8_t> leadBytes(lead, 0xAB);
            writer.WriteBytes(leadBytes.data(), leadBytes.size());
            Serializer::ChunkData outer = writer.BeginChunk(7);
            writer.Write(std::wstring(L"a\U0001F600b"));
            Serializer::ChunkData inner = writer.BeginChunk(8);
            writer.Write(std::vector<uint8_t>{1, 2, 3});
            writer.Write(std::vector<BasePoint2D<double>>{{1.5, -2}, {3, 4}});
            writer.EndChunk(inner);
            writer.WriteValue(uint64_t(0x0102030405060708));
            writer.EndChunk(outer);
            const std::vector<uint8_t> bytes = Finish(writer);

            Unserializer reader(bytes.data(), bytes.size(), pageSize);
            reader.ReadBytes(nullptr, lead);
            ChunkHeader outerHeader;
            reader.ReadChunkHeader(outerHeader);
            EXPECT_EQ(outerHeader.type, 7);
            std::wstring text;
            reader.Read(text);
            EXPECT_EQ(text, L"a\U0001F600b");
            ChunkHeader innerHeader;
            reader.ReadChunkHeader(innerHeader);
            EXPECT_EQ(innerHeader.type, 8);
            EXPECT_EQ(innerHeader.length, 8u + 3 + 8 + 32);
            std::vector<uint8_t> vector;
            reader.Read(vector);
            EXPECT_EQ(vector, (std::vector<uint8_t>{1, 2, 3}));
            std::vector<BasePoint2D<double>> points;
            reader.Read(points);
            ASSERT_EQ(points.size(), 2u);
            EXPECT_EQ(points[0].y, -2);
            EXPECT_TRUE(reader.IsChunkFinished(innerHeader));
            EXPECT_EQ(reader.ReadValue<uint64_t>(), 0x0102030405060708u);
            EXPECT_TRUE(reader.IsChunkFinished(outerHeader));
            EXPECT_EQ(outerHeader.length, 4u + 8 + 6 + innerHeader.length + 8);
            EXPECT_TRUE(reader.AtEnd());
        }
    }
}

TEST(ObjectStream, SurrogatePairCountsTwoUnits)
{
    Serializer writer(ObjectStream::c_SmallPageSize);
    writer.Write(std::wstring(L"\U00010437"));
    const std::vector<uint8_t> raw = RawOf(Finish(writer));
    ASSERT_EQ(raw.size(), 8u);
    EXPECT_EQ(LoadAt<uint32_t>(raw, 0), 2u);
    EXPECT_EQ(LoadAt<uint16_t>(raw, 4), 0xD801);
    EXPECT_EQ(LoadAt<uint16_t>(raw, 6), 0xDC37);
}

TEST(ObjectStream, InnerChunkKeepsPagesRawUntilTheOuterCloses)
{
    Serializer writer(100);
    std::vector<uint8_t> payload(250, 7);
    Serializer::ChunkData outer = writer.BeginChunk(1);
    Serializer::ChunkData inner = writer.BeginChunk(2);
    writer.WriteBytes(payload.data(), payload.size());
    writer.EndChunk(inner);
    EXPECT_EQ(writer.GetCompressedTotal(), 0u);
    writer.EndChunk(outer);
    EXPECT_GT(writer.GetCompressedTotal(), 0u);
}

TEST(ObjectStream, DeferredAndPerChunkCompressionGiveTheSameRawStream)
{
    const auto write = [](uint64_t pageSize, bool& compressedEarly)
    {
        Serializer writer(pageSize);
        compressedEarly = false;
        for (uint32_t i = 0; i < 50; ++i)
        {
            Serializer::ChunkData chunk = writer.BeginChunk(static_cast<uint16_t>(i % 5 + 1));
            writer.WriteValue(i * 2654435761u);
            writer.Write(std::wstring(i, L'x'));
            writer.EndChunk(chunk);
            compressedEarly = compressedEarly || writer.GetCompressedTotal() > 0;
        }
        return Finish(writer);
    };
    bool earlyLarge = true;
    bool earlySmall = false;
    const std::vector<uint8_t> deferred = write(200000, earlyLarge);
    const std::vector<uint8_t> eager = write(64, earlySmall);
    EXPECT_FALSE(earlyLarge);
    EXPECT_TRUE(earlySmall);
    EXPECT_EQ(RawOf(deferred), RawOf(eager));
}

TEST(ObjectStream, WriterMisuseThrows)
{
    Serializer writer(ObjectStream::c_SmallPageSize);
    EXPECT_THROW(writer.UnlockCompression(), serialize_error);
    Serializer::ChunkData chunk = writer.BeginChunk(1);
    EXPECT_THROW(writer.FinishWriting(), serialize_error);
    writer.Init();
    chunk = writer.BeginChunk(1);
    writer.EndChunk(chunk);
    EXPECT_THROW(writer.EndChunk(chunk), serialize_error);
}

TEST(ObjectStream, SecondOutputIsIdenticalAndInitReusesTheWriter)
{
    Serializer writer(ObjectStream::c_PageSize);
    writer.Write(std::wstring(L"same"));
    const std::vector<uint8_t> first = Finish(writer);
    EXPECT_EQ(Finish(writer), first);
    boost::scoped_array<uint8_t> array;
    uint64_t size = 0;
    writer.GetCompressedData(array, size);
    EXPECT_EQ(std::vector<uint8_t>(array.get(), array.get() + size), first);
    writer.Init();
    writer.Write(std::wstring(L"same"));
    EXPECT_EQ(Finish(writer), first);
}

TEST(ObjectStream, ScramblingCombinesEveryOutputByte)
{
    Serializer plain(ObjectStream::c_SmallPageSize);
    Serializer scrambled(ObjectStream::c_SmallPageSize);
    scrambled.SetScramble(true, 0x5A);
    const std::vector<uint8_t> a = Finish(plain);
    const std::vector<uint8_t> b = Finish(scrambled);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i] ^ 0x5A, b[i]);
}

TEST(ObjectStream, LargeChunksGoToTheHeaderTable)
{
    Serializer writer(ObjectStream::c_SmallPageSize);
    writer.SetLargeChunkThreshold(10);
    std::vector<uint8_t> body(10, 1);
    Serializer::ChunkData small = writer.BeginChunk(3);
    writer.WriteBytes(body.data(), 9);
    writer.EndChunk(small);
    Serializer::ChunkData large = writer.BeginChunk(4);
    writer.WriteBytes(body.data(), 10);
    writer.EndChunk(large);
    const std::vector<uint8_t> bytes = Finish(writer);

    ASSERT_EQ(writer.GetHeaderSize(), 48u);
    EXPECT_EQ(LoadAt<uint32_t>(bytes, 0), ObjectStream::c_LargeMagic);
    EXPECT_EQ(LoadAt<uint64_t>(bytes, 24), 1u);
    EXPECT_EQ(LoadAt<uint64_t>(bytes, 32), 6u + 9 + 6);
    EXPECT_EQ(LoadAt<uint64_t>(bytes, 40), 10u);
    const std::vector<uint8_t> raw = RawOf(bytes);
    EXPECT_EQ(LoadAt<uint16_t>(raw, 15), 4 | 0x8000);
    EXPECT_EQ(LoadAt<uint32_t>(raw, 17), 0u);

    Unserializer reader(bytes.data(), bytes.size(), 64);
    ChunkHeader header;
    reader.ReadChunkHeader(header);
    reader.SkipChunk(header);
    reader.ReadChunkHeader(header);
    EXPECT_EQ(header.type, 4);
    EXPECT_EQ(header.length, 10u);
    reader.SkipChunk(header);
    EXPECT_TRUE(reader.AtEnd());

    // The same stream with its table entry moved no longer reads.
    std::vector<uint8_t> moved = bytes;
    moved[32] += 1;
    Unserializer movedReader(moved.data(), moved.size(), 64);
    movedReader.ReadChunkHeader(header);
    movedReader.SkipChunk(header);
    EXPECT_THROW(movedReader.ReadChunkHeader(header), serialize_error);
}

TEST(ObjectStream, HeaderVersionIsNotChecked)
{
    std::vector<uint8_t> bytes = StreamOf({1, 2, 3});
    bytes[4] = 2;
    EXPECT_EQ(RawOf(bytes), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ObjectStream, EveryTruncationIsRejected)
{
    const std::vector<uint8_t> raw(5000, 0x42);
    const std::vector<uint8_t> bytes = StreamOf(raw);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        EXPECT_THROW(
            {
                Unserializer reader(bytes.data(), length, 64);
                std::vector<uint8_t> out(reader.GetRawSize());
                reader.ReadBytes(out.data(), out.size());
            },
            serialize_error)
            << length;
    }
}

TEST(ObjectStream, MalformedHeadersAreRejected)
{
    const std::vector<uint8_t> good = StreamOf({9, 9, 9});
    const auto patched = [&good](size_t offset, auto value, size_t size = 0)
    {
        std::vector<uint8_t> bytes = good;
        if (size)
            bytes.resize(size);
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    std::vector<uint8_t> large(32, 0);
    const uint32_t magic = ObjectStream::c_LargeMagic;
    std::memcpy(large.data(), &magic, 4);
    const uint64_t hugeCount = uint64_t(1) << 60;
    std::memcpy(large.data() + 24, &hugeCount, 8);
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 15),
        patched(0, uint32_t(0x12345678)),
        patched(8, uint32_t(good.size())),              // compressed part beyond the buffer
        patched(12, uint32_t(0xFFFFFF00)),              // more raw bytes than deflate can give
        large,                                          // a table far beyond the buffer
    };
    for (const std::vector<uint8_t>& bytes : cases)
        EXPECT_THROW(Unserializer(bytes.data(), bytes.size(), 64), serialize_error) << bytes.size();
}

TEST(ObjectStream, CountsBeyondTheStreamThrowBeforeAllocating)
{
    const auto readFails = [](std::vector<uint8_t> raw, auto read)
    {
        const std::vector<uint8_t> bytes = StreamOf(raw);
        Unserializer reader(bytes.data(), bytes.size(), 64);
        EXPECT_THROW(read(reader), serialize_error);
    };
    readFails({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, [](Unserializer& r) { std::wstring s; r.Read(s); });
    readFails({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1},
              [](Unserializer& r) { std::vector<uint8_t> v; r.Read(v); });
    readFails({0, 0, 0, 0, 0, 0, 0, 0x10}, [](Unserializer& r) { std::vector<BasePoint2D<double>> v; r.Read(v); });
    // A chunk that promises more than the stream holds.
    readFails({1, 0, 100, 0, 0, 0, 1, 2}, [](Unserializer& r) { ChunkHeader h; r.ReadChunkHeader(h); });
}

TEST(ObjectStream, ChunkEndsAreEnforced)
{
    Serializer writer(ObjectStream::c_SmallPageSize);
    Serializer::ChunkData chunk = writer.BeginChunk(5);
    writer.WriteValue(uint32_t(1));
    writer.EndChunk(chunk);
    writer.WriteValue(uint32_t(2));
    const std::vector<uint8_t> bytes = Finish(writer);

    Unserializer reader(bytes.data(), bytes.size(), 64);
    ChunkHeader header;
    reader.ReadChunkHeader(header);
    reader.ReadValue<uint16_t>();
    EXPECT_THROW(reader.SkipChunk(header), serialize_error);
    reader.ReadValue<uint32_t>();
    EXPECT_THROW(reader.IsChunkFinished(header), serialize_error);
    EXPECT_THROW(reader.FinishChunk(header), serialize_error);
}

TEST(ObjectStream, ThreadInstancesAreReusedAndDistinctPerThread)
{
    Serializer* mine = &GetSmallPageSer();
    EXPECT_EQ(mine, &GetSmallPageSer());
    EXPECT_EQ(mine->GetPageSize(), ObjectStream::c_SmallPageSize);
    Serializer* other = nullptr;
    std::thread([&other] { other = &GetSmallPageSer(); }).join();
    EXPECT_NE(other, mine);
}
} // namespace
