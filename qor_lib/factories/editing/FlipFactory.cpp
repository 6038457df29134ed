/*
 * Replaces curves and open B-reps with reversed copies in two independent passes. An original
 * enters removed only after its flipped object has been made, so a failure leaves that object as
 * it was and the loop goes on to the next.
 */
#include "factories/editing/FlipFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/BRepOrientation.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};
} // namespace

void FlipFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void FlipFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    std::vector<Curve*> curves;
    list->GetCurves(curves);
    for (Curve* curve : curves)
    {
        // Reversing an edge curve by itself would replace a part of a B-rep, so only standalone
        // curves pass.
        if (curve->GetParentBRep())
            continue;
        Curve* reversed = CreateReversedCurve(curve);
        if (!reversed)
            continue;
        removed.emplace_back(curve);
        created.emplace_back(reversed);
        RelateObjects(curve, reversed, Relation_Replaces);
    }
    std::vector<BRep*> breps;
    list->GetBReps(breps);
    for (BRep* brep : breps)
    {
        if (brep->IsSolid())
            continue;
        // The orientation is turned on a fresh kernel copy, because the original geometry still
        // belongs to the existing object and must stay valid if CreateBRep fails.
        IwBrep* copy = NewIwBrep(brep->GetIwBrep());
        if (!copy)
            continue;
        FlipOrientation(copy);
        BRep* flipped = CreateBRep(copy, brep);
        if (!flipped)
            continue;
        removed.emplace_back(brep);
        created.emplace_back(flipped);
        RelateObjects(brep, flipped, Relation_Replaces);
    }
}
