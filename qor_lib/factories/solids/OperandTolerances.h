#pragma once

// The size-relative tolerances of boolean operands, each worked out once a calculation: a large solid's
// comes from its tight box, which can cost more than the boolean itself, and every attempt of the
// tolerance ladder copies the operands again.  The copies have their sources' geometry and so their
// values.

#include <cstddef>

class IwBrep;

// While one lives, on its thread, the values below are remembered (an inner one leaves that to the outer).
class OperandTolerances
{
public:
    OperandTolerances();
    ~OperandTolerances();
    OperandTolerances(const OperandTolerances&) = delete;
    OperandTolerances& operator=(const OperandTolerances&) = delete;

private:
    bool m_owner = false;
};

// The B-rep's size-relative tolerance (GetRelativeTolerance) without and with its edges.
double OperandTolerance(const IwBrep* brep);
double OperandToleranceWithEdges(const IwBrep* brep);
// A copy of source, unchanged but for tolerances reset to OperandTolerance(source), has its values.
void RememberCopy(const IwBrep* copy, const IwBrep* source);
// The B-rep is let go of: nothing is remembered for its address any more.
void ForgetOperand(const IwBrep* brep);
