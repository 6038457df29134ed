#include "script/ScriptHooks.h"

#include "script/Script.h"

#include <QtDebug>

namespace
{

RootObjectModelGetter s_RootObjectModelGetter = nullptr;
ScriptErrorDisplay s_ScriptErrorDisplay = nullptr;

} // namespace

void SetRootObjectModelGetter(RootObjectModelGetter getter)
{
    s_RootObjectModelGetter = getter;
}

QorScriptable* GetRootObjectModel()
{
    return s_RootObjectModelGetter ? s_RootObjectModelGetter() : nullptr;
}

void SetScriptErrorDisplay(ScriptErrorDisplay display)
{
    s_ScriptErrorDisplay = display;
}

void DisplayScriptError(const ScriptErrorInfo& info, const std::wstring& scriptText)
{
    if (info.message.empty())
        return;
    if (s_ScriptErrorDisplay)
    {
        s_ScriptErrorDisplay(info, scriptText);
        return;
    }
    qWarning().noquote() << "Script error:" << QString::fromStdWString(info.message) << "in"
                         << QString::fromStdWString(info.source) << "line" << info.line;
}
