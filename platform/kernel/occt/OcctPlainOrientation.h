#pragma once

// Whether OCCT's checks of a wire's edges closing (BRepCheck_Wire::Closed) and of their orientation in a face
// (BRepCheck_Wire::Orientation) pass, told without them. The one maps each edge and each vertex to its edges
// and walks them all; the other walks the wire from vertex to vertex and, at each, asks its choice among the
// edges leaving there in the face's plane even where there is only one: that choice reads both trims there
// through new adaptors of the surface and curves, each time. Only kernel sources include this.

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

// For a wire of the face whose record found nothing on its own: true only where both checks find nothing.
// That holds where every child of the wire is an edge, forward or reversed and met once, with two vertices,
// one forward and one reversed, each vertex starts one edge and ends one and the edges make one cycle: every
// vertex is then met twice, and the walk meets one candidate at every vertex, its next edge. Where the wire
// has more than one edge, the choice keeps that candidate wherever the two trims' ends at the vertex lie
// within half the choice's bound of each other in the plane (a hundredth of the surface's range in each
// direction) and neither trim's derivative there vanishes (kept a billionth of the point's size, far above
// what rounding could make nought). An edge with no trim of its own on a plane is read from its curve in
// space in the plane's axes, as the check's projection of that curve keeps its parameters, without making the
// projection. False sends the wire to the checks, and so does an exception of OCCT's.
bool IsPlainlyClosedAndOrientedInFace(const TopoDS_Wire& wire, const TopoDS_Face& face);
