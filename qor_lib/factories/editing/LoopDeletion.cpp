/*
 * Guards the kernel's loop, wire-edge and shell-vertex removal calls, turning away null input and
 * loops that belong to no B-rep.
 */
#include "factories/editing/LoopDeletion.h"

#include "kernel/BrepSewing.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepEdit.h"

bool DeleteLoop(IwLoop* loop, bool)
{
    if (!loop || !loop->GetBrep())
        return false;
    return IwRemoveLoops(*loop->GetBrep(), {loop}) == IW_SUCCESS;
}

void PurgeUnusedEdgesAndVertices(IwBrep* brep)
{
    if (!brep)
        return;
    RemoveWireEdges(brep);
    RemoveShellVertices(brep);
}
