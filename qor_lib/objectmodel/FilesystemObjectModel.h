#pragma once

// The file-system object, seen by scripts as "qor.filesystem": file dialogs that remember the filter
// chosen last for each filter text, path conversions between the script form ("z:\...") and the native
// form, folder listings, file tests, copies and deletes that answer whether they succeeded, the
// application's folders, text file streams, and starting other programs and documents (always a program
// with an argument list, never a shell).  No state of its own.  Main thread only.

#include "runtime/FileDialogs.h"
#include "script/Scriptable.h"

#include <string>
#include <vector>

// One filter of a script's filter text, owning the texts a FileFilterInfo row points to.
struct ScriptFileFilter
{
    std::wstring description;
    std::wstring patterns;
    std::wstring defaultExtension;
};

// "3DM|*.3dm|All|*": the parts between vertical bars (empty ones dropped) in pairs of description and
// patterns, a last description without patterns dropped; the first pattern (split at blanks and
// semicolons) without its leading "*" is the default extension.
std::vector<ScriptFileFilter> ParseScriptFileFilter(const std::wstring& text);

// The entries of the native folder whose names match one of the ";"-separated wildcard patterns
// (ignoring case; empty means "*"), in the file system's order, as native paths.  Hidden entries are left
// out; folders end in the separator, and "." and ".." are among them when a pattern matches them.
std::vector<std::wstring> ListFolder(const std::wstring& folder, const std::wstring& patterns, bool folders);

class FilesystemObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(FilesystemObjectModel)
public:
    FilesystemObjectModel();
    ~FilesystemObjectModel() override;

    QorVariant incrementFileName(MethodArgs& args);
    QorVariant getCompactPath(MethodArgs& args);
    QorVariant getFileNameFromPath(MethodArgs& args);
    QorVariant getOpenFileName(MethodArgs& args);
    QorVariant getSaveFileName(MethodArgs& args);
    QorVariant getPathDelimiter(MethodArgs& args);
    QorVariant processFileNameToUI(MethodArgs& args);
    QorVariant processFileNameFromUI(MethodArgs& args);
    QorVariant openFileStream(MethodArgs& args);
    QorVariant getFiles(MethodArgs& args);
    QorVariant getDirs(MethodArgs& args);
    QorVariant fileExists(MethodArgs& args);
    QorVariant dirExists(MethodArgs& args);
    QorVariant shellExecute(MethodArgs& args);
    QorVariant deleteFile(MethodArgs& args);
    QorVariant copyFile(MethodArgs& args);
    QorVariant getProcessDir(MethodArgs& args);
    QorVariant getTempDir(MethodArgs& args);
    QorVariant getAppDataDir(MethodArgs& args);
    QorVariant getUIDir(MethodArgs& args);
    QorVariant getCommandsDir(MethodArgs& args);
    QorVariant toNativePath(MethodArgs& args);
    QorVariant toScriptPath(MethodArgs& args);

private:
    QorVariant GetFileName(MethodArgs& args, FileDialog_t mode);
    QorVariant Listing(MethodArgs& args, bool folders);
};
