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
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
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
    IwExtent3d box;
    bool boxed = false;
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

// Whether b's start lies inside a.
bool StartsInside(const ClusterEntry& a, const ClusterEntry& b)
{
    IwPoint3d start;
    b.curve2d->EvaluatePoint(b.curve2d->GetNaturalInterval().min, start);
    return IsPointInsideClosedCurve(*a.curve2d, a.winding, start.x, start.y);
}

// How two loops of a plane lie, the first being the one earlier in the group.
enum class Contact : uint8_t
{
    Crossing,
    FirstHoldsSecond,
    SecondHoldsFirst,
    Apart
};

Contact Measure(const ClusterEntry& a, const ClusterEntry& b)
{
    long solutions = 0;
    if (IwIntersectCurves2d(*a.curve2d, *b.curve2d, GetTolerance() / 100, solutions) == IW_SUCCESS && solutions > 0)
        return Contact::Crossing;
    if (StartsInside(a, b))
        return Contact::FirstHoldsSecond;
    if (StartsInside(b, a))
        return Contact::SecondHoldsFirst;
    return Contact::Apart;
}

bool BoxesOverlap(const IwExtent3d& a, const IwExtent3d& b)
{
    return !(a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y);
}

using Pair = std::pair<std::size_t, std::size_t>;

// The pairs (earlier, later in the group) of loops whose boxes overlap, in that order: a sweep along x over
// the boxes sorted by their left sides. A loop without a box pairs with none.
std::vector<Pair> OverlappingPairs(const std::vector<const ClusterEntry*>& entries)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->boxed)
            order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[a]->box.min.x < entries[b]->box.min.x; });
    std::vector<Pair> pairs;
    for (auto a = order.begin(); a != order.end(); ++a)
        for (auto b = std::next(a); b != order.end() && entries[*b]->box.min.x <= entries[*a]->box.max.x; ++b)
            if (BoxesOverlap(entries[*a]->box, entries[*b]->box))
                pairs.emplace_back(std::min(*a, *b), std::max(*a, *b));
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

uint64_t Key(std::size_t a, std::size_t b)
{
    return (static_cast<uint64_t>(a) << 32) | static_cast<uint64_t>(b);
}

// How each overlapping pair lies. Nested loops would each need a full intersection with every loop around
// them, so a pair is settled without one where a loop between them is known: when s lies inside w and w
// inside l, none of them crossing, s lies inside l without touching it (loops bound simply connected
// regions). Pairs are measured by how far apart their boxes rank in size, closest first, so that the loop
// right around each one is known before the pairs that reach past it. With separateIntersecting, pairs of a
// loop already found crossing are left out, as the nesting passes most of them over.
std::unordered_map<uint64_t, Contact> Contacts(const std::vector<const ClusterEntry*>& entries,
                                               const std::vector<Pair>& pairs, bool separateIntersecting)
{
    std::vector<std::size_t> bySize(entries.size()), rank(entries.size());
    const auto area = [&](std::size_t i)
    {
        const IwExtent3d& box = entries[i]->box;
        return (box.max.x - box.min.x) * (box.max.y - box.min.y);
    };
    for (std::size_t i = 0; i < entries.size(); ++i)
        bySize[i] = i;
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) { return area(a) < area(b); });
    for (std::size_t r = 0; r < bySize.size(); ++r)
        rank[bySize[r]] = r;
    std::vector<Pair> byReach = pairs;
    const auto reach = [&](const Pair& p)
    {
        const std::size_t lo = std::min(rank[p.first], rank[p.second]);
        return std::pair(std::max(rank[p.first], rank[p.second]) - lo, lo);
    };
    std::sort(byReach.begin(), byReach.end(), [&](const Pair& a, const Pair& b) { return reach(a) < reach(b); });

    std::unordered_map<uint64_t, Contact> contacts;
    contacts.reserve(pairs.size());
    // Whether `outer` is known to hold `inner` without crossing it.
    const auto holds = [&](std::size_t outer, std::size_t inner)
    {
        const auto it = contacts.find(Key(std::min(outer, inner), std::max(outer, inner)));
        return it != contacts.end() &&
               it->second == (outer < inner ? Contact::FirstHoldsSecond : Contact::SecondHoldsFirst);
    };
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> around(entries.size(), none);
    std::vector<bool> crossing(entries.size(), false);
    for (const Pair& pair : byReach)
    {
        const auto [first, second] = pair;
        if (separateIntersecting && (crossing[first] || crossing[second]))
            continue;
        const bool firstSmaller = rank[first] < rank[second];
        const std::size_t small = firstSmaller ? first : second, large = firstSmaller ? second : first;
        Contact contact;
        if (around[small] != none && holds(around[small], small) && holds(large, around[small]))
            contact = large == first ? Contact::FirstHoldsSecond : Contact::SecondHoldsFirst;
        else
            contact = Measure(*entries[first], *entries[second]);
        contacts.emplace(Key(first, second), contact);
        if (contact == Contact::Crossing)
            crossing[first] = crossing[second] = true;
        else if (contact == Contact::FirstHoldsSecond && around[second] == none)
            around[second] = first;
        else if (contact == Contact::SecondHoldsFirst && around[first] == none)
            around[first] = second;
    }
    return contacts;
}

