#pragma once

// The selection object, seen by scripts as "qor.selection": the home of the selection preferences (section
// "Selection" and the hit-test radius of "View"), which the click, window and hit-test code reads from the
// selection settings this object fills, and the scripts' door to the selection filters by type, style and
// name.  Read at construction, written at shutdown, never in between.  Main thread only.

#include "script/Scriptable.h"

#include <cstdint>
#include <string>

class QorVariant;

enum FilterCategory_Type : int32_t
{
    FilterCategory_None = 0,
    FilterCategory_Types = 1,
    FilterCategory_Styles = 2,
    FilterCategory_Names = 3,
};

// "types", "styles" or "names" ignoring case; None for any other text.
FilterCategory_Type ParseFilterCategory(const std::wstring& text);
// The type filter the value's text names (ignoring case); false with 0 when it names none.
bool GetTypeItem(const QorVariant& value, int32_t& filter);
// The value's text form, unchanged.
std::wstring GetNameItem(const QorVariant& value);

class SelectionObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(SelectionObjectModel)
public:
    // After the settings file has been read.
    SelectionObjectModel();
    ~SelectionObjectModel() override;

    void SaveSettings();

    QorVariant anySelectionFilter(MethodArgs& args);
    QorVariant isFilterActive(MethodArgs& args);
    QorVariant setFilter(MethodArgs& args);
    QorVariant clearSelectionFilters(MethodArgs& args);
    QorVariant passesSelectionFilter(MethodArgs& args);
    QorVariant get_multipleSelectMode();
    void put_multipleSelectMode(QorVariant& value);
    QorVariant get_windowSelectMode();
    void put_windowSelectMode(QorVariant& value);
};
