/*
 * Cuts the text into lines in one forward pass and puts each line's key and value into the table.
 */
#include "runtime/StringTableText.h"

#include <cwctype>

void ParseStringTableText(const std::wstring& text, std::map<std::wstring, std::wstring>& table)
{
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos)
            end = text.size();
        size_t start = pos;
        while (start < end && std::iswspace(text[start]))
            ++start;
        // Moved on before the checks, so a skipped line cannot stall the loop.
        pos = end + 1;
        if (start == end || text[start] == L';' || text[start] == L'*')
            continue;
        const size_t equals = text.find(L'=', start);
        // The search does not stop at the line's end, so an "=" found in a later line is refused
        // here.
        if (equals == std::wstring::npos || equals >= end)
            continue;
        table.emplace(text.substr(start, equals - start), text.substr(equals + 1, end - equals - 1));
    }
}
