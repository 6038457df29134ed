#include "objectmodel/FilesystemObjectModel.h"

#include "objectmodel/FileStreamObjectModel.h"
#include "runtime/AppFolders.h"
#include "runtime/ChildProcess.h"
#include "runtime/FileUtils.h"
#include "script/Dictionary.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <map>

namespace
{
// The filter each distinct filter text had chosen last, per dialog kind, for the life of the process.
std::map<std::wstring, unsigned>& RememberedFilters(FileDialog_t mode)
{
    static std::map<std::wstring, unsigned> open, save;
    return mode == FileDialog_Save ? save : open;
}

// The path given as argument 0 in native form, or the missing-argument error.
bool NativePathArg(MethodArgs& args, size_t index, std::wstring& path, QorVariant& error)
{
    if (!args.GetArg(index, path))
    {
        error = ThrowRequiredArgMissing(index, path);
        return false;
    }
    path = ToNativePath(path);
    return true;
}

QStringList Parts(const std::wstring& text, const QString& separators)
{
    return QString::fromStdWString(text).split(QRegExp(QLatin1Char('[') + separators + QLatin1Char(']')),
                                               Qt::SkipEmptyParts);
}
} // namespace

std::vector<ScriptFileFilter> ParseScriptFileFilter(const std::wstring& text)
{
    const QStringList parts = Parts(text, QStringLiteral("|"));
    std::vector<ScriptFileFilter> filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
    {
        ScriptFileFilter filter{parts[i].toStdWString(), parts[i + 1].toStdWString(), std::wstring()};
        const QStringList patterns = Parts(filter.patterns, QStringLiteral(" ;"));
        if (!patterns.isEmpty())
        {
            QString first = patterns.first();
            if (first.startsWith(QLatin1Char('*')))
                first.remove(0, 1);
            filter.defaultExtension = first.toStdWString();
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

std::vector<std::wstring> ListFolder(const std::wstring& folder, const std::wstring& patterns, bool folders)
{
    QStringList filters = Parts(patterns, QStringLiteral(";"));
    if (filters.isEmpty())
        filters << QStringLiteral("*");
    // Without QDir::Hidden, dot-names and hidden entries are left out; "." and ".." are the toolkit's own
    // entries and stay unless excluded.
    const QDir dir(QString::fromStdWString(folder), QString(), QDir::Unsorted,
                   folders ? QDir::Dirs : QDir::Files);
    std::vector<std::wstring> paths;
    if (!dir.exists())
        return paths;
    for (const QFileInfo& entry : dir.entryInfoList(filters))
    {
        // The entry's own path, not a canonical one: ".." stays "folder/..".
        std::wstring path = QDir::toNativeSeparators(dir.filePath(entry.fileName())).toStdWString();
        if (folders && (path.empty() || path.back() != L'/'))
            path += L'/';
        paths.push_back(std::move(path));
    }
    return paths;
}

QOR_SCRIPTABLE_MEMBERS(FilesystemObjectModel, QorScriptableBase)
{
    using F = FilesystemObjectModel;
    table.Method(L"incrementFileName", &F::incrementFileName);
    table.Method(L"getCompactPath", &F::getCompactPath);
    table.Method(L"getFileNameFromPath", &F::getFileNameFromPath);
    table.Method(L"getOpenFileName", &F::getOpenFileName);
    table.Method(L"getSaveFileName", &F::getSaveFileName);
    table.Method(L"getPathDelimiter", &F::getPathDelimiter);
    table.Method(L"processFileNameToUI", &F::processFileNameToUI);
    table.Method(L"processFileNameFromUI", &F::processFileNameFromUI);
    table.Method(L"openFileStream", &F::openFileStream);
    table.Method(L"getFiles", &F::getFiles);
    table.Method(L"getDirs", &F::getDirs);
    table.Method(L"fileExists", &F::fileExists);
    table.Method(L"dirExists", &F::dirExists);
    table.Method(L"shellExecute", &F::shellExecute);
    table.Method(L"deleteFile", &F::deleteFile);
    table.Method(L"copyFile", &F::copyFile);
    table.Method(L"getProcessDir", &F::getProcessDir);
    table.Method(L"getTempDir", &F::getTempDir);
    table.Method(L"getAppDataDir", &F::getAppDataDir);
    table.Method(L"getUIDir", &F::getUIDir);
    table.Method(L"getCommandsDir", &F::getCommandsDir);
    table.Method(L"toNativePath", &F::toNativePath);
    table.Method(L"toScriptPath", &F::toScriptPath);
}

FilesystemObjectModel::FilesystemObjectModel() = default;

FilesystemObjectModel::~FilesystemObjectModel() = default;

QorVariant FilesystemObjectModel::incrementFileName(MethodArgs& args)
{
    std::wstring path;
    QorVariant error;
    if (!NativePathArg(args, 0, path, error))
        return error;
    std::wstring next;
    if (!IncrementFileName(path, next))
        return ThrowOperationFailed();
    return ToScriptPath(next);
}

QorVariant FilesystemObjectModel::getCompactPath(MethodArgs& args)
{
    std::wstring path;
    QorVariant error;
    if (!NativePathArg(args, 0, path, error))
        return error;
    int maxChars = 0;
    if (!args.GetArg(1, maxChars))
        return ThrowRequiredArgMissing(1, maxChars);
    // The display form stays native: it is shown, never handed back as a path.
    return GetCompactPath(path, maxChars > 0 ? size_t(maxChars) : 0);
}

QorVariant FilesystemObjectModel::getFileNameFromPath(MethodArgs& args)
{
    std::wstring path;
    QorVariant error;
    if (!NativePathArg(args, 0, path, error))
        return error;
    return GetFileFileName(path);
}

QorVariant FilesystemObjectModel::GetFileName(MethodArgs& args, FileDialog_t mode)
{
    std::wstring title, filterText;
    if (!args.GetArg(0, title))
        return ThrowRequiredArgMissing(0, title);
    if (!args.GetArg(1, filterText))
        return ThrowRequiredArgMissing(1, filterText);
    const std::vector<ScriptFileFilter> filters = ParseScriptFileFilter(filterText);
    std::vector<FileFilterInfo> rows;
    for (const ScriptFileFilter& filter : filters)
        rows.push_back({filter.description.c_str(), filter.patterns.c_str(), filter.defaultExtension.c_str()});
    unsigned& remembered = RememberedFilters(mode)[filterText];
    std::wstring path;
    const unsigned count = unsigned(rows.size());
    const bool chosen = mode == FileDialog_Save
                            ? GetSaveFileNameDialog(path, rows.data(), count, remembered, title)
                            : GetOpenFileNameDialog(path, rows.data(), count, remembered, title);
    return chosen ? ToScriptPath(path) : std::wstring();
}

QorVariant FilesystemObjectModel::getOpenFileName(MethodArgs& args)
{
    return GetFileName(args, FileDialog_Open);
}

QorVariant FilesystemObjectModel::getSaveFileName(MethodArgs& args)
{
    return GetFileName(args, FileDialog_Save);
}

QorVariant FilesystemObjectModel::getPathDelimiter(MethodArgs&)
{
    return GetPathSeparatorWStr();
}

QorVariant FilesystemObjectModel::processFileNameToUI(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    ProcessFileNameToUI(name);
    return name;
}

QorVariant FilesystemObjectModel::processFileNameFromUI(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    ProcessFileNameFromUI(name);
    return name;
}

QorVariant FilesystemObjectModel::openFileStream(MethodArgs& args)
{
    std::wstring path, mode;
    QorVariant error;
    if (!NativePathArg(args, 0, path, error))
        return error;
    if (!args.GetArg(1, mode))
        return ThrowRequiredArgMissing(1, mode);
    return QorVariant(static_cast<QorScriptable*>(new FileStreamObjectModel(path, mode)));
}

QorVariant FilesystemObjectModel::Listing(MethodArgs& args, bool folders)
{
    std::wstring folder, patterns;
    QorVariant error;
    if (!NativePathArg(args, 0, folder, error))
        return error;
    if (!args.GetArg(1, patterns) && !folders)
        return ThrowRequiredArgMissing(1, patterns);
    QorList* list = CreateList();
    for (const std::wstring& path : ListFolder(folder, patterns, folders))
        list->Items().emplace_back(ToScriptPath(path));
    return QorVariant(list);
}

QorVariant FilesystemObjectModel::getFiles(MethodArgs& args)
{
    return Listing(args, false);
}

QorVariant FilesystemObjectModel::getDirs(MethodArgs& args)
{
    return Listing(args, true);
}

QorVariant FilesystemObjectModel::fileExists(MethodArgs& args)
{
    std::wstring path;
    QorVariant error;
    if (!NativePathArg(args, 0, path, error))
        return error;
    return FileExists(path) || DirExists(path);
}

QorVariant FilesystemObjectModel::dirExists(MethodArgs& args)
{
    std::wstring path;
    QorVariant error;
    if (!NativePathArg(args, 0, path, error))
        return error;
    return DirExists(path);
}

QorVariant FilesystemObjectModel::shellExecute(MethodArgs& args)
{
    std::wstring target, parameters;
    if (!args.GetArg(0, target))
        return ThrowRequiredArgMissing(0, target);
    args.GetArg(1, parameters);
    bool wait = false;
    args.GetArg(2, wait);
    if (!wait)
    {
        QorShellExecute(ToNativePath(target), parameters);
        return QorVariant();
    }
    // The command line is split into a program and its arguments; no shell reads it.
    int exitCode = -1;
    std::wstring output;
    ExecProcessWaitForFinished(target, parameters, &exitCode, &output);
    auto* result = new DictionaryObject();
    result->AddProperty(L"exitCode", QorVariant(int32_t(exitCode)));
    result->AddProperty(L"output", QorVariant(output));
    return QorVariant(static_cast<QorScriptable*>(result));
}

QorVariant FilesystemObjectModel::deleteFile(MethodArgs& args)
{
    std::wstring path;
    QorVariant error;
    if (!NativePathArg(args, 0, path, error))
        return error;
    return QorDeleteFile(path);
}

QorVariant FilesystemObjectModel::copyFile(MethodArgs& args)
{
    std::wstring source, target;
    QorVariant error;
    if (!NativePathArg(args, 0, source, error) || !NativePathArg(args, 1, target, error))
        return error;
    bool keepExisting = false;
    args.GetArg(2, keepExisting);
    // An existing target is never replaced, whatever the third argument says.
    return QorCopyFile(source, target, keepExisting);
}

QorVariant FilesystemObjectModel::getProcessDir(MethodArgs&)
{
    return ToScriptPath(GetProcessDir());
}

QorVariant FilesystemObjectModel::getTempDir(MethodArgs&)
{
    return ToScriptPath(GetTempDir());
}

QorVariant FilesystemObjectModel::getAppDataDir(MethodArgs&)
{
    return ToScriptPath(GetAppDataDir());
}

QorVariant FilesystemObjectModel::getUIDir(MethodArgs&)
{
    return ToScriptPath(GetUIDir());
}

QorVariant FilesystemObjectModel::getCommandsDir(MethodArgs&)
{
    return ToScriptPath(GetCommandsDir());
}

QorVariant FilesystemObjectModel::toNativePath(MethodArgs& args)
{
    std::wstring path;
    QorVariant error;
    if (!NativePathArg(args, 0, path, error))
        return error;
    return path;
}

QorVariant FilesystemObjectModel::toScriptPath(MethodArgs& args)
{
    std::wstring path;
    if (!args.GetArg(0, path))
        return ThrowRequiredArgMissing(0, path);
    return ToScriptPath(path);
}
