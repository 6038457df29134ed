/*
 * Cuts a list of snaps down to those at one place and orders them by kind. ProcessClosestSnaps
 * splits the list into groups around seed points, chooses one group by eye depth and then by
 * screen distance, and moves its snaps into a new list that replaces the input.
 * SortOsnapPointByType is the comparison for the final sort, which also runs when there was
 * nothing to choose between.
 */
#include "picking/SnapRanking.h"

#include "views/Viewport.h"

#include <algorithm>
#include <limits>

namespace
{
// The double just below 1e-22: points 1e-11 apart are two places.
constexpr double c_SamePlaceSq = 9.999999999999999e-23;
// Groups deeper than the nearest one by more than this lose.
constexpr double c_DepthTolerance = 1e-12;
} // namespace

bool SortOsnapPointByType(const OsnapPoint& a, const OsnapPoint& b)
{
    return a.kind < b.kind;
}

void ProcessClosestSnaps(const Viewport* viewport, std::vector<OsnapPoint>& snaps)
{
    // Groups of indices, each seeded by the last index left; the first group holds the last snap.
    std::vector<size_t> remaining(snaps.size());
    for (size_t i = 0; i < remaining.size(); ++i)
        remaining[i] = i;
    std::vector<std::vector<size_t>> groups;
    while (!remaining.empty())
    {
        // Members are measured against the seed alone, not against each other. With points at 0,
        // 0.8e-11 and 1.6e-11 in list order, the last one seeds a group and takes the middle one,
        // while the first starts its own.
        const size_t seed = remaining.back();
        remaining.pop_back();
        std::vector<size_t> group{seed};
        std::vector<size_t> rest;
        for (size_t index : remaining)
        {
            if ((snaps[index].point - snaps[seed].point).LengthSq() < c_SamePlaceSq)
                group.push_back(index);
            else
                rest.push_back(index);
        }
        remaining.swap(rest);
        groups.push_back(std::move(group));
    }

    if (groups.size() > 1)
    {
        std::vector<double> depths(groups.size(), 0);
        if (viewport)
            for (size_t g = 0; g < groups.size(); ++g)
                depths[g] = viewport->GetView().EyePlanes[0].Value(snaps[groups[g].front()].point);
        const double nearest = *std::min_element(depths.begin(), depths.end());
        size_t chosen = groups.size();
        double chosenDistance = std::numeric_limits<double>::max();
        for (size_t g = 0; g < groups.size(); ++g)
        {
            if (depths[g] > nearest + c_DepthTolerance)
                continue;
            double distance = std::numeric_limits<double>::max();
            for (size_t index : groups[g])
                distance = std::min(distance, snaps[index].screenDistanceSq);
            // The first test accepts a group even when its distance is the largest double, so that
            // chosen becomes a valid index. Equal distances keep the earlier group, the one seeded
            // from later in the list.
            if (chosen == groups.size() || distance < chosenDistance)
            {
                chosen = g;
                chosenDistance = distance;
            }
        }
        std::vector<OsnapPoint> kept;
        kept.reserve(groups[chosen].size());
        for (size_t index : groups[chosen])
            kept.push_back(std::move(snaps[index]));
        snaps.swap(kept);
    }
    // Stability matters for snaps of equal kind: after a choice between groups the seed leads
    // them, while a single group is still in its input order.
    std::stable_sort(snaps.begin(), snaps.end(), SortOsnapPointByType);
}
