#include "CommandsFixture.h"
#include "ProcessorMessageDevice.h"

#include "commands/ProcessorMessages.h"
#include "database/Serialize.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/ObjectTypes.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"

namespace
{
using ProcessorMessagesTest = CommandsTest;

// One message of every value kind; the long string makes the payload straddle a page.
std::vector<uint8_t> EveryKindMessage(uint64_t requestId, const std::wstring& longText)
{
    SelectionInfo selection;
    selection.selected = true;
    selection.pickKind = 2;
    selection.pickRayOrigin = {1, 2, 3};
    selection.pickRayDirection = {0, 0, -1};
    selection.selectionOrder = 7;
    const BaseParamPlane<double> frame({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});

    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_CalculateFactory, requestId);
    sender.Add(frame);
    sender.AddBool(true);
    sender.AddString(longText);
    sender.AddIds({QUuid::createUuid(), QUuid("{12345678-9abc-def0-1234-56789abcdef0}")});
    sender.Add(selection);
    sender.Add(uint64_t(3));
    sender.Add(int64_t(-1));
    sender.Add(uint8_t(200));
    InterProcessMemorySenderData data;
    sender.End(&data);
    EXPECT_EQ(sender.GetPayloadTotal(), 0u);
    return MessageBytes(data);
}
} // namespace

TEST(ProcessorMessageNames, ServerNameIsThePrefixAndBothNumbersInDecimal)
{
    const struct
    {
        long long a, b;
        const wchar_t* expected;
    } cases[] = {
        {4242, 1700000000123, L"qor_command_processor_socket_name$$4242_1700000000123"},
        {0, -5, L"qor_command_processor_socket_name$$0_-5"},
        {-9223372036854775807LL - 1, 7, L"qor_command_processor_socket_name$$-9223372036854775808_7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildCommandProcessorServerName(c.a, c.b), c.expected);
}

TEST_F(ProcessorMessagesTest, EveryValueKindRoundTripsAcrossPages)
{
    std::wstring longText(60000, L'a');
    longText[0] = wchar_t(0x1F600); // above U+FFFF: one 4-byte character
    longText.back() = L'z';
    const std::vector<uint8_t> bytes = EveryKindMessage(77, longText);
    ASSERT_GT(bytes.size(), ProcessorMessages::c_PageSize);

    ProcessorMessageHeader header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    EXPECT_EQ(header.type, ProcessorMessage_CalculateFactory);
    EXPECT_EQ(header.magic, 0xFDA81250u);
    EXPECT_EQ(header.requestId, 77u);
    EXPECT_EQ(header.length, bytes.size() - 24);

    ChunkedDevice device(bytes, bytes.size());
    InterProcessMemoryReceiver receiver;
    ASSERT_TRUE(receiver.ReceiveData(&device));
    EXPECT_EQ(receiver.GetType(), ProcessorMessage_CalculateFactory);
    EXPECT_EQ(receiver.GetRequestId(), 77u);

    BaseParamPlane<double> frame;
    bool flag = false;
    std::wstring text;
    std::vector<QUuid> ids;
    SelectionInfo selection;
    uint64_t u = 0;
    int64_t i = 0;
    uint8_t byte = 0;
    ASSERT_TRUE(receiver.Read(frame));
    ASSERT_TRUE(receiver.ReadBool(flag));
    ASSERT_TRUE(receiver.ReadString(text));
    ASSERT_TRUE(receiver.ReadIds(ids));
    ASSERT_TRUE(receiver.Read(selection));
    ASSERT_TRUE(receiver.Read(u));
    ASSERT_TRUE(receiver.Read(i));
    ASSERT_TRUE(receiver.Read(byte));
    EXPECT_EQ(receiver.GetReadPosition(), receiver.GetPayload().size());

    EXPECT_EQ(frame.origin, (BasePoint3D<double>{1, 2, 3}));
    EXPECT_EQ(frame.yaxis, (BasePoint3D<double>{-1, 0, 0}));
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, longText);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], QUuid("{12345678-9abc-def0-1234-56789abcdef0}"));
    EXPECT_TRUE(selection.selected);
    EXPECT_EQ(selection.pickKind, 2);
    EXPECT_EQ(selection.pickRayOrigin, (BasePoint3D<double>{1, 2, 3}));
    EXPECT_EQ(selection.pickRayDirection, (BasePoint3D<double>{0, 0, -1}));
    EXPECT_EQ(selection.selectionOrder, 7u);
    EXPECT_EQ(u, 3u);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(byte, 200);

    // Past the end every read answers false.
    EXPECT_FALSE(receiver.ReadBool(flag));
    EXPECT_FALSE(receiver.Read(u));
}

