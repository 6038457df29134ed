// links: qor_lib
// The command-processor message reader on outside bytes (whatever arrives on the processor socket).  The
// first byte chooses how many bytes the socket hands out per read; the rest is reassembled into messages,
// and each complete message is read as every payload the two sides exchange and as the token message.
#include "commands/ProcessorLink.h"
#include "commands/ProcessorMessages.h"
#include "objects/GeomObjectBase.h"
#include "objects/ObjectTypes.h"
#include "runtime/Thread.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/MeshSettingsRecord.h"

#include <QIODevice>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
class PieceDevice : public QIODevice
{
public:
    PieceDevice(const uint8_t* data, size_t size, size_t perRead) : m_Data(data), m_Size(size), m_PerRead(perRead)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool AtEnd() const { return m_Position == m_Size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const size_t n = std::min({size_t(maxSize), m_PerRead, m_Size - m_Position});
        std::memcpy(data, m_Data + m_Position, n);
        m_Position += n;
        return qint64(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_PerRead;
    size_t m_Position = 0;
};

void ReadCalculateFactory(InterProcessMemoryReceiver& r)
{
    MeshSettings settings;
    BaseParamPlane<double> frame;
    bool inherit = false, fromTarget = false;
    std::wstring text;
    uint64_t count = 0;
    if (!ReadMeshSettings(r, settings) || !r.Read(frame) || !r.ReadBool(inherit) || !r.ReadBool(fromTarget) ||
        !r.ReadString(text) || !r.Read(count))
        return;
    for (uint64_t i = 0; i < count; ++i)
    {
        QUuid id;
        bool changed = false;
        SelectionInfo selection;
        if (!r.ReadBytes(&id, sizeof(id)) || !r.ReadBool(changed) || (!changed && !r.Read(selection)))
            return;
        if (r.GetReadPosition() == r.GetPayload().size())
            return;
    }
}

void ReadResult(InterProcessMemoryReceiver& r)
{
    std::wstring text;
    std::list<CRefPtr<GeomObjectBase>> created, ui;
    std::vector<QUuid> removed;
    uint64_t records = 0;
    if (!r.ReadString(text) || !r.ReadObjects(created, false) || !r.ReadObjects(ui, false) ||
        !r.ReadIds(removed) || !r.Read(records))
        return;
    for (uint64_t i = 0; i < records && r.GetReadPosition() < r.GetPayload().size(); ++i)
    {
        uint8_t kind = 0;
        std::vector<QUuid> inputs;
        uint64_t outputs = 0;
        if (!r.Read(kind) || !r.ReadIds(inputs) || !r.Read(outputs))
            return;
        for (uint64_t k = 0; k < outputs; ++k)
        {
            int64_t position = 0;
            if (!r.Read(position))
                return;
        }
    }
}

void ReadEveryWay(const InterProcessMemoryReceiver& message)
{
    using Reader = void (*)(InterProcessMemoryReceiver&);
    const Reader readers[] = {
        ReadCalculateFactory,
        ReadResult,
        [](InterProcessMemoryReceiver& r) {
            std::vector<QUuid> ids;
            r.ReadIds(ids);
        },
        [](InterProcessMemoryReceiver& r) {
            std::list<CRefPtr<GeomObjectBase>> objects;
            r.ReadObjects(objects, true);
        },
        [](InterProcessMemoryReceiver& r) { CheckProcessorToken(r, "00112233445566778899aabbccddeeff"); },
    };
    for (Reader read : readers)
    {
        InterProcessMemoryReceiver copy;
        copy.SetMessage(message.GetHeader(), message.GetPayload());
        read(copy);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    PieceDevice device(data + 1, size - 1, size_t(data[0]) + 1);
    // A lower limit than the link's keeps each input quick; the check is the same.
    InterProcessMemoryReceiver receiver(1 << 20);
    while (!device.AtEnd() && !receiver.IsBroken())
    {
        if (!receiver.ReceiveData(&device))
            continue;
        ReadEveryWay(receiver);
        receiver.Reset();
    }
    // As a thread at the end of its work: the kernel's per-thread forms let go of the geometry read.
    ClearTlsData();
    return 0;
}
