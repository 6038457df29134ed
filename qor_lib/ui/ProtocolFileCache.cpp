#include "ui/ProtocolFileCache.h"

#include "runtime/Settings.h"

#include <QFile>
#include <QFileInfo>

bool ProtocolFileCache::GetFile(const std::wstring& fileName, QByteArray& bytes)
{
    if (auto found = m_Files.find(fileName); found != m_Files.end())
    {
        bytes = found->second;
        return true;
    }
    const QString path = QString::fromStdWString(fileName);
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray read = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (!GetDisableFileCaching())
        Add(fileName, read);
    bytes = std::move(read);
    return true;
}

void ProtocolFileCache::Add(const std::wstring& fileName, const QByteArray& bytes)
{
    if (m_CachedBytes + static_cast<size_t>(bytes.size()) > c_MaxCachedBytes)
        return;
    if (m_Files.emplace(fileName, bytes).second)
        m_CachedBytes += static_cast<size_t>(bytes.size());
}

ProtocolFileCache& GetProtocolFileCache()
{
    static ProtocolFileCache cache;
    return cache;
}

bool GetProtocolFile(const std::wstring& fileName, QByteArray& bytes)
{
    return GetProtocolFileCache().GetFile(fileName, bytes);
}

bool HasProtocolFile(const std::wstring& fileName)
{
    return GetProtocolFileCache().Has(fileName);
}

void AddCachedProtocolFile(const std::wstring& fileName, const char* bytes, size_t size)
{
    GetProtocolFileCache().Add(fileName, QByteArray(bytes, static_cast<int>(size)));
}
