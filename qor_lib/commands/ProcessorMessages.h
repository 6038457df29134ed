#pragma once

// The messages between a window process and its command processor.  A message is a 24-byte header
// (type, magic, request id, payload length) and a payload of untagged values written as native
// little-endian memory images: both ends are the same build on the same machine.  Objects travel as
// complete object streams, so only they are compressed.
//
// Senders build a payload in pages and put the header in front once its length is known; receivers
// reassemble one message at a time from whatever the socket delivers and read the values back in the
// order the sender wrote them.  Payload bytes come from another process and are never trusted: every
// read checks what is left, and a header with a wrong magic or an oversize length breaks the link.

#include "database/Serialize.h"
#include "runtime/ParamPlane.h"
#include "script/RefCounted.h"

#include <QUuid>

#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

class GeomObjectBase;
class QIODevice;
class QLocalSocket;
struct SelectionInfo;

enum ProcessorMessage_Type : uint32_t
{
    // Processor → window, first on a new connection: the link token (ProcessorLink.h).
    ProcessorMessage_Token = 0xCDBE0120,
    ProcessorMessage_RequestObjects = 0xCDBE0121,
    ProcessorMessage_RequestedObjects = 0xCDBE0122,
    ProcessorMessage_CalculateFactory = 0xCDBE0123,
    ProcessorMessage_Result = 0xCDBE0124,
    // Processor → window: the request cannot be answered (a payload cut short, a factory text that does
    // not rebuild, a calculation or result that failed); a string with the reason.
    ProcessorMessage_CalculationFailed = 0xCDBE0125,
};

namespace ProcessorMessages
{
constexpr uint32_t c_Magic = 0xFDA81250;
constexpr uint64_t c_HeaderSize = 24;
constexpr uint64_t c_PageSize = 200000;
// The longest payload a header may announce.  Results with display meshes of large models stay far
// below it; a longer announcement is a broken or hostile peer, and the link is closed.
constexpr uint64_t c_MaxPayloadLength = uint64_t(1) << 30;
constexpr uint64_t c_FrameSize = 96;
constexpr uint64_t c_SelectionRecordSize = 64;
} // namespace ProcessorMessages

struct ProcessorMessageHeader
{
    uint32_t type = 0;
    uint32_t magic = 0;
    uint64_t requestId = 0;
    uint64_t length = 0;
};
static_assert(sizeof(ProcessorMessageHeader) == ProcessorMessages::c_HeaderSize);

// "qor_command_processor_socket_name$$" followed by a, "_" and b in decimal.  The window passes its
// process id and the tick count of the processor's start; the processor gets both as its arguments.
std::wstring BuildCommandProcessorServerName(long long a, long long b);

// A finished message: the header as it goes on the wire and the payload pages.
struct InterProcessMemorySenderData
{
    ProcessorMessageHeader header;
    std::vector<SerializationPage> pages;

    // Writes the header, then the used bytes of each page, then flushes a local socket.  Write errors
    // are not checked here: a broken connection shows on the socket's owner.
    void Send(QIODevice* socket) const;
};

// Builds one message.  A sender is single-use per message: Begin starts it, End empties it.
class InterProcessMemorySender
{
public:
    // A socket makes End send at once on the calling thread; without one the message is only filled in.
    void Begin(QLocalSocket* socket, uint32_t type, uint64_t requestId);
    void AddData(const uint8_t* data, uint64_t n);
    void AddBool(const bool& value);
    // A count of wide characters, then each as a 32-bit code point.
    void AddString(const std::wstring& text);
    void AddIds(const std::vector<QUuid>& ids);
    // An embedded object stream of the objects' top-level parents, each written once; an empty list adds
    // a zero length only.  With hideShowPoints the parents travel without their show-points flag.
    // A serialize_error from writing an object passes to the caller.
    void AddObjects(const std::vector<GeomObjectBase*>& objects, bool withMeshes, bool validate,
                    bool hideShowPoints);
    void Add(const BaseParamPlane<double>& frame);
    void Add(const SelectionInfo& selection);
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    void Add(const T& value)
    {
        AddData(reinterpret_cast<const uint8_t*>(&value), sizeof(T));
    }
    // Moves the finished message into data (into a temporary one when data is null) and sends it when
    // the sender has a socket.
    void End(InterProcessMemorySenderData* data);

