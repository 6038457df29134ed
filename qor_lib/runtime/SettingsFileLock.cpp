#include "runtime/SettingsFileLock.h"

#include "runtime/FileUtils.h"
#include "runtime/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Never blocks in the open (a FIFO in the lock file's place) and never follows a link planted there.
constexpr int c_OpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

// A lock file that exists can be locked through a read-only descriptor too, as in a folder the user may
// read but not write.
int OpenLockFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | c_OpenFlags, 0666);
    return fd >= 0 ? fd : ::open(path.c_str(), O_RDONLY | c_OpenFlags);
}
} // namespace

SettingsFileLock::SettingsFileLock(const std::wstring& settingsPath, Mode mode)
{
    const std::string path = FileNameW2A(settingsPath) + ".lock";
    const int fd = OpenLockFile(path);
    if (fd < 0)
    {
        // Without its folder there is no settings file either, and nothing to keep apart.
        if (errno != ENOENT)
            QOR_LOG("Settings file used without its lock " << path << ": " << std::strerror(errno));
        return;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        QOR_LOG("Settings file used without its lock " << path << ": not a regular file");
        ::close(fd);
        return;
    }
    int result;
    do
        result = ::flock(fd, mode == Mode::Write ? LOCK_EX : LOCK_SH);
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        QOR_LOG("Settings file used without its lock " << path << ": " << std::strerror(errno));
        ::close(fd);
        return;
    }
    m_fd = fd;
}

SettingsFileLock::~SettingsFileLock()
{
    // Closing the only descriptor of the open file lets go of the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}
