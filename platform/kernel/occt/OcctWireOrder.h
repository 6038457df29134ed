#pragma once

// A wire's edges in the order the wire explorer would walk them, found where the walk has no choice to make:
// the explorer's search (on a face, the trims' ends and angles where a vertex starts several edges, and the
// maps it builds for them) would only confirm it.

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <vector>

// Empty unless every child is a forward or reversed edge (a degenerated one too) with both vertices (each
// with a tolerance), and the walk from the first edge, each edge followed by one starting at its end, meets
// every edge once and ends where it began, each step plain in the face (forward, as the explorer is given
// it). Where one edge not yet walked starts at the vertex, it is taken: a closed one only where it starts no
// farther in the plane from the end the walk comes from than it ends, as the explorer takes it. Where several
// do (a seam's wire), exactly one of those other than the edge the walk comes from (a seam's other use)
// starts in the explorer's box about the end the walk comes from in the plane, and the rest surely outside
// it (the explorer takes a closed or degenerated edge in its box first, and another only where it finds none
// there, so either way it takes that one): a trim starting exactly there is inside whatever the box's size;
// others are told by the box's margins (OcctExplorerBox), where the box can be told.
std::vector<TopoDS_Edge> OcctWalkWithoutChoice(const TopoDS_Wire& wire, const TopoDS_Face& face);
