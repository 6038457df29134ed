#include "runtime/CrtFile.h"

#include "runtime/Assert.h"
#include "runtime/DialogServices.h"
#include "runtime/FileOverwriteBackup.h"
#include "runtime/FileUtils.h"
#include "runtime/StringUtils.h"

#include <QRandomGenerator>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a renamed file's directory entry durable.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

CrtFile::CrtFile(const std::wstring& path, const wchar_t* mode, FileOverwriteBackup* backup)
{
    Open(path, mode, backup);
}

CrtFile::~CrtFile()
{
    Close();
}

bool CrtFile::Open(const std::wstring& path, const wchar_t* mode, FileOverwriteBackup* backup)
{
    Close();
    m_Path = path;
    m_Backup = backup;
    const std::string narrowMode = QorCW2A(mode ? mode : L"").Get();
    m_WriteMode = !narrowMode.empty() && narrowMode[0] == 'w';

    const std::string bytes = path.empty() ? std::string() : FileNameW2A(path);
    if (!bytes.empty())
    {
        if (m_WriteMode)
            OpenReplacement(bytes, narrowMode);
        else
            m_File = ::fopen(bytes.c_str(), narrowMode.c_str());
    }
    if (m_File || !m_WriteMode)
        return m_File != nullptr;
    ShowFileWriteErrorDialog(path);
    return false;
}

bool CrtFile::OpenReplacement(const std::string& target, const std::string& mode)
{
    m_TargetPath = target;
    struct stat existing = {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists)
    {
        // A read-only file stays protected although its folder would let a new file take its place.
        if (::access(target.c_str(), W_OK) != 0)
            return false;
        // Writing through a symbolic link replaces the file it points to, not the link.
        char resolved[PATH_MAX];
        if (::realpath(target.c_str(), resolved))
            m_TargetPath = resolved;
    }

    const size_t slash = m_TargetPath.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? std::string() : m_TargetPath.substr(0, slash + 1)) + "." +
        m_TargetPath.substr(slash == std::string::npos ? 0 : slash + 1);
    const int access = mode.find('+') != std::string::npos ? O_RDWR : O_WRONLY;
    for (int attempt = 0; attempt < 16 && !m_File; ++attempt)
    {
        const std::string candidate =
            prefix + "." + std::to_string(QRandomGenerator::system()->generate()) + ".tmp";
        const int fd = ::open(candidate.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // The new file keeps the permissions of the one it replaces.
        if (exists || (m_Backup && !m_Backup->GetBackupPath().empty() &&
                       ::stat(FileNameW2A(m_Backup->GetBackupPath()).c_str(), &existing) == 0))
            ::fchmod(fd, existing.st_mode & 07777);
        m_File = ::fdopen(fd, mode.c_str());
        if (!m_File)
        {
            ::close(fd);
            ::unlink(candidate.c_str());
            return false;
        }
        m_TempPath = candidate;
    }
    return m_File != nullptr;
}

bool CrtFile::Close()
{
    if (!m_File)
        return true;

    bool writeError = false;
    if (m_WriteMode)
    {
        writeError = ::ferror(m_File) != 0;
        writeError = ::fflush(m_File) != 0 || writeError;
        writeError = ::fsync(::fileno(m_File)) != 0 || writeError;
    }
    const bool closeFailed = ::fclose(m_File) != 0;
    m_File = nullptr;
    if (!m_WriteMode)
        return true;

    const std::string written = std::move(m_TempPath);
    m_TempPath.clear();
    writeError = closeFailed || writeError;
    if (!writeError)
    {
        // Whether this file may replace the old one is the saver's verdict, which the guard waits for.
        if (m_Backup)
        {
            m_Backup->AdoptWrittenFile(written, m_TargetPath);
            return true;
        }
        if (MoveWrittenFile(written, m_TargetPath, true))
            return true;
    }
    else
    {
        // An incomplete file never replaces an existing one; where the target is free (the old file went to
        // its backup) it stays for the user to rescue what it holds.
        MoveWrittenFile(written, m_TargetPath, false);
    }
    ShowFileWriteErrorDialog(m_Path);
    if (m_Backup)
        m_Backup->SetFailed();
    return false;
}

bool MoveWrittenFile(const std::string& written, const std::string& target, bool replace)
{
    const int moved =
        replace ? ::rename(written.c_str(), target.c_str())
                : ::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0)
    {
        ::unlink(written.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

bool WriteFileWithOverwriteBackup(const std::wstring& path, const std::function<bool(FILE* file)>& writer,
                                  const wchar_t* mode)
{
    FileOverwriteBackup guard(path);
    CrtFile file(path, mode, &guard);
    if (!file.Get())
        return false;
    const bool written = writer(file.Get());
    const bool closed = file.Close();
    if (written && closed)
        guard.SetSucceeded();
    return written && closed;
}

void ShowFileWriteErrorDialog(const std::wstring& path)
{
    if (path.empty() || g_RunningCommandLineStartupScript)
        return;
    const std::wstring format = GetDialogText(L"File write error dialog text");
    std::wstring text = FormatString(format, {path});
    // A text without a place for the path (no string table yet) still names the file.
    if (text.empty())
        text = format + L"\n" + path;
    ShowMessageBox(L"File write error dialog title", text, c_MessageBoxOK | c_MessageBoxWarning);
}
