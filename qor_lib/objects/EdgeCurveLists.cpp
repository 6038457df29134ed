#include "objects/EdgeCurveLists.h"

#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"

namespace
{
bool IsOfKind(const Curve* curve, EdgeCurveKind kind)
{
    switch (kind)
    {
    case EdgeCurveKind::Any:
        return true;
    case EdgeCurveKind::Joined:
        return curve->GetParentBRep() && !IsLaminaEdgeCurve(curve);
    case EdgeCurveKind::Naked:
        return IsLaminaEdgeCurve(curve);
    case EdgeCurveKind::Seam:
        return IsSeamEdgeCurve(curve);
    }
    return false;
}
} // namespace

QorScriptable* EdgeCurveList(const std::vector<CRefPtr<Curve>>& curves, EdgeCurveKind kind)
{
    std::vector<GeomObjectBase*> chosen;
    chosen.reserve(curves.size());
    for (const CRefPtr<Curve>& curve : curves)
        if (IsOfKind(curve.Get(), kind))
            chosen.push_back(curve.Get());
    return ObjectService::CreateObjectList(chosen);
}
