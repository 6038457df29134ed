#pragma once

// The interface's texts, looked up by English key phrases in string tables:
// "EnglishStrings.txt" in the UI folder, and for another language its name
// followed by "Strings.txt" (in the UI folder, else beside the program).
// Main thread only.

#include <list>
#include <map>
#include <string>

class StringTable
{
public:
    void Clear() { m_Texts.clear(); }
    // Adds the entries of the text; a key already there keeps its text.
    void PopulateFromString(const std::wstring& text);
    // The same for a file read by the text-file rules; a missing file adds nothing.
    void PopulateFromFile(const std::wstring& path);
    bool IsEmpty() const { return m_Texts.empty(); }
    // Null when the table has no such key (keys match exactly, with case).
    const std::wstring* Find(const std::wstring& key) const;

private:
    std::map<std::wstring, std::wstring> m_Texts;
};

class StringTableManager
{
public:
    // The English table, and the current language's when it is not English.
    StringTableManager();
    // Replaces the current language's table; English leaves it empty.
    void LoadLocalizedStrings(const std::wstring& language);
    const std::wstring& GetText(const std::wstring& key) const;

private:
    StringTable m_English;
    StringTable m_Current;
};

StringTableManager& GetStringTableManager();

// The current language's text of the key, else the English text, else "".
// The reference holds until the language changes.
const std::wstring& GetText(const std::wstring& key);
// The text with "\n", "\t" and "\r" as line feed, tab and carriage return; a
// backslash before any other character gives that character, one at the end goes.
std::wstring GetFormattableText(const std::wstring& key);

// Switches the tables to the language, then refreshes every text shown: the
// pages' text elements, the scene browser and the viewports.
void UpdateLanguage(const std::wstring& language);
// Refreshes the pages' text elements.
void RefreshText();

// The languages with a table, in the UI folder and then beside the program,
// sorted by character code (a language in both places is listed twice).
void GetAvailableLanguages(std::list<std::wstring>& out);
