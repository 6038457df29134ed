#include "runtime/FileOverwriteBackup.h"

#include "runtime/FileUtils.h"

#include <QFileInfo>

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
    if (m_Succeeded && !m_Failed)
        RemoveFileOverwriteBackup(m_Target, m_Backup);
    else
        RestoreFileOverwriteBackup(m_Target, m_Backup);
}
