/*
 * Answers questions about a process by its id: signal 0 probes for it without disturbing it, and
 * equal, non-empty bundle paths mean the same installation.
 */
#include "platform/os/InstanceRegistry.h"

#include "platform/os/BundlePath.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

bool IsProcessAlive(int pid)
{
    // EPERM means the process exists but may not be signalled by this user.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool IsSameInstallation(int pid)
{
    if (pid <= 0)
        return false;
    const std::string bundle = GetBundlePathUTF8();
    return !bundle.empty() && GetBundlePathUTF8(pid) == bundle;
}
