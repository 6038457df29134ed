#include "CommandsFixture.h"
#include "ProcessorMessageDevice.h"
#include "PumpEvents.h"

#include "commands/CommandProcessorSocket.h"
#include "commands/ProcessorLink.h"
#include "commands/ProcessorMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include "runtime/Thread.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
InterProcessMemorySenderData* Message(uint32_t type, uint64_t requestId)
{
    InterProcessMemorySender sender;
    sender.Begin(nullptr, type, requestId);
    sender.AddString(L"payload");
    auto* data = new InterProcessMemorySenderData;
    sender.End(data);
    return data;
}

// The test process plays the child: the link is set up for this process's own id.
class CommandProcessorSocketTest : public CommandsTest
{
protected:
    CommandProcessorSocketTest()
    {
        // Complete messages reach the main thread as run-on-main-thread calls.
        InitMainThread();
        SetCommandProcessorLinkHandlers(
            {[this](InterProcessMemoryReceiver& r) { m_Received.push_back(r.GetRequestId()); },
             [this](uint64_t generation) { m_Connected.push_back(generation); }});
    }
    ~CommandProcessorSocketTest() override
    {
        m_Socket.abort();
        EXPECT_TRUE(StopCommandProcessorSocketThread(2000));
        SetCommandProcessorLinkHandlers({});
    }

    QString SetUp(uint64_t generation, int childPid)
    {
        static long long tick = 0;
        ++tick;
        SetUpCommandProcessorLink(generation, QCoreApplication::applicationPid(), tick, childPid, m_Token);
        const QString path = CommandProcessorSocketPath(QCoreApplication::applicationPid(), tick);
        EXPECT_TRUE(PumpUntil([&] { return QFileInfo::exists(path); }));
        return path;
    }

    bool Connect(QLocalSocket& socket, const QString& path)
    {
        socket.connectToServer(path);
        return socket.waitForConnected(2000);
    }

    // True when the window dropped the connection.
    bool Dropped(QLocalSocket& socket)
    {
        return PumpUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 2000);
    }

    QByteArray m_Token = GenerateProcessorToken();
    QLocalSocket m_Socket;
    std::vector<uint64_t> m_Received;
    std::vector<uint64_t> m_Connected;
};
} // namespace

TEST_F(CommandProcessorSocketTest, SocketIsTheUsersAloneAndTheProvenChildGetsTheLatestWaitingMessage)
{
    const QString path = SetUp(5, getpid());
    struct stat socketStat{};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &socketStat), 0);
    EXPECT_EQ(socketStat.st_mode & 077, 0u);
    EXPECT_EQ(socketStat.st_uid, getuid());
    struct stat folderStat{};
    ASSERT_EQ(stat(QFileInfo(path).absolutePath().toLocal8Bit().constData(), &folderStat), 0);
    EXPECT_EQ(folderStat.st_mode & 077, 0u);

    // Two messages before the connection: only the second waits.
    SendToCommandProcessor(Message(ProcessorMessage_CalculateFactory, 1));
    SendToCommandProcessor(Message(ProcessorMessage_CalculateFactory, 2));
    ASSERT_TRUE(Connect(m_Socket, path));
    SendProcessorToken(&m_Socket, m_Token);
    ASSERT_TRUE(PumpUntil([&] { return !m_Connected.empty(); }));
    EXPECT_EQ(m_Connected, std::vector<uint64_t>{5});

    InterProcessMemoryReceiver receiver;
    ASSERT_TRUE(PumpUntil([&] { return receiver.ReceiveData(&m_Socket); }));
    EXPECT_EQ(receiver.GetRequestId(), 2u);
    receiver.Reset();
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(m_Socket.bytesAvailable(), 0);

    // Messages from the child reach the main thread; a second connection finds no server.
    InterProcessMemorySender sender;
    sender.Begin(&m_Socket, ProcessorMessage_Result, 2);
    sender.AddString(L"V1");
    sender.End(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !m_Received.empty(); }));
    EXPECT_EQ(m_Received, std::vector<uint64_t>{2});
    QLocalSocket second;
    EXPECT_FALSE(Connect(second, path));
}

