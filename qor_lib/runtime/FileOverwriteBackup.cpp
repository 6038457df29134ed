#include "runtime/FileOverwriteBackup.h"

#include "runtime/CrtFile.h"
#include "runtime/FileUtils.h"

#include <QFileInfo>

#include <unistd.h>

std::wstring PrepareFileOverwriteBackup(const std::wstring& path)
{
    if (!FileExists(path))
        return std::wstring();

    // The whole name before the last dot, so "my.part.3dm" backs up to "my.part_bak.3dm".
    const QFileInfo info(QString::fromStdWString(path));
    const QString suffix = info.suffix();
    std::wstring backup = GetFileDirectory(path) + info.completeBaseName().toStdWString() + L"_bak" +
                          (suffix.isEmpty() ? std::wstring() : L"." + suffix.toStdWString());
    if (FileExists(backup))
    {
        std::wstring numbered;
        if (!IncrementFileName(backup, numbered))
            return std::wstring();
        backup = numbered;
    }
    return QorRenameFile(path, backup) ? backup : std::wstring();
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

void RestoreFileOverwriteBackup(const std::wstring& path, const std::wstring& backupPath)
{
    if (!backupPath.empty() && !FileExists(path))
        QorRenameFile(backupPath, path);
}

FileOverwriteBackup::FileOverwriteBackup(const std::wstring& target)
    : m_Target(target), m_Backup(PrepareFileOverwriteBackup(target))
{
}

FileOverwriteBackup::~FileOverwriteBackup()
{
    const bool succeeded = m_Succeeded && !m_Failed;
    if (!m_Written.empty() && !PlaceWrittenFile(succeeded) && succeeded)
    {
        // The complete file could not take its place: the user must learn it, and the old file stays.
        ShowFileWriteErrorDialog(m_Target);
        RestoreFileOverwriteBackup(m_Target, m_Backup);
        return;
    }
    if (succeeded)
        RemoveFileOverwriteBackup(m_Target, m_Backup);
    else
        RestoreFileOverwriteBackup(m_Target, m_Backup);
}

void FileOverwriteBackup::AdoptWrittenFile(const std::string& written, const std::string& target)
{
    if (!m_Written.empty())
        ::unlink(m_Written.c_str());
    m_Written = written;
    m_WrittenTarget = target;
}

bool FileOverwriteBackup::PlaceWrittenFile(bool replace)
{
    const bool placed = MoveWrittenFile(m_Written, m_WrittenTarget, replace);
    m_Written.clear();
    return placed;
}
