#include "commands/CommandInfo.h"

#include <boost/algorithm/string/trim.hpp>

#include <cwctype>

namespace
{
std::wstring Trimmed(const std::wstring& text)
{
    return boost::algorithm::trim_copy_if(text, [](wchar_t c) { return std::iswspace(c) != 0; });
}

void EndWord(std::wstring& word, std::map<std::wstring, std::wstring, CaseInsensitiveLess>& options,
             std::vector<std::pair<std::wstring, std::wstring>>& parameters)
{
    const std::wstring trimmed = Trimmed(word);
    word.clear();
    if (trimmed.empty())
        return;
    const size_t equals = trimmed.find(L'=');
    std::wstring key = trimmed.substr(0, equals);
    if (key.empty())
        return;
    std::wstring value = equals == std::wstring::npos ? std::wstring() : trimmed.substr(equals + 1);
    options[key] = value;
    parameters.emplace_back(std::move(key), std::move(value));
}
} // namespace

CommandInfo::CommandInfo(std::wstring fullText_, std::wstring name_, std::wstring argumentText_,
                         std::wstring scriptFileName_, std::wstring scriptPath_, std::wstring uiFileName_,
                         void (*callback_)())
    : fullText(std::move(fullText_)), name(std::move(name_)), argumentText(std::move(argumentText_)),
      scriptFileName(std::move(scriptFileName_)), scriptPath(std::move(scriptPath_)),
      uiFileName(std::move(uiFileName_)), callback(callback_)
{
    ParseCommandArguments(argumentText, options, parameters);
}

void ParseCommandArguments(const std::wstring& text, std::map<std::wstring, std::wstring, CaseInsensitiveLess>& options,
                           std::vector<std::pair<std::wstring, std::wstring>>& parameters)
{
    bool inQuotes = false;
    std::wstring word;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        if (std::iswspace(c) && !inQuotes)
            EndWord(word, options, parameters);
        else if (c == L'\\')
        {
            if (i + 1 < text.size() && text[i + 1] == L'"')
                word += text[++i];
            else
                word += c;
        }
        else if (c == L'"')
            inQuotes = !inQuotes;
        else
            word += c;
    }
    EndWord(word, options, parameters);
}

void ParseCommandConfigLine(const std::wstring& scriptText, bool& norepeat, bool& noautolaunch)
{
    const std::wstring firstLine = scriptText.substr(0, scriptText.find(L'\n'));
    static const std::wstring marker = L"// config:";
    const size_t at = firstLine.find(marker);
    if (at == std::wstring::npos)
        return;
    std::wstring word;
    const std::wstring rest = firstLine.substr(at + marker.size()) + L' ';
    for (wchar_t c : rest)
    {
        if (c == L' ' || c == L'\n' || c == L'\r' || c == L'\t')
        {
            if (word == L"norepeat")
                norepeat = true;
            else if (word == L"noautolaunch")
                noautolaunch = true;
            word.clear();
        }
        else
            word += static_cast<wchar_t>(std::towlower(c));
    }
}
