/*
 * Answers branding requests from a key and value table filled from a text file in the program
 * folder. Each lookup goes through InitOEMTable first, so callers need no set-up call.
 */
#include "runtime/OEMConfig.h"

#include "runtime/AppFolders.h"
#include "runtime/FileUtils.h"
#include "runtime/StringTableText.h"
#include "runtime/TextFile.h"

#include <map>
#include <mutex>

namespace
{
std::map<std::wstring, std::wstring> s_OEMTable;
std::once_flag s_Loaded;

// Leaves `value` alone when the key is absent, which is how the caller's title survives.
bool Lookup(const wchar_t* key, std::wstring& value)
{
    InitOEMTable();
    const auto found = s_OEMTable.find(key);
    if (found == s_OEMTable.end())
        return false;
    value = found->second;
    return true;
}
} // namespace

void InitOEMTable()
{
    std::call_once(s_Loaded,
                   []
                   {
                       const std::wstring path = GetProcessDir() + L"OEMConfig.txt";
                       std::wstring text;
                       // A missing, unreadable or empty file leaves the table empty, and later
                       // requests do not try again.
                       if (FileExists(path) && LoadTextFile(path, text) && !text.empty())
                           ParseStringTableText(text, s_OEMTable);
                   });
}

void OEMMainWindowTitleText(std::wstring& title)
{
    Lookup(L"MainWindowTitleText", title);
}

void OEMMainWindowIconFileName(std::wstring& name)
{
    std::wstring file;
    if (Lookup(L"MainWindowIconFileName", file))
        name = GetProcessDir() + file;
}
