// The built-in default styles and the merging of style lists from files, the clipboard and the defaults.
#include "database/GeometryDatabase.h"
#include "database/StyleLinks.h"
#include "database/Styles.h"

namespace
{
struct DefaultStyle
{
    const wchar_t* key;
    const wchar_t* englishName;
    uint32_t color;
};

constexpr DefaultStyle c_DefaultStyles[] = {
    {L"Style name default", L"Default", 0x000000}, {L"Style name red", L"Red", 0xFF0000},
    {L"Style name orange", L"Orange", 0xFF7F00},   {L"Style name green", L"Green", 0x00DD00},
    {L"Style name cyan", L"Cyan", 0x00CCCC},       {L"Style name blue", L"Blue", 0x0000FF},
    {L"Style name magenta", L"Magenta", 0xFF00FF},
};

std::wstring StyleText(const DefaultStyle& style)
{
    if (GetStyleLinks().getText)
        return GetStyleLinks().getText(style.key);
    return style.englishName;
}

// The first index of an equal style in the list, or the list's length.
uint32_t FindEqual(const std::vector<CRefPtr<ObjectStyle>>& list, const ObjectStyle* style)
{
    for (uint32_t i = 0; i < list.size(); ++i)
        if (AreStylesEqual(list[i], style))
            return i;
    return static_cast<uint32_t>(list.size());
}

void RemapLoaded(GeomObjectBase* object, const std::vector<uint32_t>& map)
{
    const uint32_t old = object->GetRawStyleIndex();
    object->SetStyleIndex(old < map.size() ? map[old] : 0, false);
}
} // namespace

void GetDefaultStyles(std::vector<CRefPtr<ObjectStyle>>& out)
{
    out.clear();
    if (GetStyleLinks().loadStartupTemplateStyles)
    {
        std::vector<ObjectStyle*> loaded;
        GetStyleLinks().loadStartupTemplateStyles(loaded);
        for (ObjectStyle* style : loaded)
            out.emplace_back(style);
    }
    if (!out.empty())
        return;
    for (const DefaultStyle& style : c_DefaultStyles)
    {
        CRefPtr<ObjectStyle> made;
        CreateObjectStyle(style.color, StyleText(style), made);
        out.push_back(made);
    }
}

void SetDefaultStyles(bool quiet)
{
    ObjectStyleManager& manager = GetObjectStyleManager();
    GetDefaultStyles(manager.GetStyles());
    manager.ResetActiveStyle();
    if (!quiet)
        IncrementGeometryDatabaseRevision();
}

void AddDefaultStyles()
{
    std::vector<CRefPtr<ObjectStyle>> defaults;
    GetDefaultStyles(defaults);
    MergeStylesToFront(defaults);
}

void MergeStylesToFront(std::vector<CRefPtr<ObjectStyle>>& defaults)
{
    ObjectStyleManager& manager = GetObjectStyleManager();
    std::vector<CRefPtr<ObjectStyle>>& current = manager.GetStyles();
    if (defaults.empty())
        return;
    bool alreadyInFront = current.size() >= defaults.size();
    for (size_t i = 0; alreadyInFront && i < defaults.size(); ++i)
        alreadyInFront = AreStylesEqual(current[i], defaults[i]);
    if (alreadyInFront)
        return;
    const StyleLinks& links = GetStyleLinks();
    if (links.openUndoParent)
        links.openUndoParent(L"Add default styles");
    if (links.undoPrepareStyleEdit)
        links.undoPrepareStyleEdit();
    if (links.closeUndoParent)
        links.closeUndoParent();

    std::vector<CRefPtr<ObjectStyle>> merged = defaults;
    std::vector<uint32_t> map(current.size());
    for (size_t i = 0; i < current.size(); ++i)
    {
        const uint32_t found = FindEqual(defaults, current[i]);
        if (found < defaults.size())
        {
            map[i] = found;
            continue;
        }
        map[i] = static_cast<uint32_t>(merged.size());
        merged.push_back(current[i]);
    }
    current = std::move(merged);
    manager.RemapStyleIndices(map);
    IncrementGeometryDatabaseRevision();
}

void MergeStyles(std::vector<CRefPtr<ObjectStyle>>& loaded, std::list<CRefPtr<GeomObjectBase>>& objects)
{
    if (loaded.empty())
        return;
    std::vector<CRefPtr<ObjectStyle>>& current = GetObjectStyleManager().GetStyles();
    std::vector<uint32_t> map(loaded.size());
    bool recorded = false;
    for (uint32_t i = 0; i < loaded.size(); ++i)
    {
        if (i < current.size() && AreStylesEqual(current[i], loaded[i]))
        {
            map[i] = i;
            continue;
        }
        const uint32_t found = FindEqual(current, loaded[i]);
        if (found < current.size())
        {
            map[i] = found;
            continue;
        }
        if (!recorded && GetStyleLinks().addStyleListUndoUnit)
            GetStyleLinks().addStyleListUndoUnit();
        recorded = true;
        map[i] = static_cast<uint32_t>(current.size());
        current.push_back(loaded[i]);
    }
    std::vector<GeomObjectBase*> subObjects;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        RemapLoaded(object, map);
        subObjects.clear();
        object->CollectSubObjects(subObjects);
        for (GeomObjectBase* sub : subObjects)
            RemapLoaded(sub, map);
    }
    IncrementGeometryDatabaseRevision();
}
