#include "database/DocumentFileWrite.h"

#include "runtime/CrtFile.h"
#include "runtime/FileOverwriteBackup.h"
#include "runtime/FileUtils.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Deletes the file the writer was given unless it took the target's name, also when the writer throws.
class WrittenFile
{
public:
    explicit WrittenFile(std::string path) : m_Path(std::move(path)) {}
    ~WrittenFile()
    {
        if (!m_Path.empty())
            ::unlink(m_Path.c_str());
    }
    WrittenFile(const WrittenFile&) = delete;
    WrittenFile& operator=(const WrittenFile&) = delete;

    const std::string& Path() const { return m_Path; }
    // It has the target's name now (or was deleted trying).
    void Placed() { m_Path.clear(); }

private:
    std::string m_Path;
};
} // namespace

bool WriteDocumentFileSafely(const std::wstring& path,
                             const std::function<bool(const std::wstring& written)>& writer)
{
    const std::string given =
        QFile::encodeName(QFileInfo(QString::fromStdWString(path)).absoluteFilePath()).toStdString();
    std::string target;
    mode_t permissions = 0;
    std::string created;
    int fd = -1;
    if (!ResolveWriteTarget(given, target, permissions) ||
        (fd = CreateFileBeside(target, permissions, false, created)) < 0)
    {
        ShowFileWriteErrorDialog(path);
        return false;
    }
    ::close(fd);
    WrittenFile written(created);

    FileOverwriteBackup backup(path);
    // The writer's library may replace the file it was given by one of its own, with other permissions.
    const bool saved = writer(QFile::decodeName(written.Path().c_str()).toStdWString()) &&
                       IsWrittenFileWhole(written.Path()) &&
                       ::chmod(written.Path().c_str(), permissions) == 0 &&
                       MoveWrittenFile(written.Path(), target);
    if (saved)
    {
        written.Placed();
        backup.SetSucceeded();
        return true;
    }
    backup.SetFailed();
    ShowFileWriteErrorDialog(path);
    return false;
}
