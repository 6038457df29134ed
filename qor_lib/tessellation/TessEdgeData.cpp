#include "tessellation/TessEdgeData.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <atomic>

TessEdgeData::TessEdgeData(const TessEdgeData& other)
    : numFaces(other.numFaces),
      faces{other.faces[0], other.faces[1]},
      reversed{other.reversed[0], other.reversed[1]},
      edgeuses{other.edgeuses[0], other.edgeuses[1]},
      splitParams{other.splitParams[0], other.splitParams[1]},
      trimParams{other.trimParams[0], other.trimParams[1]},
      trimVertices{other.trimVertices[0], other.trimVertices[1]},
      params(other.params),
      points(other.points),
      uvs{other.uvs[0], other.uvs[1]},
      normals{other.normals[0], other.normals[1]}
{
}

int32_t ClaimSlot(TessEdgeData& edge)
{
    std::atomic_ref<int32_t> count(edge.numFaces);
    const int32_t slot = count.fetch_add(1);
    if (slot >= 2)
    {
        count.fetch_sub(1);
        return -1;
    }
    return slot;
}

void PrepareEdgeMap(IwBrep* brep, TessEdgeMap& edgeMap)
{
    if (brep == nullptr)
    {
        return;
    }
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (IwEdge* edge : edges)
    {
        if (edge == nullptr || !edge->IsKindOf(IW_TYPE_EDGE))
        {
            break;
        }
        edgeMap.try_emplace(edge);
    }
}

double VertexMergeDistance(const IwBrep* brep)
{
    return brep != nullptr ? brep->GetTolerance() / 1000 : 0;
}
