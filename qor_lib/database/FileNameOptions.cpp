/*
 * Turns a script's file name text into a native path plus options, and picks the dialog filter
 * those options ask for. ScriptFileNameToNative strips leading options into a map, then quotes,
 * then converts the path; SetFilterFromOptions later reads that map to move the filter index.
 * ScreenFilters builds the filter list that index refers to, dropping rows the user's settings
 * exclude. The settings come from an installed source function when there is one, otherwise from
 * the stored settings.
 */
#include "database/FileNameOptions.h"

#include "runtime/FileUtils.h"
#include "runtime/Settings.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/find.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <cwctype>

namespace
{
// Serves both as the text looked for in the name and as the map key. The match is case-sensitive,
// so "FileType=" stays part of the name.
const std::wstring c_FileTypeKey = L"filetype";
const std::wstring c_AllSupportedLabel = L"All supported";

bool ContainsNoCase(const std::wstring& text, const std::wstring& part)
{
    return !boost::algorithm::ifind_first(text, part).empty();
}
} // namespace

// Patterns are written "*.ext" and joined by semicolons, the same form ScreenFilters gives its
// tokens; a row spelled otherwise would escape the exclusion.
const FileFilterInfo c_OpenFileFilters[6] = {
    {L"IGES (*.igs; *.iges)", L"*.igs;*.iges", L".igs"},
    {L"SAT (*.sat)", L"*.sat", L".sat"},
    {L"STEP (*.stp; *.step)", L"*.stp;*.step", L".stp"},
    {L"Illustrator (*.ai; *.eps)", L"*.ai;*.eps", L".ai"},
    {L"PDF (*.pdf)", L"*.pdf", L".pdf"},
    {L"DXF (*.dxf)", L"*.dxf", L".dxf"},
};

const FileFilterInfo c_SaveFileFilters[12] = {
    {L"IGES (*.igs; *.iges)", L"*.igs;*.iges", L".igs"},
    {L"SAT (*.sat)", L"*.sat", L".sat"},
    {L"STEP (*.stp; *.step)", L"*.stp;*.step", L".stp"},
    {L"Wavefront OBJ (*.obj)", L"*.obj", L".obj"},
    {L"STL (*.stl)", L"*.stl", L".stl"},
    {L"3DS (*.3ds)", L"*.3ds", L".3ds"},
    {L"LWO (*.lwo)", L"*.lwo", L".lwo"},
    {L"FBX (*.fbx)", L"*.fbx", L".fbx"},
    {L"SketchUp SKP (*.skp)", L"*.skp", L".skp"},
    {L"Illustrator (*.ai)", L"*.ai", L".ai"},
    {L"PDF (*.pdf)", L"*.pdf", L".pdf"},
    {L"DXF (*.dxf)", L"*.dxf", L".dxf"},
};

const FileFilterInfo c_3DMFileFilter = {L"OpenNURBS 3DM (*.3dm)", L"*.3dm", L".3dm"};
// Repeats the 3DM pattern and those of the open table, so a type added there needs adding here
// too. SetFilterFromOptions recognises this row by its description.
const FileFilterInfo c_AllSupportedFileFilter = {
    L"All supported", L"*.3dm;*.igs;*.iges;*.sat;*.stp;*.step;*.ai;*.eps;*.pdf;*.dxf", L".3dm"};

void ParseFileNameOptions(std::wstring& name, FileNameOptions& options)
{
    const std::wstring prefix = c_FileTypeKey + L"=";
    for (;;)
    {
        // Blanks go even when no option follows, so a plain name also comes back without leading
        // blanks.
        size_t start = 0;
        while (start < name.size() && std::iswspace(name[start]))
            ++start;
        name.erase(0, start);
        if (name.compare(0, prefix.size(), prefix) != 0)
            return;
        std::wstring value;
        bool quoted = false;
        size_t end = prefix.size();
        // Quotes are dropped wherever they stand and only protect blanks: filetype="A B" x.igs
        // gives the value A B and stops at the blank before x.igs. An unclosed quote takes the
        // rest of the name.
        for (; end < name.size(); ++end)
        {
            const wchar_t c = name[end];
            if (c == L'"')
                quoted = !quoted;
            else if (!quoted && std::iswspace(c))
                break;
            else
                value += c;
        }
        // An empty value is not stored, yet its option text is still removed.
        if (!value.empty())
            options[c_FileTypeKey] = value;
        name.erase(0, end);
    }
}

