#include "runtime/InstanceMessages.h"

#include "runtime/DialogServices.h"
#include "runtime/FileUtils.h"
#include "runtime/LastDialogFolder.h"
#include "runtime/Log.h"
#include "runtime/Startup.h"
#include "runtime/Thread.h"

#include "platform/os/InstanceChannel.h"
#include "platform/os/InstanceRegistry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <set>

#include <unistd.h>

namespace
{
const QString c_NamePrefix = QStringLiteral("$$qor3d_notification_name$$");

const QString c_Message = QStringLiteral("message");
const QString c_CallingPid = QStringLiteral("callingpid");
const QString c_TransactionId = QStringLiteral("transactionid");
const QString c_ReplyValue = QStringLiteral("replyvalue");
const QString c_Value = QStringLiteral("value");

const QString c_GetCurrentFileName = QStringLiteral("GetCurrentFileName");
const QString c_Reply = QStringLiteral("Reply");
const QString c_LastFileDialogDirectory = QStringLiteral("LastFileDialogDirectory");
const QString c_Activate = QStringLiteral("Activate");

// Made on first use: the geometry database installs the provider from its own static initialiser, which
// runs before this file's while the library loads, and a plain global would then be emptied again.
std::function<std::wstring()>& DocumentPathProvider()
{
    static std::function<std::wstring()> provider;
    return provider;
}
InstanceChannel* s_pChannel = nullptr;

// The request in progress.
int s_CurrentTransactionId = 0;
std::set<int> s_PendingReplies;
std::vector<OSXMessageReply> s_Replies;
QEventLoop* s_pEventLoop = nullptr;

int OwnPid()
{
    return int(::getpid());
}

std::wstring OwnDocumentPath()
{
    const std::function<std::wstring()>& provider = DocumentPathProvider();
    if (!g_Initialized || g_ShuttingDown || !provider)
        return std::wstring();
    return provider();
}

void ProcessGetCurrentFileName(const QJsonObject& request)
{
    QJsonObject reply{{c_Message, c_Reply},
                      {c_CallingPid, OwnPid()},
                      {c_ReplyValue, QString::fromStdWString(OwnDocumentPath())}};
    if (request.contains(c_TransactionId))
        reply.insert(c_TransactionId, request.value(c_TransactionId));
    PostNotification(request.value(c_CallingPid).toInt(0), reply);
}

void ProcessReply(const QJsonObject& reply)
{
    if (!reply.contains(c_TransactionId))
        return;
    if (reply.value(c_TransactionId).toInt(-1) != s_CurrentTransactionId || !s_pEventLoop)
        return;
    const int pid = reply.value(c_CallingPid).toInt(0);
    const QJsonValue value = reply.value(c_ReplyValue);
    s_Replies.push_back({pid, value.isString() ? value.toString().toStdWString() : std::wstring()});
    s_PendingReplies.erase(pid);
    if (s_PendingReplies.empty())
        s_pEventLoop->exit();
}

void ProcessLastFileDialogDirectory(const QJsonObject& message)
{
    const QJsonValue value = message.value(c_Value);
    if (value.isString() && !value.toString().isEmpty())
        SetLastFileDialogDirectory(value.toString().toStdWString());
}

int IndexOfPid(const std::vector<MacWindowFile>& list, int pid)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].pid == pid)
            return int(i);
    return -1;
}

// Brings the window `step` places after this one in the window list to the front.
void ActivateNeighbourWindow(int step)
{
    std::vector<MacWindowFile> list;
    MacGetWindowFiles(list);
    const int own = IndexOfPid(list, OwnPid());
    if (own < 0)
        return;
    const int count = int(list.size());
    MacActivateApp(list[size_t((own + step + count) % count)].pid);
}
} // namespace

void SetCurrentDocumentPathProvider(std::function<std::wstring()> provider)
{
    DocumentPathProvider() = std::move(provider);
}

std::wstring BuildDistributedNotificationName(int pid)
{
    return c_NamePrefix.toStdWString() + std::to_wstring(pid);
}

int RemoveStaleInstanceSockets()
{
    int removed = 0;
    for (const QString& name : InstanceChannel::ListNames(c_NamePrefix))
    {
        bool ok = false;
        const int pid = name.mid(c_NamePrefix.size()).toInt(&ok);
        if (!ok || pid <= 0 || pid == OwnPid())
            continue;
        bool stale = !IsProcessAlive(pid);
        if (!stale)
        {
            QLocalSocket probe;
            probe.connectToServer(InstanceChannel::Folder() + QLatin1Char('/') + name);
            stale = !probe.waitForConnected(1000) && probe.error() == QLocalSocket::ConnectionRefusedError;
            probe.abort();
        }
        if (stale)
        {
            InstanceChannel::RemoveStale(name);
            ++removed;
        }
    }
    return removed;
}

