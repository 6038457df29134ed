/*
 * Breaks curves and B-reps into new objects and reports which inputs those replace. ProcessObjects
 * handles curves first, then B-reps with some faces chosen, then B-reps to be broken up entirely;
 * the second step can add to the list used by the third. An input goes into removed only once its
 * pieces have been made. The pieces of unchosen faces are also kept in remainderPieces until
 * SelectCreatedObjects deselects them.
 */
#include "factories/editing/SeparateFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"

#include <algorithm>
#include <map>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};

// All or nothing: if one of three segments cannot be copied, only two pieces exist, the counts
// differ and the curve stays as it was.
void SeparateCurve(Curve* curve, GeometryFactoryBase::ObjectVector& removed,
                   GeometryFactoryBase::ObjectVector& created)
{
    if (curve->GetSegmentCount() < 2)
        return;
    GeometryFactoryBase::ObjectVector pieces;
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
        if (IwBSplineCurve* copy = CopyIwBSplineCurve(curve->GetSegment(i)->GetCurve()))
            if (Curve* piece = CreateCurve(copy, curve))
                pieces.emplace_back(piece);
    if (pieces.size() != curve->GetSegmentCount())
        return;
    created.insert(created.end(), pieces.begin(), pieces.end());
    removed.emplace_back(curve);
}

// The faces copied out of the B-rep, one object per connected piece; false when the copy fails.
bool CopyPieces(const BRep& brep, const std::vector<IwFace*>& faces, GeometryFactoryBase::ObjectVector& out)
{
    IwBrep* copy = CopyFaces(brep.GetIwBrep(), faces);
    if (!copy)
        return false;
    std::vector<IwBrep*> pieces;
    // The chosen faces need not touch each other, so the single copy is split into its connected
    // pieces here.
    NormalizeBrep(copy, pieces);
    for (IwBrep* piece : pieces)
        if (BRep* object = CreateBRep(piece, nullptr))
            out.emplace_back(object);
    return !out.empty();
}
} // namespace

void SeparateFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void SeparateFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    // Cleared before any early return, so pieces of an earlier calculation are not deselected
    // later.
    remainderPieces.clear();
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    if (std::vector<Curve*> curves; list->GetCurves(curves))
        for (Curve* curve : curves)
            SeparateCurve(curve, removed, created);

    std::vector<BRep*> whole;
    list->GetBReps(whole);
    std::vector<Face*> faces;
    list->GetFaces(faces, false);
    std::map<BRep*, std::vector<Face*>> chosen;
    GatherBrepFaces(faces, chosen);
    for (const auto& [brep, picked] : chosen)
    {
        // A B-rep listed itself is broken into all its faces; its faces listed beside it add nothing.
        if (std::find(whole.begin(), whole.end(), brep) != whole.end())
            continue;
        const std::vector<CRefPtr<Face>>& all = brep->GetFaces();
        if (picked.size() >= all.size())
        {
            // No remainder would be left, so the B-rep is passed on to the loop over whole B-reps,
            // which must therefore run after this one.
            whole.push_back(brep);
            continue;
        }
        std::vector<IwFace*> inside, rest;
        // Sorts each face into one of two lists: with 2 of 6 faces picked, inside gets 2 and rest
        // gets 4.
        for (const CRefPtr<Face>& face : all)
            (std::find(picked.begin(), picked.end(), face.Get()) != picked.end() ? inside : rest)
                .push_back(face->GetIwFace());
        ObjectVector chosenPieces, restPieces;
        // Both sides must yield pieces before anything is recorded; otherwise the B-rep is skipped
        // and stays in place.
        if (!CopyPieces(*brep, inside, chosenPieces) || !CopyPieces(*brep, rest, restPieces))
            continue;
        created.insert(created.end(), chosenPieces.begin(), chosenPieces.end());
        created.insert(created.end(), restPieces.begin(), restPieces.end());
        remainderPieces.insert(remainderPieces.end(), restPieces.begin(), restPieces.end());
        removed.emplace_back(brep);
    }

    for (BRep* brep : whole)
    {
        // A single face has nothing to separate, so the B-rep is neither copied nor removed.
        if (IsSingleFaceBRep(brep))
            continue;
        ObjectVector pieces;
        for (const CRefPtr<Face>& face : brep->GetFaces())
            if (IwBrep* copy = CopyFace(face->GetIwFace()))
                if (BRep* piece = CreateBRep(copy, brep))
                    pieces.emplace_back(piece);
        // Every face or none: a B-rep is never replaced by part of itself.
        if (pieces.size() != brep->GetFaces().size())
            continue;
        created.insert(created.end(), pieces.begin(), pieces.end());
        removed.emplace_back(brep);
    }
}

void SeparateFactory::SelectCreatedObjects(bool flash)
{
    GeometryFactoryBase::SelectCreatedObjects(flash);
    // Has to follow the base call, which selects the results, or the remainder would end up
    // selected too.
    for (const CRefPtr<GeomObjectBase>& piece : remainderPieces)
        piece->SetSelected(false);
}
