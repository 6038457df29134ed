#include "database/DocumentFileWrite.h"

#include "runtime/CrtFile.h"
#include "runtime/FileOverwriteBackup.h"
#include "runtime/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

bool WriteDocumentFileSafely(const std::wstring& path,
                             const std::function<bool(const std::wstring& written)>& writer)
{
    const QFileInfo target(QString::fromStdWString(path));
    const QString suffix = target.suffix();
    // Hidden, unique and beside the target, so the final rename stays on one file system.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                             QStringLiteral("-XXXXXX") + (suffix.isEmpty() ? QString() : "." + suffix));
    temporary.setAutoRemove(false);
    if (!temporary.open())
    {
        ShowFileWriteErrorDialog(path);
        return false;
    }
    temporary.close();
    const QString writtenPath = temporary.fileName();

    bool written = false;
    {
        FileOverwriteBackup backup(path);
        written = writer(writtenPath.toStdWString()) && QFileInfo(writtenPath).size() > 0 &&
                  MoveWrittenFile(QFile::encodeName(writtenPath).toStdString(),
                                  QFile::encodeName(target.absoluteFilePath()).toStdString(), true);
        if (written)
            backup.SetSucceeded();
        else
        {
            QFile::remove(writtenPath);
            backup.SetFailed();
        }
    }
    if (!written)
        ShowFileWriteErrorDialog(path);
    return written;
}
