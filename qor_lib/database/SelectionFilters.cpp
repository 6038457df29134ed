#include "database/SelectionFilters.h"

#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"

namespace
{
// Annotation kinds as the annotations report them, with the filter each needs.
constexpr int32_t c_AnnotationKindFilters[][2] = {
    {1, TypeFilter_LinearDimensions}, {2, TypeFilter_RadialDimensions}, {3, TypeFilter_AngularDimensions},
    {4, TypeFilter_Leaders},          {5, TypeFilter_AnnotationTexts},
};

bool PassesAnnotationTypeFilter(const GeomObjectBase* annotation, const std::set<int32_t>& types)
{
    bool anyKindFilter = false;
    for (int32_t filter = TypeFilter_LinearDimensions; filter <= TypeFilter_AnnotationTexts; ++filter)
        anyKindFilter = anyKindFilter || types.count(filter);
    if (!anyKindFilter)
        return types.count(TypeFilter_Annotations) != 0;
    for (const auto& [kind, filter] : c_AnnotationKindFilters)
        if (ObjectService::IsAnnotationKind(annotation, kind))
            return types.count(filter) != 0;
    return true;
}

bool PassesTypeFilter(const GeomObjectBase* object, const std::set<int32_t>& types)
{
    switch (object->GetType())
    {
    case GeomObject_Curve:
        return types.count(IsEdgeCurve(object) ? TypeFilter_Edges : TypeFilter_Curves) != 0;
    case GeomObject_BRep:
        return types.count(IsSolidBRep(object) ? TypeFilter_Solids : TypeFilter_Surfaces) != 0;
    case GeomObject_Face:
        return types.count(TypeFilter_Faces) != 0;
    case GeomObject_PointObject:
        return types.count(TypeFilter_Points) != 0;
    case GeomObject_Annotation:
        return PassesAnnotationTypeFilter(object, types);
    default:
        return false;
    }
}
} // namespace

void SelectionFilters::Clear()
{
    types.clear();
    styles.clear();
    names.clear();
}

SelectionFilters& GetSelectionFilters()
{
    static SelectionFilters filters;
    return filters;
}

bool AnySelectionFilter()
{
    const SelectionFilters& filters = GetSelectionFilters();
    return !filters.types.empty() || !filters.styles.empty() || !filters.names.empty();
}

bool IsNameFilterActive(const std::wstring& name)
{
    return !name.empty() && GetSelectionFilters().names.count(name) != 0;
}

std::set<uint32_t> GetSubObjectUsedStyles(const BRep& brep)
{
    std::set<uint32_t> styles;
    for (const CRefPtr<Face>& face : brep.GetFaces())
        styles.insert(face->GetRawStyleIndex());
    for (const CRefPtr<Curve>& edge : brep.GetEdgeCurves())
        styles.insert(edge->GetRawStyleIndex());
    return styles;
}

bool PassesSelectionFilter(const GeomObjectBase* object)
{
    if (!object)
        return false;
    const SelectionFilters& filters = GetSelectionFilters();
    if (!filters.types.empty() && !PassesTypeFilter(object, filters.types))
        return false;
    if (!filters.styles.empty())
    {
        if (const auto* brep = dynamic_cast<const BRep*>(object))
            for (uint32_t style : GetSubObjectUsedStyles(*brep))
                if (!filters.styles.count(style))
                    return false;
        if (!filters.styles.count(object->GetRawStyleIndex()))
            return false;
    }
    if (!filters.names.empty() && !IsNameFilterActive(object->GetName()))
    {
        // An unnamed part of a named B-rep passes a name filter only together with a type filter.
        const GeomObjectBase* brep = GetParentBRep(object);
        return brep && !filters.types.empty() && object->GetName().empty() && IsNameFilterActive(brep->GetName());
    }
    return true;
}
