/*
 * Converts paths between wide strings, file system bytes and the drive form, splits and rebuilds
 * them, and wraps the file operations of Qt and POSIX. The path functions work on text, mostly
 * through QFileInfo, while the existence, access and network checks ask the file system. Line
 * reading shares one template that handles the three line endings, with each ReadLine supplying
 * its own storage and limit. IncrementFileName tries numbered names against the disk until one is
 * free; it does not create the file, so the name is free only at the moment of the check.
 */
#include "runtime/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace
{
QString ToQt(const std::wstring& path)
{
    return QString::fromStdWString(path);
}

std::wstring FromQt(const QString& path)
{
    return path.toStdWString();
}

bool IsDriveLetter(wchar_t c, const wchar_t* letters)
{
    return std::wcschr(letters, c) != nullptr;
}

std::wstring ReplaceAll(std::wstring text, wchar_t from, wchar_t to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// File systems whose files live on another machine (statfs f_type magic numbers).
bool IsNetworkFileSystem(unsigned long type)
{
    static const unsigned long c_NetworkTypes[] = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFE534D42, // SMB2
        0xFF534D42, // CIFS
        0x564C,     // NCP
        0x5346414F, // AFS
        0x73757245, // Coda
        0x01021997, // 9P
        0x00C36400, // Ceph
    };
    return std::find(std::begin(c_NetworkTypes), std::end(c_NetworkTypes), type) != std::end(c_NetworkTypes);
}

// Reads one line with `limit` as the most characters to store; the caller adds the terminating zero.
template <typename Store> bool ReadLineInto(FILE* file, size_t limit, Store store)
{
    size_t stored = 0;
    while (stored < limit)
    {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        // The line end stored in this branch is not counted, but it still fits: the loop has just
        // checked that at least one more character may be stored, and the function returns right
        // after.
        if (c == '\r')
        {
            const int next = std::fgetc(file);
            if (next == '\n')
            {
                store('\n');
            }
            else
            {
                // The character after a lone carriage return belongs to the next line, so it goes
                // back to the stream.
                if (next != EOF)
                    std::ungetc(next, file);
                store('\r');
            }
            return true;
        }
        store(static_cast<char>(c));
        ++stored;
        if (c == '\n')
            return true;
    }
    // Reached at end of file or at the limit. A last line without a line end still counts as a
    // line, and a line that is too long comes in pieces: with a limit of 4, "abcdef\n" is read as
    // "abcd" and then "ef\n".
    return stored > 0;
}
} // namespace

std::string FileNameW2A(const std::wstring& path)
{
    return QFile::encodeName(ToQt(path)).toStdString();
}

std::wstring FileNameA2W(const char* bytes)
{
    if (!bytes)
        return std::wstring();
    return FromQt(QFile::decodeName(bytes));
}

std::wstring FileNameA2W(const std::string& bytes)
{
    return FromQt(QFile::decodeName(QByteArray(bytes.data(), static_cast<int>(bytes.size()))));
}

std::string GetUnixUTF8FileName(const std::wstring& path)
{
    return FileNameW2A(path);
}

std::wstring GetUnixFileName(const std::wstring& path)
{
    return path;
}

std::wstring GetWinFileName(const std::wstring& path)
{
    return path;
}

bool IsUnixFileName(const std::wstring& path)
{
    // A lone "/" is not accepted; at least one character must follow it.
    return path.size() >= 2 && path[0] == L'/';
}

bool IsWinFileName(const std::wstring& path)
{
    // Needs a character after the backslash, so a bare "c:\" is refused. Drive c passes here,
    // although ConvertFilePathFromWineToNative translates drive z only.
    return path.size() >= 4 && IsDriveLetter(path[0], L"zZcC") && path[1] == L':' && path[2] == L'\\';
}

std::wstring ConvertFilePathFromNativeToWine(const std::wstring& path)
{
    // Only absolute native paths have a drive form here; relative paths and paths already in drive
    // form pass through unchanged.
    if (path.empty() || path[0] != L'/')
        return path;
    return L"z:" + ReplaceAll(path, L'/', L'\\');
}

std::wstring ConvertFilePathFromWineToNative(const std::wstring& path)
{
    // Dropping the two characters "z:" leaves the root separator in place, so "z:\a\b" becomes
    // "/a/b" and "z:\" becomes "/". Other drives are returned unchanged.
    if (path.size() > 2 && IsDriveLetter(path[0], L"zZ") && path[1] == L':' && path[2] == L'\\')
        return ReplaceAll(path.substr(2), L'\\', L'/');
    return path;
}

std::wstring ToScriptPath(const std::wstring& path)
{
    return ConvertFilePathFromNativeToWine(path);
}

