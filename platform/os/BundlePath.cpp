#include "os/BundlePath.h"

#include <QFile>

#include <unistd.h>

#include <climits>

std::string GetBundlePathUTF8()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    path.erase(slash == 0 ? 1 : slash);
    return path;
}

std::wstring GetBundlePath()
{
    return QFile::decodeName(QByteArray::fromStdString(GetBundlePathUTF8())).toStdWString();
}
