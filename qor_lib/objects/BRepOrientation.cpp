#include "objects/BRepOrientation.h"

#include "kernel/FaceOrientation.h"
#include "kernel/KernelAttributes.h"

#include "platform/kernel/IwBrep.h"

#include <map>

bool FlipOrientation(IwShell* shell)
{
    IwTArray<IwFaceuse*> uses;
    if (shell)
        shell->GetFaceuses(uses);
    IwFaceuse* mate = uses.IsEmpty() ? nullptr : uses[0]->GetMate();
    return mate && mate->GetShell() == shell && shell->SetFirstFaceuse(*mate) == IW_SUCCESS;
}

void FlipOrientation(IwBrep* brep)
{
    if (!brep)
        return;
    IwTArray<IwRegion*> regions;
    brep->GetRegions(regions);
    for (IwRegion* region : regions)
    {
        IwTArray<IwShell*> shells;
        region->GetShells(shells);
        for (IwShell* shell : shells)
            FlipOrientation(shell);
    }
    RemoveReversedFlags(brep);
}

void RestoreOrientation(IwBrep* brep)
{
    if (!brep)
        return;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (IwFace* face : faces)
    {
        bool stored = false;
        if (!GetReversedFlag(face, stored))
            continue;
        const IwFaceuse* up = face->GetFaceuse(IW_OT_SAME);
        const IwFaceuse* down = face->GetFaceuse(IW_OT_OPPOSITE);
        if (up && down && up->GetShell() && up->GetShell() == down->GetShell())
        {
            std::map<IwFace*, bool> reversed;
            CalculateReversedFlags(brep, reversed);
            if (reversed[face] != stored)
            {
                FlipOrientation(brep);
                return;
            }
        }
        RemoveReversedFlags(brep);
        return;
    }
}
