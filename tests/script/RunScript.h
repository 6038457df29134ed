#pragma once

#include "script/Script.h"
#include "script/Variant.h"

#include <string>

// Runs a script with the globals; its completion value as text, or "error: " and the thrown text.
inline std::wstring RunScript(const std::wstring& script, const ScriptGlobals& globals)
{
    QorVariant result;
    ScriptErrorInfo info;
    if (!ExecScript(script.c_str(), L"test.js", nullptr, &globals, &result, false, nullptr, &info))
        return L"error: " + info.message;
    return result.ToString();
}
