#include "commandprocessor/ProcessorClient.h"

#include "commandprocessor/CalculationService.h"
#include "commands/ProcessorLink.h"
#include "commands/ProcessorMessages.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

#include <cstdio>

namespace
{
constexpr int c_ConnectAttemptMs = 100;
constexpr int c_ConnectRetryMs = 20;

bool ParseArgument(const char* text, long long& value)
{
    bool ok = false;
    value = QByteArray(text).toLongLong(&ok);
    return ok;
}

// The token is read once and removed from the environment, so nothing this process starts inherits it.
QByteArray TakeToken()
{
    const QByteArray token = qgetenv(c_ProcessorTokenVariable);
    qunsetenv(c_ProcessorTokenVariable);
    return token;
}
} // namespace

bool ConnectToWindow(QLocalSocket& socket, const QString& path, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;)
    {
        socket.connectToServer(path);
        if (socket.waitForConnected(c_ConnectAttemptMs))
            return true;
        socket.abort();
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(c_ConnectRetryMs);
    }
}

void ServeWindow(QLocalSocket& socket)
{
    InterProcessMemoryReceiver receiver;
    // The factory text of the request whose objects were asked for.
    std::wstring factoryText;
    uint64_t textRequestId = 0;
    while (socket.state() == QLocalSocket::ConnectedState)
    {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(-1))
            return;
        while (receiver.ReceiveData(&socket))
        {
            switch (receiver.GetType())
            {
            case ProcessorMessage_CalculateFactory:
                factoryText.clear();
                textRequestId = receiver.GetRequestId();
                BeginCalculateAsyncFactory(receiver, &socket, factoryText);
                break;
            case ProcessorMessage_RequestedObjects:
                // Objects for a request other than the one that asked for them belong to nothing.
                if (receiver.GetRequestId() == textRequestId)
                    ReceiveRequestedObjects(receiver, &socket, factoryText);
                break;
            default:
                break;
            }
            receiver.Reset();
        }
        if (receiver.IsBroken())
            return;
    }
}

int RunCommandProcessor(int argc, char** argv)
{
    long long windowPid = 0;
    long long tick = 0;
    if (argc < 3 || !ParseArgument(argv[1], windowPid) || !ParseArgument(argv[2], tick))
    {
        std::fprintf(stderr, "usage: qor_commandprocessor WINDOW_PID TICK_COUNT\n");
        return 1;
    }
    const QByteArray token = TakeToken();
    // Calculations read fonts (text from outlines), which need a GUI
    // application; the processor shows nothing, so it never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString path = CommandProcessorSocketPath(windowPid, tick);
    QLocalSocket socket;
    if (path.isEmpty() || !ConnectToWindow(socket, path))
    {
        std::fprintf(stderr, "qor_commandprocessor: no window listens on %s\n", qPrintable(path));
        return 1;
    }
    SendProcessorToken(&socket, token);
    ServeWindow(socket);
    return 0;
}
