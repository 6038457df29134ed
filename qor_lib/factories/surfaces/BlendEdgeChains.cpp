#include "factories/surfaces/BlendEdgeChains.h"

#include "kernel/CurveDistance.h"
#include "objects/CurveClusters.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwCurveLength.h"
#include "runtime/Units.h"

#include <algorithm>
#include <list>

BasePoint3D<double> EdgePoint(const IwEdge& edge, double t)
{
    IwPoint3d point;
    edge.GetCurve()->EvaluatePoint(t, point);
    return {point.x, point.y, point.z};
}

std::optional<double> EdgeChain::FractionOf(const BasePoint3D<double>& point, double tolerance) const
{
    if ((point - Start()).Length() < 2 * tolerance)
        return 0.0;
    if ((point - End()).Length() < 2 * tolerance)
        return 1.0;
    for (const ChainMember& member : members)
    {
        const IwExtent1d interval = member.edge->GetInterval();
        double t = 0, distance = 0;
        if (!ClosestPointOnCurve(*member.edge->GetCurve(), {point.x, point.y, point.z}, interval, t, distance) ||
            distance > tolerance)
            continue;
        const double g = (t - interval.min) / interval.GetLength();
        return (member.end - member.length + (member.reversed ? 1 - g : g) * member.length) / length;
    }
    return std::nullopt;
}

bool EdgeChain::Stretch(double from, double to, BlendSide& side) const
{
    for (const ChainMember& member : members)
    {
        const double start = member.end - member.length;
        if (to * length > member.end + 1e-9 * length)
            continue;
        if (!GetBlendSide(member.edge, member.reversed, side))
            return false;
        side.from = std::clamp((from * length - start) / member.length, 0.0, 1.0);
        side.to = std::clamp((to * length - start) / member.length, 0.0, 1.0);
        return side.to > side.from;
    }
    return false;
}

void Correspondence::Set(std::vector<std::pair<double, double>> sync)
{
    std::stable_sort(sync.begin(), sync.end());
    for (size_t i = 1; i < sync.size(); ++i)
        if (!(sync[i].first > sync[i - 1].first) || !(sync[i].second > sync[i - 1].second))
            return;
    if (!sync.empty() && ((sync.front().first == 0) != (sync.front().second == 0) ||
                          (sync.back().first == 1) != (sync.back().second == 1)))
        return;
    if (sync.empty() || sync.front().first != 0)
        sync.insert(sync.begin(), {0, 0});
    if (sync.back().first != 1)
        sync.push_back({1, 1});
    pairs = std::move(sync);
}

double Correspondence::Map(double f, bool inverse) const
{
    for (size_t i = 1; i < pairs.size(); ++i)
    {
        const double a0 = inverse ? pairs[i - 1].second : pairs[i - 1].first;
        const double a1 = inverse ? pairs[i].second : pairs[i].first;
        const double b0 = inverse ? pairs[i - 1].first : pairs[i - 1].second;
        const double b1 = inverse ? pairs[i].first : pairs[i].second;
        if (f <= a1 || i + 1 == pairs.size())
            return b0 + (f - a0) / (a1 - a0) * (b1 - b0);
    }
    return f;
}

bool GetEdgeChains(const std::vector<Curve*>& edges, std::vector<EdgeChain>& chains)
{
    std::vector<std::vector<std::pair<Curve*, bool>>> groups;
    if (edges.size() == 2)
        groups = {{{edges[0], false}}, {{edges[1], false}}};
    else
    {
        std::list<CurveCluster> clusters;
        CalculateCurveClusters(edges, clusters);
        for (const CurveCluster& cluster : clusters)
        {
            groups.emplace_back();
            for (const CurveClusterSegment& member : cluster.members)
                groups.back().emplace_back(CastToCurve(member.object), member.reversed);
        }
    }
    if (groups.size() != 2)
        return false;
    for (const auto& group : groups)
    {
        EdgeChain chain;
        for (const auto& [curve, reversed] : group)
        {
            const IwEdge* edge = curve ? curve->GetKernelEdge() : nullptr;
            double length = 0;
            if (!edge || !edge->GetCurve() ||
                IwCurveLength(*edge->GetCurve(), edge->GetInterval(), 1e-9, length) != IW_SUCCESS || !(length > 0))
                return false;
            chain.members.push_back({edge, reversed, length, chain.length += length});
        }
        // Closed rails would need their seams matched.
        if ((chain.Start() - chain.End()).Length() <= GetTolerance())
            return false;
        chains.push_back(std::move(chain));
    }
    return true;
}