void TrimQuotes(std::wstring& name)
{
    boost::algorithm::trim_if(name, [](wchar_t c) { return c == L'"'; });
}

OpenBehavior_Type TakeOpenBehaviorSuffix(std::wstring& name)
{
    for (const auto& [word, behavior] :
         {std::pair{L"readonly", OpenBehavior_ReadOnly}, std::pair{L"template", OpenBehavior_Template}})
    {
        const std::wstring suffix = word;
        // The strict size test keeps a file called just "readonly" as a name. One suffix is taken
        // per call: "a.3dm READONLY" becomes "a.3dm".
        if (name.size() > suffix.size() && boost::algorithm::iends_with(name, suffix))
        {
            name.erase(name.size() - suffix.size());
            boost::algorithm::trim(name);
            return behavior;
        }
    }
    return OpenBehavior_Normal;
}

std::wstring ScriptFileNameToNative(const std::wstring& scriptName, FileNameOptions& options)
{
    std::wstring name = scriptName;
    // Options go first, because the quote that opens the name reaches the front only once they are
    // gone.
    ParseFileNameOptions(name, options);
    TrimQuotes(name);
    return name.empty() ? name : ToNativePath(name);
}

namespace
{
FileDialogOptions (*s_FileDialogOptionsSource)() = nullptr;
} // namespace

FileDialogOptions GetFileDialogOptions()
{
    // An installed source replaces the stored settings entirely; setting it back to null returns
    // to them.
    if (s_FileDialogOptionsSource)
        return s_FileDialogOptionsSource();
    FileDialogOptions options;
    Settings.GetValue(L"FileDialog", L"ExcludeFileTypes", options.excludeFileTypes);
    Settings.GetValue(L"FileDialog", L"EnableReadOnlyCheckbox", options.enableReadOnlyCheckbox);
    Settings.GetValue(L"FileDialog", L"AllSupportedAtBottom", options.allSupportedAtBottom);
    return options;
}

void SetFileDialogOptionsSource(FileDialogOptions (*source)())
{
    s_FileDialogOptionsSource = source;
}

void ScreenFilters(const FileFilterInfo* table, unsigned long count, std::vector<FileFilterInfo>& out)
{
    const std::wstring excluded = GetFileDialogOptions().excludeFileTypes;
    std::vector<std::wstring> tokens;
    std::wstring token;
    auto flush = [&]
    {
        if (token.empty())
            return;
        // Brings each spelling to one form: "igs", ".igs" and "*igs" all become "*.igs".
        if (token[0] != L'*')
            token.insert(0, 1, L'*');
        if (token.size() < 2 || token[1] != L'.')
            token.insert(1, 1, L'.');
        tokens.push_back(token);
        token.clear();
    };
    for (wchar_t c : excluded)
    {
        if (c == L' ' || c == L'\t' || c == L',' || c == L';')
            flush();
        else
            token += c;
    }
    // The last token has no separator after it to flush it.
    flush();

    for (unsigned long i = 0; i < count; ++i)
    {
        bool screened = false;
        // One hit drops the whole row: excluding "eps" also takes "*.ai" out of the open dialog.
        for (const std::wstring& t : tokens)
            screened = screened || ContainsNoCase(table[i].patterns, t);
        if (!screened)
            out.push_back(table[i]);
    }
}

void SetFilterFromOptions(unsigned& index, const std::vector<FileFilterInfo>& filters,
                          const FileNameOptions& options)
{
    auto it = options.find(c_FileTypeKey);
    if (it == options.end())
        return;
    const std::wstring& value = it->second;
    for (unsigned i = 0; i < filters.size(); ++i)
    {
        // The combined row answers only to "All". Its patterns include "*.igs", so a plain search
        // for "igs" could select it ahead of the IGES row.
        const bool chosen =
            ContainsNoCase(filters[i].description, c_AllSupportedLabel)
                ? boost::algorithm::iequals(value, L"All")
                : ContainsNoCase(filters[i].description, value) || ContainsNoCase(filters[i].patterns, value);
        if (chosen)
        {
            index = i;
            return;
        }
    }
}