TEST_F(ProcessorMessagesTest, SelectionRecordHasItsFixedLayoutAndIgnoresPadding)
{
    SelectionInfo selection;
    selection.selected = true;
    selection.pickKind = -3;
    selection.pickRayDirection = {0, 0, 2};
    selection.selectionOrder = 0x01020304;
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_CalculateFactory, 1);
    sender.Add(selection);
    InterProcessMemorySenderData data;
    sender.End(&data);
    std::vector<uint8_t> payload = MessageBytes(data);
    payload.erase(payload.begin(), payload.begin() + 24);
    ASSERT_EQ(payload.size(), 64u);
    EXPECT_EQ(payload[0], 1);
    int32_t kind = 0;
    std::memcpy(&kind, &payload[4], 4);
    EXPECT_EQ(kind, -3);
    double dz = 0;
    std::memcpy(&dz, &payload[8 + 5 * 8], 8);
    EXPECT_EQ(dz, 2);
    uint32_t order = 0;
    std::memcpy(&order, &payload[56], 4);
    EXPECT_EQ(order, 0x01020304u);

    // A foreign writer's padding and a selected byte other than 1 read the same.
    payload[0] = 0x80;
    for (int k : {1, 2, 3, 60, 61, 62, 63})
        payload[k] = 0xEE;
    InterProcessMemoryReceiver receiver;
    receiver.SetMessage({ProcessorMessage_CalculateFactory, ProcessorMessages::c_Magic, 1, 0}, payload);
    SelectionInfo read;
    ASSERT_TRUE(receiver.Read(read));
    EXPECT_TRUE(read.selected);
    EXPECT_EQ(read.pickKind, -3);
    EXPECT_EQ(read.selectionOrder, 0x01020304u);
}

TEST_F(ProcessorMessagesTest, ReassemblesFromSingleByteReadsAndTakesTwoMessagesOneAtATime)
{
    const std::wstring text = L"first";
    std::vector<uint8_t> first = EveryKindMessage(1, text);
    const std::vector<uint8_t> second = EveryKindMessage(2, L"second");

    {
        ChunkedDevice device(first, 1);
        InterProcessMemoryReceiver receiver;
        int calls = 1;
        while (!receiver.ReceiveData(&device))
        {
            ASSERT_LT(calls, 10000);
            ++calls;
        }
        EXPECT_EQ(receiver.GetRequestId(), 1u);
        EXPECT_EQ(receiver.GetPayload(), std::vector<uint8_t>(first.begin() + 24, first.end()));
    }

    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    ChunkedDevice device(both, both.size());
    InterProcessMemoryReceiver receiver;
    ASSERT_TRUE(receiver.ReceiveData(&device));
    EXPECT_EQ(receiver.GetRequestId(), 1u);
    EXPECT_EQ(device.bytesAvailable(), qint64(second.size())) << "nothing of the second message is taken";
    receiver.Reset();
    ASSERT_TRUE(receiver.ReceiveData(&device));
    EXPECT_EQ(receiver.GetRequestId(), 2u);
    BaseParamPlane<double> frame;
    bool flag = false;
    std::wstring read;
    ASSERT_TRUE(receiver.Read(frame) && receiver.ReadBool(flag) && receiver.ReadString(read));
    EXPECT_EQ(read, L"second");
}

