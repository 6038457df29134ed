/*
 * Tests the command processor as a real child process, connected to this one by a local socket.
 * Start launches the child, opens the server, accepts the connection and receives the child's
 * first message, which carries its token; Calculate then sends work over that link. The tests
 * check the answers, and how the child exits after a closed link or a crash.
 */
#include "ProcessorTestFactories.h"
#include "ProcessorTestLink.h"

#include "commands/FactoryText.h"
#include "commands/ProcessorLink.h"
#include "runtime/CrashHandler.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>

namespace
{
// A command processor started as the child of this process, the way a window starts one.
class ProcessorChildTest : public ::testing::Test
{
protected:
    ProcessorChildTest()
    {
        EnsureTestCoreApplication();
        RegisterProcessorTestFactories();
    }
    ~ProcessorChildTest() override
    {
        // A test that failed early leaves its child running; it is killed here, with a bounded
        // wait.
        if (m_Process.state() != QProcess::NotRunning)
        {
            m_Process.kill();
            m_Process.waitForFinished(5000);
        }
    }

    // Starts the child and takes its connection; the child's first message is returned in m_Received.
    // The server may start listening only after the child started, as the window's socket thread may.
    void Start(const QByteArray& token, unsigned long listenAfterMs = 0)
    {
        // Process id and tick determine the socket path. The child gets both as arguments and the
        // token through its environment.
        const qint64 pid = QCoreApplication::applicationPid();
        const qint64 tick = QDateTime::currentMSecsSinceEpoch();
        const QString path = CommandProcessorSocketPath(pid, tick);
        // An ASSERT leaves only this function, which is why the tests wrap Start in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(path.isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(c_ProcessorTokenVariable, QString::fromLatin1(token));
        m_Process.setProcessEnvironment(environment);
        m_Process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_Process.start(QOR_PROCESSOR_TEST_CHILD, {QString::number(pid), QString::number(tick)});
        ASSERT_TRUE(m_Process.waitForStarted(5000));
        QThread::msleep(listenAfterMs);
        // Socket options take effect only when set before listen.
        m_Server.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(m_Server.listen(path)) << qPrintable(m_Server.errorString());
        ASSERT_TRUE(m_Server.waitForNewConnection(10000));
        m_Link = m_Server.nextPendingConnection();
        ASSERT_TRUE(ReceiveMessage(*m_Link, m_Received, 10000));
    }

    void Calculate(uint64_t requestId, const wchar_t* name, double input)
    {
        // The input value is ignored for a factory without inputs.
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
        if (factory->GetNumInputs() > 0)
            factory->SetDoubleInput(0, input);
        InterProcessMemorySender sender;
        sender.Begin(m_Link, ProcessorMessage_CalculateFactory, requestId);
        AddCalculatePayload(sender, MeshSettings(), BaseParamPlane<double>(), SerializeFactory(factory), {});
        // With no buffer given, the message goes to the socket named in Begin; the wait below
        // writes it out, as no event loop runs.
        sender.End(nullptr);
        m_Link->waitForBytesWritten(5000);
    }

    QLocalServer m_Server;
    QProcess m_Process;
    // Owned by the server, which created it; not deleted here.
    QLocalSocket* m_Link = nullptr;
    InterProcessMemoryReceiver m_Received;
};
} // namespace

TEST_F(ProcessorChildTest, ChildPresentsItsTokenCalculatesAndEndsWhenTheLinkCloses)
{
    const QByteArray token = GenerateProcessorToken();
    ASSERT_NO_FATAL_FAILURE(Start(token));
    EXPECT_TRUE(CheckProcessorToken(m_Received, token));
    // The second check gets a fresh copy, so the refusal depends on the other token and not on how
    // far the first check has read.
    InterProcessMemoryReceiver copy;
    copy.SetMessage(m_Received.GetHeader(), m_Received.GetPayload());
    EXPECT_FALSE(CheckProcessorToken(copy, GenerateProcessorToken()));

    Calculate(1, L"processortestbox", 2);
    ASSERT_TRUE(ReceiveMessage(*m_Link, m_Received, 10000));
    EXPECT_EQ(m_Received.GetRequestId(), 1u);
    ResultMessage result;
    ASSERT_TRUE(ReadResult(m_Received, result));
    ASSERT_EQ(result.created.size(), 1u);
    EXPECT_EQ(result.created.front()->GetType(), GeomObject_BRep);

    // Closing the link is the only signal to stop; the child must then exit by itself with code 0.
    m_Link->disconnectFromServer();
    ASSERT_TRUE(m_Process.waitForFinished(10000));
    EXPECT_EQ(m_Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_Process.exitCode(), 0);
}

TEST_F(ProcessorChildTest, CrashInACalculationEndsTheChildWithTheCrashCode)
{
    // The child keeps trying until the server listens.
    ASSERT_NO_FATAL_FAILURE(Start(GenerateProcessorToken(), 400));
    Calculate(1, L"processortestcrash", 0);
    ASSERT_TRUE(m_Process.waitForFinished(10000));
    // The child ends itself with the crash code. A death by signal would be reported as CrashExit
    // instead.
    EXPECT_EQ(m_Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_Process.exitCode(), c_CrashExitCode);
}

// The child allocated a payload of 1 GiB as announced and took over 10 s to notice that the window had
// closed while it waited for the bytes.
TEST_F(ProcessorChildTest, ChildEndsAtOnceWhenTheWindowClosesDuringAnAnnouncedPayload)
{
    ASSERT_NO_FATAL_FAILURE(Start(GenerateProcessorToken()));
    // Announces 1 << 30 bytes, of which only 1000 follow, so the child is left waiting for the
    // rest.
    const ProcessorMessageHeader header{ProcessorMessage_CalculateFactory, ProcessorMessages::c_Magic, 1,
                                        uint64_t(1) << 30};
    m_Link->write(reinterpret_cast<const char*>(&header), sizeof(header));
    m_Link->write(QByteArray(1000, 'x'));
    m_Link->waitForBytesWritten(5000);
    // Gives the child time to read the header and begin its wait before the link closes.
    QThread::msleep(100);
    QElapsedTimer clock;
    clock.start();
    m_Link->disconnectFromServer();
    ASSERT_TRUE(m_Process.waitForFinished(5000));
    // Tighter than the 5000 ms allowed above, so a child that ends late still fails the test.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(m_Process.exitStatus(), QProcess::NormalExit);
}
