#include "CommandHarness.h"

namespace harness
{
QOR_SCRIPTABLE_MEMBERS(PointPickerStandIn, QorScriptableBase)
{
    table.Method(L"waitForEvent", &PointPickerStandIn::waitForEvent);
    table.Getter(L"pt", &PointPickerStandIn::get_pt);
    table.Getter(L"cplane", &PointPickerStandIn::get_cplane);
    // Shares the getter of cplane, so both properties give the same frame at the picked point.
    table.Getter(L"ptframe", &PointPickerStandIn::get_cplane);
    table.Method(L"setBasePt", &PointPickerStandIn::setBasePt);
}

QOR_SCRIPTABLE_MEMBERS(UIStandIn, QorScriptableBase)
{
    table.Method(L"createPointPicker", &UIStandIn::createPointPicker);
}

QOR_SCRIPTABLE_MEMBERS(CommandStandIn, QorScriptableBase)
{
    table.Method(L"createFactory", &CommandStandIn::createFactory);
    table.Method(L"getOption", &CommandStandIn::getOption);
    table.Method(L"setOption", &CommandStandIn::setOption);
}

QOR_SCRIPTABLE_MEMBERS(RootStandIn, QorScriptableBase)
{
    table.Getter(L"command", &RootStandIn::get_command);
    table.Getter(L"ui", &RootStandIn::get_ui);
    table.Getter(L"geometryDatabase", &RootStandIn::get_geometryDatabase);
}

} // namespace harness
