#pragma once

#include "commands/ProcessorMessages.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

// A read-only device that hands out its bytes at most perRead at a time, as a socket does when data
// arrives in pieces.
class ChunkedDevice : public QIODevice
{
public:
    ChunkedDevice(std::vector<uint8_t> bytes, size_t perRead) : m_Bytes(std::move(bytes)), m_PerRead(perRead)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 bytesAvailable() const override { return qint64(m_Bytes.size() - m_Position); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const size_t n = std::min({size_t(maxSize), m_PerRead, m_Bytes.size() - m_Position});
        std::memcpy(data, m_Bytes.data() + m_Position, n);
        m_Position += n;
        return qint64(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_PerRead;
    size_t m_Position = 0;
};

// A finished message as it goes on the wire.
inline std::vector<uint8_t> MessageBytes(const InterProcessMemorySenderData& data)
{
    std::vector<uint8_t> bytes(sizeof(data.header));
    std::memcpy(bytes.data(), &data.header, sizeof(data.header));
    for (const SerializationPage& page : data.pages)
        bytes.insert(bytes.end(), page.data.get(), page.data.get() + page.used);
    return bytes;
}
