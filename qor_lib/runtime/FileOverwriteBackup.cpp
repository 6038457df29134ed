#include "runtime/FileOverwriteBackup.h"

#include "runtime/CrtFile.h"
#include "runtime/FileUtils.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Whether two names are one file.
bool SameFile(const std::wstring& a, const std::wstring& b)
{
    struct stat x = {}, y = {};
    return ::stat(FileNameW2A(a).c_str(), &x) == 0 && ::stat(FileNameW2A(b).c_str(), &y) == 0 &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
} // namespace

std::wstring PrepareFileOverwriteBackup(const std::wstring& path)
{
    // An empty file holds nothing to keep (a saver's own new file among them), and a folder or device is
    // no document.
    struct stat info = {};
    if (path.empty() || ::stat(FileNameW2A(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size == 0)
        return std::wstring();

    // The whole name before the last dot, so "my.part.3dm" backs up to "my.part_bak.3dm".
    const QFileInfo name(QString::fromStdWString(path));
    const QString suffix = name.suffix();
    std::wstring backup = GetFileDirectory(path) + name.completeBaseName().toStdWString() + L"_bak" +
                          (suffix.isEmpty() ? std::wstring() : L"." + suffix.toStdWString());
    if (FileExists(backup))
    {
        std::wstring numbered;
        if (!IncrementFileName(backup, numbered))
            return std::wstring();
        backup = numbered;
    }
    // A symbolic link at `path` gives the backup name to the file it points to.
    const bool linked = ::linkat(AT_FDCWD, FileNameW2A(path).c_str(), AT_FDCWD, FileNameW2A(backup).c_str(),
                                 AT_SYMLINK_FOLLOW) == 0;
    return linked ? backup : std::wstring();
}

void RemoveFileOverwriteBackup(const std::wstring& path, const std::wstring& backupPath)
{
    if (backupPath.empty())
        return;
    if (FileExists(path))
        QorDeleteFile(backupPath);
    else
        QorRenameFile(backupPath, path);
}

FileOverwriteBackup::FileOverwriteBackup(const std::wstring& target)
    : m_Target(target), m_Backup(PrepareFileOverwriteBackup(target))
{
}

FileOverwriteBackup::~FileOverwriteBackup()
{
    const bool succeeded = m_Succeeded && !m_Failed;
    if (!m_Written.empty())
    {
        if (!succeeded)
            ::unlink(m_Written.c_str());
        else if (!MoveWrittenFile(m_Written, m_WrittenTarget))
        {
            // The complete file could not take its place: the user must learn it; the old file stays.
            ShowFileWriteErrorDialog(m_Target);
            m_Failed = true;
        }
    }
    // A save that did not succeed and yet changed the file under the target's name (a library writing in
    // place) keeps the old file under its backup name.
    if (!m_Backup.empty() && !(m_Succeeded && !m_Failed) && FileExists(m_Target) &&
        !SameFile(m_Target, m_Backup))
        return;
    RemoveFileOverwriteBackup(m_Target, m_Backup);
}

void FileOverwriteBackup::AdoptWrittenFile(const std::string& written, const std::string& target)
{
    if (!m_Written.empty())
        ::unlink(m_Written.c_str());
    m_Written = written;
    m_WrittenTarget = target;
}
