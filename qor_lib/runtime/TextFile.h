#pragma once

// Text files of the application (scripts, pages, templates, the settings file) are Windows-1252 unless
// they begin with a Unicode byte-order mark.  Line ends are kept as they are in the file.
//
// Scripts may begin with include lines, #include "name", among blank lines and // comments; a cached load
// with expansion replaces that header by the included texts, recursively.  Files are read once per process
// unless the setting "DisableFileCaching" is on.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class QTextStream;

using TextFileCache = std::unordered_map<std::wstring, std::wstring>;

// Sets the application's decoding rule on a text stream.
void InitReadQTextStream(QTextStream& stream);
bool LoadTextFileFromMemory(const char* bytes, size_t length, std::wstring& out);
// False, with `out` unchanged, when the file cannot be opened.
bool LoadTextFile(const std::wstring& path, std::wstring& out);

// The text of a file through the process-wide cache; a file that cannot be read gives "".  A file first
// loaded without expansion stays unexpanded until the cache is emptied.
std::wstring LoadTextFileCached(const std::wstring& path, bool expandIncludes);
// The recursion behind LoadTextFileCached; the caller holds the cache's lock.
const std::wstring& RecursiveLoadTextFileCached(const std::wstring& path, bool expandIncludes,
                                                TextFileCache& cache, int depth);

// The file that an include line names in a script of `folder`: beside the script, with the built-in copy
// preferred for scripts in a user folder and the user's copy taking the place of a built-in one that is
// missing.  `userDirs` holds the user's commands folder and the additional command folders.  Empty when
// no such file exists: includes are never looked up outside these folders.
std::wstring FindIncludeFile(const std::wstring& folder, const std::wstring& name,
                             const std::wstring& commandsDir, const std::vector<std::wstring>& userDirs);
