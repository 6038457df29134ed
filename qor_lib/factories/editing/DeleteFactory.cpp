/*
 * Sorts the input list into three kinds of deletion and carries them out in a fixed order: partly
 * selected curve points while the list is read, then faces, then edge loops. Whole objects are
 * only recorded in removed. The sets deletedWhole and repaired carry forward which B-reps are
 * already dealt with, so that no later step replaces the same B-rep again. Replacements are built
 * from copies, and a B-rep enters removed only once its replacement exists or no face of it is
 * kept.
 */
#include "factories/editing/DeleteFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveEditPointOperations.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepEdit.h"

#include <algorithm>
#include <map>
#include <memory>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};

// A standalone curve showing its points with some, not all, of them selected.
bool HasPartialPointSelection(const GeomObjectBase* object)
{
    if (object->GetType() != GeomObject_Curve || GetParentBRep(object) || object->IsSelected() ||
        !object->IsShowingPoints())
        return false;
    const std::vector<EditPoint>& points = object->GetEditPoints();
    const auto selected = std::count_if(points.begin(), points.end(),
                                        [](const EditPoint& p) { return (p.flags & EditPoint::Selected) != 0; });
    // With every point selected the answer is no, so the curve is deleted whole: 2 of 5 selected
    // rebuilds it, 5 of 5 removes it.
    return selected > 0 && static_cast<size_t>(selected) < points.size();
}

// A loop goes when every edge of it is chosen and borders only this face (naked, or a seam).
bool LoopQualifies(IwLoop* loop, const std::set<const IwEdge*>& chosen)
{
    IwTArray<IwEdge*> edges;
    loop->GetLoopuse(IW_OT_SAME)->GetEdges(edges);
    for (size_t i = 0; i < edges.GetSize(); ++i)
    {
        IwTArray<IwFace*> faces;
        edges[i]->GetFaces(faces);
        // One edge that is not chosen, or that also borders another face, disqualifies the whole
        // loop, because removing it would affect that neighbour too.
        if (!chosen.count(edges[i]) || !(edges[i]->IsLamina() || faces.GetSize() == 1))
            return false;
    }
    return true;
}
} // namespace

void DeleteFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void DeleteFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    std::set<GeomObjectBase*> deletedWhole;
    std::vector<Face*> faces;
    std::vector<Curve*> edges;
    for (const CRefPtr<GeomObjectBase>& item : list->GetItems())
    {
        GeomObjectBase* object = item.Get();
        if (!object)
            continue;
        if (HasPartialPointSelection(object))
        {
            auto* curve = static_cast<Curve*>(object);
            CRefPtr<Curve> rest;
            if (DeleteSelectedEditPoints(curve, rest) && rest)
            {
                removed.emplace_back(curve);
                created.emplace_back(rest);
                RelateObjects(curve, rest.Get(), Relation_Replaces);
            }
            // This is reached even when the rebuild fails, so a curve with some points selected
            // never falls through to whole deletion.
            continue;
        }
        // Annotations' edit points are taken out once annotations exist; until then they go whole.
        if (GetParentBRep(object) || object->GetType() == GeomObject_CurveSegment)
        {
            // Edges and faces are only gathered here, because all picks on one B-rep have to be
            // handled together in a single replacement. Other parts of a B-rep, and curve
            // segments, are passed over.
            if (object->GetType() == GeomObject_Curve)
                edges.push_back(static_cast<Curve*>(object));
            else if (object->GetType() == GeomObject_Face)
                faces.push_back(static_cast<Face*>(object));
            continue;
        }
        removed.emplace_back(object);
        deletedWhole.insert(object);
    }

    // Faces go before edges. If a face and an edge loop of the same B-rep are both picked, only
    // the face is cut; a second pass would start from the original again and yield a rival
    // replacement.
    std::set<BRep*> repaired;
    if (!faces.empty())
        DeleteFaces(faces, deletedWhole, repaired, removed, created);
    if (!edges.empty())
    {
        std::set<GeomObjectBase*> untouchable(deletedWhole);
        untouchable.insert(repaired.begin(), repaired.end());
        DeleteEdgeLoops(edges, untouchable, removed, created);
    }
}

