#pragma once

// Making an edge's parameter-plane curves run with its curve in space (same parameter), as OCCT's
// algorithms take for granted. Only kernel sources include this.

#include <TopoDS_Edge.hxx>

#include <vector>

// Brings the edge's parameter-plane curves to its interval and makes the edge same-parameter within
// `allowed`. An edge that OCCT's checker takes at its own tolerance is left as it is. Otherwise
// curves that run with the edge within `allowed`, at the checker's points and at points through
// every knot span of every curve (MeasureSameParameter), keep their parametrisation, and the edge's
// tolerance grows to the largest distance found, with a margin; with `pace` (trims as a file stored
// them), curves that do not are brought onto the edge's pace along their own paths (PacedTrace), the
// edge growing to twice `allowed` at most where their paths lie that far off it (the file's own
// looseness); what is left is reparametrised by OCCT within `allowed`, and where OCCT cannot, a file's
// curves are paced again in pieces between the knots where the edge's pace turns (a rational circle's
// arcs). False when the edge still needs more. `vertexTolerance` is the tolerance the edge's vertices need, 0 when the edge kept its own;
// `paced` tells whether its curves were paced.
bool MakeSameParameter(const TopoDS_Edge& edge, double allowed, double& vertexTolerance, bool pace,
                       bool* paced = nullptr);

// MakeSameParameter on every edge, each allowed its own tolerance or `tolerance` if that is more; the
// edges are checked and reparametrised each on its own, spread over the thread's parallelism (IwParallel.h),
// and the vertices they share widen afterwards, on this thread, to the largest tolerance their edges need.
// False when an edge still needs more than allowed; `paced` tells whether some curves were paced. With
// `asGiven`, for each edge whether it was left as it came, only marked same-parameter: its curves held over
// its interval and within its own tolerance of it at the checker's points.
bool MakeEdgesSameParameter(const std::vector<TopoDS_Edge>& edges, double tolerance, bool pace,
                            bool* paced = nullptr, std::vector<char>* asGiven = nullptr);

// The largest distances between the edge's curve in space and its parameter-plane curves on their
// surfaces at equal parameters: at the evenly spread points OCCT's checker compares, and at those
// and points through every knot span of every curve; negative when the edge has no curve in space,
// curves not held over the edge's interval, or no parameter-plane curve.
struct SameParameterDeviation
{
    double atCheckerPoints, overSpans;
};
// Without `throughSpans` only the checker's points are compared (both distances are theirs).
SameParameterDeviation MeasureSameParameter(const TopoDS_Edge& edge, bool throughSpans = true);
