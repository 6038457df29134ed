/*
 * Passes JSON messages between processes of one user over local sockets in the runtime folder, one
 * compact object per line. A receiver calls Listen, and each accepted line goes to its handler; a
 * sender finds names with ListNames and calls Post, which connects, writes and leaves without
 * waiting for a reply.
 */
#include "platform/os/InstanceChannel.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Messages are a few hundred bytes; a peer that sends more without ending its line is cut off.
constexpr qint64 c_MaxMessageBytes = 64 * 1024;
constexpr int c_PostTimeoutMs = 1000;

QString SocketPath(const QString& name)
{
    return InstanceChannel::Folder() + QLatin1Char('/') + name;
}
} // namespace

bool IsPeerSameUser(qintptr socketDescriptor)
{
    ucred credentials = {};
    socklen_t length = sizeof credentials;
    // The kernel supplies these credentials, recorded when the connection was made, so the peer
    // cannot choose the uid it reports.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == ::getuid();
}

InstanceChannel::InstanceChannel(Handler handler, QObject* parent)
    : QObject(parent), m_Handler(std::move(handler)), m_Server(new QLocalServer(this))
{
    // Access options take effect when the socket is created, so they must be set before Listen.
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_Server, &QLocalServer::newConnection, this, &InstanceChannel::OnNewConnection);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::Folder()
{
    // Created by the toolkit when missing, owned by the user and closed to everyone else.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool InstanceChannel::Listen(const QString& name)
{
    // Without a folder the socket path would start at the root directory.
    if (Folder().isEmpty())
        return false;
    const QString path = SocketPath(name);
    if (m_Server->listen(path))
        return true;
    // The name holds this process's id: a socket under it belonged to an earlier process that has gone.
    QLocalServer::removeServer(path);
    return m_Server->listen(path);
}

// Blocks for up to c_PostTimeoutMs in each of two waits, about two seconds in all. True means the
// bytes left this process, not that the receiver has handled them.
bool InstanceChannel::Post(const QString& name, const QJsonObject& message)
{
    if (Folder().isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPath(name));
    if (!socket.waitForConnected(c_PostTimeoutMs))
        return false;
    // Compact JSON escapes line breaks inside strings, so the only newline is the one that ends
    // the message.
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line += '\n';
    socket.write(line);
    // The wait also returns false when nothing is left to send, hence the second test.
    const bool written = socket.waitForBytesWritten(c_PostTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return written;
}

QStringList InstanceChannel::ListNames(const QString& prefix)
{
    if (Folder().isEmpty())
        return QStringList();
    QStringList names;
    // Sockets are neither regular files nor folders; QDir lists them only with the System filter.
    for (const QString& name : QDir(Folder()).entryList(QDir::System | QDir::Files, QDir::Name))
        if (name.startsWith(prefix))
            names << name;
    return names;
}

void InstanceChannel::RemoveStale(const QString& name)
{
    QLocalServer::removeServer(SocketPath(name));
}

void InstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = m_Server->nextPendingConnection())
    {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The peer is checked before readyRead is connected, so nothing from another user reaches
        // the handler.
        if (!IsPeerSameUser(socket->socketDescriptor()))
        {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Data may have arrived with the connection.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void InstanceChannel::OnReadyRead(QLocalSocket* socket)
{
    // An unfinished line stays in the socket's buffer until more data arrives. A line that is not
    // a JSON object is dropped, and later lines are still handled.
    while (socket->canReadLine())
    {
        const QByteArray line = socket->readLine(c_MaxMessageBytes);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject() && m_Handler)
            m_Handler(document.object());
    }
    if (socket->bytesAvailable() > c_MaxMessageBytes)
        socket->abort();
}
