#include "commands/ProcessorMessages.h"

#include "objects/GeomObjectBase.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectTypes.h"

#include <QIODevice>
#include <QLocalSocket>

#include <algorithm>
#include <array>
#include <new>
#include <set>

static_assert(sizeof(wchar_t) == 4, "strings travel as 32-bit code points");
static_assert(sizeof(QUuid) == 16, "ids travel as the 16 bytes of a QUuid");
static_assert(sizeof(BaseParamPlane<double>) == ProcessorMessages::c_FrameSize);

namespace
{
// The selection record: selected, pick kind, pick ray origin and direction, selection order.
constexpr uint64_t c_SelectedOffset = 0;
constexpr uint64_t c_PickKindOffset = 4;
constexpr uint64_t c_PickRayOffset = 8;
constexpr uint64_t c_SelectionOrderOffset = 56;

template <class T> void Put(uint8_t* record, uint64_t offset, const T& value)
{
    std::memcpy(record + offset, &value, sizeof(T));
}

template <class T> T Take(const uint8_t* record, uint64_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof(T));
    return value;
}
} // namespace

std::wstring BuildCommandProcessorServerName(long long a, long long b)
{
    return L"qor_command_processor_socket_name$$" + std::to_wstring(a) + L"_" + std::to_wstring(b);
}

void InterProcessMemorySenderData::Send(QIODevice* socket) const
{
    if (!socket)
        return;
    socket->write(reinterpret_cast<const char*>(&header), sizeof(header));
    for (const SerializationPage& page : pages)
        socket->write(reinterpret_cast<const char*>(page.data.get()), static_cast<qint64>(page.used));
    if (auto* local = qobject_cast<QLocalSocket*>(socket))
        local->flush();
}

void InterProcessMemorySender::Begin(QLocalSocket* socket, uint32_t type, uint64_t requestId)
{
    m_Pages.clear();
    m_PayloadTotal = 0;
    m_Socket = socket;
    m_Type = type;
    m_RequestId = requestId;
}

void InterProcessMemorySender::AddData(const uint8_t* data, uint64_t n)
{
    while (n > 0)
    {
        if (m_Pages.empty() || m_Pages.back().used == m_Pages.back().size)
        {
            SerializationPage page;
            page.data.reset(new uint8_t[m_PageSize]);
            page.size = m_PageSize;
            m_Pages.push_back(std::move(page));
        }
        SerializationPage& page = m_Pages.back();
        const uint64_t part = std::min(n, page.size - page.used);
        std::memcpy(page.data.get() + page.used, data, part);
        page.used += part;
        m_PayloadTotal += part;
        data += part;
        n -= part;
    }
}

void InterProcessMemorySender::AddBool(const bool& value)
{
    const uint8_t byte = value ? 1 : 0;
    AddData(&byte, 1);
}

void InterProcessMemorySender::AddString(const std::wstring& text)
{
    Add(static_cast<uint64_t>(text.size()));
    AddData(reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(wchar_t));
}

void InterProcessMemorySender::AddIds(const std::vector<QUuid>& ids)
{
    Add(static_cast<uint64_t>(ids.size()));
    for (const QUuid& id : ids)
        AddData(reinterpret_cast<const uint8_t*>(&id), sizeof(QUuid));
}

void InterProcessMemorySender::Add(const BaseParamPlane<double>& frame)
{
    for (const BasePoint3D<double>* axis : {&frame.origin, &frame.xaxis, &frame.yaxis, &frame.zaxis})
    {
        Add(axis->x);
        Add(axis->y);
        Add(axis->z);
    }
}

void InterProcessMemorySender::Add(const SelectionInfo& selection)
{
    uint8_t record[ProcessorMessages::c_SelectionRecordSize] = {};
    Put<uint8_t>(record, c_SelectedOffset, selection.selected ? 1 : 0);
    Put(record, c_PickKindOffset, selection.pickKind);
    const double ray[6] = {selection.pickRayOrigin.x,    selection.pickRayOrigin.y,
                           selection.pickRayOrigin.z,    selection.pickRayDirection.x,
                           selection.pickRayDirection.y, selection.pickRayDirection.z};
    Put(record, c_PickRayOffset, ray);
    Put(record, c_SelectionOrderOffset, selection.selectionOrder);
    AddData(record, sizeof(record));
}

