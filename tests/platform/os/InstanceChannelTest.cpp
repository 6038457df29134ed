/*
 * Checks the local sockets by which instances send each other JSON messages: listening under a
 * name, listing names by prefix, posting, and taking over a name whose socket file was left
 * behind. The fixture points XDG_RUNTIME_DIR at a temporary folder, where the socket files appear,
 * and collects what the channel's handler receives. Delivery needs a running event loop, so after
 * posting the tests pump events until the messages are in. The last test uses plain sockets and a
 * forked child to try the user check by itself.
 */
#include "platform/os/InstanceChannel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
QCoreApplication* EnsureApplication()
{
    if (QCoreApplication::instance())
        return QCoreApplication::instance();
    // Static because QCoreApplication keeps references to argc and argv for its whole life; the
    // application itself is left undeleted.
    static int argc = 1;
    static char arg0[] = "test_platform_os";
    static char* argv[] = {arg0, nullptr};
    return new QCoreApplication(argc, argv);
}

void ProcessEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class InstanceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_RUNTIME_DIR", m_Runtime.path().toLocal8Bit());
        EnsureApplication();
    }

    QTemporaryDir m_Runtime;
    std::vector<QJsonObject> m_Received;
};
} // namespace

TEST_F(InstanceChannelTest, MessagesArriveWholeAndOnlyListedNamesAreFound)
{
    InstanceChannel channel([this](const QJsonObject& message) { m_Received.push_back(message); });
    ASSERT_TRUE(channel.Listen("$$name$$42"));
    EXPECT_EQ((QStringList{"$$name$$42"}), InstanceChannel::ListNames("$$name$$"));
    EXPECT_TRUE(InstanceChannel::ListNames("other").isEmpty());

    const QJsonObject message{{"message", "Reply"}, {"replyvalue", "/a b/'c'\n.3dm"}, {"transactionid", 7}};
    ASSERT_TRUE(InstanceChannel::Post("$$name$$42", message));
    ASSERT_TRUE(InstanceChannel::Post("$$name$$42", message));
    EXPECT_FALSE(InstanceChannel::Post("$$name$$43", message));
    // Delivery is asynchronous: wait in steps of 10 ms, up to about a second, and leave as soon as
    // both are in.
    for (int i = 0; i < 100 && m_Received.size() < 2; ++i)
        ProcessEventsFor(10);
    ASSERT_EQ(2u, m_Received.size());
    EXPECT_EQ(message, m_Received[0]);
}

TEST_F(InstanceChannelTest, SocketLeftBehindUnderTheNameIsTakenOver)
{
    {
        InstanceChannel earlier(nullptr);
        ASSERT_TRUE(earlier.Listen("$$name$$42"));
        // A process that died leaves its socket file; simulate by keeping the file.
        ASSERT_EQ(0, ::link((m_Runtime.path() + "/$$name$$42").toUtf8().constData(),
                            (m_Runtime.path() + "/kept").toUtf8().constData()));
    }
    // The earlier channel is destroyed by now, and the hard link kept its file reachable even if
    // the name was removed. The renamed file is therefore a socket that nobody listens on.
    ASSERT_EQ(0, ::rename((m_Runtime.path() + "/kept").toUtf8().constData(),
                          (m_Runtime.path() + "/$$name$$42").toUtf8().constData()));
    InstanceChannel channel([this](const QJsonObject& message) { m_Received.push_back(message); });
    ASSERT_TRUE(channel.Listen("$$name$$42"));
    ASSERT_TRUE(InstanceChannel::Post("$$name$$42", QJsonObject{{"message", "x"}}));
    for (int i = 0; i < 100 && m_Received.empty(); ++i)
        ProcessEventsFor(10);
    EXPECT_EQ(1u, m_Received.size());
}

TEST_F(InstanceChannelTest, PeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to act as another user";
    // A socket anyone may reach, so that only the identity check can keep the stranger out.
    const std::string path = (m_Runtime.path() + "/open").toStdString();
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(0, ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ::chmod(m_Runtime.path().toUtf8().constData(), 0755);
    ::chmod(path.c_str(), 0777);
    ASSERT_EQ(0, ::listen(server, 4));

    for (bool stranger : {false, true})
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            // Only the child gives up its user id; the parent stays the superuser for the next
            // round.
            if (stranger && ::setuid(65534) != 0)
                ::_exit(2);
            // The listen backlog completes the connection, so the child may exit before the parent
            // accepts it.
            const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ::_exit(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : 1);
        }
        const int connection = ::accept(server, nullptr, nullptr);
        ASSERT_GE(connection, 0);
        EXPECT_EQ(!stranger, IsPeerSameUser(connection)) << stranger;
        ::close(connection);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    ::close(server);
}
