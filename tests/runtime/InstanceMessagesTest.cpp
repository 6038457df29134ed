/*
 * Tests the messages between window processes with real processes: the fixture starts this test
 * program again, filtered to the disabled test InstancePeer.DISABLED_Serve, and tells it its role
 * through two environment variables. Parent and peers share a temporary XDG_RUNTIME_DIR. A test
 * starts peers, waits until they listen, and then asks for the window list, which needs their
 * replies. Other tests call the notification callback directly or plant dead socket files.
 * g_Initialized, the document path provider and the last dialog folder are process-wide, so they
 * are set and reset around the tests.
 */
#include "runtime/InstanceMessages.h"

#include "ShellTestApp.h"
#include "runtime/LastDialogFolder.h"
#include "runtime/Startup.h"

#include "platform/os/InstanceChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The first variable carries the peer's document path, empty for an untitled window; the second
// picks how the peer answers.
const char* c_PeerFileVariable = "QOR_TEST_PEER_FILE";
const char* c_PeerModeVariable = "QOR_TEST_PEER_MODE";

void ProcessEventsFor(int ms)
{
    // A nested event loop rather than a sleep, so that messages and timers are still handled while
    // waiting.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Other window processes: this test program started again as the peer below.
class InstanceMessagesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A runtime folder of its own keeps the test away from running applications.
        s_RuntimeDir = new QTemporaryDir;
        // Must be set before a channel is opened or a peer started, since peers get a copy of this
        // environment.
        qputenv("XDG_RUNTIME_DIR", s_RuntimeDir->path().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder from disk.
        delete s_RuntimeDir;
        s_RuntimeDir = nullptr;
    }
    void SetUp() override
    {
        EnsureTestApplication();
        // Messages are ignored until this flag is set. The empty path from the provider below
        // makes this process an untitled window.
        g_Initialized = true;
        SetCurrentDocumentPathProvider([] { return std::wstring(); });
        ASSERT_TRUE(MacInitDistributedNotifications());
    }
    void TearDown() override
    {
        // SIGKILL also ends a peer that a test has stopped with SIGSTOP. Waiting afterwards reaps
        // the process.
        for (auto& peer : m_Peers)
        {
            ::kill(int(peer->processId()), SIGKILL);
            peer->waitForFinished(2000);
        }
        g_Initialized = false;
        SetCurrentDocumentPathProvider(nullptr);
    }

    int StartPeer(const QString& file, const QString& mode = QString())
    {
        auto peer = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(c_PeerFileVariable, file);
        environment.insert(c_PeerModeVariable, mode);
        peer->setProcessEnvironment(environment);
        // Both flags are needed: the filter selects the peer test alone, and a disabled test runs
        // only when asked for.
        peer->start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=InstancePeer.DISABLED_Serve"});
        EXPECT_TRUE(peer->waitForStarted(5000));
        const int pid = int(peer->processId());
        // The fixture owns the process from here on, and TearDown kills it; the test keeps only
        // the pid.
        m_Peers.push_back(std::move(peer));
        return pid;
    }
    // Waits until `count` other instances listen.
    void WaitForPeers(size_t count)
    {
        QElapsedTimer timer;
        timer.start();
        // Polls every 20 ms for up to 10 seconds, because a started process is not yet a listening
        // one. The exact count is then asserted, so an unexpected extra instance fails too.
        while (GetOtherQorProcesses().size() < count && timer.elapsed() < 10000)
            ProcessEventsFor(20);
        ASSERT_EQ(count, GetOtherQorProcesses().size());
    }

    static QTemporaryDir* s_RuntimeDir;
    std::vector<std::unique_ptr<QProcess>> m_Peers;
};
QTemporaryDir* InstanceMessagesTest::s_RuntimeDir = nullptr;
} // namespace

// The peer process: a window with the file named in the environment, or one that answers requests without
// saying which file it has.
TEST(InstancePeer, DISABLED_Serve)
{
    EnsureTestApplication();
    g_Initialized = true;
    const std::wstring file = qEnvironmentVariable(c_PeerFileVariable).toStdWString();
    SetCurrentDocumentPathProvider([file] { return file; });
    std::unique_ptr<InstanceChannel> bare;
    if (qEnvironmentVariable(c_PeerModeVariable) == "novalue")
    {
        // This peer listens under the usual name for its pid, so others find it, but its reply
        // carries no "value" and thus no file. The transaction id is echoed from the request.
        bare = std::make_unique<InstanceChannel>(
            [](const QJsonObject& request)
            {
                PostNotification(request.value("callingpid").toInt(),
                                 QJsonObject{{"message", "Reply"},
                                             {"callingpid", int(::getpid())},
                                             {"transactionid", request.value("transactionid")}});
            });
        ASSERT_TRUE(bare->Listen(QString::fromStdWString(BuildDistributedNotificationName(int(::getpid())))));
    }
    else
    {
        ASSERT_TRUE(MacInitDistributedNotifications());
    }
    // Serves for 30 seconds and then ends by itself, so a peer does not linger if its parent dies
    // before killing it.
    ProcessEventsFor(30000);
}

TEST_F(InstanceMessagesTest, AloneTheWindowListHoldsThisWindowOnly)
{
    std::vector<MacWindowFile> list;
    MacGetWindowFiles(list);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(int(::getpid()), list[0].pid);
    EXPECT_EQ(L"Untitled window menu item", list[0].displayName);
}

