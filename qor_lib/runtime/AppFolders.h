#pragma once

// The folders the application reads and writes on its own account.  Folder results are native paths
// that end in the separator, so callers append file names directly; most are computed once.
//
// Layout on this platform:
//  - program folder: the executable's folder, or <prefix>/share/qor/ when the executable lies in an
//    installed <prefix>/bin beside it;
//  - application-data folder: "appdata" in the program folder when present (portable use), else
//    $XDG_CONFIG_HOME/qor/ or ~/.config/qor/;
//  - run from a build tree, the UI, commands and documentation folders come from the source tree.

#include <string>
#include <vector>

wchar_t GetPathSeparator();
const std::wstring& GetPathSeparatorWStr();

// The program folder: portable settings, the portable "appdata" folder, start-up scripts and data files.
const std::wstring& GetProcessDir();
// The folder of the main library.
const std::wstring& GetQorLibDir();
// The system temporary folder; not cached.
std::wstring GetTempDir();

const std::wstring& GetAppDataDir();
// The application-data folder that belongs to a given program folder (the rule behind GetAppDataDir).
std::wstring GetAppDataDirFor(const std::wstring& programDir);
// The per-user folder `name` under the user's configuration folder, created when missing unless
// `created` points to true.  `kind` is not used on this platform.  Empty when the user has no home
// folder and no private temporary folder can be made.
std::wstring GetAppDataDirHelper(int kind, const std::wstring& name, bool* created = nullptr);

// The user-interface, built-in commands and documentation folders; empty when missing (start-up must not
// go on without them: serving pages from an arbitrary folder is unsafe).
const std::wstring& GetUIDir();
const std::wstring& GetCommandsDir();
const std::wstring& GetDocsDir();
std::wstring GetBuildDropDirHelper(const std::wstring& name);
// The places GetBuildDropDirHelper looks for the folder `name`, in its order, without separator.
std::vector<std::wstring> GetBuildDropDirCandidates(const std::wstring& name);
// True when the program runs from a build folder of the source tree.
bool RunningFromBuildDrop();

// The user's own commands folder; neither tested nor created.
const std::wstring& GetAppDataCommandsDir();
// Extra command folders from the setting "AdditionalCommandsDirs" of section "Commands", read once.
const std::vector<std::wstring>& GetAdditionalCommandsDirs();
// A ";"-separated folder list: parts trimmed, empty ones dropped, each ending in the separator.
std::vector<std::wstring> SplitFolderList(const std::wstring& value);
