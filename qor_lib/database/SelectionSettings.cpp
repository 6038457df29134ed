#include "database/SelectionSettings.h"

#include "runtime/Settings.h"

#include <QString>

namespace
{
SelectionSettings ReadSelectionSettings()
{
    SelectionSettings settings;
    const std::wstring selection = L"Selection";
    Settings.GetValue(L"View", L"SelectionHitTestRadius", settings.hitTestRadius);
    Settings.GetValue(selection, L"MultipleSelectMode", settings.multipleSelectMode);
    Settings.GetValue(selection, L"WindowSelectMode_Combo_Intersect_Contained", settings.windowSelectMode);
    Settings.GetValue(selection, L"DisablePreselectionHighlighting", settings.disablePreselectionHighlighting);
    Settings.GetValue(selection, L"DisablePreselectionHighlightingExceptCurves",
                      settings.disablePreselectionHighlightingExceptCurves);
    Settings.GetValue(selection, L"DisableSelectionEdgeFlash", settings.disableSelectionEdgeFlash);
    Settings.GetValue(selection, L"DisableObjectDrag", settings.disableObjectDrag);
    return settings;
}
} // namespace

bool SelectionSettings::ReplacesWithoutShift() const
{
    return QString::fromStdWString(multipleSelectMode).compare("OnlyWithShiftKey", Qt::CaseInsensitive) == 0;
}

SelectionSettings& GetSelectionSettings()
{
    static SelectionSettings settings = ReadSelectionSettings();
    return settings;
}