    uint64_t GetPayloadTotal() const { return m_PayloadTotal; }

private:
    std::vector<SerializationPage> m_Pages;
    uint64_t m_PageSize = ProcessorMessages::c_PageSize;
    uint64_t m_PayloadTotal = 0;
    QLocalSocket* m_Socket = nullptr;
    uint32_t m_Type = 0;
    uint64_t m_RequestId = 0;
};

// Reassembles and reads one message.  Used by one thread at a time; reset by its owner after each
// complete message and whenever a connection is set up or closed.
class InterProcessMemoryReceiver
{
public:
    explicit InterProcessMemoryReceiver(uint64_t maxPayloadLength = ProcessorMessages::c_MaxPayloadLength);

    // Reads no further than the end of the current message; true once all of it has arrived.  A header
    // with a wrong magic, a type other than the one accepted, or a length above the limit, and a payload
    // beyond what this process can hold, close the socket and mark the receiver broken: it then answers
    // false until it is reset.  The payload is held as it arrives, so an announced length costs nothing
    // until its bytes come.  False for a null socket.
    bool ReceiveData(QIODevice* socket);
    // From now on only messages of `type` no longer than `maxPayloadLength` are accepted (the first
    // message of a link, before the peer proved itself).  Reset keeps the restriction.
    void AcceptOnly(uint32_t type, uint64_t maxPayloadLength);
    bool IsBroken() const { return m_Broken; }
    void Reset();

    const ProcessorMessageHeader& GetHeader() const { return m_Header; }
    uint32_t GetType() const { return m_Header.type; }
    uint64_t GetRequestId() const { return m_Header.requestId; }
    const std::vector<uint8_t>& GetPayload() const { return m_Payload; }
    uint64_t GetReadPosition() const { return m_ReadPosition; }
    // Gives the receiver a complete message at once (a result made up in this process, tests).
    void SetMessage(const ProcessorMessageHeader& header, std::vector<uint8_t> payload);

    // Each read takes the next value and advances.  On an empty payload every read answers true and
    // leaves its output alone; a value that does not fit in what is left answers false and moves nothing.
    bool ReadBool(bool& value);
    // A count of 0 leaves the text alone.
    bool ReadString(std::wstring& text);
    // A count of 0 leaves the ids alone.
    bool ReadIds(std::vector<QUuid>& ids);
    bool Read(BaseParamPlane<double>& frame);
    bool Read(SelectionInfo& selection);
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    bool Read(T& value)
    {
        return ReadBytes(&value, sizeof(T));
    }
    // n raw bytes (a record laid out by its owner, an id); a null destination skips them.
    bool ReadBytes(void* destination, uint64_t n);
    // Appends the objects of an embedded object stream.  A malformed stream costs only the objects after
    // the fault; the position then moves past the whole stream and the answer is true.  False only when
    // the stream's length or bytes do not fit.
    bool ReadObjects(std::list<CRefPtr<GeomObjectBase>>& objects, bool noUpdate);

private:
    bool Fits(uint64_t n) const { return n <= m_Payload.size() - m_ReadPosition; }
    // A count, then that many elements laid out as in memory; the count is checked against the bytes left.
    template <class Elements> bool ReadCounted(Elements& elements);
    bool Fail(QIODevice* socket);

    ProcessorMessageHeader m_Header;
    uint64_t m_HeaderReceived = 0;
    uint64_t m_PayloadReceived = 0;
    std::vector<uint8_t> m_Payload;
    uint64_t m_ReadPosition = 0;
    uint64_t m_MaxPayloadLength;
    uint32_t m_OnlyType = 0;
    bool m_Broken = false;
};
