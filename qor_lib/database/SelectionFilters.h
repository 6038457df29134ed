#pragma once

// The selection filters: sets of object types, style indices and names that restrict what clicks, windows
// and the selection commands reach.  With no filter set every object passes.  The filter panel and the
// script interface fill the sets.  Main thread only.

#include <cstdint>
#include <set>
#include <string>

class BRep;
class GeomObjectBase;

enum TypeFilter_Type : int32_t
{
    TypeFilter_Curves = 1,
    TypeFilter_Surfaces = 2,
    TypeFilter_Solids = 3,
    TypeFilter_Edges = 4,
    TypeFilter_Faces = 5,
    TypeFilter_Points = 6,
    TypeFilter_Annotations = 7,
    TypeFilter_LinearDimensions = 8,
    TypeFilter_RadialDimensions = 9,
    TypeFilter_AngularDimensions = 10,
    TypeFilter_Leaders = 11,
    TypeFilter_AnnotationTexts = 12,
};

struct SelectionFilters
{
    std::set<int32_t> types;
    std::set<uint32_t> styles;
    std::set<std::wstring> names;

    void Clear();
};

SelectionFilters& GetSelectionFilters();

bool AnySelectionFilter();
// A non-empty name present in the name filter.
bool IsNameFilterActive(const std::wstring& name);
// The style indices used by the B-rep's faces and edge curves, as stored.
std::set<uint32_t> GetSubObjectUsedStyles(const BRep& brep);
bool PassesSelectionFilter(const GeomObjectBase* object);
