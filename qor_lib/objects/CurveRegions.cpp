#include "objects/CurveRegions.h"

#include "kernel/PlanarRegions.h"
#include "platform/kernel/IwBSplineCurve.h"

namespace
{
CurveObjectRegion ToObjectRegion(const CurveRegion& region, const std::vector<Curve*>& curves)
{
    CurveObjectRegion result;
    result.outer = ToCurveCluster(region.outer, curves);
    for (const CurveRegion& hole : region.inner)
        result.inner.push_back(ToObjectRegion(hole, curves));
    return result;
}
}

void CurveObjectRegion::GetOriginalCurves(std::vector<Curve*>& out) const
{
    outer.GetOriginalCurves(out);
    for (const CurveObjectRegion& hole : inner)
        hole.outer.GetOriginalCurves(out);
}

void CurveObjectRegion::CopyOuterInnerLoopSplines(IwTArray<IwCurve*>& out) const
{
    std::vector<IwBSplineCurve*> copies;
    outer.CopyAllSplines(copies);
    for (const CurveObjectRegion& hole : inner)
        hole.outer.CopyAllSplines(copies);
    for (IwBSplineCurve* copy : copies)
        out.Add(copy);
}

void SortCurvesIntoRegions(const std::vector<Curve*>& curves, bool keepIslands, bool separateIntersecting,
                           std::list<CurveObjectRegion>& regions, std::list<CurveCluster>& rest)
{
    const std::vector<IwBSplineCurve*> joined = GetJoinedSplines(curves);
    std::list<CurveRegion> found;
    std::list<CurveIndexCluster> left;
    SortCurvesIntoRegions(joined.data(), joined.size(), keepIslands, separateIntersecting, found, left);
    for (const CurveRegion& region : found)
        regions.push_back(ToObjectRegion(region, curves));
    for (const CurveIndexCluster& cluster : left)
        rest.push_back(ToCurveCluster(cluster, curves));
}
