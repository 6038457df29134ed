#pragma once

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwPendingCheck.h"
#include "platform/kernel/IwTArray.h"

#include <vector>

class IwBrep;
class IwContext;
class IwEdge;
class IwSurface;

// Booleans of two B-reps. The operands are not changed; the result is a new
// B-rep whose faces, edges and vertices carry the attributes of the operand
// elements they came from. A result that OCCT's checker refuses (the faces
// the operation made or changed, with their edges) is a failure.
class IwMerge
{
public:
    IwMerge(IwContext& context, IwBrep* first, IwBrep* second, double tolerance, double angleTolerance);

    // operation: 0 union, 1 intersection, 2 difference (first minus second),
    // 3 merge (one body keeping every piece of both, meeting along the intersection).
    // IW_EMPTY_RESULT and no B-rep when nothing is left (disjoint bodies
    // intersected, a body minus itself).
    IwStatus ManifoldBoolean(long operation, IwBrep*& result);

    // Face subsets: only the faces of the first (primary) or second operand on
    // the listed surfaces are intersected with the other operand; its other
    // faces are kept or dropped whole by the side of the other operand they lie on.
    void SetPrimarySubset(const IwTArray<IwSurface*>& surfaces) { m_primarySubset = surfaces; }
    void SetSubset(const IwTArray<IwSurface*>& surfaces) { m_subset = surfaces; }
    // Cut only: the merge (operation 3) keeps the first operand's faces split
    // where the second crosses them, and nothing of the second.
    void SetCutOnly(bool cutOnly) { m_cutOnly = cutOnly; }
    // More second operands, taken with the second in one run (union and difference without subsets): the
    // first united with all of them, or all of them cut from it. They may overlap each other.
    void AddSecond(IwBrep* brep) { m_moreSeconds.push_back(brep); }
    // How far apart the operands' elements may lie and still meet (OCCT's fuzzy value); 0, the
    // default, intersects them as they are.
    void SetFuzzyValue(double fuzzy) { m_fuzzy = fuzzy; }
    // The check of the result's made faces left running when ManifoldBoolean returns, its verdict taken
    // with TakePendingCheck: a caller with more work on the result does it beside the check, and keeps the
    // result only once the check passed. Off by default: the result has passed when it comes.
    void DeferCheck(bool defer) { m_deferCheck = defer; }
    IwPendingCheck TakePendingCheck() { return std::move(m_pendingCheck); }
    // The operands are the caller's own: no other thread reads them while the merge runs, and they are let
    // go of after it. Their faces are then narrowed for OCCT where they are, in the operands' cached shapes,
    // instead of being made anew (see occt/OcctBooleanOperands). Off by default.
    void SetOperandsOwn(bool own) { m_operandsOwn = own; }
    // The result's edges that lie where the operands' faces crossed, after a
    // successful ManifoldBoolean; they belong to the result B-rep.
    const std::vector<IwEdge*>& GetIntersectionEdges() const { return m_intersectionEdges; }

private:
    IwContext& m_context;
    IwBrep* m_first;
    IwBrep* m_second;
    double m_tolerance;
    IwTArray<IwSurface*> m_primarySubset;
    IwTArray<IwSurface*> m_subset;
    bool m_cutOnly = false;
    double m_fuzzy = 0;
    std::vector<IwEdge*> m_intersectionEdges;
    std::vector<IwBrep*> m_moreSeconds;
    bool m_deferCheck = false;
    bool m_operandsOwn = false;
    IwPendingCheck m_pendingCheck;
};
