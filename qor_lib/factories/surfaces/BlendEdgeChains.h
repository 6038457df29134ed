#pragma once

// The two sides of a blend surface: chains of open B-rep edges end to end, positions along them as
// fractions of their lengths, and how the fractions along one chain meet those along the other.

#include "factories/surfaces/BlendSections.h"
#include "objects/Curve.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

BasePoint3D<double> EdgePoint(const IwEdge& edge, double t);

// One edge of a chain, walked backwards when reversed, ending `end` along the chain.
struct ChainMember
{
    const IwEdge* edge = nullptr;
    bool reversed = false;
    double length = 0, end = 0;
};

// Open edges end to end along one side of a blend.
struct EdgeChain
{
    std::vector<ChainMember> members;
    double length = 0;

    BasePoint3D<double> Start() const { return EndOf(members.front(), false); }
    BasePoint3D<double> End() const { return EndOf(members.back(), true); }
    static BasePoint3D<double> EndOf(const ChainMember& member, bool last)
    {
        const IwExtent1d interval = member.edge->GetInterval();
        return EdgePoint(*member.edge, last != member.reversed ? interval.max : interval.min);
    }
    void Reverse()
    {
        std::reverse(members.begin(), members.end());
        double end = 0;
        for (ChainMember& member : members)
        {
            member.reversed = !member.reversed;
            member.end = end += member.length;
        }
    }
    // Where the point lies along the chain (a fraction of its length, exactly 0 or 1 within twice the
    // tolerance of the ends); none when it is farther than the tolerance from every member.
    std::optional<double> FractionOf(const BasePoint3D<double>& point, double tolerance) const;
    // The side of the chain over [from, to] (fractions of its length), which lie within one member.
    bool Stretch(double from, double to, BlendSide& side) const;
};

// Where equal fractions along the first chain meet the second: through (0, 0), the sync pairs and (1, 1),
// straight between them.
struct Correspondence
{
    std::vector<std::pair<double, double>> pairs{{0, 0}, {1, 1}};

    // The sync pairs as fractions along each chain, kept only when they run in order and meet the ends
    // together; any that does not drops them all.
    void Set(std::vector<std::pair<double, double>> sync);
    // The fraction along the other chain (inverse: from the second to the first).
    double Map(double f, bool inverse = false) const;
};

// Two chains: the two edges alone, or the edges clustered into exactly two open chains; false otherwise.
bool GetEdgeChains(const std::vector<Curve*>& edges, std::vector<EdgeChain>& chains);