bool MacInitDistributedNotifications()
{
    if (s_pChannel)
        return true;
    if (const int removed = RemoveStaleInstanceSockets())
        QOR_LOG("Removed " << removed << " message sockets that ended instances left behind");
    // Owned by the application object, so the socket goes away with it.
    auto* channel = new InstanceChannel(NotificationCallback, QCoreApplication::instance());
    if (!channel->Listen(QString::fromStdWString(BuildDistributedNotificationName(OwnPid()))))
    {
        delete channel;
        return false;
    }
    s_pChannel = channel;
    QObject::connect(channel, &QObject::destroyed, [] { s_pChannel = nullptr; });
    return true;
}

bool PostNotification(int pid, const QJsonObject& message)
{
    if (pid == 0)
        return false;
    return InstanceChannel::Post(QString::fromStdWString(BuildDistributedNotificationName(pid)), message);
}

std::vector<int> GetOtherQorProcesses()
{
    std::vector<int> pids;
    for (const QString& name : InstanceChannel::ListNames(c_NamePrefix))
    {
        bool ok = false;
        const int pid = name.mid(c_NamePrefix.size()).toInt(&ok);
        if (!ok || pid <= 0 || pid == OwnPid())
            continue;
        if (!IsProcessAlive(pid))
            InstanceChannel::RemoveStale(name);
        else if (IsSameInstallation(pid))
            pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

void NotificationCallback(const QJsonObject& message)
{
    if (!g_Initialized || g_ShuttingDown)
        return;
    const QJsonValue kind = message.value(c_Message);
    if (!kind.isString())
        return;
    if (kind.toString() == c_GetCurrentFileName)
        ProcessGetCurrentFileName(message);
    else if (kind.toString() == c_Reply)
        ProcessReply(message);
    else if (kind.toString() == c_LastFileDialogDirectory)
        ProcessLastFileDialogDirectory(message);
    else if (kind.toString() == c_Activate)
        MacActivateApp();
}

void SendMessageToOtherQorProcesses(const std::wstring& message, std::vector<OSXMessageReply>& replies)
{
    if (!IsMainThread())
    {
        RunOnMainThreadImpl(false, [&] { SendMessageToOtherQorProcesses(message, replies); });
        return;
    }
    // One request at a time: a second one from inside the wait would end the first one's loop.
    if (s_pEventLoop)
        return;
    const std::vector<int> pids = GetOtherQorProcesses();
    if (pids.empty())
        return;

    ++s_CurrentTransactionId;
    s_PendingReplies = std::set<int>(pids.begin(), pids.end());
    QEventLoop loop;
    s_pEventLoop = &loop;
    s_Replies.clear();

    const QJsonObject request{{c_Message, QString::fromStdWString(message)},
                              {c_CallingPid, OwnPid()},
                              {c_TransactionId, s_CurrentTransactionId}};
    // A process that takes no message cannot answer either.
    for (int pid : pids)
        if (!PostNotification(pid, request))
            s_PendingReplies.erase(pid);

    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&loop] { loop.exit(); });
    timeout.start(c_InstanceReplyTimeoutMs);
    // Every peer may have answered while the requests were posted.
    if (!s_PendingReplies.empty())
        loop.exec();
    timeout.stop();

    s_pEventLoop = nullptr;
    s_PendingReplies.clear();
    // Late replies no longer match.
    ++s_CurrentTransactionId;
    replies = std::move(s_Replies);
    s_Replies.clear();
}

bool MacCheckFileOpenInOtherWindow(const std::wstring& path)
{
    std::vector<OSXMessageReply> replies;
    SendMessageToOtherQorProcesses(c_GetCurrentFileName.toStdWString(), replies);
    for (const OSXMessageReply& reply : replies)
    {
        if (!reply.value.empty() && reply.value == path)
        {
            MacActivateApp(reply.pid);
            return true;
        }
    }
    return false;
}

void MacGetWindowFiles(std::vector<MacWindowFile>& list)
{
    std::vector<OSXMessageReply> replies;
    SendMessageToOtherQorProcesses(c_GetCurrentFileName.toStdWString(), replies);
    replies.push_back({OwnPid(), OwnDocumentPath()});
    for (const OSXMessageReply& reply : replies)
    {
        std::wstring name = reply.value.empty() ? std::wstring() : GetFileFileName(reply.value);
        if (name.empty())
            name = GetDialogText(L"Untitled window menu item");
        list.push_back({reply.pid, reply.value, name});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const MacWindowFile& a, const MacWindowFile& b)
                     { return a.displayName < b.displayName; });
}

void MacBroadcastLastFileDialogDirectory(const std::wstring& folder)
{
    const QJsonObject message{{c_Message, c_LastFileDialogDirectory},
                              {c_CallingPid, OwnPid()},
                              {c_Value, QString::fromStdWString(folder)}};
    for (int pid : GetOtherQorProcesses())
        PostNotification(pid, message);
}

void MacActivateNextWindow()
{
    ActivateNeighbourWindow(1);
}

void MacActivatePrevWindow()
{
    ActivateNeighbourWindow(-1);
}

void MacActivateApp()
{
    QWidget* window = GetMainWindowWidget();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void MacActivateApp(int pid)
{
    if (pid == OwnPid())
        MacActivateApp();
    else
        PostNotification(pid, QJsonObject{{c_Message, c_Activate}, {c_CallingPid, OwnPid()}});
}
