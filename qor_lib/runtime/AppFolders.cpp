#include "runtime/AppFolders.h"

#include "platform/os/BundlePath.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "runtime/StringUtils.h"

#include <QDir>
#include <QFile>

#include <boost/algorithm/string/trim.hpp>

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
std::wstring WithSeparator(std::wstring folder)
{
    if (folder.empty() || folder.back() != GetPathSeparator())
        folder += GetPathSeparator();
    return folder;
}

std::wstring EnvironmentPath(const char* variable)
{
    const char* value = std::getenv(variable);
    return value ? FileNameA2W(value) : std::wstring();
}

std::wstring HomeFromPasswordDatabase()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir)
        return std::wstring();
    return FileNameA2W(found->pw_dir);
}

// A temporary folder that only this user can use, so nobody else can plant files the program reads.
std::wstring PrivateTempDir()
{
    const std::wstring folder = GetTempDir() + L"qor-" + std::to_wstring(getuid());
    const std::string bytes = FileNameW2A(folder);
    mkdir(bytes.c_str(), 0700);
    struct stat info;
    if (lstat(bytes.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
    {
        QOR_LOG("No private folder for application data at " << bytes);
        return std::wstring();
    }
    return folder;
}

// The user's configuration folder, without a trailing separator.
std::wstring UserConfigDir()
{
    const std::wstring xdg = EnvironmentPath("XDG_CONFIG_HOME");
    if (IsUnixFileName(xdg))
        return xdg;
    std::wstring home = EnvironmentPath("HOME");
    if (home.empty())
        home = HomeFromPasswordDatabase();
    if (!home.empty())
        return home + L"/.config";
    return PrivateTempDir();
}

// The root of the source tree when the executable lies in a CMake build folder of this project, with a
// separator.
std::wstring SourceTreeOfBuild()
{
    QDir dir(QString::fromStdWString(GetBundlePath()));
    for (int level = 0; level < 8; ++level)
    {
        QFile cache(dir.filePath(QStringLiteral("CMakeCache.txt")));
        if (cache.open(QIODevice::ReadOnly | QIODevice::Text))
        {
            const QByteArray sourceKey = "CMAKE_HOME_DIRECTORY:INTERNAL=";
            bool ours = false;
            QByteArray source;
            while (!cache.atEnd())
            {
                const QByteArray line = cache.readLine().trimmed();
                ours = ours || line == "CMAKE_PROJECT_NAME:STATIC=Qor";
                if (line.startsWith(sourceKey))
                    source = line.mid(sourceKey.size());
            }
            return ours && !source.isEmpty() ? WithSeparator(FileNameA2W(source.toStdString()))
                                             : std::wstring();
        }
        if (!dir.cdUp())
            break;
    }
    return std::wstring();
}

const std::wstring& SourceTree()
{
    static const std::wstring source = SourceTreeOfBuild();
    return source;
}

std::wstring FindProcessDir()
{
    const std::wstring bundle = GetBundlePath();
    const std::wstring installed = bundle + L"/../share/qor";
    if (GetFileFileName(bundle) == L"bin" && DirExists(installed))
        return GetAbsolutePath(installed + L"/");
    return WithSeparator(bundle);
}

std::wstring FindQorLibDir()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&FindQorLibDir), &info) == 0 || !info.dli_fname)
        return GetProcessDir();
    return GetFileDirectory(GetAbsolutePath(FileNameA2W(info.dli_fname)));
}
} // namespace

wchar_t GetPathSeparator()
{
    return static_cast<wchar_t>(QDir::separator().unicode());
}

const std::wstring& GetPathSeparatorWStr()
{
    static const std::wstring separator(1, GetPathSeparator());
    return separator;
}

const std::wstring& GetProcessDir()
{
    static const std::wstring folder = FindProcessDir();
    return folder;
}

const std::wstring& GetQorLibDir()
{
    static const std::wstring folder = FindQorLibDir();
    return folder;
}

std::wstring GetTempDir()
{
    return WithSeparator(QDir::toNativeSeparators(QDir::tempPath()).toStdWString());
}

const std::wstring& GetAppDataDir()
{
    static const std::wstring folder = GetAppDataDirFor(GetProcessDir());
    return folder;
}

std::wstring GetAppDataDirFor(const std::wstring& programDir)
{
    const std::wstring portable = programDir + L"appdata";
    if (DirExists(portable))
        return portable + GetPathSeparator();
    return GetAppDataDirHelper(0, L"qor");
}

std::wstring GetAppDataDirHelper(int, const std::wstring& name, bool* created)
{
    std::wstring path = UserConfigDir();
    if (path.empty())
        return path;
    if (!name.empty())
        path += GetPathSeparatorWStr() + name + GetPathSeparator();
    if (created)
    {
        if (*created)
            return path;
        *created = true;
    }
    if (!DirExists(path) && !QDir().mkpath(QString::fromStdWString(path)))
        QOR_LOG("Cannot create the folder " << FileNameW2A(path));
    return path;
}

std::vector<std::wstring> GetBuildDropDirCandidates(const std::wstring& name)
{
    std::vector<std::wstring> candidates;
    if (RunningFromBuildDrop())
        candidates.push_back(SourceTree() + name);
    candidates.push_back(GetProcessDir() + name);
    return candidates;
}

std::wstring GetBuildDropDirHelper(const std::wstring& name)
{
    std::wstring folder;
    for (const std::wstring& candidate : GetBuildDropDirCandidates(name))
    {
        if (DirExists(candidate))
        {
            folder = candidate;
            break;
        }
    }
    if (folder.empty())
    {
        QOR_LOG("The application folder \"" << FileNameW2A(name) << "\" is missing");
        return folder;
    }
    return GetAbsolutePath(folder + GetPathSeparator());
}

bool RunningFromBuildDrop()
{
    return !SourceTree().empty();
}

const std::wstring& GetUIDir()
{
    static const std::wstring folder = GetBuildDropDirHelper(L"ui");
    return folder;
}

const std::wstring& GetCommandsDir()
{
    static const std::wstring folder = GetBuildDropDirHelper(L"commands");
    return folder;
}

const std::wstring& GetDocsDir()
{
    static const std::wstring folder = GetBuildDropDirHelper(L"docs");
    return folder;
}

const std::wstring& GetAppDataCommandsDir()
{
    static const std::wstring folder =
        GetAppDataDir().empty() ? std::wstring() : GetAppDataDir() + L"commands" + GetPathSeparator();
    return folder;
}

const std::vector<std::wstring>& GetAdditionalCommandsDirs()
{
    static const std::vector<std::wstring> folders = []
    {
        std::wstring value;
        Settings.GetString(L"Commands", L"AdditionalCommandsDirs", value);
        return SplitFolderList(value);
    }();
    return folders;
}

std::vector<std::wstring> SplitFolderList(const std::wstring& value)
{
    std::vector<std::wstring> folders;
    for (std::wstring part : TokenizerBase(value, L";"))
    {
        boost::algorithm::trim(part);
        if (!part.empty())
            folders.push_back(WithSeparator(part));
    }
    return folders;
}
