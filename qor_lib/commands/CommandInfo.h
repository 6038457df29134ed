#pragma once

// One command as the command manager knows it: the text it was asked for, the script and page found for
// its name, the options of its argument text and the flags of its script's configuration line.

#include "runtime/Settings.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct CommandSetInfo;

struct CommandInfo
{
    CommandInfo() = default;
    // Parses the argument text into the options and the parameter list.
    CommandInfo(std::wstring fullText, std::wstring name, std::wstring argumentText, std::wstring scriptFileName,
                std::wstring scriptPath, std::wstring uiFileName, void (*callback)() = nullptr);

    std::wstring fullText;
    std::wstring name;
    std::wstring argumentText;
    std::wstring scriptFileName;
    std::wstring scriptPath;
    std::wstring uiFileName;
    CommandSetInfo* commandSet = nullptr;
    bool norepeat = false;
    bool noautolaunch = false;
    void (*callback)() = nullptr;
    std::map<std::wstring, std::wstring, CaseInsensitiveLess> options;
    std::vector<std::pair<std::wstring, std::wstring>> parameters;
};

// Cuts the argument text into words (blanks inside double quotes kept, \" a literal quote) and each word
// into key=value; a word with an empty key is dropped; a later key replaces the earlier value in the
// options, while the parameter list keeps every pair in order.
void ParseCommandArguments(const std::wstring& argumentText,
                           std::map<std::wstring, std::wstring, CaseInsensitiveLess>& options,
                           std::vector<std::pair<std::wstring, std::wstring>>& parameters);

// Reads "// config: NoRepeat NoAutoLaunch" from the first line of the script text.
void ParseCommandConfigLine(const std::wstring& scriptText, bool& norepeat, bool& noautolaunch);
