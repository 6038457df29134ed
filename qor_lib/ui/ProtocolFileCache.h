#pragma once

// The bytes of the files served through the qor:// scheme, kept in memory for
// the life of the process so that each file is read from disk once.  Entries
// are never refreshed (unless file caching is switched off in the settings,
// every read then goes to the disk); the cache stops taking new files once it
// holds c_MaxCachedBytes, and files beyond that are read on every request.
// Main thread only.

#include <QByteArray>

#include <cstddef>
#include <map>
#include <string>

class ProtocolFileCache
{
public:
    static constexpr size_t c_MaxCachedBytes = size_t(256) << 20;

    // The file's bytes, from the cache or the disk.  An empty file is served
    // as no bytes; false only when the file is missing or cannot be read.
    bool GetFile(const std::wstring& fileName, QByteArray& bytes);
    bool Has(const std::wstring& fileName) const { return m_Files.count(fileName) != 0; }
    // An existing entry is kept.
    void Add(const std::wstring& fileName, const QByteArray& bytes);
    size_t GetCachedBytes() const { return m_CachedBytes; }

private:
    std::map<std::wstring, QByteArray> m_Files;
    size_t m_CachedBytes = 0;
};

ProtocolFileCache& GetProtocolFileCache();
bool GetProtocolFile(const std::wstring& fileName, QByteArray& bytes);
bool HasProtocolFile(const std::wstring& fileName);
void AddCachedProtocolFile(const std::wstring& fileName, const char* bytes, size_t size);
