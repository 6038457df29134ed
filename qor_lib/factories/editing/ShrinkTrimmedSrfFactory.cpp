/*
 * Copies each listed B-rep, shrinks the surfaces under the copy's faces and offers the copy as a
 * replacement. B-reps are handled independently, so one that fails is skipped and the rest go on.
 */
#include "factories/editing/ShrinkTrimmedSrfFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/BrepCleanup.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepEdit.h"

#include <memory>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};
} // namespace

void ShrinkTrimmedSrfFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ShrinkTrimmedSrfFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    std::vector<BRep*> breps;
    list->GetBReps(breps);
    for (BRep* brep : breps)
    {
        // The pointer owns the copy until release() hands it to CreateBRep, so leaving early
        // through continue frees it.
        std::unique_ptr<IwBrep> copy(NewIwBrep(brep->GetIwBrep()));
        if (!copy)
            continue;
        RemoveComposites(copy.get());
        // A surface already as small as its trims shrinks no further; the copy still replaces the original.
        if (const IwStatus status = IwShrinkFaceSurfaces(*copy); status != IW_SUCCESS && status != IW_EMPTY_RESULT)
            continue;
        BRep* shrunk = CreateBRep(copy.release(), brep);
        if (!shrunk)
            continue;
        // Reached only with a finished object: a B-rep that failed earlier is never listed in
        // removed and so stays in the document.
        RelateObjects(brep, shrunk, Relation_Replaces);
        created.emplace_back(shrunk);
        removed.emplace_back(brep);
    }
}
