#pragma once

// Whether OCCT's checks of a wire's edges closing (BRepCheck_Wire::Closed) and of their orientation in a face
// (BRepCheck_Wire::Orientation) pass, told without them. The one maps each edge and each vertex to its edges
// and walks them all; the other walks the wire from vertex to vertex and, at each, asks its choice among the
// edges leaving there in the face's plane even where there is only one: that choice reads both trims there
// through new adaptors of the surface and curves, each time. Only kernel sources include this.

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

// For a wire of the face whose record found nothing on its own: true only where both checks find nothing.
// That holds where every child of the wire is an edge, forward or reversed, with two vertices, one forward
// and one reversed, each edge met once or, a seam, twice, once each way, every vertex met an even number of
// times and the edges connected: the closure finds nothing then. The orientation's walk takes one step fewer
// than the wire has vertices, from the first edge's end and, after the first step, once back at its start; at
// each vertex its candidates are the edges starting there (ending there, back at the start) that it has not
// taken the same way, less the edge it comes from both ways, and it must find one edge among them, met once
// or twice, whose trim there lies within half the choice's bound of the one it comes from in the plane (a
// hundredth of the surface's range in each direction), neither trim's derivative vanishing (kept a billionth
// of the point's size, far above what rounding could make nought). An edge with no trim of its own on a plane
// is read from its curve in space in the plane's axes, as the check's projection of that curve keeps its
// parameters, without making the projection. False sends the wire to the checks, and so does an exception of
// OCCT's.
bool IsPlainlyClosedAndOrientedInFace(const TopoDS_Wire& wire, const TopoDS_Face& face);