TEST_F(ProcessorMessagesTest, EmptyPayloadIsCompleteAfterItsHeaderAndEveryReadLeavesItsOutputAlone)
{
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_Result, 9);
    InterProcessMemorySenderData data;
    sender.End(&data);
    const std::vector<uint8_t> bytes = MessageBytes(data);
    ASSERT_EQ(bytes.size(), 24u);

    ChunkedDevice device(bytes, bytes.size());
    InterProcessMemoryReceiver receiver;
    ASSERT_TRUE(receiver.ReceiveData(&device));

    bool flag = true;
    std::wstring text = L"kept";
    std::vector<QUuid> ids{QUuid::createUuid()};
    const std::vector<QUuid> idsBefore = ids;
    BaseParamPlane<double> frame({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    SelectionInfo selection;
    selection.selectionOrder = 4;
    uint64_t count = 11;
    std::list<CRefPtr<GeomObjectBase>> objects;
    EXPECT_TRUE(receiver.ReadBool(flag));
    EXPECT_TRUE(receiver.ReadString(text));
    EXPECT_TRUE(receiver.ReadIds(ids));
    EXPECT_TRUE(receiver.Read(frame));
    EXPECT_TRUE(receiver.Read(selection));
    EXPECT_TRUE(receiver.Read(count));
    EXPECT_TRUE(receiver.ReadObjects(objects, false));
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(ids, idsBefore);
    EXPECT_EQ(frame.origin, (BasePoint3D<double>{5, 5, 5}));
    EXPECT_EQ(selection.selectionOrder, 4u);
    EXPECT_EQ(count, 11u);
    EXPECT_TRUE(objects.empty());
}

TEST_F(ProcessorMessagesTest, ValuesCutShortAnswerFalseAndMoveNothing)
{
    auto payloadOf = [](auto fill) {
        InterProcessMemorySender sender;
        sender.Begin(nullptr, ProcessorMessage_Result, 1);
        fill(sender);
        InterProcessMemorySenderData data;
        sender.End(&data);
        std::vector<uint8_t> bytes = MessageBytes(data);
        return std::vector<uint8_t>(bytes.begin() + 24, bytes.end());
    };
    // Two ids announced, one and a half present.
    std::vector<uint8_t> ids = payloadOf([](InterProcessMemorySender& s) {
        s.AddIds({QUuid::createUuid(), QUuid::createUuid()});
    });
    ids.resize(8 + 24);
    // A string whose count would need far more bytes than remain (and overflows when multiplied).
    std::vector<uint8_t> text = payloadOf([](InterProcessMemorySender& s) { s.Add(uint64_t(1) << 62); });
    text.resize(text.size() + 8);

    InterProcessMemoryReceiver receiver;
    receiver.SetMessage({ProcessorMessage_Result, ProcessorMessages::c_Magic, 1, 0}, ids);
    std::vector<QUuid> readIds{QUuid()};
    EXPECT_FALSE(receiver.ReadIds(readIds));
    EXPECT_EQ(readIds, std::vector<QUuid>{QUuid()});
    EXPECT_EQ(receiver.GetReadPosition(), 0u);

    receiver.SetMessage({ProcessorMessage_Result, ProcessorMessages::c_Magic, 1, 0}, text);
    std::wstring readText = L"kept";
    EXPECT_FALSE(receiver.ReadString(readText));
    EXPECT_EQ(readText, L"kept");
    EXPECT_EQ(receiver.GetReadPosition(), 0u);
    std::list<CRefPtr<GeomObjectBase>> objects;
    EXPECT_FALSE(receiver.ReadObjects(objects, false));
    EXPECT_EQ(receiver.GetReadPosition(), 0u);
}

TEST_F(ProcessorMessagesTest, WrongMagicOrOversizeLengthClosesTheLink)
{
    std::vector<uint8_t> good = EveryKindMessage(1, L"x");
    std::vector<uint8_t> badMagic = good;
    badMagic[4] ^= 0xFF;
    ProcessorMessageHeader huge{ProcessorMessage_Result, ProcessorMessages::c_Magic, 1, 1000};
    std::vector<uint8_t> oversize(sizeof(huge));
    std::memcpy(oversize.data(), &huge, sizeof(huge));

    for (const std::vector<uint8_t>* bytes : {&badMagic, &oversize})
    {
        std::vector<uint8_t> stream = *bytes;
        stream.insert(stream.end(), good.begin(), good.end());
        ChunkedDevice device(stream, stream.size());
        InterProcessMemoryReceiver receiver(999);
        EXPECT_FALSE(receiver.ReceiveData(&device));
        EXPECT_TRUE(receiver.IsBroken());
        EXPECT_FALSE(device.isOpen());
        EXPECT_FALSE(receiver.ReceiveData(&device)) << "nothing more is read after a bad header";
        EXPECT_TRUE(receiver.GetPayload().empty());
        receiver.Reset();
        EXPECT_FALSE(receiver.IsBroken());
    }
}

TEST_F(ProcessorMessagesTest, ObjectsTravelAsTheirTopLevelParentsOnceWithoutShowPointsWhenAsked)
{
    CRefPtr<BRep> box = CreateBox({}, 1, 2, 3);
    CRefPtr<PointObject> point = CreatePointObject({4, 5, 6});
    point->SetFlagBits(ObjectFlags::ShowPoints, true);

    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_RequestedObjects, 3);
    sender.AddObjects({box->GetFaces()[0].Get(), point.Get(), box.Get(), box->GetFaces()[1].Get()}, false, false,
                      true);
    sender.AddBool(true);
    InterProcessMemorySenderData data;
    sender.End(&data);
    EXPECT_TRUE(point->IsShowingPoints()) << "the flag comes back after the write";

    const std::vector<uint8_t> bytes = MessageBytes(data);
    InterProcessMemoryReceiver receiver;
    ChunkedDevice device(bytes, bytes.size());
    ASSERT_TRUE(receiver.ReceiveData(&device));
    std::list<CRefPtr<GeomObjectBase>> objects;
    ASSERT_TRUE(receiver.ReadObjects(objects, true));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects.front()->GetId(), box->GetId());
    EXPECT_EQ(objects.back()->GetId(), point->GetId());
    EXPECT_FALSE(objects.back()->IsShowingPoints());
    bool flag = false;
    EXPECT_TRUE(receiver.ReadBool(flag));
    EXPECT_TRUE(flag);
}

