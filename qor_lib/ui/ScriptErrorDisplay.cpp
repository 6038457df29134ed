/*
 * Builds the text of a script error with an excerpt of the source, and shows it in a message box.
 * FormatScriptError takes the source text it is given, or fetches it by name through SourceOf,
 * then walks it line by line from number 1 and keeps those near the failing one. If no source can
 * be had, the text ends after the line number.
 */
#include "ui/ScriptErrorDisplay.h"

#include "runtime/ModalState.h"
#include "runtime/Startup.h"
#include "runtime/TextFile.h"
#include "script/Script.h"
#include "ui/ProtocolFileCache.h"
#include "ui/ProtocolUrl.h"

#include <QString>

#include <cstdlib>

namespace
{

constexpr int c_LinesAround = 4;

std::wstring SourceOf(const std::wstring& name)
{
    std::wstring fileName;
    QByteArray bytes;
    std::wstring text;
    if (!GetProtocolFilename(name, fileName) || !GetProtocolFile(fileName, bytes))
        return text;
    // A byte-order mark decides as for any text file; without one the source is UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        LoadTextFileFromMemory(bytes.constData(), static_cast<size_t>(bytes.size()), text);
    else
        text = QString::fromUtf8(bytes).toStdWString();
    return text;
}

std::wstring Trimmed(std::wstring line)
{
    // Splitting at "\n" leaves the "\r" of a Windows line ending, which goes here; spaces and tabs
    // stay, so the indentation shows.
    for (const wchar_t* ends : {L"\n", L"\r"})
    {
        const size_t first = line.find_first_not_of(ends);
        const size_t last = line.find_last_not_of(ends);
        line = first == std::wstring::npos ? std::wstring() : line.substr(first, last - first + 1);
    }
    return line;
}

} // namespace

std::wstring FormatScriptError(const ScriptErrorInfo& info, const std::wstring& sourceText)
{
    std::wstring text = info.message + L"\n\n";
    if (!info.source.empty())
        text += info.source + L"   ";
    text += L"line " + std::to_wstring(info.line);
    const std::wstring source = sourceText.empty() && !info.source.empty() ? SourceOf(info.source) : sourceText;
    if (source.empty())
        return text;
    text += L"\n";
    int number = 1;
    for (size_t start = 0; start <= source.size(); ++number)
    {
        size_t end = source.find(L'\n', start);
        if (end == std::wstring::npos)
            end = source.size();
        if (std::abs(number - info.line) <= c_LinesAround)
        {
            std::wstring prefix = std::to_wstring(number) + L": " + (number == info.line ? L">>" : L"");
            // Pads "9: " and "10: >>" alike to eight columns so that the code lines up; a longer
            // prefix is not cut.
            prefix.resize(std::max<size_t>(prefix.size(), 8), L' ');
            text += prefix + Trimmed(source.substr(start, end - start)) + L"\n";
        }
        start = end + 1;
    }
    return text;
}

void ShowScriptError(const ScriptErrorInfo& info, const std::wstring& sourceText)
{
    if (g_ShuttingDown || info.message.empty())
        return;
    QtMessageBox(FormatScriptError(info, sourceText), L"Script error");
}