void DeleteFactory::DeleteFaces(const std::vector<Face*>& faces, const std::set<GeomObjectBase*>& deletedWhole,
                                std::set<BRep*>& repaired, ObjectVector& removed, ObjectVector& created)
{
    std::map<BRep*, std::vector<Face*>> byBRep;
    GatherBrepFaces(faces, byBRep);
    for (const auto& [brep, cut] : byBRep)
    {
        if (deletedWhole.count(brep))
            continue;
        // The result is built from the faces that stay, not by removing the picked ones: with 6
        // faces and 2 picked, the other 4 are copied.
        std::vector<IwFace*> kept;
        for (const CRefPtr<Face>& face : brep->GetFaces())
            if (std::find(cut.begin(), cut.end(), face.Get()) == cut.end())
                kept.push_back(face->GetIwFace());
        // Marked before the copy is tried, so the edge pass skips this B-rep even when cutting its
        // faces fails.
        repaired.insert(brep);
        // Every face was picked, so the B-rep is removed with nothing in its place.
        if (kept.empty())
        {
            removed.emplace_back(brep);
            continue;
        }
        // The B-rep stays whole unless its kept faces are in hand as new B-reps.
        IwBrep* copy = CopyFaces(brep->GetIwBrep(), kept);
        if (!copy)
            continue;
        std::vector<IwBrep*> parts;
        // Cutting faces out can leave the rest disconnected, so one copy may yield several parts.
        // The relation below depends on the count: one piece replaces the B-rep, while three are
        // recorded as made from it.
        NormalizeBrep(copy, parts);
        std::vector<GeomObjectBase*> pieces;
        for (IwBrep* part : parts)
            if (BRep* piece = CreateBRep(part, brep))
                pieces.push_back(piece);
        if (pieces.empty())
            continue;
        removed.emplace_back(brep);
        for (GeomObjectBase* piece : pieces)
            created.emplace_back(piece);
        RelateObjects(brep, pieces, pieces.size() == 1 ? Relation_Replaces : Relation_MadeFromReplacing);
    }
}

void DeleteFactory::DeleteEdgeLoops(const std::vector<Curve*>& edges, const std::set<GeomObjectBase*>& untouchable,
                                    ObjectVector& removed, ObjectVector& created)
{
    std::map<BRep*, std::vector<Curve*>> byBRep;
    GatherBRepEdges(edges, byBRep);
    for (const auto& entry : byBRep)
    {
        BRep* brep = entry.first;
        if (untouchable.count(brep))
            continue;
        std::vector<IwEdge*> copyEdges;
        // The kernel edits are made on this copy, and copyEdges holds the copy's own counterparts
        // of the picked edges. LoopQualifies compares pointers, so edges of the original would
        // never match. The unique_ptr frees the copy on every early continue.
        std::unique_ptr<IwBrep> copy(CopyBrepGetEdges(entry, copyEdges));
        if (!copy)
            continue;
        const std::set<const IwEdge*> chosen(copyEdges.begin(), copyEdges.end());
        // Loops are collected over all faces first and removed in one call, so the topology does
        // not change while it is being walked.
        std::vector<IwLoop*> loops;
        IwTArray<IwFace*> copyFaces;
        copy->GetFaces(copyFaces);
        for (size_t f = 0; f < copyFaces.GetSize(); ++f)
        {
            IwTArray<IwLoop*> faceLoops;
            copyFaces[f]->GetLoops(faceLoops);
            for (size_t l = 0; l < faceLoops.GetSize(); ++l)
                if (LoopQualifies(faceLoops[l], chosen))
                    loops.push_back(faceLoops[l]);
        }
        // Nothing whole to take away, or a repair the kernel refuses: the B-rep stays exactly as it was.
        if (loops.empty() || IwRemoveLoops(*copy, loops) != IW_SUCCESS)
            continue;
        // Ownership passes to CreateBRep here, so the copy must not be used after this line.
        BRep* result = CreateBRep(copy.release(), brep);
        if (!result)
            continue;
        removed.emplace_back(brep);
        created.emplace_back(result);
        RelateObjects(brep, result, Relation_Replaces);
    }
}
