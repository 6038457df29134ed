/*
 * Finds a process's executable through its /proc link and cuts the file name off to get the
 * folder.
 */
#include "platform/os/BundlePath.h"

#include <QFile>

#include <unistd.h>

#include <climits>

std::string GetExecutablePathUTF8(int pid)
{
    const std::string link =
        pid == 0 ? std::string("/proc/self/exe") : "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
    // readlink adds no terminator and cuts long targets silently, so a completely filled buffer
    // counts as failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

std::string GetBundlePathUTF8(int pid)
{
    std::string path = GetExecutablePathUTF8(pid);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/opt/app/bin" becomes "/opt/app", while "/app" keeps its slash and becomes "/".
    path.erase(slash == 0 ? 1 : slash);
    return path;
}

std::wstring GetBundlePath()
{
    return QFile::decodeName(QByteArray::fromStdString(GetBundlePathUTF8())).toStdWString();
}
