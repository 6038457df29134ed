#include "objectmodel/SelectionObjectModel.h"

#include "database/SelectionFilterEdits.h"
#include "database/SelectionSettings.h"
#include "database/Styles.h"
#include "objects/ObjectOwners.h"
#include "runtime/Settings.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QString>

#include <climits>
#include <cmath>

namespace
{
const wchar_t* const c_Selection = L"Selection";
const wchar_t* const c_View = L"View";
const wchar_t* const c_HitTestRadiusKey = L"SelectionHitTestRadius";
const wchar_t* const c_MultipleSelectModeKey = L"MultipleSelectMode";
const wchar_t* const c_WindowSelectModeKey = L"WindowSelectMode_Combo_Intersect_Contained";
const wchar_t* const c_OnlyWithShiftKey = L"OnlyWithShiftKey";
const wchar_t* const c_Always = L"Always";

bool SameText(const std::wstring& a, const wchar_t* b)
{
    return QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

// The four switches in the order they are read and written.
struct Flag
{
    const wchar_t* key;
    bool SelectionSettings::*field;
};
const Flag c_Flags[] = {
    {L"DisablePreselectionHighlighting", &SelectionSettings::disablePreselectionHighlighting},
    {L"DisablePreselectionHighlightingExceptCurves",
     &SelectionSettings::disablePreselectionHighlightingExceptCurves},
    {L"DisableSelectionEdgeFlash", &SelectionSettings::disableSelectionEdgeFlash},
    {L"DisableObjectDrag", &SelectionSettings::disableObjectDrag},
};

// The style index of a filter item: within the style list, else false.
bool GetStyleItem(const QorVariant& value, uint32_t& style)
{
    const double number = std::trunc(value.ToDouble());
    const size_t count = GetObjectStyleManager().GetStyles().size();
    if (!(number >= 0) || number >= static_cast<double>(count))
        return false;
    style = static_cast<uint32_t>(number);
    return true;
}

// The category and item of "isFilterActive" and "setFilter", or the exception to give.
bool ReadCategoryAndItem(MethodArgs& args, FilterCategory_Type& category, QorVariant& item, QorVariant& error)
{
    std::wstring text;
    if (!args.GetArg(0, text))
    {
        error = ThrowRequiredArgMissing(0, text);
        return false;
    }
    if (!args.GetArg(1, item))
    {
        error = ThrowRequiredArgMissing(1, item);
        return false;
    }
    category = ParseFilterCategory(text);
    if (category == FilterCategory_None)
    {
        error = ThrowInvalidArgument();
        return false;
    }
    return true;
}
} // namespace

FilterCategory_Type ParseFilterCategory(const std::wstring& text)
{
    if (SameText(text, L"types"))
        return FilterCategory_Types;
    if (SameText(text, L"styles"))
        return FilterCategory_Styles;
    if (SameText(text, L"names"))
        return FilterCategory_Names;
    return FilterCategory_None;
}

bool GetTypeItem(const QorVariant& value, int32_t& filter)
{
    filter = ParseTypeFilter(value.ToString());
    return filter != 0;
}

std::wstring GetNameItem(const QorVariant& value)
{
    return value.ToString();
}

QOR_SCRIPTABLE_MEMBERS(SelectionObjectModel, QorScriptableBase)
{
    using S = SelectionObjectModel;
    table.Method(L"anySelectionFilter", &S::anySelectionFilter);
    table.Method(L"isFilterActive", &S::isFilterActive);
    table.Method(L"setFilter", &S::setFilter);
    table.Method(L"clearSelectionFilters", &S::clearSelectionFilters);
    table.Method(L"passesSelectionFilter", &S::passesSelectionFilter);
    table.Property(L"multipleSelectMode", &S::get_multipleSelectMode, &S::put_multipleSelectMode);
    table.Property(L"windowSelectMode", &S::get_windowSelectMode, &S::put_windowSelectMode);
}

SelectionObjectModel::SelectionObjectModel()
{
    SelectionSettings& settings = GetSelectionSettings();
    settings = SelectionSettings();
    // The readers take the radius as a signed pixel count.
    uint32_t radius = 0;
    if (Settings.GetValue(c_View, c_HitTestRadiusKey, radius) && radius <= INT_MAX)
        settings.hitTestRadius = static_cast<int>(radius);
    std::wstring text;
    if (Settings.GetString(c_Selection, c_MultipleSelectModeKey, text) && SameText(text, c_OnlyWithShiftKey))
        settings.multipleSelectMode = MultipleSelectMode_OnlyWithShiftKey;
    if (Settings.GetString(c_Selection, c_WindowSelectModeKey, text) && !text.empty())
        settings.windowSelectMode = text;
    for (const Flag& flag : c_Flags)
        Settings.GetValue(c_Selection, flag.key, settings.*flag.field);
}

SelectionObjectModel::~SelectionObjectModel() = default;

void SelectionObjectModel::SaveSettings()
{
    const SelectionSettings& settings = GetSelectionSettings();
    Settings.SetString(c_View, c_HitTestRadiusKey, std::to_wstring(settings.hitTestRadius));
    Settings.SetString(c_Selection, c_MultipleSelectModeKey,
                       settings.ReplacesWithoutShift() ? c_OnlyWithShiftKey : c_Always);
    Settings.SetString(c_Selection, c_WindowSelectModeKey, settings.windowSelectMode);
    for (const Flag& flag : c_Flags)
        Settings.SetValue(c_Selection, flag.key, settings.*flag.field);
}

QorVariant SelectionObjectModel::anySelectionFilter(MethodArgs& args)
{
    std::wstring text;
    args.GetArg(0, text);
    if (text.empty())
        return QorVariant(AnySelectionFilter());
    switch (ParseFilterCategory(text))
    {
    case FilterCategory_Types:
        return QorVariant(AnyTypesSelectionFilter());
    case FilterCategory_Styles:
        return QorVariant(AnyStylesSelectionFilter());
    case FilterCategory_Names:
        return QorVariant(AnyNamesSelectionFilter());
    case FilterCategory_None:
        break;
    }
    return ThrowInvalidArgument();
}

QorVariant SelectionObjectModel::isFilterActive(MethodArgs& args)
{
    FilterCategory_Type category = FilterCategory_None;
    QorVariant item, error;
    if (!ReadCategoryAndItem(args, category, item, error))
        return error;
    switch (category)
    {
    case FilterCategory_Types:
    {
        int32_t type = 0;
        if (!GetTypeItem(item, type))
            break;
        return QorVariant(IsTypeFilterActive(type));
    }
    case FilterCategory_Styles:
    {
        uint32_t style = 0;
        if (!GetStyleItem(item, style))
            break;
        return QorVariant(IsStyleFilterActive(style));
    }
    case FilterCategory_Names:
        return QorVariant(IsNameFilterActive(GetNameItem(item)));
    case FilterCategory_None:
        break;
    }
    return ThrowInvalidArgument();
}

QorVariant SelectionObjectModel::setFilter(MethodArgs& args)
{
    FilterCategory_Type category = FilterCategory_None;
    QorVariant item, error;
    if (!ReadCategoryAndItem(args, category, item, error))
        return error;
    bool on = false;
    if (!args.GetArg(2, on))
        return ThrowRequiredArgMissing(2, on);
    switch (category)
    {
    case FilterCategory_Types:
    {
        int32_t type = 0;
        if (!GetTypeItem(item, type))
            break;
        SetTypeSelectionFilter(type, on);
        return QorVariant();
    }
    case FilterCategory_Styles:
    {
        uint32_t style = 0;
        if (!GetStyleItem(item, style))
            break;
        SetStyleSelectionFilter(style, on);
        return QorVariant();
    }
    case FilterCategory_Names:
        SetNameSelectionFilter(GetNameItem(item), on);
        return QorVariant();
    case FilterCategory_None:
        break;
    }
    return ThrowInvalidArgument();
}

QorVariant SelectionObjectModel::clearSelectionFilters(MethodArgs&)
{
    ClearSelectionFilters();
    return QorVariant();
}

QorVariant SelectionObjectModel::passesSelectionFilter(MethodArgs& args)
{
    QorVariant value;
    if (!args.GetArg(0, value) || value.IsUndefined())
        return ThrowRequiredArgMissingMsg(0, L"geomobject");
    // Null or something that is no document object is given, but wrong.
    QorScriptable* object = value.ToObject();
    const GeomObjectBase* geometry = object ? CastToGeomObjectBase(object) : nullptr;
    if (!geometry)
        return ThrowInvalidArgument();
    return QorVariant(PassesSelectionFilter(geometry));
}

QorVariant SelectionObjectModel::get_multipleSelectMode()
{
    return QorVariant(
        std::wstring(GetSelectionSettings().ReplacesWithoutShift() ? c_OnlyWithShiftKey : c_Always));
}

void SelectionObjectModel::put_multipleSelectMode(QorVariant& value)
{
    const std::wstring text = value.ToString();
    if (text.empty())
        return;
    const int32_t mode =
        SameText(text, c_OnlyWithShiftKey) ? MultipleSelectMode_OnlyWithShiftKey : MultipleSelectMode_Always;
    int32_t& stored = GetSelectionSettings().multipleSelectMode;
    if (mode == stored)
        return;
    stored = mode;
    GetPropertyChangeEventSource().NotifyChanged(L"multipleSelectMode");
}

QorVariant SelectionObjectModel::get_windowSelectMode()
{
    return QorVariant(GetSelectionSettings().windowSelectMode);
}

void SelectionObjectModel::put_windowSelectMode(QorVariant& value)
{
    const std::wstring text = value.ToString();
    std::wstring& stored = GetSelectionSettings().windowSelectMode;
    if (text.empty() || SameText(text, stored.c_str()))
        return;
    stored = text;
    GetPropertyChangeEventSource().NotifyChanged(L"windowSelectMode");
}