TEST_F(CommandProcessorSocketTest, OtherPeersAndWrongTokensAreRefused)
{
    struct Case
    {
        const char* what;
        int childPid;
        QByteArray token;
    };
    const Case cases[] = {
        {"another process id", int(getppid()), m_Token},
        {"a wrong token", int(getpid()), GenerateProcessorToken()},
        {"a truncated token", int(getpid()), m_Token.left(16)},
    };
    uint64_t generation = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QString path = SetUp(++generation, c.childPid);
        QLocalSocket socket;
        ASSERT_TRUE(Connect(socket, path));
        SendProcessorToken(&socket, c.token);
        SendToCommandProcessor(Message(ProcessorMessage_CalculateFactory, 3));
        EXPECT_TRUE(Dropped(socket));
        EXPECT_EQ(socket.bytesAvailable(), 0);
        EXPECT_TRUE(m_Connected.empty());
    }
}

TEST_F(CommandProcessorSocketTest, AMalformedHeaderEndsTheLink)
{
    const QString path = SetUp(20, getpid());
    ASSERT_TRUE(Connect(m_Socket, path));
    SendProcessorToken(&m_Socket, m_Token);
    ASSERT_TRUE(PumpUntil([&] { return !m_Connected.empty(); }));
    const char junk[24] = {1, 2, 3, 4, 5, 6, 7, 8};
    m_Socket.write(junk, sizeof(junk));
    m_Socket.flush();
    EXPECT_TRUE(Dropped(m_Socket));
    EXPECT_TRUE(m_Received.empty());
}

TEST_F(CommandProcessorSocketTest, StoppingIsBoundedAndLaterMessagesAreDropped)
{
    SetUp(30, getpid());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(StopCommandProcessorSocketThread(2000));
    EXPECT_LT(clock.elapsed(), 2000);
    // Freed at once rather than handed to a thread that no longer runs.
    SendToCommandProcessor(Message(ProcessorMessage_CalculateFactory, 4));
    CloseCommandProcessorLink();
    EXPECT_TRUE(StopCommandProcessorSocketThread(2000));
}

namespace
{
// The resident memory of this process in bytes.
uint64_t ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toULongLong() * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

void Announce(QLocalSocket& socket, uint32_t type, uint64_t length)
{
    const ProcessorMessageHeader header{type, ProcessorMessages::c_Magic, 1, length};
    socket.write(reinterpret_cast<const char*>(&header), sizeof(header));
    socket.write(QByteArray(1000, 'x'));
    socket.flush();
}
} // namespace

// A peer announcing a 1 GiB payload had it allocated and zero-filled at once, before its token was checked:
// the socket thread stalled for seconds at 1 GiB of memory and could not be stopped in time.
TEST_F(CommandProcessorSocketTest, AnnouncedPayloadCostsNothingUntilItArrives)
{
    const uint64_t before = ResidentBytes();
    // Before the token: only a token message of a token's length is heard.
    uint64_t generation = 40;
    for (uint32_t type : {uint32_t(ProcessorMessage_Token), uint32_t(ProcessorMessage_Result)})
    {
        const QString path = SetUp(++generation, getpid());
        QLocalSocket socket;
        ASSERT_TRUE(Connect(socket, path));
        Announce(socket, type, type == ProcessorMessage_Token ? uint64_t(1) << 30 : 100);
        EXPECT_TRUE(Dropped(socket)) << std::hex << type;
    }

    // After the token: the announcement is held to what arrives, and the peer goes away.
    const QString path = SetUp(50, getpid());
    ASSERT_TRUE(Connect(m_Socket, path));
    SendProcessorToken(&m_Socket, m_Token);
    ASSERT_TRUE(PumpUntil([&] { return !m_Connected.empty(); }));
    Announce(m_Socket, ProcessorMessage_Result, uint64_t(1) << 30);
    PumpUntil([] { return false; }, 200);
    m_Socket.abort();
    EXPECT_LT(ResidentBytes(), before + (uint64_t(64) << 20));
    EXPECT_TRUE(m_Received.empty());

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(StopCommandProcessorSocketThread(2000));
    EXPECT_LT(clock.elapsed(), 2000);
}
