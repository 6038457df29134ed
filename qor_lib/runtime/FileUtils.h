#pragma once

// Paths are wide strings inside the library.  They become bytes only where a C library or POSIX call
// needs them, toolkit strings for Qt file operations, and the drive form "z:\..." when handed to scripts.

#include <cstdint>
#include <cstdio>
#include <string>

// ---- Path forms and encodings ----

// The path in the file system's byte form (UTF-8, no normalisation, so that names keep the form in which
// they were created).
std::string FileNameW2A(const std::wstring& path);
std::wstring FileNameA2W(const char* bytes);
std::wstring FileNameA2W(const std::string& bytes);
std::string GetUnixUTF8FileName(const std::wstring& path);
std::wstring GetUnixFileName(const std::wstring& path);
std::wstring GetWinFileName(const std::wstring& path);

bool IsUnixFileName(const std::wstring& path);
bool IsWinFileName(const std::wstring& path);
std::wstring ConvertFilePathFromNativeToWine(const std::wstring& path);
std::wstring ConvertFilePathFromWineToNative(const std::wstring& path);
// The drive form scripts see: /a/b becomes z:\a\b.
std::wstring ToScriptPath(const std::wstring& path);
// A path from a script back in native form.
std::wstring ToNativePath(const std::wstring& path);
void ProcessFileNameToUI(std::wstring& path);
void ProcessFileNameFromUI(std::wstring& path);

// ---- Splitting ----

// "" when the path has no "." at all, else "." + the text after the file name's last dot.
std::wstring GetFileExtension(const std::wstring& path, bool keepCase = false);
// The folder with a trailing separator ("./" for a bare name).
std::wstring GetFileDirectory(const std::wstring& path);
std::wstring GetFileFileName(const std::wstring& path);
// The file name up to its first dot.
std::wstring GetFileBaseName(const std::wstring& path);
std::wstring ReplaceFileExtension(const std::wstring& path, const std::wstring& extension);
// Absolute, with "." and ".." removed; keeps a trailing separator.  "" gives the working directory.
std::wstring GetAbsolutePath(const std::wstring& path);
// A display form of a long path that cuts the folder and marks the cut with "...".
std::wstring GetCompactPath(const std::wstring& path, size_t maxChars);

// ---- File operations ----

bool FileExists(const wchar_t* path);
bool FileExists(const std::wstring& path);
bool DirExists(const wchar_t* path);
bool DirExists(const std::wstring& path);
bool HaveWriteAccessToFile(const std::wstring& path);
// True for files on a network file system.
bool IsNetworkFile(const std::wstring& path);
// Fails when the target exists.
bool QorRenameFile(const std::wstring& from, const std::wstring& to);
bool QorDeleteFile(const std::wstring& path);
// Never overwrites an existing target.
bool QorCopyFile(const std::wstring& from, const std::wstring& to, bool failIfExists);
bool QorSetCurrentDirectory(const std::wstring& path);
std::wstring QorGetCurrentDirectory();

int64_t qor_ftell(FILE* file);
int qor_fseek(FILE* file, int64_t offset, int whence);
// The next character of the stream without consuming it (EOF stays pending).
int fpeek(FILE* file);

// One line including its line feed; a carriage return + line feed is stored as one line feed and a lone
// carriage return ends the line.  False at end of file before any character.
bool ReadLine(char* buffer, int size, FILE* file);
bool ReadLine(std::string& line, FILE* file);

// The next free numbered name beside `path`: part.3dm gives part01.3dm, r9.3dm gives r10.3dm.  False when
// the name has no base or no free number is found.
bool IncrementFileName(const std::wstring& path, std::wstring& out);
