#pragma once

// Text files of the application (scripts, pages, templates, the settings file) are Windows-1252 unless
// they begin with a Unicode byte-order mark.  Line ends are kept as they are in the file.

#include <cstddef>
#include <string>

class QTextStream;

// Sets the application's decoding rule on a text stream.
void InitReadQTextStream(QTextStream& stream);
bool LoadTextFileFromMemory(const char* bytes, size_t length, std::wstring& out);
// False, with `out` unchanged, when the file cannot be opened.
bool LoadTextFile(const std::wstring& path, std::wstring& out);
