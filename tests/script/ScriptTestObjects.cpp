#include "ScriptTestObjects.h"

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
}
