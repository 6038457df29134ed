#pragma once

// What the Boolean-family operations of the kernel share on the OCCT side: the chosen faces' shapes, and
// one run of a Boolean-family algorithm on arguments and tools.

#include "platform/kernel/IwTArray.h"
#include "platform/kernel/occt/OcctOperation.h"

#include <TopTools_ListOfShape.hxx>

class IwFace;

// The faces' shapes in the inputs' conversion; faces without one are left out.
TopTools_ListOfShape OcctFaceShapes(const IwTArray<IwFace*>& faces, const IwShapeMap& map);

// Gives each edge of the result's faces on planes that is none of the operands' its trim on that face, where
// it has none stored: non-destructive runs leave their new edges' trims on planes unstored, and OCCT then
// projects the edge onto the plane afresh whenever it is read (the check and the conversion back read every
// one several times). The trim stored is that projection itself, so every reader sees what it saw before;
// the operands' edges are left as they are, as their shapes are shared.
void OcctStorePlaneTrims(const TopoDS_Shape& result, const TopTools_ListOfShape& arguments,
                         const TopTools_ListOfShape& tools);

// The algorithm (its options set) run non-destructively on the arguments and, where it takes them, the
// tools: the operands are the B-reps' cached shapes, whose tolerances OCCT must not grow. An empty run
// when it fails.
template <class Algorithm>
IwOcctRun OcctRunBoolean(Algorithm& algorithm, const TopTools_ListOfShape& arguments,
                         const TopTools_ListOfShape& tools, const Message_ProgressRange& progress)
{
    algorithm.SetArguments(arguments);
    if constexpr (requires { algorithm.SetTools(tools); })
        algorithm.SetTools(tools);
    algorithm.SetNonDestructive(true);
    algorithm.Build(progress);
    if (!algorithm.IsDone() || algorithm.HasErrors())
        return {};
    OcctStorePlaneTrims(algorithm.Shape(), arguments, tools);
    return {algorithm.Shape(), algorithm.History()};
}
