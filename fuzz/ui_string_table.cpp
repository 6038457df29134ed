// links: qor_lib
//
// String table files and "Language.ini" may be broken in any way (binary,
// truncated, a BOM and nothing else, one huge line): whatever the bytes, they
// are read by the text-file rules and parsed, every key found answers, a key
// not in the table gives nothing, and the language file's values are trimmed
// pieces of single lines.

#include "runtime/TextFile.h"
#include "ui/LanguageIni.h"
#include "ui/StringTables.h"

#include <cstdint>
#include <cstdlib>
#include <cwctype>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text;
    if (!LoadTextFileFromMemory(reinterpret_cast<const char*>(data), size, text))
        return 0;
    StringTable table;
    table.PopulateFromString(text);
    // A key made of a line's start up to its first "=" is in the table.
    size_t start = 0;
    while (start < text.size() && (std::iswspace(text[start]) || text[start] == L'\r' || text[start] == L'\n'))
        ++start;
    const size_t equals = text.find(L'=', start);
    if (equals != std::wstring::npos && start < equals && text.find_first_of(L"\r\n", start) > equals &&
        text[start] != L';' && text[start] != L'*' && !table.Find(text.substr(start, equals - start)))
        abort();
    if (table.Find(L"\n"))
        abort();
    const LanguageIni ini = ParseLanguageIni(text);
    for (const std::wstring* value : {&ini.defaultLanguage, &ini.languageSuffix, &ini.defaultFont})
        if (value->size() > 1022 || value->find(L'\n') != std::wstring::npos ||
            (!value->empty() && (std::iswspace(value->front()) || std::iswspace(value->back()))))
            abort();
    return 0;
}
