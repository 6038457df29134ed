/*
 * Opens C streams so that writing never leaves a half-written file under the target's name. In a
 * write mode the data goes to a hidden file in the target's folder; Close flushes, syncs and
 * closes it, then renames it over the target or hands it to the FileOverwriteBackup, if there is
 * one. Other modes open the named file directly. The free functions do the single steps, and
 * WriteFileWithOverwriteBackup ties stream, writer callback and backup together. A backup passed
 * in must outlive the stream, since Close still uses it.
 */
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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
// "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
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
    // A failure is ignored: the rename has already happened and only its durability is in
    // question.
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

// Finishes a file still open, which in a write mode also puts it in place, but the result is lost.
// Call Close first where success matters.
CrtFile::~CrtFile()
{
    Close();
}

bool CrtFile::Open(const std::wstring& path, const wchar_t* mode, FileOverwriteBackup* backup)
{
    // Has to come first: the previous file is finished with its own path, target and backup, which
    // the next lines overwrite.
    Close();
    m_Path = path;
    m_Backup = backup;
    const std::string narrowMode = QorCW2A(mode ? mode : L"").Get();
    // Only modes beginning with 'w' go through a replacement file; appending and "r+" change the
    // existing file in place.
    m_WriteMode = !narrowMode.empty() && narrowMode[0] == 'w';

    const std::string bytes = path.empty() ? std::string() : FileNameW2A(path);
    if (!bytes.empty())
    {
        if (m_WriteMode)
            OpenReplacement(bytes, narrowMode);
        else
            m_File = ::fopen(bytes.c_str(), narrowMode.c_str());
    }
    // A failed open for reading shows no dialog; the caller learns of it from the result alone.
    if (m_File || !m_WriteMode)
        return m_File != nullptr;
    ShowFileWriteErrorDialog(path);
    return false;
}

bool CrtFile::OpenReplacement(const std::string& target, const std::string& mode)
{
    mode_t permissions = 0;
    std::string created;
    if (!ResolveWriteTarget(target, m_TargetPath, permissions))
        return false;
    // A "w+" stream also reads, so its descriptor must be opened for both or fdopen refuses it.
    const int fd = CreateFileBeside(m_TargetPath, permissions, mode.find('+') != std::string::npos, created);
    if (fd < 0)
        return false;
    m_File = ::fdopen(fd, mode.c_str());
    // Without a stream nothing owns the descriptor or the new file, so both are disposed of here.
    // On success fclose closes the descriptor.
    if (!m_File)
    {
        ::close(fd);
        ::unlink(created.c_str());
        return false;
    }
    m_TempPath = created;
    return true;
}

// Returns true when nothing is open, so a failure is reported only by the call that closed the
// stream, and the destructor does nothing after an explicit Close.
bool CrtFile::Close()
{
    if (!m_File)
        return true;

    bool writeError = false;
    if (m_WriteMode)
    {
        // The order matters: ferror catches earlier failed writes, fflush passes the buffer to the
        // system, and fsync brings it to the disk. Each call stands left of the ||, so it runs
        // even after an error.
        writeError = ::ferror(m_File) != 0;
        writeError = ::fflush(m_File) != 0 || writeError;
        writeError = ::fsync(::fileno(m_File)) != 0 || writeError;
    }
    const bool closeFailed = ::fclose(m_File) != 0;
    // fclose ends the stream even when it fails, so the pointer must not be used again.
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
        // On failure the written file is already removed, and control falls through to the dialog
        // below.
        if (MoveWrittenFile(written, m_TargetPath))
            return true;
    }
    else
    {
        // An incomplete file never takes the target's name.
        ::unlink(written.c_str());
    }
    ShowFileWriteErrorDialog(m_Path);
    if (m_Backup)
        m_Backup->SetFailed();
    return false;
}

