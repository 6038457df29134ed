#include "database/DocumentFileWrite.h"

#include "runtime/CrtFile.h"
#include "runtime/FileOverwriteBackup.h"
#include "runtime/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace
{
// The new file gets the old file's permissions, or those a newly created file gets, instead of the
// temporary file's private ones.
mode_t PermissionsForTarget(const std::string& target)
{
    struct stat info;
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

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
    const std::string targetBytes = QFile::encodeName(target.absoluteFilePath()).toStdString();
    const std::string writtenBytes = QFile::encodeName(writtenPath).toStdString();
    const mode_t permissions = PermissionsForTarget(targetBytes);

    bool written = false;
    {
        FileOverwriteBackup backup(path);
        written = writer(writtenPath.toStdWString()) && QFileInfo(writtenPath).size() > 0 &&
                  ::chmod(writtenBytes.c_str(), permissions) == 0 &&
                  MoveWrittenFile(writtenBytes, targetBytes, true);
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