std::wstring ToNativePath(const std::wstring& path)
{
    const std::wstring native = ConvertFilePathFromWineToNative(path);
    // A path that was just translated, or that was native and absolute from the start, is
    // finished. Replacing backslashes in the latter would damage names, since a backslash is a
    // legal character in a native file name. What remains is mainly relative script paths, such as
    // "a\b", which becomes "a/b".
    if (native != path || (!path.empty() && path[0] == L'/'))
        return native;
    return ReplaceAll(path, L'\\', L'/');
}

void ProcessFileNameToUI(std::wstring& path)
{
    path = ToNativePath(path);
}

void ProcessFileNameFromUI(std::wstring&) {}

std::wstring GetFileExtension(const std::wstring& path, bool keepCase)
{
    // This looks at the whole path, folders included, so "/a.b/part" passes the test and yields
    // "." from its empty suffix, whereas "/a/part" yields an empty string.
    if (path.find(L'.') == std::wstring::npos)
        return std::wstring();
    const QString suffix = QFileInfo(ToQt(path)).suffix();
    return L"." + FromQt(keepCase ? suffix : suffix.toLower());
}

std::wstring GetFileDirectory(const std::wstring& path)
{
    return FromQt(QFileInfo(ToQt(path)).path()) + L"/";
}

std::wstring GetFileFileName(const std::wstring& path)
{
    return FromQt(QFileInfo(ToQt(path)).fileName());
}

std::wstring GetFileBaseName(const std::wstring& path)
{
    return FromQt(QFileInfo(ToQt(path)).baseName());
}

std::wstring ReplaceFileExtension(const std::wstring& path, const std::wstring& extension)
{
    // The extension may come with or without its dot. Only the part after the last dot is
    // replaced: "/d/a.b.3dm" with "stp" gives "/d/a.b.stp", and an empty extension just removes
    // the old one.
    std::wstring ext = extension;
    if (!ext.empty() && ext[0] != L'.')
        ext.insert(ext.begin(), L'.');
    const QFileInfo info(ToQt(path));
    return FromQt(info.path() + '/' + info.completeBaseName()) + ext;
}

std::wstring GetAbsolutePath(const std::wstring& path)
{
    std::wstring result = FromQt(QDir::toNativeSeparators(QDir(ToQt(path)).absolutePath()));
    // QDir drops a trailing separator, so it is put back when the caller gave one. The check on
    // the result keeps the root "/" from becoming "//".
    if (!path.empty() && path.back() == L'/' && (result.empty() || result.back() != L'/'))
        result += L'/';
    return result;
}

std::wstring GetCompactPath(const std::wstring& path, size_t maxChars)
{
    if (path.size() <= maxChars)
        return path;
    std::wstring folder = GetFileDirectory(path);
    std::wstring name = GetFileFileName(path);
    // A name that fills the limit by itself is returned whole, without its folder and without
    // being cut.
    if (folder.empty() || name.empty() || name.size() >= maxChars)
        return name;

    // The separator moves from the folder to the name, so that cutting the folder below cannot
    // remove it.
    folder.pop_back();
    name.insert(name.begin(), L'/');
    if (folder.size() + name.size() > maxChars)
    {
        // For "/home/user/part.3dm" and a limit of 15, the name with its separator takes 9
        // characters, so the folder keeps its first 6 and the result is "/home/.../part.3dm". When
        // the name and separator use up the limit, no folder is shown.
        if (name.size() < maxChars)
            folder = folder.substr(0, maxChars - name.size()) + L"...";
        else
            folder.clear();
    }
    // Without a folder, the separator added above would make the name look like a path from the
    // root.
    if (folder.empty())
        name.erase(0, 1);
    return folder + name;
}

bool FileExists(const wchar_t* path)
{
    return path && FileExists(std::wstring(path));
}

bool FileExists(const std::wstring& path)
{
    // Folders count as existing too. A symbolic link is followed, so one whose target is gone
    // counts as absent.
    return !path.empty() && QFileInfo::exists(ToQt(path));
}

bool DirExists(const wchar_t* path)
{
    return path && DirExists(std::wstring(path));
}

bool DirExists(const std::wstring& path)
{
    return !path.empty() && QFileInfo(ToQt(path)).isDir();
}

bool HaveWriteAccessToFile(const std::wstring& path)
{
    return QFileInfo(ToQt(path)).isWritable();
}

bool IsNetworkFile(const std::wstring& path)
{
    struct statfs info;
    // A path that cannot be queried, for example because it does not exist, is reported as not on
    // a network.
    if (statfs(FileNameW2A(path).c_str(), &info) != 0)
        return false;
    // The cast keeps magic numbers with the top bit set, such as 0xFE534D42, comparable where
    // f_type is a signed 32-bit type.
    return IsNetworkFileSystem(static_cast<unsigned long>(info.f_type));
}

