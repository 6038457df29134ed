#pragma once

// A boolean in which only chosen faces of the operands are intersected: those
// faces are split where they cross the other operand's chosen faces, and every
// face (split or not) is kept or dropped by the side of the other operand it
// lies on. What the general boolean gives when every face is chosen, for a
// caller that restricts the cut to picked faces.

#include "platform/kernel/occt/OcctOperation.h"

#include <TopTools_MapOfShape.hxx>

#include <vector>

struct OcctSubsetOperand
{
    TopoDS_Shape shape;
    // The faces to intersect; empty for all of them.
    TopTools_MapOfShape chosen;
};

// operation: 0 union, 1 intersection, 2 difference, 3 merge (every face kept).
// The fuse runs at the fuzzy value; faces are classified and sewn within the tolerance. `sections`
// receives the edges along which the chosen faces were split.
IwOcctRun OcctSubsetBoolean(const OcctSubsetOperand& first, const OcctSubsetOperand& second, long operation,
                            double fuzzy, double tolerance, const Message_ProgressRange& progress,
                            std::vector<TopoDS_Shape>& sections);
