/*
 * Turns listed edges, faces and B-reps into one set of edge curves, groups it by owning B-rep and
 * handles each B-rep on its own. The work is done on a kernel copy, where the counterparts of the
 * chosen edges decide which vertices may go, so the source is listed for removal only once its
 * merged object exists. A B-rep that can't be copied or rebuilt is skipped, and the others still
 * go through.
 */
#include "factories/editing/MergeFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/BrepCleanup.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepRepair.h"

#include <map>
#include <memory>
#include <set>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};

// The vertices whose every edge is chosen and that join two smoothly continuing edges.
std::vector<IwVertex*> RemovableVertices(const IwBrep& brep, const std::set<const IwEdge*>& chosen)
{
    std::vector<IwVertex*> out;
    IwTArray<IwVertex*> vertices;
    brep.GetVertices(vertices);
    for (size_t i = 0; i < vertices.GetSize(); ++i)
    {
        IwTArray<IwEdge*> edges;
        vertices[i]->GetEdges(edges);
        bool allChosen = true;
        for (size_t e = 0; e < edges.GetSize() && allChosen; ++e)
            allChosen = chosen.count(edges[e]) != 0;
        // One unchosen edge at the vertex is enough to keep it, since removing the vertex would
        // change that edge too.
        if (allChosen && IsRemovableVertex(vertices[i]))
            out.push_back(vertices[i]);
    }
    return out;
}
} // namespace

void MergeFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void MergeFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    // A set, because an edge listed by itself and again through its face or B-rep must count once.
    std::set<Curve*> edges;
    if (std::vector<Curve*> listed; list->GetEdges(listed))
        edges.insert(listed.begin(), listed.end());
    if (std::vector<Face*> faces; list->GetFaces(faces, true))
        for (Face* face : faces)
            for (const CRefPtr<Curve>& edge : face->GetEdgeCurves())
                edges.insert(edge.Get());
    if (std::vector<BRep*> breps; list->GetBReps(breps))
        for (BRep* brep : breps)
            for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
                edges.insert(edge.Get());
    std::map<BRep*, std::vector<Curve*>> byBRep;
    GatherBRepEdges(edges, byBRep);

    for (const auto& entry : byBRep)
    {
        std::vector<IwEdge*> copyEdges;
        std::unique_ptr<IwBrep> copy(CopyBrepGetEdges(entry, copyEdges));
        if (!copy)
            continue;
        // The vertices are gathered in full before any is deleted, as deletion alters the topology
        // being walked.
        const std::vector<IwVertex*> vertices =
            RemovableVertices(*copy, std::set<const IwEdge*>(copyEdges.begin(), copyEdges.end()));
        if (!vertices.empty())
            IwDeleteTopologicalVertices(*copy, vertices);
        BRep* merged = CreateBRep(copy.release(), entry.first);
        if (!merged)
            continue;
        RelateObjects(entry.first, merged, Relation_Replaces);
        created.emplace_back(merged);
        removed.emplace_back(entry.first);
    }
}
