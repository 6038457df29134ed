/*
 * Shared helpers for the processor tests: a connected socket pair, a blocking receive, and
 * functions that write a calculate message and read a result message. The writer and the reader
 * each follow a fixed field order that must match the code at the other end of the link. The
 * sockets are driven by blocking waits, so no event loop is needed.
 */
#pragma once

#include "commands/ProcessorMessages.h"
#include "objects/ObjectTypes.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/MeshSettingsRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void EnsureTestCoreApplication()
{
    // Static because QCoreApplication keeps references to argc and argv for its whole life. An
    // existing instance is reused.
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A window end and a processor end of one local connection, in this process.
struct SocketPair
{
    SocketPair()
    {
        // The socket lies in the pair's own temporary folder, so pairs cannot collide on a name.
        EXPECT_TRUE(server.listen(folder.filePath("link")));
        processor.connectToServer(server.fullServerName());
        EXPECT_TRUE(processor.waitForConnected(5000));
        EXPECT_TRUE(server.waitForNewConnection(5000));
        window = server.nextPendingConnection();
    }

    // Declared first and so destroyed last, after the server that listens inside it.
    QTemporaryDir folder;
    QLocalServer server;
    QLocalSocket processor;
    // Owned by the server.
    QLocalSocket* window = nullptr;
};

// Waits for one whole message on the socket; false when none came within the time.
inline bool ReceiveMessage(QLocalSocket& socket, InterProcessMemoryReceiver& receiver, int timeoutMs = 5000)
{
    // Drops what an earlier message left in the receiver.
    receiver.Reset();
    // Waits only when nothing is buffered, as bytes already there would not wake waitForReadyRead.
    // The time limit holds for each wait, not for the whole message.
    while (!receiver.ReceiveData(&socket))
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            return false;
    return true;
}

// One object entry of a calculate-factory message.
struct CalculateEntry
{
    QUuid id;
    bool changed = false;
    SelectionInfo selection;
};

// A finished message as one buffer.
inline std::vector<uint8_t> PayloadOf(InterProcessMemorySender& sender)
{
    // Given a data object, End hands over the pages instead of sending them.
    InterProcessMemorySenderData data;
    sender.End(&data);
    std::vector<uint8_t> bytes;
    // Only the used part of each page belongs to the message.
    for (const SerializationPage& page : data.pages)
        bytes.insert(bytes.end(), page.data.get(), page.data.get() + page.used);
    return bytes;
}

inline void AddCalculatePayload(InterProcessMemorySender& sender, const MeshSettings& settings,
                                const BaseParamPlane<double>& plane, const std::wstring& text,
                                const std::vector<CalculateEntry>& entries)
{
    AddMeshSettings(sender, settings);
    sender.Add(plane);
    sender.AddBool(true);
    sender.AddBool(false);
    sender.AddString(text);
    sender.Add(static_cast<uint64_t>(entries.size()));
    for (const CalculateEntry& entry : entries)
    {
        sender.AddData(reinterpret_cast<const uint8_t*>(&entry.id), sizeof(QUuid));
        sender.AddBool(entry.changed);
        // A changed entry ends after its flag, so a reader must look at the flag before it expects
        // a selection.
        if (!entry.changed)
            sender.Add(entry.selection);
    }
}

// The parts of a result message.
struct ResultMessage
{
    std::wstring text;
    std::list<CRefPtr<GeomObjectBase>> created;
    std::list<CRefPtr<GeomObjectBase>> uiObjects;
    std::vector<QUuid> removed;
    struct Record
    {
        uint8_t kind = 0;
        std::vector<QUuid> inputs;
        std::vector<int64_t> positions;
    };
    std::vector<Record> records;
    bool partialFailure = false;
};

inline bool ReadResult(InterProcessMemoryReceiver& receiver, ResultMessage& result)
{
    uint64_t count = 0;
    // The reads are chained in message order and stop at the first failure, leaving the result
    // partly filled.
    if (receiver.GetType() != ProcessorMessage_Result || !receiver.ReadString(result.text) ||
        !receiver.ReadObjects(result.created, false) || !receiver.ReadObjects(result.uiObjects, false) ||
        !receiver.ReadIds(result.removed) || !receiver.Read(count))
        return false;
    for (uint64_t i = 0; i < count; ++i)
    {
        ResultMessage::Record record;
        uint64_t outputs = 0;
        if (!receiver.Read(record.kind) || !receiver.ReadIds(record.inputs) || !receiver.Read(outputs))
            return false;
        record.positions.resize(outputs);
        for (int64_t& position : record.positions)
            if (!receiver.Read(position))
                return false;
        result.records.push_back(record);
    }
    // Bytes left over after the last field also make the result invalid.
    return receiver.ReadBool(result.partialFailure) && receiver.GetReadPosition() == receiver.GetPayload().size();
}