void InterProcessMemorySender::AddObjects(const std::vector<GeomObjectBase*>& objects, bool withMeshes,
                                          bool validate, bool hideShowPoints)
{
    if (objects.empty())
    {
        Add(uint64_t(0));
        return;
    }
    Serializer writer(ObjectStream::c_PageSize);
    writer.SetCommandProcessorData(true);
    std::set<GeomObjectBase*> written;
    for (GeomObjectBase* object : objects)
    {
        GeomObjectBase* parent = object ? GetTopLevelParent(object) : nullptr;
        if (!parent || !written.insert(parent).second)
            continue;
        const bool showPoints = parent->IsShowingPoints();
        if (hideShowPoints && showPoints)
            parent->SetFlagBits(ObjectFlags::ShowPoints, false);
        try
        {
            writer.WriteObject(parent, false, withMeshes, validate, nullptr);
        }
        catch (...)
        {
            parent->SetFlagBits(ObjectFlags::ShowPoints, showPoints);
            throw;
        }
        parent->SetFlagBits(ObjectFlags::ShowPoints, showPoints);
    }
    // The stream goes into the payload's pages as it stands: header, then each compressed page.
    writer.FinishWriting();
    Add(writer.GetCompressedDataBufferSize());
    std::vector<uint8_t> header(writer.GetHeaderSize());
    writer.FillHeader(header.data());
    AddData(header.data(), header.size());
    for (const SerializationPage& page : writer.GetCompressedPages())
        AddData(page.data.get(), page.used);
}

void InterProcessMemorySender::End(InterProcessMemorySenderData* data)
{
    InterProcessMemorySenderData temporary;
    InterProcessMemorySenderData& target = data ? *data : temporary;
    target.header = {m_Type, ProcessorMessages::c_Magic, m_RequestId, m_PayloadTotal};
    target.pages = std::move(m_Pages);
    m_Pages.clear();
    m_PayloadTotal = 0;
    if (m_Socket)
        target.Send(m_Socket);
}

InterProcessMemoryReceiver::InterProcessMemoryReceiver(uint64_t maxPayloadLength)
    : m_MaxPayloadLength(maxPayloadLength)
{
}

void InterProcessMemoryReceiver::Reset()
{
    m_Header = {};
    m_HeaderReceived = 0;
    m_PayloadReceived = 0;
    m_Payload.clear();
    m_ReadPosition = 0;
    m_Broken = false;
}

bool InterProcessMemoryReceiver::Fail(QIODevice* socket)
{
    m_Broken = true;
    socket->close();
    return false;
}

void InterProcessMemoryReceiver::AcceptOnly(uint32_t type, uint64_t maxPayloadLength)
{
    m_OnlyType = type;
    m_MaxPayloadLength = std::min(m_MaxPayloadLength, maxPayloadLength);
}

bool InterProcessMemoryReceiver::ReceiveData(QIODevice* socket)
{
    if (!socket || m_Broken)
        return false;
    if (m_HeaderReceived < ProcessorMessages::c_HeaderSize)
    {
        auto* header = reinterpret_cast<char*>(&m_Header);
        const qint64 got = socket->read(header + m_HeaderReceived,
                                        static_cast<qint64>(ProcessorMessages::c_HeaderSize - m_HeaderReceived));
        if (got > 0)
            m_HeaderReceived += static_cast<uint64_t>(got);
        if (m_HeaderReceived < ProcessorMessages::c_HeaderSize)
            return false;
        if (m_Header.magic != ProcessorMessages::c_Magic || m_Header.length > m_MaxPayloadLength ||
            (m_OnlyType != 0 && m_Header.type != m_OnlyType))
            return Fail(socket);
        m_Payload.clear();
        m_PayloadReceived = 0;
        m_ReadPosition = 0;
    }
    // The payload grows with the bytes that arrive, never with what the header announced: a peer that
    // announces much and sends little costs no more than it sent.
    while (m_PayloadReceived < m_Header.length)
    {
        char chunk[64 * 1024];
        const qint64 got = socket->read(
            chunk, static_cast<qint64>(std::min<uint64_t>(sizeof(chunk), m_Header.length - m_PayloadReceived)));
        if (got <= 0)
            break;
        try
        {
            m_Payload.insert(m_Payload.end(), chunk, chunk + got);
        }
        catch (const std::bad_alloc&)
        {
            return Fail(socket);
        }
        m_PayloadReceived += static_cast<uint64_t>(got);
    }
    return m_PayloadReceived == m_Header.length;
}

