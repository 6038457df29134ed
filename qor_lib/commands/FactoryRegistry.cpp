#include "commands/FactoryRegistry.h"

#include <algorithm>
#include <cwctype>
#include <unordered_map>

namespace
{
struct GeometryFactoryEntry
{
    std::wstring name;
    FactoryCreatorFunc creator = nullptr;
};

// Every registered name in table order.  The classes belong to the drawing, construction, editing,
// annotation and view subsystems and are installed by them.
constexpr std::wstring_view c_FactoryNames[] = {
    L"line", L"polyline", L"circle", L"circlediameter", L"circle3pt", L"circletangent", L"curve",
    L"interpcurve", L"sketchcurve", L"rectangle", L"rectcenter", L"rect3pts", L"ellipse", L"ellipsediameter",
    L"ellipsecorner", L"polygon", L"polygonedge", L"polygonstar", L"arccenter", L"arc3pt", L"arctangent",
    L"arccontinue", L"conic", L"point", L"label", L"plane", L"planecenter", L"plane3pts", L"box",
    L"boxcenter", L"box3pts", L"boundingbox", L"boundingboxcenter", L"sphere", L"cylinder", L"cone",
    L"extrude", L"revolve", L"railrevolve", L"loft", L"move", L"drag", L"copy", L"rotate", L"rotateaxis",
    L"scale", L"scale2d", L"scale1d", L"scalenonuniform", L"mirror", L"explodemove", L"flow", L"twist",
    L"booleandifference", L"booleanunion", L"booleanintersection", L"booleanmerge", L"fillet", L"chamfer",
    L"offset", L"shell", L"inset", L"planarsrf", L"join", L"separate", L"trim", L"extend", L"blend",
    L"sweep", L"addpoint", L"addpointsrf", L"delete", L"arraygrid", L"arraydir", L"arraycircular",
    L"arraycurve", L"arraygem", L"align", L"objectframescale", L"objectframerotate",
    L"objectframerotatewheel", L"orient", L"orientlinetoline", L"backgroundimage", L"alignbackgroundimage",
    L"shrinktrimmedsrf", L"merge", L"network", L"nsided", L"intersect", L"project", L"silhouette",
    L"rebuildcurve", L"isocurve", L"text", L"helix", L"flip", L"make2d", L"removeduplicates", L"calclength",
    L"calcarea", L"calcvolume", L"dimhorizontal", L"dimvertical", L"dimaligned", L"dimradius", L"dimangle",
    L"leader", L"annotationtext", L"arrow3d"};

bool Among(std::wstring_view name, std::initializer_list<std::wstring_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::wstring Lower(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

// The table with the classes installed so far, names lower-cased.
std::vector<GeometryFactoryEntry>& Entries()
{
    static std::vector<GeometryFactoryEntry> entries = [] {
        std::vector<GeometryFactoryEntry> table;
        for (std::wstring_view name : c_FactoryNames)
            table.push_back({Lower(name), nullptr});
        return table;
    }();
    return entries;
}

std::unordered_map<std::wstring, FactoryCreatorFunc>& LookupMap()
{
    static std::unordered_map<std::wstring, FactoryCreatorFunc> map;
    return map;
}

void FillLookupMap()
{
    auto& map = LookupMap();
    map.max_load_factor(1.0f);
    for (const GeometryFactoryEntry& entry : Entries())
        map.emplace(entry.name, entry.creator); // the first entry of a name wins
}
} // namespace

void ApplyFactoryClassDefaults(std::wstring_view name, GeometryFactoryBase* factory)
{
    if (!factory)
        return;
    if (Among(name, {L"extrude", L"revolve", L"railrevolve", L"loft", L"flow", L"twist", L"booleandifference",
                     L"booleanunion", L"booleanintersection", L"booleanmerge", L"fillet", L"chamfer", L"offset",
                     L"shell", L"inset", L"planarsrf", L"join", L"blend", L"sweep", L"arraygem", L"network",
                     L"nsided", L"intersect", L"project", L"silhouette", L"text", L"removeduplicates",
                     L"calclength", L"calcarea", L"calcvolume"}))
        factory->SetMayCalculateInCommandProcessor(true);
    if (Among(name, {L"move", L"drag", L"copy", L"rotate", L"rotateaxis", L"scale", L"scale2d", L"scale1d",
                     L"scalenonuniform", L"mirror", L"explodemove", L"align", L"objectframescale",
                     L"objectframerotate", L"objectframerotatewheel", L"orient", L"orientlinetoline"}))
        factory->SetHistoryRecalculatesInProcess(true);
    if (Among(name, {L"join", L"separate", L"arraygrid", L"arraydir", L"arraycircular", L"arraycurve",
                     L"arraygem", L"shrinktrimmedsrf", L"merge", L"make2d"}))
        factory->SetSavesNoHistory(true);
    if (Among(name, {L"join", L"separate", L"intersect", L"project", L"silhouette", L"rebuildcurve",
                     L"isocurve", L"flip", L"make2d"}))
        factory->SetSelectCreatedObjects(true, Among(name, {L"join", L"separate", L"flip"}));
    if (Among(name, {L"fillet", L"chamfer", L"addpoint"}))
    {
        factory->SetNotPickableWhilePreviewing(false);
        factory->SetKeepPickMap(false);
    }
    if (Among(name, {L"mirror", L"flow"}))
        factory->SetAlwaysReHideOriginals(true);
    if (Among(name, {L"removeduplicates", L"calclength", L"calcarea", L"calcvolume"}))
        factory->SetEmptyResultIsNoFailure(true);
}

GeometryFactoryBase* CreateFactory(const std::wstring& name, GeometryFactoryBase::InputList* inputs)
{
    if (name.empty())
        return nullptr;
    const std::wstring key = Lower(name);
    if (LookupMap().empty())
        FillLookupMap();
    const auto found = LookupMap().find(key);
    if (found == LookupMap().end() || !found->second)
        return nullptr;
    return found->second(inputs);
}

const std::vector<std::wstring_view>& GetRegisteredFactoryNames()
{
    static const std::vector<std::wstring_view> names(std::begin(c_FactoryNames), std::end(c_FactoryNames));
    return names;
}

void RegisterFactoryClass(const wchar_t* name, FactoryCreatorFunc creator)
{
    if (!name || !*name || !creator)
        return;
    const std::wstring key = Lower(name);
    std::vector<GeometryFactoryEntry>& entries = Entries();
    GeometryFactoryEntry* entry = nullptr;
    for (GeometryFactoryEntry& each : entries)
        if (each.name == key)
            entry = &each;
    if (!entry)
        entry = &entries.emplace_back(GeometryFactoryEntry{key, nullptr});
    if (entry->creator)
        return;
    entry->creator = creator;
    if (!LookupMap().empty())
        LookupMap()[key] = creator;
}
