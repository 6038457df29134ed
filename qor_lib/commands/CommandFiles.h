#pragma once

// Finding command scripts, pages and set files in the commands folders.  Names are matched without regard
// to letter case, as users and stored command texts expect, also on a case-sensitive file system; a name
// can never reach outside its folder (separators, "..", absolute paths and symbolic links that lead out
// are refused).

#include <string>

// A name that can only denote a file directly inside a folder: not empty, no separator, no NUL, not "." or
// "..".
bool IsPlainFileName(const std::wstring& name);

// The path of the regular file inside the folder whose name equals fileName ignoring case (the exact name
// first); empty when there is none or the name is not plain or the file resolves outside the folder.
std::wstring FindFileInFolder(const std::wstring& folder, const std::wstring& fileName);