TEST_F(InstanceMessagesTest, WindowsOfRunningInstancesAreListedByNameAndFilesFoundExactly)
{
    const int withFile = StartPeer("/models/B.3dm");
    const int untitled = StartPeer("");
    const int silentAboutFile = StartPeer("", "novalue");
    WaitForPeers(3);

    QElapsedTimer timer;
    timer.start();
    std::vector<MacWindowFile> list;
    MacGetWindowFiles(list);
    // The peer that names no file has still replied, so the list must be complete without a long
    // wait.
    EXPECT_LT(timer.elapsed(), 2000);
    // Three peers and this process. The window with a file comes first, ahead of the untitled
    // ones.
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(withFile, list[0].pid);
    EXPECT_EQ(L"B.3dm", list[0].displayName);
    EXPECT_EQ(L"/models/B.3dm", list[0].filePath);
    // Untitled windows: the other instances in the order they answered, this one last.
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(L"Untitled window menu item", list[i].displayName);
        EXPECT_TRUE(list[i].filePath.empty());
    }
    // The two untitled peers answer in a race, so both orders are accepted.
    EXPECT_TRUE((list[1].pid == untitled && list[2].pid == silentAboutFile) ||
                (list[1].pid == silentAboutFile && list[2].pid == untitled));
    EXPECT_EQ(int(::getpid()), list[3].pid);

    // Paths are compared with case: b.3dm is not B.3dm.
    EXPECT_FALSE(MacCheckFileOpenInOtherWindow(L"/models/b.3dm"));
    EXPECT_TRUE(MacCheckFileOpenInOtherWindow(L"/models/B.3dm"));
}

TEST_F(InstanceMessagesTest, SilentInstanceIsLeftOutAfterTheTimeout)
{
    const int peer = StartPeer("/models/B.3dm");
    WaitForPeers(1);
    ::kill(peer, SIGSTOP);

    // The stopped peer still has its socket but cannot answer, so the call has to run into its
    // timeout.
    QElapsedTimer timer;
    timer.start();
    std::vector<MacWindowFile> list;
    MacGetWindowFiles(list);
    const qint64 elapsed = timer.elapsed();
    // Allows 50 ms for timer rounding below the timeout and 1.5 seconds for a busy machine above
    // it.
    EXPECT_GE(elapsed, c_InstanceReplyTimeoutMs - 50);
    EXPECT_LT(elapsed, c_InstanceReplyTimeoutMs + 1500);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(int(::getpid()), list[0].pid);
}

TEST_F(InstanceMessagesTest, AnnouncedDialogFolderBecomesTheLastOne)
{
    SetLastFileDialogDirectory(L"/old/");
    // An empty string and a number are both refused, so /old/ stays.
    NotificationCallback(QJsonObject{{"message", "LastFileDialogDirectory"}, {"value", ""}});
    NotificationCallback(QJsonObject{{"message", "LastFileDialogDirectory"}, {"value", 3}});
    EXPECT_EQ(L"/old/", GetLastFileDialogDirectory());
    NotificationCallback(QJsonObject{{"message", "LastFileDialogDirectory"}, {"value", "/new/"}});
    EXPECT_EQ(L"/new/", GetLastFileDialogDirectory());

    // Nothing is taken before start-up finished.
    g_Initialized = false;
    NotificationCallback(QJsonObject{{"message", "LastFileDialogDirectory"}, {"value", "/late/"}});
    EXPECT_EQ(L"/new/", GetLastFileDialogDirectory());
    // Clears the process-wide folder so that later tests do not see /new/.
    SetLastFileDialogDirectory(L"");
}

namespace
{
// A socket file under the instance name of `pid` that nobody listens on, as a killed instance leaves it.
void LeaveSocket(int pid)
{
    const QByteArray path =
        (InstanceChannel::Folder() + "/" + QString::fromStdWString(BuildDistributedNotificationName(pid)))
            .toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The structure was zeroed and the last byte is never copied to, so the path stays terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    // bind() creates the socket file, and closing the descriptor does not remove it. That leaves a
    // name without a listener.
    ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ::close(fd);
}

// The id of a process that has ended.
int EndedProcessId()
{
    // The child leaves by _exit so that it runs none of the parent's exit handlers. waitpid reaps
    // it; until then its id would still exist as a zombie.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return int(child);
}
} // namespace

TEST_F(InstanceMessagesTest, SocketsOfEndedInstancesAreRemovedAtStart)
{
    const int live = StartPeer("/models/B.3dm");
    WaitForPeers(1);
    const int killed = EndedProcessId();
    LeaveSocket(killed);
    // A living process that is no instance (its id was reused): nobody listens on the socket.
    LeaveSocket(int(::getppid()));
    const QStringList before = InstanceChannel::ListNames(QStringLiteral("$$qor3d_notification_name$$"));
    // This process, the live peer, the ended process and the parent process.
    ASSERT_EQ(4, before.size()) << before.join(' ').toStdString();

    EXPECT_EQ(2, RemoveStaleInstanceSockets());
    QStringList expected = {QString::fromStdWString(BuildDistributedNotificationName(live)),
                            QString::fromStdWString(BuildDistributedNotificationName(int(::getpid())))};
    // Pids come in no fixed order, so the expected names are sorted as text to match the listing.
    expected.sort();
    EXPECT_EQ(expected, InstanceChannel::ListNames(QStringLiteral("$$qor3d_notification_name$$")));
}
