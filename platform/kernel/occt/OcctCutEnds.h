#pragma once

// Cut ends that a face's division puts on an edge lying within one of its vertices' tolerance, moved onto that
// vertex. OCCT divides a face's boundary edge where a cut across the face ends on it, even where the whole
// edge lies within an end vertex's tolerance (v5_teapot's largest B-rep: an edge of 1.1e-5 between two
// vertices of 8e-5, at a pole, divided into pieces of 6.7e-6 and 4.4e-6). The new vertex then sits inside
// another's tolerance and the short piece on a face's side that its surface collapses, which a 3DM file's
// reader takes for part of the pole: saved and opened again, the B-rep has other edges. Only kernel sources
// include this.

#include <BRepTools_History.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <TopoDS_Shape.hxx>

// Records in `context`, for each vertex that `division` (the history from `original` to `divided`) made inside an
// edge of `original` that lies wholly within the tolerance of one of its end vertices: the piece of the edge
// from the made vertex to that end removed and the made vertex replaced by the end (the nearer end's piece
// where both qualify). True when anything was recorded.
bool EndCutsAtNearbyVertices(const TopoDS_Shape& original, const BRepTools_History& division,
                             const TopoDS_Shape& divided, const Handle(ShapeBuild_ReShape)& context);
