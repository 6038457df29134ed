#include "ui/StringTables.h"

#include "runtime/AppFolders.h"
#include "runtime/StringTableText.h"
#include "runtime/TextFile.h"
#include "ui/TextElements.h"
#include "ui/TextLinks.h"
#include "views/ViewportOperations.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace
{

bool IsEnglish(const std::wstring& language)
{
    return QString::fromStdWString(language).compare(QLatin1String("English"), Qt::CaseInsensitive) == 0;
}

std::wstring CurrentLanguage()
{
    return GetTextLinks().currentLanguage ? GetTextLinks().currentLanguage() : std::wstring(L"English");
}

} // namespace

TextLinks& GetTextLinks()
{
    static TextLinks links;
    return links;
}

void StringTable::PopulateFromString(const std::wstring& text)
{
    ParseStringTableText(text, m_Texts);
}

void StringTable::PopulateFromFile(const std::wstring& path)
{
    std::wstring text;
    if (LoadTextFile(path, text))
        PopulateFromString(text);
}

const std::wstring* StringTable::Find(const std::wstring& key) const
{
    const auto found = m_Texts.find(key);
    return found == m_Texts.end() ? nullptr : &found->second;
}

StringTableManager::StringTableManager()
{
    m_English.PopulateFromFile(GetUIDir() + L"EnglishStrings.txt");
    const std::wstring language = CurrentLanguage();
    if (!IsEnglish(language))
        LoadLocalizedStrings(language);
}

void StringTableManager::LoadLocalizedStrings(const std::wstring& language)
{
    m_Current.Clear();
    if (IsEnglish(language))
        return;
    const std::wstring name = language + L"Strings.txt";
    for (const std::wstring& folder : {GetUIDir(), GetProcessDir()})
    {
        if (QFileInfo::exists(QString::fromStdWString(folder + name)))
        {
            m_Current.PopulateFromFile(folder + name);
            return;
        }
    }
}

const std::wstring& StringTableManager::GetText(const std::wstring& key) const
{
    static const std::wstring s_Empty;
    if (const std::wstring* text = m_Current.IsEmpty() ? nullptr : m_Current.Find(key))
        return *text;
    const std::wstring* text = m_English.Find(key);
    return text ? *text : s_Empty;
}

StringTableManager& GetStringTableManager()
{
    static StringTableManager manager;
    return manager;
}

const std::wstring& GetText(const std::wstring& key)
{
    return GetStringTableManager().GetText(key);
}

std::wstring GetFormattableText(const std::wstring& key)
{
    const std::wstring& text = GetText(key);
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != L'\\')
        {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            break;
        switch (text[i])
        {
        case L'n': out += L'\n'; break;
        case L't': out += L'\t'; break;
        case L'r': out += L'\r'; break;
        default: out += text[i]; break;
        }
    }
    return out;
}

void UpdateLanguage(const std::wstring& language)
{
    GetStringTableManager().LoadLocalizedStrings(language);
    RefreshText();
    const TextLinks& links = GetTextLinks();
    if (links.refreshSceneBrowserText)
        links.refreshSceneBrowserText();
    InvalidateViewControlsTexture();
    if (links.clearRenderTextUIFont)
        links.clearRenderTextUIFont();
    InvalidateViewports();
}

void RefreshText()
{
    GetTextManager().RefreshText();
}

void GetAvailableLanguages(std::list<std::wstring>& out)
{
    out.clear();
    for (const std::wstring& folder : {GetUIDir(), GetProcessDir()})
    {
        for (const QString& name : QDir(QString::fromStdWString(folder)).entryList(QDir::Files))
        {
            if (name.size() >= 12 && name.endsWith(QLatin1String("Strings.txt"), Qt::CaseInsensitive))
                out.push_back(name.left(name.size() - 11).toStdWString());
        }
    }
    out.sort();
}
