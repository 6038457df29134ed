#pragma once

// The qor:// scheme: every page, style sheet, script and image of the user
// interface is a file under one of three roots, "qor://ui/" (the UI folder),
// "qor://commands/" (the built-in commands folder, then the user's, then the
// additional command folders) and "qor://appdata/" (the application-data
// folder).
//
// URLs come from pages, and pages may be given anything, so a URL is mapped
// only to a file inside its root: the query and fragment are cut at the first
// "?" or "#", the rest is percent-decoded once, and a path with "..", ".",
// empty or over-long segments, a backslash or a NUL is refused, as is an
// existing file whose real path (symbolic links resolved) lies outside the
// root.

#include <string>
#include <vector>

// The folders of the three roots, each ending with a separator.
struct ProtocolRoots
{
    std::wstring ui;
    // The built-in commands folder first, then the fallbacks in their order.
    std::vector<std::wstring> commands;
    std::wstring appData;
};

// The application's own roots.
ProtocolRoots GetProtocolRoots();

// The file a qor URL names.  True for a URL of a known root whose path is
// acceptable; the file need not exist (for "qor://commands/" the built-in
// folder's path is given when no folder has the file).
bool GetProtocolFilename(const std::wstring& url, std::wstring& fileName);
bool MapProtocolUrl(const std::wstring& url, const ProtocolRoots& roots, std::wstring& fileName);

// False when the URL does not begin with the prefix, or its path is refused;
// else the file the rest of the URL names in the folder.
bool IsQorUrl(const std::wstring& url, const std::wstring& prefix, const std::wstring& folder,
              std::wstring& fileName);

// The content type of a file name's extension; null for an unknown one.
const wchar_t* GetMimeType(const std::wstring& fileName);
