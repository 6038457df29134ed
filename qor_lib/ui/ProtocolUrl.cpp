#include "ui/ProtocolUrl.h"

#include "runtime/AppFolders.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cwctype>

namespace
{

// Longer paths name no file any file system here accepts.
constexpr qsizetype c_MaxPath = 4096;
constexpr qsizetype c_MaxSegment = 255;

const wchar_t* const c_Ui = L"qor://ui/";
const wchar_t* const c_Commands = L"qor://commands/";
const wchar_t* const c_AppData = L"qor://appdata/";

// The path behind a root as a relative file path, or false when it could
// reach outside the root.
bool RelativePath(const std::wstring& rest, QString& path)
{
    const QString raw = QString::fromStdWString(rest.substr(0, rest.find_first_of(L"?#")));
    // An escape spends three characters on one byte, so a fully escaped ASCII path of 4096
    // characters, 12288 here, still goes on to the exact check below.
    if (raw.size() > 3 * c_MaxPath)
        return false;
    const QByteArray decoded = QByteArray::fromPercentEncoding(raw.toUtf8());
    // Checked on the bytes: text conversion would end the name at a NUL.
    if (decoded.contains('\0'))
        return false;
    path = QString::fromUtf8(decoded.constData(), decoded.size());
    if (path.isEmpty() || path.size() > c_MaxPath || path.contains(QLatin1Char('\\')))
        return false;
    // Splitting after decoding catches escaped separators too: "a%2F..%2Fb" has become "a/../b"
    // and is refused. A leading, doubled or trailing slash yields an empty segment.
    for (const QString& segment : path.split(QLatin1Char('/')))
    {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") ||
            segment.size() > c_MaxSegment)
            return false;
    }
    return true;
}

// An existing file must really lie inside the folder; a missing one cannot be read anyway.
bool InsideFolder(const std::wstring& folder, const std::wstring& file)
{
    const QFileInfo info(QString::fromStdWString(file));
    if (!info.exists())
        return true;
    const QString root = QFileInfo(QString::fromStdWString(folder)).canonicalFilePath();
    const QString real = info.canonicalFilePath();
    // The added slash keeps a sibling folder out: with the root "/x/ui", the file "/x/ui2/a" does
    // not match.
    return !root.isEmpty() && real.startsWith(root + QLatin1Char('/'));
}

bool Exists(const std::wstring& file)
{
    return QFileInfo::exists(QString::fromStdWString(file));
}

} // namespace

ProtocolRoots GetProtocolRoots()
{
    ProtocolRoots roots;
    roots.ui = GetUIDir();
    roots.commands.push_back(GetCommandsDir());
    roots.commands.push_back(GetAppDataCommandsDir());
    for (const std::wstring& folder : GetAdditionalCommandsDirs())
        roots.commands.push_back(folder);
    roots.appData = GetAppDataDir();
    return roots;
}

bool IsQorUrl(const std::wstring& url, const std::wstring& prefix, const std::wstring& folder,
              std::wstring& fileName)
{
    // With an empty folder the path would be taken relative to the current directory.
    if (folder.empty() || url.compare(0, prefix.size(), prefix) != 0)
        return false;
    QString path;
    if (!RelativePath(url.substr(prefix.size()), path))
        return false;
    const std::wstring file = folder + path.toStdWString();
    if (!InsideFolder(folder, file))
        return false;
    fileName = file;
    return true;
}

bool MapProtocolUrl(const std::wstring& url, const ProtocolRoots& roots, std::wstring& fileName)
{
    if (url.size() < 7 || url.compare(0, 6, L"qor://") != 0)
        return false;
    if (url.compare(0, wcslen(c_Ui), c_Ui) == 0)
        return IsQorUrl(url, c_Ui, roots.ui, fileName);
    if (url.compare(0, wcslen(c_Commands), c_Commands) == 0)
    {
        std::wstring first;
        for (const std::wstring& folder : roots.commands)
        {
            std::wstring candidate;
            if (!IsQorUrl(url, c_Commands, folder, candidate))
                continue;
            if (Exists(candidate))
            {
                fileName = candidate;
                return true;
            }
            // Remembers the first folder that accepts the path, as the answer when no folder has
            // the file.
            if (first.empty())
                first = candidate;
        }
        if (first.empty())
            return false;
        fileName = first;
        return true;
    }
    // Any other root ends up here too, where the prefix comparison refuses it.
    return IsQorUrl(url, c_AppData, roots.appData, fileName);
}

bool GetProtocolFilename(const std::wstring& url, std::wstring& fileName)
{
    return MapProtocolUrl(url, GetProtocolRoots(), fileName);
}

const wchar_t* GetMimeType(const std::wstring& fileName)
{
    static const std::pair<const wchar_t*, const wchar_t*> c_Types[] = {
        {L"htm", L"text/html"}, {L"html", L"text/html"}, {L"css", L"text/css"},
        {L"js", L"text/jscript"}, {L"xml", L"text/xml"},  {L"png", L"image/png"},
        {L"gif", L"image/gif"},  {L"jpg", L"image/jpeg"}, {L"jpeg", L"image/jpeg"},
    };
    const size_t dot = fileName.rfind(L'.');
    // A name without a dot is taken whole as the extension, so "png" gives image/png; "Page.HTM"
    // is reduced to "htm".
    std::wstring extension = dot == std::wstring::npos ? fileName : fileName.substr(dot + 1);
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(c));
    for (const auto& [known, type] : c_Types)
    {
        if (extension == known)
            return type;
    }
    return nullptr;
}
