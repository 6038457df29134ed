#include "commands/CommandProcessorSocket.h"

#include "commands/ProcessorLink.h"
#include "commands/ProcessorMessages.h"
#include "runtime/Log.h"
#include "runtime/Startup.h"
#include "runtime/Thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

#include <atomic>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr QEvent::Type c_SocketInitEventType = QEvent::Type(1023);
constexpr QEvent::Type c_SocketCloseEventType = QEvent::Type(1024);
constexpr QEvent::Type c_SocketSendEventType = QEvent::Type(1025);

class SocketInitEvent : public QEvent
{
public:
    SocketInitEvent(uint64_t generation, long long processId, long long tickCount, int childProcessId,
                    QByteArray token)
        : QEvent(c_SocketInitEventType), generation(generation), processId(processId), tickCount(tickCount),
          childProcessId(childProcessId), token(std::move(token))
    {
    }
    uint64_t generation;
    long long processId;
    long long tickCount;
    int childProcessId;
    QByteArray token;
};

class SocketSendEvent : public QEvent
{
public:
    explicit SocketSendEvent(InterProcessMemorySenderData* data) : QEvent(c_SocketSendEventType), data(data) {}
    std::unique_ptr<InterProcessMemorySenderData> data;
};

// Set first when the link stops: from then on neither thread acts on the link.
std::atomic<bool> s_Stopping{false};

// Main-thread state.
CommandProcessorLinkHandlers s_Handlers;

// The main thread's view; the socket thread reads only s_Stopping.
bool ShuttingDown()
{
    return s_Stopping.load() || g_ShuttingDown;
}

// Lives in the socket thread; everything it holds is touched only there.
class SocketThreadReceiver : public QObject
{
public:
    ~SocketThreadReceiver() override { CloseLink(); }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == c_SocketInitEventType)
            SetUp(*static_cast<SocketInitEvent*>(event));
        else if (event->type() == c_SocketCloseEventType)
            CloseLink();
        else if (event->type() == c_SocketSendEventType)
            Send(std::move(static_cast<SocketSendEvent*>(event)->data));
    }

private:
    void SetUp(const SocketInitEvent& init)
    {
        CloseLink();
        m_Generation = init.generation;
        m_ChildProcessId = init.childProcessId;
        m_Token = init.token;
        const QString path = CommandProcessorSocketPath(init.processId, init.tickCount);
        m_pServer = new QLocalServer(this);
        // User-only permissions on the socket file; the runtime folder is the user's own as well.
        m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(path);
        QObject::connect(m_pServer, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
        if (m_pServer->listen(path))
            return;
        WriteLog("Command processor: cannot listen on " + path.toStdString() + ": " +
                 m_pServer->errorString().toStdString() + "\n");
        const uint64_t generation = m_Generation;
        RunOnMainThreadImpl(true, [generation] {
            if (!ShuttingDown() && s_Handlers.onListenFailed)
                s_Handlers.onListenFailed(generation);
        });
    }

    void CloseLink()
    {
        DropSocket();
        if (m_pServer)
        {
            m_pServer->close();
            delete m_pServer;
            m_pServer = nullptr;
        }
        m_pPending.reset();
        m_Token.clear();
        m_ChildProcessId = 0;
    }

    // The socket may be inside one of its own signals: it is deleted once that has returned.
    void DropSocket()
    {
        if (m_pSocket)
        {
            QObject::disconnect(m_pSocket, nullptr, this, nullptr);
            m_pSocket->abort();
            m_pSocket->setParent(nullptr);
            m_pSocket->deleteLater();
            m_pSocket = nullptr;
        }
        m_pReceiver.reset();
        m_bProven = false;
    }

    void Send(std::unique_ptr<InterProcessMemorySenderData> data)
    {
        if (m_pSocket && m_bProven)
            data->Send(m_pSocket);
        else
            m_pPending = std::move(data); // only the latest message waits for the connection
    }

    // The connecting peer must be the child this link was set up for, under this user.
    bool IsExpectedPeer(QLocalSocket* socket) const
    {
        ucred credentials{};
        socklen_t size = sizeof(credentials);
        if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
            return false;
        return m_ChildProcessId != 0 && credentials.pid == m_ChildProcessId && credentials.uid == getuid();
    }

    void OnNewConnection()
    {
        while (QLocalSocket* socket = m_pServer ? m_pServer->nextPendingConnection() : nullptr)
        {
            if (s_Stopping || m_pSocket || !IsExpectedPeer(socket))
            {
                WriteLog("Command processor: refused a connection that is not from the processor started\n");
                socket->abort();
                delete socket;
                continue;
            }
            m_pSocket = socket;
            m_pReceiver = std::make_unique<InterProcessMemoryReceiver>();
            // Until the peer proved itself it may send its token and nothing else.
            m_pReceiver->AcceptOnly(ProcessorMessage_Token, c_ProcessorTokenPayloadLength);
            QObject::connect(socket, &QLocalSocket::readyRead, this, [this] { OnSocketReadyRead(); });
            QObject::connect(socket, &QLocalSocket::disconnected, this, [this] { DropSocket(); });
            // No second connection is accepted for this start.
            m_pServer->close();
            OnSocketReadyRead();
        }
    }

    // The first message must present the token; anything else ends the link.
    void OnTokenMessage(InterProcessMemoryReceiver& message)
    {
        if (!CheckProcessorToken(message, m_Token))
        {
            WriteLog("Command processor: the connected process did not present its token\n");
            CloseLink();
            return;
        }
        m_bProven = true;
        const uint64_t generation = m_Generation;
        RunOnMainThreadImpl(true, [generation] {
            if (!ShuttingDown() && s_Handlers.onConnected)
                s_Handlers.onConnected(generation);
        });
        if (m_pPending)
        {
            m_pPending->Send(m_pSocket);
            m_pPending.reset();
        }
    }

    void OnSocketReadyRead()
    {
        if (s_Stopping || !m_pSocket)
            return;
        while (m_pSocket && m_pReceiver->ReceiveData(m_pSocket))
        {
            // The whole receiver goes to the main thread; a fresh one takes what follows.
            std::shared_ptr<InterProcessMemoryReceiver> message(std::move(m_pReceiver));
            m_pReceiver = std::make_unique<InterProcessMemoryReceiver>();
            if (!m_bProven)
            {
                OnTokenMessage(*message);
                continue;
            }
            RunOnMainThreadImpl(true, [message] {
                if (!ShuttingDown() && s_Handlers.onMessage)
                    s_Handlers.onMessage(*message);
            });
        }
        if (m_pReceiver && m_pReceiver->IsBroken())
        {
            WriteLog("Command processor: a malformed message ended the link\n");
            DropSocket();
        }
    }

    uint64_t m_Generation = 0;
    int m_ChildProcessId = 0;
    QByteArray m_Token;
    bool m_bProven = false;
    QLocalServer* m_pServer = nullptr;
    QLocalSocket* m_pSocket = nullptr;
    std::unique_ptr<InterProcessMemoryReceiver> m_pReceiver;
    std::unique_ptr<InterProcessMemorySenderData> m_pPending;
};

