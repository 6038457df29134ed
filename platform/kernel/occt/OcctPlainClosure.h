#pragma once

// Whether OCCT's check of a wire's closure in its face's parameter plane (BRepCheck_Wire::Closed2d) passes,
// told without the check's wire explorer and its search of the face for seams. Only kernel sources include
// this.

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

// Whether the face has no edge met twice, so that none of its edges is a seam that the check would ask about.
bool HasNoEdgeMetTwice(const TopoDS_Face& face);

// For a wire of a face with no edge met twice, once the checker found it closed (BRepCheck_Wire::Closed):
// true only where the closure check in the face's plane finds nothing. That holds where every edge is forward
// or reversed, not degenerated, met once, bounded and with both vertices, each vertex starts one edge and
// ends one, so that the explorer runs the whole wire as one cycle and closes it at a vertex of its own, and
// at every vertex the ends of the trims meeting there lie within half the check's first bound in the plane (a
// hundredth of the surface's range in each direction). False sends the wire to the check.
bool IsPlainlyClosedInFace(const TopoDS_Wire& wire, const TopoDS_Face& face);
