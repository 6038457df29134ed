#include "commands/CommandFiles.h"

#include <QDir>
#include <QFileInfo>

bool IsPlainFileName(const std::wstring& name)
{
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos;
}

namespace
{
// The file resolves (through every symbolic link) to a regular file inside the folder.
bool IsInsideFolder(const QFileInfo& file, const QDir& folder)
{
    const QString target = file.canonicalFilePath();
    const QString root = folder.canonicalPath();
    if (target.isEmpty() || root.isEmpty() || !QFileInfo(target).isFile())
        return false;
    return target.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}
} // namespace

std::wstring FindFileInFolder(const std::wstring& folderPath, const std::wstring& fileName)
{
    if (folderPath.empty() || !IsPlainFileName(fileName))
        return {};
    const QDir folder(QString::fromStdWString(folderPath));
    const QString wanted = QString::fromStdWString(fileName);
    QFileInfo exact(folder.filePath(wanted));
    if (exact.exists())
        return IsInsideFolder(exact, folder) ? exact.filePath().toStdWString() : std::wstring();
    const QStringList entries = folder.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries)
    {
        if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const QFileInfo found(folder.filePath(entry));
        if (IsInsideFolder(found, folder))
            return found.filePath().toStdWString();
    }
    return {};
}