// Fills the path to replace and the permissions for the new file; false means that the target must
// not be written.
bool ResolveWriteTarget(const std::string& path, std::string& target, mode_t& permissions)
{
    target = path;
    struct stat existing = {};
    if (::stat(path.c_str(), &existing) != 0)
    {
        // A new file gets the permissions any new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The umask can only be read by setting it, hence the two calls. A mask of 022 gives 0644.
        permissions = 0666 & ~mask;
        return true;
    }
    // Only a file is replaced: never a folder or a device. A read-only file stays protected although its
    // folder would let a new file take its place.
    if (!S_ISREG(existing.st_mode) || ::access(path.c_str(), W_OK) != 0)
        return false;
    permissions = existing.st_mode & 07777;
    char resolved[PATH_MAX];
    // Renaming onto a symbolic link would replace the link itself, so the target becomes the file
    // it leads to.
    if (::realpath(path.c_str(), resolved))
        target = resolved;
    return true;
}

// The same folder keeps the later rename within one file system. "/d/part.step" gives a name like
// "/d/.part-123456.step"; a name whose only dot comes first, such as ".profile", counts as having
// no extension.
int CreateFileBeside(const std::string& target, mode_t permissions, bool readable, std::string& created)
{
    // Hidden, and with the target's extension, for writers that go by the extension.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? std::string() : name.substr(dot);
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const std::string candidate =
            folder + "." + stem + "-" + std::to_string(QRandomGenerator::system()->generate()) + extension;
        // O_EXCL refuses a name already taken, and only that case draws another number. The file
        // stays private to the user until fchmod, which the umask does not reduce, sets the final
        // permissions.
        const int fd =
            ::open(candidate.c_str(), (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::fchmod(fd, permissions);
            created = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Checks a finished file by its path alone. An empty file counts as not whole, and fsync brings
// out write errors the system had held back.
bool IsWrittenFileWhole(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    struct statvfs room = {};
    rlimit limit = {};
    bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && ::fsync(fd) == 0;
    // A writer may ignore a write that failed; what it leaves is then cut where the disk ran full or the
    // process's file-size limit stopped it.
    if (whole && ::fstatvfs(fd, &room) == 0 && room.f_bavail == 0)
        whole = false;
    // With a limit of 1000000 bytes, a file of exactly that size counts as cut, while one of
    // 999999 passes.
    if (whole && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(info.st_size) >= limit.rlim_cur)
        whole = false;
    ::close(fd);
    return whole;
}

// Either way `written` no longer exists under its own name afterwards. The rename replaces the
// target in one step, so readers see the old file or the new one.
bool MoveWrittenFile(const std::string& written, const std::string& target)
{
    if (::rename(written.c_str(), target.c_str()) != 0)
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
    // Declared before the stream and so destroyed after it, which the stream's use of the guard
    // requires.
    FileOverwriteBackup guard(path);
    CrtFile file(path, mode, &guard);
    if (!file.Get())
        return false;
    const bool written = writer(file.Get());
    // Closing comes before the verdict, because buffered data can still fail to reach the disk.
    // The writer must leave the stream open.
    const bool closed = file.Close();
    if (written && closed)
        guard.SetSucceeded();
    return written && closed;
}

namespace
{
void ShowFileErrorDialog(const wchar_t* titleKey, const wchar_t* textKey, const std::wstring& path)
{
    const std::wstring format = GetDialogText(textKey);
    std::wstring text = FormatString(format, {path});
    // A text without a place for the path (no string table yet) still names the file.
    if (text.empty())
        text = format + L"\n" + path;
    ShowMessageBox(titleKey, text, c_MessageBoxOK | c_MessageBoxWarning);
}
} // namespace

void ShowFileWriteErrorDialog(const std::wstring& path)
{
    // A start-up script from the command line gets no dialog for a failed write; the read dialog
    // below has no such exception.
    if (path.empty() || g_RunningCommandLineStartupScript)
        return;
    ShowFileErrorDialog(L"File write error dialog title", L"File write error dialog text", path);
}

void ShowFileReadErrorDialog(const std::wstring& path)
{
    if (!path.empty())
        ShowFileErrorDialog(L"File read error dialog title", L"File read error dialog text", path);
}
