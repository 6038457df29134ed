#include "runtime/TextFile.h"

#include "runtime/AppFolders.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QTextStream>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace
{
QMutex s_CacheMutex;

TextFileCache& Cache()
{
    static TextFileCache cache;
    return cache;
}

bool StartsWithFolder(const std::wstring& path, const std::wstring& folder)
{
    return !folder.empty() && boost::algorithm::istarts_with(path, folder);
}

// The include names of a script's header and the offset where its body starts.  Only lines that end in a
// line feed are looked at.
size_t ScanIncludeHeader(const std::wstring& text, std::vector<std::wstring>& includes)
{
    static const std::wstring c_Include = L"#include \"";
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
    {
        const std::wstring line = boost::algorithm::trim_copy(text.substr(start, end - start));
        if (line.empty() || line.compare(0, 2, L"//") == 0)
            continue;
        if (line.compare(0, c_Include.size(), c_Include) != 0)
            break;
        const size_t close = line.find(L'"', c_Include.size());
        if (close == std::wstring::npos)
            break;
        includes.push_back(line.substr(c_Include.size(), close - c_Include.size()));
    }
    return start;
}
} // namespace

void InitReadQTextStream(QTextStream& stream)
{
    stream.setCodec("Windows-1252");
    stream.setAutoDetectUnicode(true);
}

bool LoadTextFileFromMemory(const char* bytes, size_t length, std::wstring& out)
{
    QByteArray data = QByteArray::fromRawData(bytes, static_cast<int>(length));
    QTextStream stream(&data, QIODevice::ReadOnly);
    InitReadQTextStream(stream);
    out = stream.readAll().toStdWString();
    return true;
}

bool LoadTextFile(const std::wstring& path, std::wstring& out)
{
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    InitReadQTextStream(stream);
    out = stream.readAll().toStdWString();
    return true;
}

std::wstring FindIncludeFile(const std::wstring& folder, const std::wstring& name,
                             const std::wstring& commandsDir, const std::vector<std::wstring>& userDirs)
{
    const std::wstring candidate = folder + name;
    std::wstring chosen = candidate;
    if (StartsWithFolder(folder, commandsDir))
    {
        const std::wstring userCopy =
            userDirs.empty() ? std::wstring() : userDirs.front() + candidate.substr(commandsDir.size());
        if (!FileExists(candidate) && !userCopy.empty())
            chosen = userCopy;
    }
    else
    {
        for (const std::wstring& userDir : userDirs)
        {
            if (!StartsWithFolder(folder, userDir))
                continue;
            const std::wstring builtIn =
                commandsDir.empty() ? std::wstring() : commandsDir + candidate.substr(userDir.size());
            if (!builtIn.empty() && FileExists(builtIn))
                chosen = builtIn;
            break;
        }
    }
    return FileExists(chosen) ? chosen : std::wstring();
}

const std::wstring& RecursiveLoadTextFileCached(const std::wstring& path, bool expandIncludes,
                                                TextFileCache& cache, int depth)
{
    // References into an unordered_map stay valid while other entries are added.
    const auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    std::wstring& entry = cache[path];
    LoadTextFile(path, entry);
    if (depth > 9 || !expandIncludes)
        return entry;

    std::vector<std::wstring> includes;
    const size_t body = ScanIncludeHeader(entry, includes);
    if (includes.empty())
        return entry;

    const std::wstring folder = GetFileDirectory(path);
    std::vector<std::wstring> userDirs = {GetAppDataCommandsDir()};
    const std::vector<std::wstring>& additional = GetAdditionalCommandsDirs();
    userDirs.insert(userDirs.end(), additional.begin(), additional.end());

    std::wstring expanded;
    for (const std::wstring& name : includes)
    {
        const std::wstring includePath = FindIncludeFile(folder, name, GetCommandsDir(), userDirs);
        if (includePath.empty())
            QOR_LOG("Include file \"" << FileNameW2A(name) << "\" of " << FileNameW2A(path) << " not found");
        else
            expanded += RecursiveLoadTextFileCached(includePath, true, cache, depth + 1);
        expanded += L'\n';
    }
    expanded.append(entry, body, std::wstring::npos);
    entry = std::move(expanded);
    return entry;
}

std::wstring LoadTextFileCached(const std::wstring& path, bool expandIncludes)
{
    QMutexLocker lock(&s_CacheMutex);
    if (GetDisableFileCaching())
        Cache().clear();
    // A copy: the cache may be emptied by the next load on another thread.
    return RecursiveLoadTextFileCached(path, expandIncludes, Cache(), 0);
}
