#include "kernel/PlanarRegions.h"

#include "kernel/ClosedCurve2d.h"
#include "kernel/CurveClusterSplines.h"
#include "kernel/KernelTolerance.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveIntersection2d.h"
#include "runtime/ParamPlane.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kCosHalfDegree = 0.9999619230641713;

// The working record of one loop while the loops of a plane are nested.
struct ClusterEntry
{
    CurveIndexCluster* cluster = nullptr;
    std::shared_ptr<IwBSplineCurve> curve2d;
    WindingDirection_Type winding = WindingDirection_CounterClockwise;
    std::vector<ClusterEntry*> children;
    std::vector<ClusterEntry*> parents;
    std::list<CurveRegion> inner;
    bool intersecting = false;
    uint64_t counter = 0;

    // Removes the entry from its children's parent lists and its parents' child lists.
    void Unlink()
    {
        for (ClusterEntry* child : children)
            std::erase(child->parents, this);
        for (ClusterEntry* parent : parents)
            std::erase(parent->children, this);
    }
};

double Dot(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double RelativeTolerance(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines)
{
    std::vector<IwBSplineCurve*> members;
    for (const ClusterIndexEntry& e : cluster.entries)
        members.push_back(splines[e.index]);
    return GetRelativeTolerance(members, false);
}

BasePoint3D<double> Unit(const BasePoint3D<double>& v)
{
    const double length = std::sqrt(Dot(v, v));
    return length > 0 ? BasePoint3D<double>{v.x / length, v.y / length, v.z / length} : v;
}

bool BoxesApart(const IwBSplineCurve& a, const IwBSplineCurve& b)
{
    IwExtent3d ba;
    IwExtent3d bb;
    if (a.CalcBoundingBox(ba) != IW_SUCCESS || b.CalcBoundingBox(bb) != IW_SUCCESS)
        return true;
    return ba.min.x > bb.max.x || bb.min.x > ba.max.x || ba.min.y > bb.max.y || bb.min.y > ba.max.y;
}

// Whether b's start lies inside a.
bool StartsInside(const ClusterEntry& a, const ClusterEntry& b)
{
    IwPoint3d start;
    b.curve2d->EvaluatePoint(b.curve2d->GetNaturalInterval().min, start);
    return IsPointInsideClosedCurve(*a.curve2d, a.winding, start.x, start.y);
}

void Relate(ClusterEntry& a, ClusterEntry& b, bool separateIntersecting)
{
    if (separateIntersecting && (a.intersecting || b.intersecting))
        return;
    if (BoxesApart(*a.curve2d, *b.curve2d))
        return;
    long solutions = 0;
    if (IwIntersectCurves2d(*a.curve2d, *b.curve2d, GetTolerance() / 100, solutions) == IW_SUCCESS && solutions > 0)
    {
        a.intersecting = b.intersecting = true;
        return;
    }
    if (StartsInside(a, b))
    {
        a.children.push_back(&b);
        b.parents.push_back(&a);
    }
    else if (StartsInside(b, a))
    {
        b.children.push_back(&a);
        a.parents.push_back(&b);
    }
}

CurveRegion MakeRegion(ClusterEntry& entry)
{
    return CurveRegion{std::move(*entry.cluster), std::move(entry.inner)};
}

// Nests the loops of one plane and appends the top-level regions.
void NestGroup(std::vector<CurveIndexCluster*>& group, IwBSplineCurve* const* splines, bool separateIntersecting,
               std::list<CurveRegion>& regions, std::list<CurveIndexCluster>& rest)
{
    const BaseParamPlane<double> frame(group.front()->planePoint, group.front()->planeNormal);
    std::list<ClusterEntry> entries;
    for (CurveIndexCluster* cluster : group)
    {
        std::shared_ptr<IwBSplineCurve> curve(BuildSingle2dNurb(*cluster, splines, frame));
        if (!curve)
        {
            rest.push_back(std::move(*cluster));
            continue;
        }
        ClusterEntry& entry = entries.emplace_back();
        entry.cluster = cluster;
        entry.winding = GetClosed2DCurveWindingDirection(*curve);
        entry.curve2d = std::move(curve);
    }
    for (auto a = entries.begin(); a != entries.end(); ++a)
        for (auto b = std::next(a); b != entries.end(); ++b)
            Relate(*a, *b, separateIntersecting);

    std::vector<ClusterEntry*> top;
    if (separateIntersecting)
        for (ClusterEntry& entry : entries)
            if (entry.intersecting)
            {
                entry.Unlink();
                entry.children.clear();
                entry.parents.clear();
                top.push_back(&entry);
            }
    std::list<ClusterEntry*> remaining;
    for (ClusterEntry& entry : entries)
        if (!(separateIntersecting && entry.intersecting))
            remaining.push_back(&entry);

    while (!remaining.empty())
    {
        const auto it = std::find_if(remaining.begin(), remaining.end(),
                                     [](const ClusterEntry* e) { return e->children.empty(); });
        if (it == remaining.end())
        {
            top.insert(top.end(), remaining.begin(), remaining.end());
            break;
        }
        ClusterEntry* entry = *it;
        remaining.erase(it);
        if (entry->parents.empty())
        {
            top.push_back(entry);
            continue;
        }
        // The innermost parent is the one that holds none of the entry's other parents.
        for (ClusterEntry* parent : entry->parents)
            parent->counter = 0;
        for (ClusterEntry* parent : entry->parents)
            for (ClusterEntry* outer : parent->parents)
                ++outer->counter;
        const auto innermost = std::find_if(entry->parents.begin(), entry->parents.end(),
                                            [](const ClusterEntry* p) { return p->counter == 0; });
        ClusterEntry* target = innermost == entry->parents.end() ? nullptr : *innermost;
        entry->Unlink();
        if (target)
            target->inner.push_back(MakeRegion(*entry));
        else
            top.push_back(entry);
    }
    for (ClusterEntry* entry : top)
        regions.push_back(MakeRegion(*entry));
}
}