bool QorRenameFile(const std::wstring& from, const std::wstring& to)
{
    return QFile::rename(ToQt(from), ToQt(to));
}

bool QorDeleteFile(const std::wstring& path)
{
    return QFile::remove(ToQt(path));
}

bool QorCopyFile(const std::wstring& from, const std::wstring& to, bool failIfExists)
{
    // QFile::copy refuses an existing target by itself, so passing false for the flag does not
    // turn on overwriting.
    if (failIfExists && FileExists(to))
        return false;
    return QFile::copy(ToQt(from), ToQt(to));
}

bool QorSetCurrentDirectory(const std::wstring& path)
{
    return chdir(FileNameW2A(path).c_str()) == 0;
}

std::wstring QorGetCurrentDirectory()
{
    char buffer[4096];
    // getcwd fails when the path and its terminating zero do not fit the buffer; the caller then
    // gets an empty string.
    if (!getcwd(buffer, sizeof buffer))
        return std::wstring();
    return FileNameA2W(buffer);
}

int64_t qor_ftell(FILE* file)
{
    return ftello(file);
}

int qor_fseek(FILE* file, int64_t offset, int whence)
{
    return fseeko(file, offset, whence);
}

int fpeek(FILE* file)
{
    const int c = std::fgetc(file);
    if (c != EOF)
        std::ungetc(c, file);
    return c;
}

bool ReadLine(char* buffer, int size, FILE* file)
{
    if (!buffer || !file || size <= 0)
        return false;
    // There is room for the terminating zero only. Passing a limit of 0 on to ReadLineInto would
    // return false, which callers take for end of file; here nothing is read from the stream.
    if (size == 1)
    {
        buffer[0] = '\0';
        return true;
    }
    // Read into a scratch copy first: at end of file the caller's buffer stays as it was.
    std::string line;
    // One character less than the buffer size, which leaves room for the terminating zero.
    if (!ReadLineInto(file, static_cast<size_t>(size - 1), [&](char c) { line += c; }))
        return false;
    std::copy(line.begin(), line.end(), buffer);
    buffer[line.size()] = '\0';
    return true;
}

bool ReadLine(std::string& line, FILE* file)
{
    line.clear();
    if (!file)
        return false;
    return ReadLineInto(file, std::string::npos, [&](char c) { line += c; });
}

namespace
{
// Leading zeros are kept; a single digit grows to two.  False when the number no longer fits.
bool IncrementTrailingNumber(std::wstring& base)
{
    size_t digitsStart = base.size();
    while (digitsStart > 0 && std::iswdigit(base[digitsStart - 1]))
        --digitsStart;
    // A name without a number starts at 01, so "part" becomes "part01".
    if (digitsStart == base.size())
    {
        base += L"01";
        return true;
    }
    const std::wstring digits = base.substr(digitsStart);
    uint64_t number = 0;
    for (wchar_t d : digits)
    {
        // Checked before multiplying, and with 9 as the largest possible digit, so that number *
        // 10 + d cannot wrap around.
        if (number > (UINT64_MAX - 9) / 10)
            return false;
        number = number * 10 + static_cast<uint64_t>(d - L'0');
    }
    if (number == UINT64_MAX)
        return false;
    std::wstring next = std::to_wstring(number + 1);
    // Pads to the old width, but to at least two digits: "007" gives "008", "7" gives "08", and
    // "99" grows to "100".
    const size_t width = std::max<size_t>(digits.size(), 2);
    if (next.size() < width)
        next.insert(0, width - next.size(), L'0');
    base.replace(digitsStart, std::wstring::npos, next);
    return true;
}
} // namespace

bool IncrementFileName(const std::wstring& path, std::wstring& out)
{
    // The whole name before the last dot is kept, so a.b.3dm becomes a.b01.3dm.
    const QFileInfo info(ToQt(path));
    std::wstring base = FromQt(info.completeBaseName());
    // A name such as ".3dm" has nothing before its last dot and so cannot be numbered.
    if (base.empty())
        return false;
    const std::wstring folder = GetFileDirectory(path);
    const QString suffix = info.suffix();
    const std::wstring extension = suffix.isEmpty() ? std::wstring() : L"." + FromQt(suffix);

    // Bounded, so a folder full of numbered files cannot keep the caller waiting.
    constexpr int c_MaxAttempts = 100000;
    for (int attempt = 0; attempt < c_MaxAttempts; ++attempt)
    {
        // The base carries over from one attempt to the next, so "part" tries part01, part02 and
        // so on. The number rises before the first check, so the name passed in is never offered
        // itself.
        if (!IncrementTrailingNumber(base))
            return false;
        const std::wstring candidate = folder + base + extension;
        if (!FileExists(candidate))
        {
            // Written on success only; after a failure the caller's string is as it was.
            out = candidate;
            return true;
        }
    }
    return false;
}
