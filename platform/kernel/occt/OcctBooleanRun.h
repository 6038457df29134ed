#pragma once

// What the Boolean-family operations of the kernel share on the OCCT side: the chosen faces' shapes, and
// one run of a Boolean-family algorithm on arguments and tools.

#include "platform/kernel/IwTArray.h"
#include "platform/kernel/occt/OcctOperation.h"

#include <TopTools_ListOfShape.hxx>

class BRepAlgoAPI_BuilderAlgo;
class IwFace;

// The faces' shapes in the inputs' conversion; faces without one are left out.
TopTools_ListOfShape OcctFaceShapes(const IwTArray<IwFace*>& faces, const IwShapeMap& map);

// The algorithm's intersection of the shapes, then its build, with the trims on planes of the edges the
// intersection made stored in between, as the default mode stores them before it splits the faces: the
// non-destructive mode stores none (the operands' own edges among them must not be touched), and the build
// then projects each such edge onto its plane afresh every time it reads it. The trims stored are those
// projections, so the build sees what it saw before. `shapes` are those the algorithm's own build
// intersects (its arguments, and its tools where it takes them); the algorithm is one made to run its own
// intersection.
void OcctBuildNonDestructively(BRepAlgoAPI_BuilderAlgo& algorithm, const TopTools_ListOfShape& shapes,
                               const Message_ProgressRange& progress);

// The algorithm (its options set) run non-destructively on the arguments and, where it takes them, the
// tools: the operands are the B-reps' cached shapes, whose tolerances OCCT must not grow. An empty run
// when it fails.
template <class Algorithm>
IwOcctRun OcctRunBoolean(Algorithm& algorithm, const TopTools_ListOfShape& arguments,
                         const TopTools_ListOfShape& tools, const Message_ProgressRange& progress)
{
    algorithm.SetArguments(arguments);
    TopTools_ListOfShape shapes = arguments;
    if constexpr (requires { algorithm.SetTools(tools); })
    {
        algorithm.SetTools(tools);
        for (const TopoDS_Shape& tool : tools)
            shapes.Append(tool);
    }
    algorithm.SetNonDestructive(true);
    OcctBuildNonDestructively(algorithm, shapes, progress);
    if (!algorithm.IsDone() || algorithm.HasErrors())
        return {};
    return {algorithm.Shape(), algorithm.History()};
}
