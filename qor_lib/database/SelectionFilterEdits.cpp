#include "database/SelectionFilterEdits.h"

#include "database/DatabaseServices.h"
#include "database/DocumentFileServices.h"
#include "database/SelectionServices.h"
#include "database/StyleLinks.h"
#include "database/Styles.h"
#include "database/SubObjectIterator.h"
#include "objects/ObjectServices.h"

#include <boost/algorithm/string/predicate.hpp>

namespace
{
const wchar_t* const c_TypeFilterNames[] = {
    L"Curves",           L"Surfaces",          L"Solids",  L"Edges",          L"Faces",
    L"Points",           L"Annotations",       L"LinearDimensions", L"RadialDimensions",
    L"AngularDimensions", L"Leaders",          L"AnnotationTexts",
};
constexpr int32_t c_TypeFilterCount = 12;

void FiltersChanged()
{
    if (const auto update = GetSelectionServices().updateSceneBrowser)
        update();
    ObjectService::InvalidateHitTestMap();
}

template <typename Set, typename Value> void SetFilter(Set& set, const Value& value, bool on)
{
    const bool present = set.count(value) != 0;
    if (on == present)
        return;
    if (on)
        set.insert(value);
    else
        set.erase(value);
    FiltersChanged();
}
} // namespace

const wchar_t* TypeFilterToString(int32_t type)
{
    return type >= 1 && type <= c_TypeFilterCount ? c_TypeFilterNames[type - 1] : nullptr;
}

int32_t ParseTypeFilter(const std::wstring& text)
{
    for (int32_t type = 1; type <= c_TypeFilterCount; ++type)
        if (boost::algorithm::iequals(text, c_TypeFilterNames[type - 1]))
            return type;
    return 0;
}

bool AnyTypesSelectionFilter()
{
    return !GetSelectionFilters().types.empty();
}

bool AnyStylesSelectionFilter()
{
    return !GetSelectionFilters().styles.empty();
}

bool AnyNamesSelectionFilter()
{
    return !GetSelectionFilters().names.empty();
}

bool IsTypeFilterActive(int32_t type)
{
    return GetSelectionFilters().types.count(type) != 0;
}

bool IsStyleFilterActive(uint32_t style)
{
    return GetSelectionFilters().styles.count(style) != 0;
}

void SetTypeSelectionFilter(int32_t type, bool on)
{
    SetFilter(GetSelectionFilters().types, type, on);
}

void SetStyleSelectionFilter(uint32_t style, bool on)
{
    SetFilter(GetSelectionFilters().styles, style, on);
}

void SetNameSelectionFilter(const std::wstring& name, bool on)
{
    SetFilter(GetSelectionFilters().names, name, on);
}

void ClearSelectionFilters()
{
    if (!AnySelectionFilter())
        return;
    GetSelectionFilters().Clear();
    FiltersChanged();
}

void RemapStyleSelectionFilter(const std::vector<uint32_t>& map)
{
    std::set<uint32_t>& styles = GetSelectionFilters().styles;
    if (styles.empty())
        return;
    std::set<uint32_t> remapped;
    for (uint32_t index : styles)
    {
        const uint32_t to = index < map.size() ? map[index] : index;
        if (to != 0xFFFFFFFFu)
            remapped.insert(to);
    }
    styles.swap(remapped);
}

void UpdateSelectionFilter()
{
    SelectionFilters& filters = GetSelectionFilters();
    if (!filters.names.empty())
    {
        std::set<std::wstring> carried;
        for (GeomObjectBase* object : AllObjectsAndSubObjects())
            if (!object->GetName().empty() && filters.names.count(object->GetName()))
                carried.insert(object->GetName());
        filters.names.swap(carried);
    }
    if (!filters.styles.empty())
    {
        const size_t count = GetObjectStyleManager().GetStyles().size();
        std::erase_if(filters.styles, [count](uint32_t index) { return index >= count; });
    }
}

namespace
{
// The filters follow the document: emptied for a new file, style indices remapped with the styles, and
// names and styles that are gone dropped after geometry changes.
const bool s_Installed = []
{
    GetDatabaseServices().updateSelectionFilter = &UpdateSelectionFilter;
    GetDocumentFileServices().clearSelectionFilters = &ClearSelectionFilters;
    GetDocumentFileServices().keepSelectionFilters = []() -> std::function<void()>
    {
        return [kept = GetSelectionFilters()]
        {
            GetSelectionFilters() = kept;
            FiltersChanged();
        };
    };
    GetStyleLinks().remapStyleSelectionFilter = &RemapStyleSelectionFilter;
    return true;
}();
} // namespace
