#pragma once

// Whether OCCT's check of a wire's closure in its face's parameter plane (BRepCheck_Wire::Closed2d) passes,
// told without the check's wire explorer and its search of the face for seams. Only kernel sources include
// this.

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

// Whether the face has no edge met twice, so that none of its edges is a seam that the check would ask about.
bool HasNoEdgeMetTwice(const TopoDS_Face& face);

// For a wire of the face, once the checker found it closed (BRepCheck_Wire::Closed): true only where the closure
// check in the face's plane finds nothing. Every edge must be forward or reversed, not degenerated, bounded and
// with both vertices. Then either
// - no edge is met twice (and the face has none, HasNoEdgeMetTwice), each vertex starts one edge and ends one,
//   and at every vertex the ends of the trims meeting there lie within half the check's first bound in the
//   plane (a hundredth of the surface's range in each direction): the explorer runs the whole wire as one cycle
//   and closes it at a vertex of its own; or
// - the wire is the face's only one and meets edges twice (seams), on a surface whose resolutions the explorer
//   takes as they are, and every choice of the explorer's between several ways on from a vertex is plain (one
//   trim starting surely within its box about the end it comes from, the others surely outside), so that it
//   walks the whole wire and closes at the first edge's first vertex, the closing gap within half the first
//   bound and half of each seam's own bound there.
// False sends the wire to the check. OCCT's exceptions pass to the caller.
bool IsPlainlyClosedInFace(const TopoDS_Wire& wire, const TopoDS_Face& face);
