/*
 * Launches this process's own executable again, detached, and returns false without trying when
 * its path is unknown.
 */
#include "platform/os/NewWindowProcess.h"

#include "platform/os/BundlePath.h"

#include <QFile>
#include <QProcess>

bool StartNewWindowProcess(const QStringList& arguments)
{
    const std::string executable = GetExecutablePathUTF8();
    if (executable.empty())
        return false;
    return QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(executable)), arguments);
}
