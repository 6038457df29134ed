#pragma once

#include "platform/kernel/IwBase.h"

class IwBrep;
class IwContext;

// Booleans of two B-reps. The operands are not changed; the result is a new
// B-rep whose faces, edges and vertices carry the attributes of the operand
// elements they came from.
class IwMerge
{
public:
    IwMerge(IwContext& context, IwBrep* first, IwBrep* second, double tolerance, double angleTolerance);

    // operation: 0 union, 1 intersection, 2 difference (first minus second),
    // 3 merge (one body keeping every piece of both, meeting along the intersection).
    // IW_EMPTY_RESULT and no B-rep when nothing is left (disjoint bodies
    // intersected, a body minus itself).
    IwStatus ManifoldBoolean(long operation, IwBrep*& result);

private:
    IwContext& m_context;
    IwBrep* m_first;
    IwBrep* m_second;
    double m_tolerance;
};