// Owns the receiver that lives in it; the link (server, socket, waiting message) goes with the thread.
class SocketThread : public QThread
{
public:
    SocketThread() : m_pReceiver(new SocketThreadReceiver)
    {
        setObjectName(QStringLiteral("Socket Thread"));
        m_pReceiver->moveToThread(this);
    }
    SocketThreadReceiver* GetReceiver() const { return m_pReceiver; }

protected:
    void run() override
    {
        exec();
        delete m_pReceiver;
        m_pReceiver = nullptr;
    }

private:
    SocketThreadReceiver* m_pReceiver;
};

// Created on first use by the main thread.
SocketThread* s_pSocketThread = nullptr;

void Post(QEvent* event)
{
    if (ShuttingDown())
    {
        delete event;
        return;
    }
    if (!s_pSocketThread)
    {
        s_pSocketThread = new SocketThread;
        s_pSocketThread->start(QThread::NormalPriority);
    }
    QCoreApplication::postEvent(s_pSocketThread->GetReceiver(), event);
}
} // namespace

void SetCommandProcessorLinkHandlers(CommandProcessorLinkHandlers handlers)
{
    s_Handlers = std::move(handlers);
}

void SetUpCommandProcessorLink(uint64_t generation, long long processId, long long tickCount, int childProcessId,
                               const QByteArray& token)
{
    s_Stopping = false;
    Post(new SocketInitEvent(generation, processId, tickCount, childProcessId, token));
}

void CloseCommandProcessorLink()
{
    if (s_pSocketThread)
        Post(new QEvent(c_SocketCloseEventType));
}

void SendToCommandProcessor(InterProcessMemorySenderData* data)
{
    Post(new SocketSendEvent(data));
}

bool StopCommandProcessorSocketThread(int timeoutMs)
{
    s_Stopping = true;
    if (!s_pSocketThread)
        return true;
    s_pSocketThread->quit();
    QElapsedTimer clock;
    clock.start();
    // Messages already handed to the main thread are dropped as they are run here.
    while (!s_pSocketThread->wait(10))
    {
        QCoreApplication::sendPostedEvents(nullptr, c_RunOnMainThreadEventType);
        if (clock.elapsed() > timeoutMs)
        {
            WriteLog("Command processor: the socket thread did not end in time\n");
            s_pSocketThread = nullptr;
            return false;
        }
    }
    delete s_pSocketThread;
    s_pSocketThread = nullptr;
    return true;
}