TEST_F(ProcessorMessagesTest, CorruptSecondObjectKeepsTheFirstAndReadingGoesOnAfterTheStream)
{
    CRefPtr<PointObject> point = CreatePointObject({1, 1, 1});
    Serializer writer(ObjectStream::c_PageSize);
    writer.WriteObject(point, false, false, false, nullptr);
    Serializer::ChunkData chunk = writer.BeginChunk(ObjectStreamChunk_Curve);
    writer.WriteId(QUuid::createUuid());
    writer.WriteValue(uint32_t(0xFFFFFFF0)); // far more segments than the chunk holds
    writer.EndChunk(chunk);
    std::vector<uint8_t> stream;
    writer.GetCompressedData(stream);

    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_Result, 1);
    sender.Add(uint64_t(stream.size()));
    sender.AddData(stream.data(), stream.size());
    sender.AddString(L"after");
    InterProcessMemorySenderData data;
    sender.End(&data);
    const std::vector<uint8_t> bytes = MessageBytes(data);

    InterProcessMemoryReceiver receiver;
    ChunkedDevice device(bytes, bytes.size());
    ASSERT_TRUE(receiver.ReceiveData(&device));
    std::list<CRefPtr<GeomObjectBase>> objects;
    EXPECT_TRUE(receiver.ReadObjects(objects, true));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.front()->GetId(), point->GetId());
    std::wstring after;
    ASSERT_TRUE(receiver.ReadString(after));
    EXPECT_EQ(after, L"after");
}

// The whole announced payload was allocated and zero-filled as soon as the header arrived.
TEST_F(ProcessorMessagesTest, PayloadGrowsWithWhatArrivesAndARestrictedReceiverRefusesOtherMessages)
{
    ProcessorMessageHeader announced{ProcessorMessage_Result, ProcessorMessages::c_Magic, 1, uint64_t(1) << 30};
    std::vector<uint8_t> stream(sizeof(announced));
    std::memcpy(stream.data(), &announced, sizeof(announced));
    stream.resize(stream.size() + 5000, 7);
    ChunkedDevice device(stream, 1000);
    InterProcessMemoryReceiver receiver;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(receiver.ReceiveData(&device));
    EXPECT_EQ(5000u, receiver.GetPayload().size());
    EXPECT_LT(receiver.GetPayload().capacity(), 1u << 20);

    // Restricted to one type and length, as a link is before its peer proved itself.
    const std::vector<uint8_t> good = EveryKindMessage(1, L"x");
    const struct
    {
        uint32_t type;
        uint64_t length;
        bool accepted;
    } cases[] = {{ProcessorMessage_CalculateFactory, uint64_t(1) << 20, true},
                 {ProcessorMessage_Result, uint64_t(1) << 20, false},
                 {ProcessorMessage_CalculateFactory, 10, false}};
    for (const auto& c : cases)
    {
        ChunkedDevice restricted(good, good.size());
        InterProcessMemoryReceiver only;
        only.AcceptOnly(c.type, c.length);
        EXPECT_EQ(c.accepted, only.ReceiveData(&restricted)) << std::hex << c.type << " " << c.length;
        EXPECT_EQ(!c.accepted, only.IsBroken());
    }
}
