/*
 * Finds the template file of a tag and fills in its placeholders. The loaded text goes through
 * ExpandElementTemplate in a single pass, with attribute values supplied by the caller's lookup.
 * Replaced text is not scanned again, so a "%" inside an attribute value stays as it is.
 */
#include "ui/ElementTemplate.h"

#include "runtime/AppFolders.h"
#include "runtime/TextFile.h"

#include <cwctype>

namespace
{

constexpr size_t c_MaxNameLength = 39;

bool IsNameCharacter(wchar_t ch)
{
    return (ch < 128 && std::iswalnum(static_cast<wint_t>(ch))) || ch == L'_';
}

std::wstring LowerAscii(std::wstring text)
{
    for (wchar_t& ch : text)
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(ch - L'A' + L'a');
    return text;
}

// The text content stands for the element's source text, which the template
// places as markup: its special characters go back to entities.
std::wstring EscapedContent(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t ch : text)
    {
        // Each character is looked at once, so the "&" of an entity just written is not escaped
        // again: "a<b" gives "a&lt;b".
        if (ch == L'&')
            out += L"&amp;";
        else if (ch == L'<')
            out += L"&lt;";
        else if (ch == L'>')
            out += L"&gt;";
        else
            out += ch;
    }
    return out;
}

} // namespace

std::wstring GetTemplateFileName(const std::wstring& tagName)
{
    std::wstring name = LowerAscii(tagName + L".htm");
    // The prefix is tested after lowering, so "QOR:" is cut off as well.
    if (name.compare(0, 4, L"qor:") == 0)
        name.erase(0, 4);
    return name;
}

std::wstring LoadElementTemplate(const std::wstring& tagName)
{
    return LoadTextFileCached(GetUIDir() + GetTemplateFileName(tagName), true);
}

std::wstring ExpandElementTemplate(const std::wstring& text, const AttributeLookup& attribute,
                                   const std::wstring& content)
{
    std::wstring out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size())
    {
        const wchar_t ch = text[i];
        // A "%" that is the last character has no name after it and is copied.
        if (ch != L'%' || i + 1 == text.size())
        {
            out += ch;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && IsNameCharacter(text[end]))
            ++end;
        const size_t length = end - i - 1;
        // In "%id%" end stops at the second "%" with length 2; in "50% wide" it stops at the space
        // with length 0, so that "%" is copied.
        const bool closed = end < text.size() && text[end] == L'%';
        const bool atEnd = end == text.size();
        if (closed && length == 0)
        {
            out += L'%';
            i = end + 1;
        }
        else if ((closed || atEnd) && length <= c_MaxNameLength)
        {
            const std::wstring name = text.substr(i + 1, length);
            // Attribute values go in unescaped, unlike the content.
            if (name == L"content")
                out += content.empty() ? L"&nbsp;" : EscapedContent(content);
            else
                out += attribute(name);
            i = closed ? end + 1 : end;
        }
        else
        {
            out += ch;
            ++i;
        }
    }
    return out;
}
