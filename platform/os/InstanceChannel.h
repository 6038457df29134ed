#pragma once

// Messages between running processes of one user: each process listens on a local socket in the user's
// runtime folder (a folder only the user can enter; the socket itself is user-only as well), and a message
// is one compact JSON object on one line. A connection from a process of another user is refused, so no
// other account can read or plant messages even where the folder is shared.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QJsonObject& message)>;

    explicit InstanceChannel(Handler handler, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Listens under `name` in the runtime folder, taking over a socket left behind under that name.
    bool Listen(const QString& name);

    // Delivers one message to the process listening under `name`; false when none accepts it.
    static bool Post(const QString& name, const QJsonObject& message);

    // The names of the sockets in the runtime folder that begin with `prefix`.
    static QStringList ListNames(const QString& prefix);
    // Removes a socket whose process has gone.
    static void RemoveStale(const QString& name);

    static QString Folder();

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    Handler m_Handler;
    QLocalServer* m_Server;
};

// Whether the process at the other end of a connected local socket runs as this process's user.
bool IsPeerSameUser(qintptr socketDescriptor);