// Records how each pair of the group's loops lies: crossing loops are marked, a loop inside another becomes
// its child. With separateIntersecting, a pair is passed over once either loop is marked.
void Relate(std::list<ClusterEntry>& group, bool separateIntersecting)
{
    std::vector<ClusterEntry*> entries;
    for (ClusterEntry& entry : group)
        entries.push_back(&entry);
    const std::vector<const ClusterEntry*> view(entries.begin(), entries.end());
    const std::vector<Pair> pairs = OverlappingPairs(view);
    const std::unordered_map<uint64_t, Contact> contacts = Contacts(view, pairs, separateIntersecting);
    for (const auto& [first, second] : pairs)
    {
        ClusterEntry& a = *entries[first];
        ClusterEntry& b = *entries[second];
        if (separateIntersecting && (a.intersecting || b.intersecting))
            continue;
        const auto known = contacts.find(Key(first, second));
        switch (known != contacts.end() ? known->second : Measure(a, b))
        {
        case Contact::Crossing:
            a.intersecting = b.intersecting = true;
            break;
        case Contact::FirstHoldsSecond:
            a.children.push_back(&b);
            b.parents.push_back(&a);
            break;
        case Contact::SecondHoldsFirst:
            b.children.push_back(&a);
            a.parents.push_back(&b);
            break;
        case Contact::Apart:
            break;
        }
    }
}

// Places `entry` among `level` (the loops right inside `holder`, or the top loops when there is none), the
// loops placed so far being no larger than it. A loop that holds or lies apart from another without crossing
// it holds or lies apart from every loop inside that one too, so only the loops of one level are measured: a
// loop inside one of them is placed among that one's loops, the loops it holds go inside it. False when two
// loops cross, or when the measures contradict each other.
bool Place(ClusterEntry& entry, std::vector<ClusterEntry*>& level, ClusterEntry* holder,
           const std::unordered_map<const ClusterEntry*, std::size_t>& index)
{
    std::vector<ClusterEntry*> held;
    for (auto it = level.begin(); it != level.end();)
    {
        ClusterEntry& other = **it;
        if (!other.boxed || !BoxesOverlap(entry.box, other.box))
        {
            ++it;
            continue;
        }
        const bool entryFirst = index.at(&entry) < index.at(&other);
        const Contact contact = entryFirst ? Measure(entry, other) : Measure(other, entry);
        if (contact == Contact::Crossing)
            return false;
        if (contact == (entryFirst ? Contact::FirstHoldsSecond : Contact::SecondHoldsFirst))
        {
            held.push_back(&other);
            it = level.erase(it);
        }
        else if (contact == (entryFirst ? Contact::SecondHoldsFirst : Contact::FirstHoldsSecond))
            return held.empty() && Place(entry, other.children, &other, index);
        else
            ++it;
    }
    for (ClusterEntry* inside : held)
        inside->parents = {&entry};
    entry.children = std::move(held);
    if (holder)
        entry.parents = {holder};
    level.push_back(&entry);
    return true;
}

// Records each loop's nesting as Relate does when no two loops cross, linking each loop only with the loop
// right around it and those right inside it, which is all the nesting below reads: the loops are placed
// smallest first, each measured against the outermost loops placed so far that its box meets, so that n
// nested loops take n - 1 measures where Relate takes one look at each of the n (n - 1) / 2 pairs. False,
// and nothing linked, when two loops cross.
bool RelateNested(std::list<ClusterEntry>& group)
{
    std::vector<ClusterEntry*> bySize;
    std::unordered_map<const ClusterEntry*, std::size_t> index;
    for (ClusterEntry& entry : group)
    {
        index.emplace(&entry, index.size());
        if (entry.boxed)
            bySize.push_back(&entry);
    }
    const auto area = [](const ClusterEntry* e) { return (e->box.max.x - e->box.min.x) * (e->box.max.y - e->box.min.y); };
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](const ClusterEntry* a, const ClusterEntry* b) { return area(a) < area(b); });
    std::vector<ClusterEntry*> top;
    for (ClusterEntry* entry : bySize)
        if (!Place(*entry, top, nullptr, index))
        {
            for (ClusterEntry& e : group)
            {
                e.children.clear();
                e.parents.clear();
            }
            return false;
        }
    return true;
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
        entry.boxed = entry.curve2d->CalcBoundingBox(entry.box) == IW_SUCCESS;
    }
    if (!RelateNested(entries))
        Relate(entries, separateIntersecting);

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

