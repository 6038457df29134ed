#include "os/InstanceRegistry.h"

#include "os/BundlePath.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

bool IsProcessAlive(int pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool IsSameInstallation(int pid)
{
    if (pid <= 0)
        return false;
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return false;
    std::string executable(buffer, size_t(length));
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
        return false;
    executable.erase(slash == 0 ? 1 : slash);
    const std::string bundle = GetBundlePathUTF8();
    return !bundle.empty() && executable == bundle;
}