void InterProcessMemoryReceiver::SetMessage(const ProcessorMessageHeader& header, std::vector<uint8_t> payload)
{
    Reset();
    m_Header = header;
    m_Header.length = payload.size();
    m_HeaderReceived = ProcessorMessages::c_HeaderSize;
    m_PayloadReceived = payload.size();
    m_Payload = std::move(payload);
}

bool InterProcessMemoryReceiver::ReadBytes(void* destination, uint64_t n)
{
    if (m_Payload.empty())
        return true;
    if (!Fits(n))
        return false;
    if (destination)
        std::memcpy(destination, m_Payload.data() + m_ReadPosition, n);
    m_ReadPosition += n;
    return true;
}

bool InterProcessMemoryReceiver::ReadBool(bool& value)
{
    if (m_Payload.empty())
        return true;
    uint8_t byte = 0;
    if (!ReadBytes(&byte, 1))
        return false;
    value = byte != 0;
    return true;
}

template <class Elements> bool InterProcessMemoryReceiver::ReadCounted(Elements& elements)
{
    if (m_Payload.empty())
        return true;
    const uint64_t start = m_ReadPosition;
    uint64_t count = 0;
    if (!ReadBytes(&count, sizeof(count)))
        return false;
    constexpr uint64_t c_ElementSize = sizeof(typename Elements::value_type);
    if (count > (m_Payload.size() - m_ReadPosition) / c_ElementSize)
    {
        m_ReadPosition = start;
        return false;
    }
    if (count == 0)
        return true;
    elements.resize(count);
    ReadBytes(elements.data(), count * c_ElementSize);
    return true;
}

bool InterProcessMemoryReceiver::ReadString(std::wstring& text)
{
    return ReadCounted(text);
}

bool InterProcessMemoryReceiver::ReadIds(std::vector<QUuid>& ids)
{
    return ReadCounted(ids);
}

bool InterProcessMemoryReceiver::Read(BaseParamPlane<double>& frame)
{
    if (m_Payload.empty())
        return true;
    double values[12];
    if (!ReadBytes(values, sizeof(values)))
        return false;
    frame.origin = {values[0], values[1], values[2]};
    frame.xaxis = {values[3], values[4], values[5]};
    frame.yaxis = {values[6], values[7], values[8]};
    frame.zaxis = {values[9], values[10], values[11]};
    return true;
}

bool InterProcessMemoryReceiver::Read(SelectionInfo& selection)
{
    if (m_Payload.empty())
        return true;
    uint8_t record[ProcessorMessages::c_SelectionRecordSize];
    if (!ReadBytes(record, sizeof(record)))
        return false;
    // The padding after the selection order carries nothing.
    selection.selected = Take<uint8_t>(record, c_SelectedOffset) != 0;
    selection.pickKind = Take<int32_t>(record, c_PickKindOffset);
    const auto ray = Take<std::array<double, 6>>(record, c_PickRayOffset);
    selection.pickRayOrigin = {ray[0], ray[1], ray[2]};
    selection.pickRayDirection = {ray[3], ray[4], ray[5]};
    selection.selectionOrder = Take<uint32_t>(record, c_SelectionOrderOffset);
    return true;
}

bool InterProcessMemoryReceiver::ReadObjects(std::list<CRefPtr<GeomObjectBase>>& objects, bool noUpdate)
{
    if (m_Payload.empty())
        return true;
    const uint64_t start = m_ReadPosition;
    uint64_t length = 0;
    if (!ReadBytes(&length, sizeof(length)))
        return false;
    if (length == 0)
        return true;
    if (!Fits(length))
    {
        m_ReadPosition = start;
        return false;
    }
    try
    {
        Unserializer reader(m_Payload.data() + m_ReadPosition, length, ObjectStream::c_PageSize);
        reader.ReadObjects(objects, noUpdate, nullptr, nullptr);
    }
    catch (const serialize_error&)
    {
        // The objects read before the fault stay.
    }
    catch (const std::bad_alloc&)
    {
        // A size inside the stream that this process cannot hold: as malformed.
    }
    m_ReadPosition += length;
    return true;
}
