// Which styles the document's objects use: for copies and saved subsets, for the selection filter's
// B-rep test and for the style list that scripts see.
#include "database/GeometryDatabase.h"
#include "database/StyleLinks.h"
#include "database/Styles.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "script/List.h"

#include <algorithm>
#include <map>

namespace
{
void Mark(uint32_t index, std::vector<uint8_t>& flags)
{
    if (index < flags.size())
        flags[index] = 1;
}

struct SubObjectStyleCache
{
    uint64_t revision = 0;
    std::map<const BRep*, std::vector<uint32_t>> lists;
    const BRep* last = nullptr;
    const std::vector<uint32_t>* lastList = nullptr;
};
} // namespace

void InitUsedStyles(std::vector<uint8_t>& flags)
{
    const size_t count = GetObjectStyleManager().GetStyles().size();
    if (count > 0)
        flags.assign(count, 0);
}

void MarkUsedStyles(const GeomObjectBase* object, std::vector<uint8_t>& flags)
{
    Mark(object->GetRawStyleIndex(), flags);
    if (object->GetType() != GeomObject_BRep)
        return;
    const auto* brep = static_cast<const BRep*>(object);
    for (const CRefPtr<Face>& face : brep->GetFaces())
        Mark(face->GetRawStyleIndex(), flags);
    for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
        Mark(edge->GetRawStyleIndex(), flags);
}

void GatherUsedStyles(const std::vector<uint8_t>& flags, std::vector<CRefPtr<ObjectStyle>>& styles,
                      std::vector<uint32_t>& map)
{
    const std::vector<CRefPtr<ObjectStyle>>& list = GetObjectStyleManager().GetStyles();
    if (flags.size() != list.size())
        return;
    styles.reserve(styles.size() + list.size());
    map.assign(list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (!flags[i])
            continue;
        map[i] = static_cast<uint32_t>(styles.size());
        styles.push_back(list[i]);
    }
}

void GatherUsedStylesOfSelectedObjects(std::vector<CRefPtr<ObjectStyle>>& styles, std::vector<uint32_t>& map)
{
    std::vector<uint8_t> flags;
    InitUsedStyles(flags);
    if (const GeometryDatabase* database = GetGeometryDatabase())
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
            if (object->IsSelected())
                MarkUsedStyles(object, flags);
    GatherUsedStyles(flags, styles, map);
}

const std::vector<uint32_t>& GetSubObjectUsedStyles(const BRep* brep)
{
    static const std::vector<uint32_t> s_Empty;
    static SubObjectStyleCache s_Cache;
    if (!brep)
        return s_Empty;
    const GeometryDatabase* database = GetGeometryDatabase();
    const uint64_t revision = database ? database->GetRevision() : 0;
    if (revision != s_Cache.revision)
    {
        s_Cache.lists.clear();
        s_Cache.last = nullptr;
        s_Cache.revision = revision;
    }
    if (brep == s_Cache.last)
        return *s_Cache.lastList;
    auto [entry, isNew] = s_Cache.lists.try_emplace(brep);
    if (isNew)
    {
        std::vector<uint32_t>& list = entry->second;
        for (const CRefPtr<Face>& face : brep->GetFaces())
            list.push_back(face->GetStyleIndex());
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            list.push_back(edge->GetStyleIndex());
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    s_Cache.last = brep;
    s_Cache.lastList = &entry->second;
    return entry->second;
}

bool AreAllSubObjectsSameStyle(const BRep* brep)
{
    if (!brep)
        return false;
    const std::vector<uint32_t>& styles = GetSubObjectUsedStyles(brep);
    return styles.size() == 1 && styles[0] == brep->GetStyleIndex();
}

QorList* GetObjectStyles()
{
    std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
    for (const CRefPtr<ObjectStyle>& style : styles)
        style->m_HasObjects = false;
    const auto skip = GetStyleLinks().shouldSkipObject;
    const auto mark = [&styles, skip](const GeomObjectBase* object)
    {
        // A B-rep's own index does not count; its faces and edges do.
        if (object->GetType() == GeomObject_BRep || (skip && skip(object)))
            return;
        const uint32_t index = object->GetStyleIndex();
        if (index < styles.size())
            styles[index]->m_HasObjects = true;
    };
    if (const GeometryDatabase* database = GetGeometryDatabase())
    {
        std::vector<GeomObjectBase*> subObjects;
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        {
            mark(object);
            subObjects.clear();
            object->CollectSubObjects(subObjects);
            for (GeomObjectBase* sub : subObjects)
                mark(sub);
        }
    }
    QorList* list = CreateList();
    for (const CRefPtr<ObjectStyle>& style : styles)
        list->Items().emplace_back(static_cast<QorScriptable*>(style.Get()));
    return list;
}