void SortCurvesIntoRegions(IwBSplineCurve* const* splines, std::size_t count, bool keepIslands,
                           bool separateIntersecting, std::list<CurveRegion>& regions,
                           std::list<CurveIndexCluster>& rest)
{
    std::list<CurveIndexCluster> clusters;
    CalculateIndexedClusters(splines, count, clusters);
    for (auto it = clusters.begin(); it != clusters.end();)
    {
        if (it->closed && it->planar)
            ++it;
        else
        {
            rest.push_back(std::move(*it));
            it = clusters.erase(it);
        }
    }

    std::list<CurveRegion> found;
    std::vector<CurveIndexCluster*> remaining;
    for (CurveIndexCluster& c : clusters)
        remaining.push_back(&c);
    while (!remaining.empty())
    {
        CurveIndexCluster* seed = remaining.front();
        const BasePoint3D<double> n = Unit(seed->planeNormal);
        const double seedOffset = Dot(seed->planePoint, n);
        const double seedTol = RelativeTolerance(*seed, splines);
        std::vector<CurveIndexCluster*> group{seed};
        std::vector<CurveIndexCluster*> others;
        for (std::size_t i = 1; i < remaining.size(); ++i)
        {
            CurveIndexCluster* c = remaining[i];
            const double tol = std::max(RelativeTolerance(*c, splines), seedTol) / 100;
            const bool samePlane = std::abs(Dot(c->planePoint, n) - seedOffset) <= tol &&
                                   std::abs(Dot(n, Unit(c->planeNormal))) > kCosHalfDegree;
            (samePlane ? group : others).push_back(c);
        }
        NestGroup(group, splines, separateIntersecting, found, rest);
        remaining = std::move(others);
    }

    if (!keepIslands)
        for (auto it = found.begin(); it != found.end(); ++it)
            RecursiveSeparateRegion(*it, 0, found);
    regions.splice(regions.end(), found);
}

void RecursiveSeparateRegion(CurveRegion& region, std::size_t depth, std::list<CurveRegion>& regions)
{
    for (auto it = region.inner.begin(); it != region.inner.end();)
    {
        if (depth % 2 == 1)
        {
            regions.splice(regions.begin(), region.inner, it++);
            RecursiveSeparateRegion(regions.front(), depth + 1, regions);
        }
        else
        {
            RecursiveSeparateRegion(*it, depth + 1, regions);
            ++it;
        }
    }
}

void ExtractAllCurveClusters(const CurveRegion& region, std::list<CurveIndexCluster>& out)
{
    out.push_back(region.outer);
    for (const CurveRegion& inner : region.inner)
        ExtractAllCurveClusters(inner, out);
}

void ConvertRegionsToAllOuterLoops(std::list<CurveRegion>& regions)
{
    std::list<CurveIndexCluster> loops;
    for (const CurveRegion& region : regions)
        ExtractAllCurveClusters(region, loops);
    regions.clear();
    for (CurveIndexCluster& loop : loops)
        regions.push_back(CurveRegion{std::move(loop), {}});
}

