/*
 * Registers the names under which scripts reach Probe's members and implements run, which executes
 * text as a nested command script with the probe as its object.
 */
#include "ScriptTestObjects.h"

#include "script/Script.h"

QOR_SCRIPTABLE_MEMBERS(Probe, QorScriptableBase)
{
    table.Property(L"value", &Probe::get_value, &Probe::put_value);
    table.Getter(L"broken", &Probe::get_broken);
    table.Setter(L"checked", &Probe::put_checked);
    table.Method(L"kindOf", &Probe::kindOf);
    table.Method(L"keep", &Probe::keep);
    table.Method(L"giveBack", &Probe::giveBack);
    table.Method(L"nothing", &Probe::nothing);
    table.Method(L"pointText", &Probe::pointText);
    table.Method(L"ping", &Probe::ping);
    table.Method(L"fire", &Probe::fire);
    table.Method(L"run", &Probe::run);
}

QorVariant Probe::run(MethodArgs& args)
{
    QorVariant script;
    args.GetArg(0, script);
    ScriptErrorInfo error;
    QorVariant result;
    const std::wstring text = script.ToString();
    if (ExecScript(text.c_str(), nullptr, this, nullptr, &result, false, nullptr, &error))
        return result;
    // The failure is returned as an exception value, so the calling script sees the nested error
    // as one thrown by this method.
    QorVariant thrown;
    thrown.Exception(error.message);
    return thrown;
}
