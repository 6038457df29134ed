/*
 * Sorts the chosen faces into connected groups with a union-find over list positions, then copies
 * each group into its own kernel B-rep. Positions in chosen, index and parent all mean the same
 * face, so the three must stay in step.
 */
#include "factories/editing/ConnectedFaceCopies.h"

#include "kernel/FaceCopy.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <map>
#include <numeric>

namespace
{
// Follows parents to the group's representative and shortens the path on the way. With parent {0,
// 0, 1}, Root of 2 sets parent[2] to 0 and returns 0.
size_t Root(std::vector<size_t>& parent, size_t index)
{
    while (parent[index] != index)
        index = parent[index] = parent[parent[index]];
    return index;
}
} // namespace

std::vector<IwBrep*> CopyConnectedFaceGroups(const BRep& brep, const std::vector<Face*>& faces)
{
    std::vector<IwFace*> chosen;
    std::map<IwFace*, size_t> index;
    for (Face* face : faces)
        if (face && face->GetParentBRep() == &brep && face->GetIwFace() &&
            index.emplace(face->GetIwFace(), chosen.size()).second)
            chosen.push_back(face->GetIwFace());

    // Faces that share an edge fall into one group.
    std::vector<size_t> parent(chosen.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        IwTArray<IwEdge*> edges;
        chosen[i]->GetEdges(edges);
        for (size_t e = 0; e < edges.GetSize(); ++e)
        {
            IwTArray<IwFace*> neighbours;
            edges[e]->GetFaces(neighbours);
            // Only chosen faces are in the index, so two chosen faces linked through an unchosen
            // one stay in separate groups.
            for (size_t n = 0; n < neighbours.GetSize(); ++n)
                if (const auto found = index.find(neighbours[n]); found != index.end())
                    parent[Root(parent, found->second)] = Root(parent, i);
        }
    }

    // The map sorts by root number, which need not follow the listing. If faces 0, 2 and 3 are
    // joined by edges 0-3 and 2-3, their root ends as 2; face 1 alone has root 1, yet the first
    // group must come out first.
    std::vector<size_t> roots;
    std::map<size_t, std::vector<IwFace*>> groups;
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        auto [entry, added] = groups.try_emplace(Root(parent, i));
        if (added)
            roots.push_back(entry->first);
        entry->second.push_back(chosen[i]);
    }
    std::vector<IwBrep*> copies;
    for (size_t root : roots)
        if (IwBrep* copy = CopyFaces(brep.GetIwBrep(), groups[root]))
            copies.push_back(copy);
    return copies;
}
