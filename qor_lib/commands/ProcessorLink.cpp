#include "commands/ProcessorLink.h"

#include "commands/ProcessorMessages.h"
#include "runtime/AppFolders.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

std::wstring CommandProcessorExecutablePath()
{
    return GetQorLibDir() + L"libexec/qor_commandprocessor";
}

QString CommandProcessorSocketPath(long long a, long long b)
{
    // Qt checks that the runtime folder belongs to the user and is closed to others, and makes one that
    // is when XDG_RUNTIME_DIR is unset.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QString::fromStdWString(BuildCommandProcessorServerName(a, b)));
}

QByteArray GenerateProcessorToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

void SendProcessorToken(QLocalSocket* socket, const QByteArray& token)
{
    InterProcessMemorySender sender;
    sender.Begin(socket, ProcessorMessage_Token, 0);
    sender.AddString(QString::fromLatin1(token).toStdWString());
    sender.End(nullptr);
}

bool CheckProcessorToken(InterProcessMemoryReceiver& receiver, const QByteArray& expected)
{
    if (expected.isEmpty() || receiver.GetType() != ProcessorMessage_Token || receiver.GetPayload().empty())
        return false;
    std::wstring presented;
    if (!receiver.ReadString(presented) || presented.size() != static_cast<size_t>(expected.size()))
        return false;
    // Constant time: a mismatch takes as long wherever it lies.
    uint32_t difference = 0;
    for (size_t i = 0; i < presented.size(); ++i)
        difference |= static_cast<uint32_t>(presented[i]) ^ static_cast<uint8_t>(expected[static_cast<int>(i)]);
    return difference == 0;
}
