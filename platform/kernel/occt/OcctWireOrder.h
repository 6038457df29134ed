#pragma once

// A wire's edges in the order the wire explorer would walk them, found where the walk has no choice to make:
// the explorer's search (on a face, the trims' ends and angles where a vertex starts several edges, and the
// maps it builds for them) would only confirm it.

#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>

#include <vector>

// Empty unless every child is a forward or reversed edge that is not degenerate, no vertex starts two of
// them, and the walk from the first edge, each edge followed by the one starting at its end, meets every
// edge once and ends where it began.
std::vector<TopoDS_Edge> OcctWalkWithoutChoice(const TopoDS_Wire& wire);
