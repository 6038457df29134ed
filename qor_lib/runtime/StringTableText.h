#pragma once

// The text form of string tables and of the window branding file: one "key=value" entry per line.

#include <map>
#include <string>

// Adds the entries of `text` to `table`: lines end at CR or LF; white space at the start of a line is
// skipped; lines beginning with ";" or "*" are comments and lines without "=" are ignored; the key is the
// text before the first "=", the value the rest of the line, neither trimmed. A key met again keeps its
// first value.
void ParseStringTableText(const std::wstring& text, std::map<std::wstring, std::wstring>& table);
