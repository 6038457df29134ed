#pragma once

// Changing the selection filters: the names of the type filters, switching single filters on and off,
// clearing them, and keeping them in step with the document (style indices follow the styles; names and
// styles that no longer exist are dropped).  Main thread only.

#include "database/SelectionFilters.h"

#include <cstdint>
#include <string>
#include <vector>

// The type filter's name; null for 0 and values above 12.
const wchar_t* TypeFilterToString(int32_t type);
// The value whose name equals the text ignoring case; 0 when none does.
int32_t ParseTypeFilter(const std::wstring& text);

bool AnyTypesSelectionFilter();
bool AnyStylesSelectionFilter();
bool AnyNamesSelectionFilter();
bool IsTypeFilterActive(int32_t type);
bool IsStyleFilterActive(uint32_t style);

// A change refreshes the scene browser and the viewports' hit-test maps.
void SetTypeSelectionFilter(int32_t type, bool on);
void SetStyleSelectionFilter(uint32_t style, bool on);
void SetNameSelectionFilter(const std::wstring& name, bool on);
void ClearSelectionFilters();

// Style i becomes map[i] (when i is within the map); removed styles (0xFFFFFFFF) are dropped.
void RemapStyleSelectionFilter(const std::vector<uint32_t>& map);
// Drops names no object or sub-object carries any longer, and styles beyond the style list.
void UpdateSelectionFilter();
